#include "model/event_list.h"

#include "model/collation.h"
#include "model/errors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tavorin {
namespace {

constexpr std::size_t kWriteChunk = 1 << 20;
constexpr std::string_view kLineEnd = "\r\n";

[[noreturn]] void ThrowListIndex(long long index) {
    throw ListIndexError("List index out of bounds (" + std::to_string(index) + ")");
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

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, reporting whether the close succeeded.
    bool reset() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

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

void WriteAll(int fd, const char* data, std::size_t size) {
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

void WriteLines(int fd, const std::vector<std::string_view>& lines) {
    std::string buffer;
    buffer.reserve(kWriteChunk + 4096);
    for (const auto line : lines) {
        if (buffer.size() + line.size() + kLineEnd.size() > kWriteChunk && !buffer.empty()) {
            WriteAll(fd, buffer.data(), buffer.size());
            buffer.clear();
        }
        if (line.size() >= kWriteChunk) {
            WriteAll(fd, line.data(), line.size());
        } else {
            buffer += line;
        }
        buffer += kLineEnd;
    }
    WriteAll(fd, buffer.data(), buffer.size());
}

void SyncFolder(const std::filesystem::path& folder) {
    const FileDescriptor fd(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) {
        ::fsync(fd.get()); // the rename is done; a folder that cannot sync still holds it
    }
}

// Replaces the file at `path` with `lines`, each ended by CR LF, so that the
// old contents stay whole until the new ones are on disk.
void WriteFileAtomically(const std::filesystem::path& path,
                         const std::vector<std::string_view>& lines) {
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
        WriteLines(fd.get(), lines);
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

// Reads the whole regular file open on `fd`.
// Large buffers are read and scanned much faster on huge pages: far fewer
// page faults and TLB misses. Only advice; without it nothing changes but speed.
std::unique_ptr<char[]> AllocateForRead(std::size_t size) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    if (size < 2 * kHugePage) {
        return std::make_unique_for_overwrite<char[]>(size);
    }
    auto buffer = std::make_unique_for_overwrite<char[]>(size + kHugePage);
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.get());
    const auto first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const auto last = (start + size + kHugePage) & ~(kHugePage - 1);
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
    return buffer;
}

std::pair<std::unique_ptr<char[]>, std::size_t> ReadAll(int fd, std::size_t expected,
                                                        const std::filesystem::path& path) {
    std::size_t capacity = expected + 1; // one more byte tells the end at once
    auto buffer = AllocateForRead(capacity);
    std::size_t size = 0;
    while (true) {
        if (size == capacity) {
            capacity *= 2;
            auto bigger = AllocateForRead(capacity);
            std::memcpy(bigger.get(), buffer.get(), size);
            buffer = std::move(bigger);
        }
        const ssize_t got = ::read(fd, buffer.get() + size, capacity - size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ThrowCannotOpen(path, errno);
        }
        if (got == 0) {
            return {std::move(buffer), size};
        }
        size += static_cast<std::size_t>(got);
    }
}

} // namespace

EventList EventList::FromBytes(std::string bytes) {
    auto buffer = std::make_unique_for_overwrite<char[]>(bytes.size());
    std::memcpy(buffer.get(), bytes.data(), bytes.size());
    return FromBuffer(std::move(buffer), bytes.size());
}

EventList EventList::FromBuffer(std::unique_ptr<char[]> bytes, std::size_t size) {
    EventList list;
    const char* data = bytes.get();
    // A line ends at LF, at CR LF or at a lone CR; memchr finds both quickly.
    const auto find = [&](char byte, std::size_t from, std::size_t to) {
        const void* found = std::memchr(data + from, byte, to - from);
        return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - data)
                                : to;
    };
    std::size_t lineFeeds = 0;
    for (std::size_t at = find('\n', 0, size); at < size; at = find('\n', at + 1, size)) {
        ++lineFeeds;
    }
    list.slots_.reserve(lineFeeds + 1);
    const auto emit = [&](std::size_t from, std::size_t to) {
        list.slots_.emplace_back(data + from, to - from);
    };
    std::size_t start = 0;
    while (start < size) {
        const std::size_t lineFeed = find('\n', start, size);
        const bool crlf = lineFeed < size && lineFeed > start && data[lineFeed - 1] == '\r';
        const std::size_t lineEnd = crlf ? lineFeed - 1 : lineFeed;
        for (std::size_t cr = find('\r', start, lineEnd); cr < lineEnd;
             cr = find('\r', start, lineEnd)) {
            emit(start, cr);
            start = cr + 1;
        }
        if (lineFeed == size) {
            if (start < size) {
                emit(start, size); // a last line without a break
            }
            break;
        }
        emit(start, lineEnd);
        start = lineFeed + 1;
    }
    list.removed_.assign(list.slots_.size(), false);
    list.live_ = list.slots_.size();
    list.bytes_ = std::move(bytes);
    return list;
}

bool EventList::contains(LineRef ref) const {
    return ref < slots_.size() && !removed_[ref];
}

bool EventList::wasRemoved(LineRef ref) const {
    return ref < slots_.size() && removed_[ref];
}

std::string_view EventList::line(LineRef ref) const {
    if (!contains(ref)) {
        ThrowListIndex(ref);
    }
    return slots_[ref];
}

void EventList::replace(LineRef ref, std::string text) {
    if (!contains(ref)) {
        ThrowListIndex(ref);
    }
    ownedTexts_.push_back(std::move(text));
    slots_[ref] = ownedTexts_.back();
}

LineRef EventList::append(std::string text) {
    ownedTexts_.push_back(std::move(text));
    const auto ref = static_cast<LineRef>(slots_.size());
    slots_.push_back(ownedTexts_.back());
    removed_.push_back(false);
    if (!order_.empty()) {
        order_.push_back(ref);
        ordered_.push_back(true);
    }
    ++live_;
    return ref;
}

void EventList::remove(LineRef ref) {
    if (!contains(ref)) {
        ThrowListIndex(ref);
    }
    removed_[ref] = true;
    --live_;
}

void EventList::restore(LineRef ref) {
    if (!wasRemoved(ref)) {
        ThrowListIndex(ref);
    }
    removed_[ref] = false;
    ++live_;
    if (!order_.empty() && !ordered_[ref]) { // a save dropped it: it comes back at the end
        order_.push_back(ref);
        ordered_[ref] = true;
    }
}

template <typename Visit> void EventList::forEachInOrder(const Visit& visit) const {
    if (order_.empty()) {
        for (LineRef ref = 0; ref < slots_.size(); ++ref) {
            if (!removed_[ref] && !visit(ref)) {
                return;
            }
        }
        return;
    }
    for (const LineRef ref : order_) {
        if (!removed_[ref] && !visit(ref)) {
            return;
        }
    }
}

LineRef EventList::first() const {
    LineRef found = kNoLine;
    forEachInOrder([&](LineRef ref) {
        found = ref;
        return false;
    });
    return found;
}

std::vector<LineRef> EventList::refs() const {
    std::vector<LineRef> present;
    present.reserve(live_);
    forEachInOrder([&](LineRef ref) {
        present.push_back(ref);
        return true;
    });
    return present;
}

std::vector<std::string_view> EventList::lines() const {
    std::vector<std::string_view> present;
    present.reserve(live_);
    forEachInOrder([&](LineRef ref) {
        present.push_back(slots_[ref]);
        return true;
    });
    return present;
}

EventList ReadFile(const std::filesystem::path& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid() && errno != ENOENT) {
        ThrowCannotOpen(path, errno);
    }
    struct stat info {};
    if (fd.valid() && ::fstat(fd.get(), &info) != 0) {
        ThrowCannotOpen(path, errno);
    }
    EventList list;
    if (fd.valid() && S_ISREG(info.st_mode)) {
        auto [bytes, size] = ReadAll(fd.get(), static_cast<std::size_t>(info.st_size), path);
        list = EventList::FromBuffer(std::move(bytes), size);
    } else if (fd.valid() && !S_ISDIR(info.st_mode)) {
        ThrowCannotOpen(path, EINVAL); // a device or pipe is no list file
    } else {
        // Missing (a folder of that name does not count): created as a save
        // of an empty list would, which fails with a folder in the way.
        fd.reset();
        WriteFileAtomically(path, {});
    }
    if (list.empty()) {
        list.append(std::string(kAllCountries));
    }
    return list;
}

void SaveEvents(EventList& list, const std::filesystem::path& path, std::string_view selection) {
    if (list.empty()) {
        ThrowListIndex(0);
    }
    if (list.readFailed()) {
        throw FileError("Cannot save: the file \"" + AbsolutePath(path) +
                        "\" could not be read, so saving would overwrite its records");
    }
    const std::string_view country = selection.empty() ? kAllCountries : selection;

    const std::vector<LineRef> refs = list.refs();
    // Line 0 reads as the selection; the list itself changes only once written.
    const auto textAt = [&](std::uint32_t i) { return i == 0 ? country : list.slots_[refs[i]]; };

    std::vector<std::uint32_t> order = SortIgnoreCase(refs.size(), textAt);
    // Lines equal ignoring case are neighbours now: the first of them goes on top.
    const auto top = std::partition_point(order.begin(), order.end(), [&](std::uint32_t i) {
        return CompareIgnoreCase(textAt(i), country) < 0;
    });
    if (top != order.end() && CompareIgnoreCase(textAt(*top), country) == 0) {
        std::rotate(order.begin(), top, std::next(top));
    }

    std::vector<std::string_view> saved(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        saved[i] = textAt(order[i]);
    }
    WriteFileAtomically(path, saved);

    // Written: now the list takes the saved order, and line 0 the selection.
    // Handles stay; removed lines leave the order but stay restorable.
    list.ownedTexts_.emplace_back(country);
    list.slots_[refs.front()] = list.ownedTexts_.back();
    list.ordered_.assign(list.slots_.size(), false);
    list.order_.resize(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        list.order_[i] = refs[order[i]];
        list.ordered_[list.order_[i]] = true;
    }
}

} // namespace tavorin
