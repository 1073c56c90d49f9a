#pragma once
// tavorin-cli as a function: its command line parsed and run over the
// streams it is given, with the exit code the program returns. Nothing here
// reaches for the process's own streams or state, so that a caller (a test)
// can run it many times in one process, each run on its own.

#include "cli/commands.h"

#include <iosfwd>
#include <span>
#include <string>

namespace tavorin::cli {

// What a run learns from the process rather than from its arguments.
struct ProcessContext {
    std::string dataFile; // without -f: the editor's own, beside the program
    StandardOutputKind output;
};

// The running program's context: the data file beside it, whether its
// standard output is a terminal, and NO_COLOR.
ProcessContext ThisProcess(const char* argv0);

// Runs the command line `arguments` (without the program's name): the
// commands' output on `out`, messages and warnings on `err`, a source named
// "-" read from `in`. Returns the exit code: 0 done, 1 a file, source or
// output problem or a fault found, 2 a wrong command line. A failed write to
// a process's own standard output is the caller's to tell (see
// CheckedStandardOutput).
int RunCli(std::span<const std::string> arguments, const ProcessContext& context, std::istream& in,
           std::ostream& out, std::ostream& err);

} // namespace tavorin::cli
