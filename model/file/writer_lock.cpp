#include "model/file/writer_lock.h"

#include "model/base/check.h"
#include "model/file/file_io.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tavorin {
namespace {

// The longest sleep between two tries: a save ends within milliseconds, and
// the next writer should not sleep long past it.
constexpr std::chrono::milliseconds kLongestPause{20};

// A lock this thread holds: the lock file's identity, the descriptor whose
// flock it is, and how many WriterLocks share it.
struct HeldLock {
    std::uint64_t device;
    std::uint64_t inode;
    int fd;
    int holders;
};

std::vector<HeldLock>& HeldByThisThread() {
    thread_local std::vector<HeldLock> held;
    return held;
}

std::vector<HeldLock>::iterator FindHeld(std::uint64_t device, std::uint64_t inode) {
    std::vector<HeldLock>& held = HeldByThisThread();
    return std::find_if(held.begin(), held.end(), [&](const HeldLock& lock) {
        return lock.device == device && lock.inode == inode;
    });
}

// The lock file of the file a save replaces. Built by appending: g++ 12 at
// -O3 warns falsely of overlapping copies (-Wrestrict) on a sum.
std::filesystem::path LockFileOf(const std::filesystem::path& target) {
    std::string name;
    name.push_back('.');
    name.append(target.filename().string());
    name.append(".lock");
    return target.parent_path() / name;
}

// The bits a new lock file gets: no more than the data file's own, so no one
// may open the lock who may not read the list (a new list gets 0666 less the
// umask, as the lock does then). Its maker may always read it, or a list made
// unreadable for a while would leave a lock file that no later save could open.
mode_t LockFileMode(const std::filesystem::path& target) {
    struct stat info {};
    const bool listThere = ::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    return (listThere ? info.st_mode & 0666 : 0666) | S_IRUSR;
}

// An open that could not make a missing file: the folder may not be written,
// is on a read-only file system, or is not there.
bool CannotCreateThere(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ENOENT ||
           error == ENOTDIR;
}

// A flock on a file system that keeps no locks.
bool NoLocksThere(int error) {
    return error == EOPNOTSUPP || error == ENOSYS || error == ENOLCK;
}

std::string BusyMessage(const std::filesystem::path& dataFile) {
    return "Файл «" + AbsolutePath(dataFile) +
           "» занят: его записывает другая программа. Ничего не записано; попробуйте ещё "
           "раз позже.";
}

} // namespace

std::filesystem::path WriterLockFile(const std::filesystem::path& dataFile) {
    return LockFileOf(ResolveLinks(dataFile));
}

WriterLock::WriterLock(const std::filesystem::path& dataFile, std::chrono::milliseconds wait) {
    const std::filesystem::path target = ResolveLinks(dataFile);
    const std::filesystem::path lockFile = LockFileOf(target);
    // Read-only is enough for flock, so a lock file made by another user who
    // shares the list can be locked. A symbolic link in its place is refused:
    // it would have this program make or lock a file somewhere else.
    FileDescriptor fd(::open(lockFile.c_str(),
                             O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                             LockFileMode(target)));
    if (!fd.valid()) {
        const int error = errno;
        struct stat existing {};
        if (CannotCreateThere(error) && ::lstat(lockFile.c_str(), &existing) != 0 &&
            errno == ENOENT) {
            return; // no save can be made here either: its own error will tell why
        }
        ThrowCannotOpen(lockFile, error);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        ThrowCannotOpen(lockFile, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        ThrowCannotOpen(lockFile, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    }
    device_ = static_cast<std::uint64_t>(info.st_dev);
    inode_ = static_cast<std::uint64_t>(info.st_ino);
    if (const auto mine = FindHeld(device_, inode_); mine != HeldByThisThread().end()) {
        ++mine->holders; // closing this second descriptor leaves the first one's flock
        held_ = true;
        return;
    }

    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::chrono::milliseconds pause{1};
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (NoLocksThere(error)) {
            return; // saves go on as they did before there were locks
        }
        if (error != EWOULDBLOCK) {
            ThrowCannotOpen(lockFile, error);
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            throw FileBusyError(BusyMessage(dataFile));
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, kLongestPause);
    }
    HeldByThisThread().push_back(HeldLock{device_, inode_, fd.release(), 1});
    held_ = true;
}

WriterLock::~WriterLock() {
    if (!held_) {
        return;
    }
    const auto mine = FindHeld(device_, inode_);
    TAVORIN_CHECK(mine != HeldByThisThread().end(),
                  "a writer lock ends on the thread that took it");
    if (mine != HeldByThisThread().end() && --mine->holders == 0) {
        ::close(mine->fd); // lets the flock go
        HeldByThisThread().erase(mine);
    }
}

} // namespace tavorin
