/*
 * Forks children with their output piped back, and turns what they wrote and their wait status
 * into a ChildResult. RunProgram and RunInChild both go through RunForked, which applies the
 * limits in the child and hands the parent's side to Finish. RunProgramsTogether forks for itself,
 * to hold its children at a shared start pipe, but also ends in Finish. StartProgram only forks,
 * so its caller has to reap the pid with WaitForExit.
 */
#include "tests/reliability/child_process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace tavorin::testing {
namespace {

struct Identity {
    uid_t uid;
    gid_t gid;
};

std::optional<Identity> Nobody() {
    const passwd* user = getpwnam("nobody");
    if (user == nullptr) {
        return std::nullopt;
    }
    const group* nogroup = getgrnam("nogroup");
    // Falls back to the user's own primary group where the system has no "nogroup".
    return Identity{user->pw_uid, nogroup != nullptr ? nogroup->gr_gid : user->pw_gid};
}

void Fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// Runs in the child: async-signal-safe calls only, and _exit on failure.
void ApplyLimits(const ChildLimits& limits, const std::optional<Identity>& nobody) {
    if (limits.fileSize) {
        const rlimit limit{*limits.fileSize, *limits.fileSize};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            _exit(126);
        }
    }
    if (limits.unprivileged && geteuid() == 0) {
        // Groups go before the uid: once setuid has given up root, the process may no longer
        // change them.
        if (!nobody || setgroups(0, nullptr) != 0 || setgid(nobody->gid) != 0 ||
            setuid(nobody->uid) != 0) {
            _exit(126);
        }
    }
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    close(fd);
    return text;
}

// Resumes after a partial write: if 4096 of 10000 bytes were taken, the next call offers the
// remaining 5904 from offset 4096. An error other than EINTR drops the rest silently.
void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return;
        }
        done += static_cast<std::size_t>(put);
    }
}

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int ends[2];
        // Close-on-exec shuts these descriptors in an exec'd program, while the copies dup2 makes
        // lack the flag and stay open as its stdout and stderr.
        if (pipe2(ends, O_CLOEXEC) != 0) {
            Fail("pipe");
        }
        read = ends[0];
        write = ends[1];
    }
};

// The pointers borrow from `argv`, which must outlive them. Callers build the array before
// forking, so the child allocates nothing for it.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& arg : argv) {
        pointers.push_back(const_cast<char*>(arg.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

ChildResult Finish(pid_t pid, Pipe& out, Pipe& err) {
    // The parent's own writing ends must go first, or ReadAll would never meet the end of the
    // pipe. Reading comes before waiting because a child blocked on a full pipe would never exit.
    close(out.write);
    close(err.write);
    ChildResult result;
    result.out = ReadAll(out.read);
    result.err = ReadAll(err.read);
    const int status = WaitForExit(pid);
    if (status < 0) {
        result.signal = -status;
    } else {
        result.exitCode = status;
    }
    return result;
}

// Forks a child that runs `childMain` under `limits` (its stdout and stderr
// piped back) and collects what it wrote and how it ended.
ChildResult RunForked(const ChildLimits& limits,
                      const std::function<int(Pipe&, Pipe&)>& childMain) {
    // Looked up before the fork, as getpwnam and getgrnam are not async-signal-safe.
    const auto nobody = Nobody();
    Pipe out;
    Pipe err;
    const pid_t pid = fork();
    if (pid < 0) {
        Fail("fork");
    }
    if (pid == 0) {
        ApplyLimits(limits, nobody);
        // _exit skips the atexit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice.
        _exit(childMain(out, err));
    }
    return Finish(pid, out, err);
}

} // namespace

ChildResult RunProgram(const std::vector<std::string>& argv, const ChildLimits& limits) {
    const std::vector<char*> args = ArgvOf(argv);
    return RunForked(limits, [&](Pipe& out, Pipe& err) {
        dup2(out.write, STDOUT_FILENO);
        dup2(err.write, STDERR_FILENO);
        execv(args[0], args.data());
        return 127;
    });
}

ChildResult RunInChild(const std::function<std::string()>& body, const ChildLimits& limits) {
    return RunForked(limits, [&](Pipe& out, Pipe& err) {
        // With the signal ignored, a write past the file-size limit fails with EFBIG, so `body`
        // can handle the error instead of being killed.
        signal(SIGXFSZ, SIG_IGN);
        try {
            WriteAll(out.write, body());
        } catch (const std::exception& error) {
            WriteAll(err.write, error.what());
            return 3;
        }
        return 0;
    });
}

std::vector<ChildResult> RunProgramsTogether(const std::vector<std::vector<std::string>>& argvs) {
    // The children wait for the end of this pipe: EOF comes once the parent
    // and every child have closed its writing end.
    Pipe start;
    struct Started {
        pid_t pid;
        Pipe out;
        Pipe err;
    };
    std::vector<Started> started(argvs.size());
    for (std::size_t i = 0; i < argvs.size(); ++i) {
        const std::vector<char*> args = ArgvOf(argvs[i]);
        Started& child = started[i];
        child.pid = fork();
        if (child.pid < 0) {
            Fail("fork");
        }
        if (child.pid == 0) {
            // A child keeping its own copy would wait for itself forever.
            close(start.write);
            char ignored = 0;
            while (read(start.read, &ignored, 1) < 0 && errno == EINTR) {
            }
            dup2(child.out.write, STDOUT_FILENO);
            dup2(child.err.write, STDERR_FILENO);
            execv(args[0], args.data());
            _exit(127);
        }
    }
    // Drops the parent's copy, the last one once every child has closed its own, and so releases
    // them all.
    close(start.write);
    close(start.read);
    std::vector<ChildResult> results;
    results.reserve(started.size());
    for (Started& child : started) {
        results.push_back(Finish(child.pid, child.out, child.err));
    }
    return results;
}

pid_t StartProgram(const std::vector<std::string>& argv) {
    const std::vector<char*> args = ArgvOf(argv);
    const pid_t pid = fork();
    if (pid < 0) {
        Fail("fork");
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

int WaitForExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            Fail("waitpid");
        }
    }
    // Exit codes are 0 to 255, so a negative value can only mean a signal: SIGKILL gives -9.
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

bool CanRunUnprivileged() {
    // A process that is not root passes without a lookup, since ApplyLimits then has no identity
    // to change.
    return geteuid() != 0 || Nobody().has_value();
}

} // namespace tavorin::testing
