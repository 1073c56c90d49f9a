#include "model/file_io.h"

#include "model/errors.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tavorin {

bool FileDescriptor::reset() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
}

std::string AbsolutePath(const std::filesystem::path& path) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return (error ? path : absolute).string();
}

[[noreturn]] void ThrowCannotOpen(const std::filesystem::path& path, int error) {
    throw FileError("Cannot open file \"" + AbsolutePath(path) + "\". " + std::strerror(error));
}

[[noreturn]] void ThrowCannotCreate(const std::filesystem::path& path, int error) {
    throw FileError("Cannot create file \"" + AbsolutePath(path) + "\". " + std::strerror(error));
}

[[noreturn]] void ThrowWriteError() {
    throw FileError("Stream write error");
}

namespace {

// The file a save replaces: a symbolic link is followed to its final target,
// so the link stays and its target gets the new contents.
std::filesystem::path ResolveLinks(const std::filesystem::path& path) {
    std::filesystem::path current = path;
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) {
            return current;
        }
        const auto target = std::filesystem::read_symlink(current, error);
        if (error) {
            return current;
        }
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return current; // a loop of links: renaming over it fails with a clear reason
}

std::string TempSuffix() {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    return ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(seed % 100000) + "-" +
           std::to_string(counter++);
}

// The process that made a temporary file of `base` ("." + file name), or 0
// when `name` is no such file.
pid_t TempFileOwner(std::string_view name, std::string_view base) {
    if (!name.starts_with(base) || !name.substr(base.size()).starts_with(".tmp")) {
        return 0;
    }
    name.remove_prefix(base.size() + 4);
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    const bool dashFollows = end != name.data() + name.size() && *end == '-';
    return error == std::errc() && end != name.data() && dashFollows ? pid : 0;
}

// "." + the file name of `target`: the start of every temporary file name a
// save of it uses. Built by appending, which g++ 12 at -O3 also reads right.
std::string TempBase(const std::filesystem::path& target) {
    const std::string name = target.filename().string();
    std::string base;
    base.reserve(name.size() + 1);
    base.push_back('.');
    base.append(name);
    return base;
}

// A save killed part-way leaves its temporary file behind. The next save
// removes those whose process is gone; this process's own are never in use
// here, as every save of it removes its file when it fails.
void RemoveStaleTempFiles(const std::filesystem::path& target) {
    const std::string base = TempBase(target);
    const auto parent = target.parent_path();
    const std::filesystem::path folder = parent.empty() ? std::filesystem::path(".") : parent;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const pid_t owner = TempFileOwner(entry->path().filename().string(), base);
        if (owner > 0 && (owner == ::getpid() || (::kill(owner, 0) != 0 && errno == ESRCH))) {
            std::error_code ignored;
            std::filesystem::remove(entry->path(), ignored);
        }
    }
}

// Creates a new temporary file beside `target`, never reusing an existing one.
int CreateTempFile(const std::filesystem::path& target, std::filesystem::path& tempPath) {
    const auto folder = target.parent_path();
    const std::string base = TempBase(target);
    int lastError = EEXIST;
    for (int attempt = 0; attempt < 100 && lastError == EEXIST; ++attempt) {
        tempPath = folder / (base + TempSuffix());
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return fd;
        }
        lastError = errno;
    }
    errno = lastError;
    return -1;
}

} // namespace

std::string ReadWholeFile(const std::filesystem::path& path) {
    // Non-blocking, so that a pipe of that name is refused rather than waited on.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
        ThrowCannotOpen(path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        ThrowCannotOpen(path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    while (true) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ThrowCannotOpen(path, errno);
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

void WriteAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t size = bytes.size();
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            ThrowWriteError();
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

namespace {

void SyncFolder(const std::filesystem::path& folder) {
    const FileDescriptor fd(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) {
        ::fsync(fd.get()); // the rename is done; a folder that cannot sync still holds it
    }
}

} // namespace

void WriteFileAtomically(const std::filesystem::path& path, const WriteContents& writeContents) {
    const auto target = ResolveLinks(path);
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // A file the user may not write is refused, as opening it for writing would
    // be, although the folder would let a new file take its place.
    if (replacing && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        ThrowCannotCreate(path, errno);
    }
    RemoveStaleTempFiles(target);

    std::filesystem::path tempPath;
    FileDescriptor fd(CreateTempFile(target, tempPath));
    if (!fd.valid()) {
        ThrowCannotCreate(path, errno);
    }
    try {
        if (replacing) {
            // Keep the owner when we may (running as root); the bits always.
            [[maybe_unused]] const int ignored = ::fchown(fd.get(), old.st_uid, old.st_gid);
            if (::fchmod(fd.get(), old.st_mode & 07777) != 0) {
                ThrowCannotCreate(path, errno);
            }
        }
        writeContents(fd.get());
        if (::fsync(fd.get()) != 0 || !fd.reset()) {
            ThrowWriteError();
        }
        if (::rename(tempPath.c_str(), target.c_str()) != 0) {
            ThrowCannotCreate(path, errno);
        }
    } catch (...) {
        fd.reset();
        ::unlink(tempPath.c_str());
        throw;
    }
    SyncFolder(target.parent_path());
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    WriteFileAtomically(path, [contents](int fd) { WriteAll(fd, contents); });
}

} // namespace tavorin
