#pragma once
// Files read and replaced safely: a replacement is written beside the old
// file and renamed over it, so a failure at any point leaves the old one whole.
// Failures are FileErrors with the texts the user sees.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tavorin {

// An open file descriptor, closed when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, reporting whether the close succeeded.
    bool reset();

private:
    int fd_;
};

// The path made absolute for messages (as given when that fails).
std::string AbsolutePath(const std::filesystem::path& path);

// "Cannot open file "<path>". <reason>"
[[noreturn]] void ThrowCannotOpen(const std::filesystem::path& path, int error);
// "Cannot create file "<path>". <reason>"
[[noreturn]] void ThrowCannotCreate(const std::filesystem::path& path, int error);
// "Stream write error"
[[noreturn]] void ThrowWriteError();

// The whole of a regular file, never waiting on a pipe. Throws "Cannot open
// file ..." for a missing or unreadable file, a folder, a device or a pipe.
std::string ReadWholeFile(const std::filesystem::path& path);

// Writes all of `bytes`, however many calls it takes; ThrowWriteError on failure.
void WriteAll(int fd, std::string_view bytes);

// Replaces the file at `path` with what `writeContents` writes to the
// descriptor it is handed: a new file in the same folder, flushed to disk,
// then renamed over the old one (its permission bits kept, a symbolic link's
// target replaced), then the folder flushed. A file the user may not write is
// refused. On failure the old file is left byte for byte and the new one removed.
using WriteContents = std::function<void(int fd)>;
void WriteFileAtomically(const std::filesystem::path& path, const WriteContents& writeContents);
void WriteFileAtomically(const std::filesystem::path& path, std::string_view contents);

} // namespace tavorin
