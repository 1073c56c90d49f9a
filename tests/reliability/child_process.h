#pragma once
// Child processes for the fault tests: a program or a piece of this test run
// in a fork, under a file-size limit or as an unprivileged user, with what it
// printed and how it ended.

#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace tavorin::testing {

struct ChildLimits {
    std::optional<rlim_t> fileSize; // RLIMIT_FSIZE in bytes
    bool unprivileged = false;      // run as "nobody" when the test runs as root
};

struct ChildResult {
    int exitCode = -1; // -1 when a signal ended it
    int signal = 0;
    std::string out;
    std::string err;
};

// Runs argv[0] (a path) with the rest as its arguments. Both outputs are
// expected to be small: they are read one after the other.
ChildResult RunProgram(const std::vector<std::string>& argv, const ChildLimits& limits = {});

// Runs `body` in a fork; its return value comes back as `out`. An exception
// leaving `body` ends the child with exit code 3 and its message in `err`.
ChildResult RunInChild(const std::function<std::string()>& body, const ChildLimits& limits = {});

// Runs every command at once: each is forked and waits, and all are let go
// together once the last is ready, so that they meet on what they share.
// Their outputs are read once they have ended, so each must fit a pipe's
// buffer (64 KiB).
std::vector<ChildResult> RunProgramsTogether(const std::vector<std::vector<std::string>>& argvs);

// Starts argv[0] with its output discarded, for a test that kills it.
pid_t StartProgram(const std::vector<std::string>& argv);
// Waits for `pid`; the exit code, or -signal when a signal ended it.
int WaitForExit(pid_t pid);

// Whether ChildLimits::unprivileged can work here: root with a "nobody" user,
// or a test that already runs unprivileged.
bool CanRunUnprivileged();

} // namespace tavorin::testing
