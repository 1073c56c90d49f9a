// tavorin-cli: Tavorin.txt checked, listed, exported, imported and printed from a shell.

#include "cli/command_line.h"
#include "cli/output.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace tavorin::cli;
    std::ios::sync_with_stdio(false);
    // When argc is 0 there is no program name to skip, and starting at argv + 1 would put the
    // range's start past its end.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    StandardInput input;
    std::istream in(&input);
    CheckedStandardOutput output;
    const int code =
        RunCli(arguments, ThisProcess(argc > 0 ? argv[0] : nullptr), in, std::cout, std::cerr);
    // A write that fails only in this last flush still changes the exit code.
    return output.finish(code);
}
