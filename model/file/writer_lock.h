#pragma once
// One writer at a time for a data file. Every save (and the creation of a
// missing file) holds the file's writer lock from its last look at the file
// to its rename, and a command that plans from what it read holds it from
// that read on, so that no two writers both build on the same version and
// one of them loses the other's records.
//
// The lock is an advisory lock (flock) on a lock file beside the file a save
// replaces, ".<name>.lock": the data file itself is replaced by a rename at
// every save, so a lock on it would be a lock on a file that is gone. The lock
// file is never removed (removing it would let two writers lock two different
// files of that name) and holds nothing. The kernel lets the lock go when its
// holder ends, however it ends.

#include "model/base/errors.h"

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace tavorin {

// How long a writer waits for another to finish before it gives up: a save
// takes well under a second, so a lock held longer is a writer that is stuck.
inline constexpr std::chrono::milliseconds kWriterLockWait{10000};

// The file's lock was held by another writer for the whole wait: nothing was
// written. "Файл «<path>» занят: его записывает другая программа. ..."
class FileBusyError : public FileError {
public:
    using FileError::FileError;
};

// The lock file of `dataFile`: ".<name>.lock" beside the file a save of it
// replaces (a symbolic link followed, so every link to one file shares one lock).
std::filesystem::path WriterLockFile(const std::filesystem::path& dataFile);

// Holds the writer lock of a data file while it lives. The lock belongs to the
// thread that takes it, and a second WriterLock of the same file on that thread
// only shares the first (a command's save inside the command's own lock does
// not wait for itself); another thread or process waits. It must end on the
// thread that took it.
//
// Waits up to `wait` for another holder, then throws FileBusyError. A lock
// file that exists but cannot be opened (not readable, a symbolic link, not a
// regular file) throws FileError "Cannot open file ...". Where the lock file
// is missing and cannot be created, because the folder may not be written or
// is not there, no lock is taken (held() is false): no save can be made in
// such a folder anyway, and its own error says why. So too on a file system
// that keeps no locks: saving there stays as it was.
class WriterLock {
public:
    explicit WriterLock(const std::filesystem::path& dataFile,
                        std::chrono::milliseconds wait = kWriterLockWait);
    ~WriterLock();
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

    bool held() const { return held_; }

private:
    bool held_ = false;
    // The lock file's identity: the key of this thread's held locks.
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
};

} // namespace tavorin
