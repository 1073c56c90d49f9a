#include "model/file/file_io.h"

#include "model/base/errors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <xxhash.h>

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
    throw FileError("Cannot open file \"" + AbsolutePath(path) + "\". " + SystemErrorText(error));
}

[[noreturn]] void ThrowCannotCreate(const std::filesystem::path& path, int error) {
    throw FileError("Cannot create file \"" + AbsolutePath(path) + "\". " + SystemErrorText(error));
}

[[noreturn]] void ThrowWriteError() {
    throw FileError("Stream write error");
}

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

namespace {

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
// save of it uses. Built by appending: g++ 12 at -O3 warns falsely of overlapping copies
// (-Wrestrict, GCC bug 105329) on a sum.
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

struct ContentHash::State {
    XXH3_state_t* xxh = XXH3_createState();
    ~State() { XXH3_freeState(xxh); }
};

ContentHash::ContentHash() : state_(std::make_unique<State>()) {
    if (state_->xxh == nullptr) {
        throw std::bad_alloc();
    }
    XXH3_64bits_reset(state_->xxh);
}

ContentHash::~ContentHash() = default;

void ContentHash::add(std::string_view bytes) {
    if (!bytes.empty()) {
        XXH3_64bits_update(state_->xxh, bytes.data(), bytes.size());
    }
}

std::uint64_t ContentHash::value() const {
    return XXH3_64bits_digest(state_->xxh);
}

std::uint64_t HashOf(std::string_view bytes) noexcept {
    return XXH3_64bits(bytes.data(), bytes.size());
}

namespace {

FileSnapshot SnapshotOfStat(const struct stat& info) {
    FileSnapshot snapshot;
    snapshot.exists = true;
    snapshot.device = static_cast<std::uint64_t>(info.st_dev);
    snapshot.inode = static_cast<std::uint64_t>(info.st_ino);
    snapshot.size = static_cast<std::uint64_t>(info.st_size);
    snapshot.modifiedSeconds = info.st_mtim.tv_sec;
    snapshot.modifiedNanoseconds = info.st_mtim.tv_nsec;
    return snapshot;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Nothing was written to the file between the two looks at it: a write
// moves the modification time or the change time, which no program can put back.
bool Unmoved(const struct stat& before, const struct stat& after) {
    return before.st_ino == after.st_ino && before.st_size == after.st_size &&
           SameTime(before.st_mtim, after.st_mtim) && SameTime(before.st_ctim, after.st_ctim);
}

// The hash of the rest of the file open on `fd`; none when it cannot be read.
std::optional<std::uint64_t> HashRest(int fd) {
    ContentHash hash;
    char buffer[1 << 16];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return hash.value();
        }
        hash.add(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
}

// The file at `path` now. Its bytes are hashed when `hashWhen` says so for
// what stat shows; `steady` tells whether the file stood still meanwhile. A
// file that cannot be opened or read keeps hash 0 and is not steady, unless it is missing.
struct Look {
    FileSnapshot snapshot;
    bool hashed = false;
    bool steady = true;
};

template <typename HashWhen>
Look LookAt(const std::filesystem::path& path, const HashWhen& hashWhen) {
    Look look;
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat before {};
    if (!fd.valid()) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            return look; // no file
        }
        look.steady = false;
        if (::stat(path.c_str(), &before) == 0) {
            look.snapshot = SnapshotOfStat(before);
        }
        return look;
    }
    if (::fstat(fd.get(), &before) != 0) {
        look.steady = false;
        return look;
    }
    look.snapshot = SnapshotOfStat(before);
    if (!S_ISREG(before.st_mode) || !hashWhen(look.snapshot)) {
        return look;
    }
    const std::optional<std::uint64_t> hash = HashRest(fd.get());
    struct stat after {};
    look.hashed = hash.has_value();
    look.snapshot.hash = hash.value_or(0);
    look.steady = hash && ::fstat(fd.get(), &after) == 0 && Unmoved(before, after);
    return look;
}

} // namespace

FileSnapshot SnapshotOf(const std::filesystem::path& path) {
    return LookAt(path, [](const FileSnapshot&) { return true; }).snapshot;
}

bool FileStillHolds(const std::filesystem::path& path, const FileSnapshot& known) {
    const auto samePlaceAndSize = [&known](const FileSnapshot& now) {
        return now.device == known.device && now.inode == known.inode && now.size == known.size;
    };
    const Look look = LookAt(
        path, [&](const FileSnapshot& now) { return known.exists && samePlaceAndSize(now); });
    if (!look.snapshot.exists || !known.exists) {
        return look.snapshot.exists == known.exists && look.steady;
    }
    return look.hashed && look.steady && samePlaceAndSize(look.snapshot) &&
           look.snapshot.hash == known.hash;
}

FileChangedError::FileChangedError(const std::filesystem::path& path, FileSnapshot found)
    : FileError("Cannot save: the file \"" + AbsolutePath(path) +
                "\" was changed by another program since it was read"),
      found_(found) {}

void ContentWriter::write(std::string_view bytes) {
    WriteAll(fd_, bytes);
    hash_.add(bytes);
    written_ += bytes.size();
    // Start writing back what is in, without waiting: only advice, so an
    // error (a file system without it) changes nothing. The fsync that ends
    // the save is what makes the file safe.
    constexpr std::uint64_t kHandOver = 4 << 20;
    if (written_ - handedOver_ >= kHandOver) {
        ::sync_file_range(fd_, static_cast<off64_t>(handedOver_),
                          static_cast<off64_t>(written_ - handedOver_), SYNC_FILE_RANGE_WRITE);
        handedOver_ = written_;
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

FileSnapshot WriteFileAtomically(const std::filesystem::path& path,
                                 const WriteContents& writeContents,
                                 const std::optional<FileSnapshot>& expected) {
    const auto target = ResolveLinks(path);
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // A file the user may not write is refused, as opening it for writing would
    // be, although the folder would let a new file take its place.
    if (replacing && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        ThrowCannotCreate(path, errno);
    }
    // So is a file no one may write, even for root, whom the kernel lets write
    // anything: someone made it read-only on purpose.
    if (replacing && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        ThrowCannotCreate(path, EACCES);
    }
    RemoveStaleTempFiles(target);

    std::filesystem::path tempPath;
    FileDescriptor fd(CreateTempFile(target, tempPath));
    if (!fd.valid()) {
        ThrowCannotCreate(path, errno);
    }
    FileSnapshot written;
    try {
        if (replacing) {
            // Keep the owner when we may (running as root); the bits always.
            [[maybe_unused]] const int ignored = ::fchown(fd.get(), old.st_uid, old.st_gid);
            if (::fchmod(fd.get(), old.st_mode & 07777) != 0) {
                ThrowCannotCreate(path, errno);
            }
        }
        ContentWriter out(fd.get());
        writeContents(out);
        struct stat info {};
        if (::fsync(fd.get()) != 0 || ::fstat(fd.get(), &info) != 0 || !fd.reset()) {
            ThrowWriteError();
        }
        // The rename keeps the inode and the time; only the change time moves.
        written = SnapshotOfStat(info);
        written.hash = out.hash();
        // As late as can be: only another program's write between this look
        // and the rename below goes unnoticed.
        if (expected && !FileStillHolds(target, *expected)) {
            throw FileChangedError(path, SnapshotOf(target));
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
    return written;
}

FileSnapshot WriteFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    return WriteFileAtomically(path, [contents](ContentWriter& out) { out.write(contents); });
}

void RequireOtherThanDataFile(const std::filesystem::path& output,
                              const std::filesystem::path& dataFile) {
    struct stat out {};
    struct stat data {};
    if (::stat(output.c_str(), &out) != 0 || ::stat(dataFile.c_str(), &data) != 0) {
        return; // nothing there yet, or no list to lose
    }
    if (out.st_dev == data.st_dev && out.st_ino == data.st_ino) {
        throw FileError("Файл «" + output.string() + "» — это сам список событий «" +
                        dataFile.string() + "»: вывод в него не записан, список не изменён");
    }
}

} // namespace tavorin
