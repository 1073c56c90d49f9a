/*
 * Loads a text file into an indexed list of lines, lets lines be changed through stable handles,
 * and writes the list back sorted. ReadFile fills one buffer, and FromBuffer cuts it into views
 * without copying the text. Later texts live in a separate store, and a handle is simply an index
 * into the slots. Removal only sets a flag, so handles stay valid and a line can be restored.
 * Until the first save, slot order is the list order; SaveEvents then records a separate order
 * that append, restore and the traversals must respect.
 */
#include "model/event_list.h"

#include "model/collation.h"
#include "model/errors.h"
#include "model/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavorin {
namespace {

constexpr std::size_t kWriteChunk = 1 << 20;
constexpr std::string_view kLineEnd = "\r\n";

// The wide signed parameter takes a 32-bit handle without wrapping, so kNoLine is reported as
// 4294967295 and not as -1.
[[noreturn]] void ThrowListIndex(long long index) {
    throw ListIndexError("List index out of bounds (" + std::to_string(index) + ")");
}

// Each line ended by CR LF, in few large writes.
void WriteLines(ContentWriter& out, const std::vector<std::string_view>& lines) {
    std::string buffer;
    buffer.reserve(kWriteChunk + 4096);
    for (const auto line : lines) {
        // Flushes before the line would push the buffer past the chunk: with 1048570 bytes
        // waiting, a 10-byte line plus its break makes 1048582, over 1048576. An empty buffer is
        // not written.
        if (buffer.size() + line.size() + kLineEnd.size() > kWriteChunk && !buffer.empty()) {
            out.write(buffer);
            buffer.clear();
        }
        // A line this long has just forced the flush above, so the buffer is empty and writing the
        // line directly keeps the output in order. Its line break then starts the next buffer.
        if (line.size() >= kWriteChunk) {
            out.write(line);
        } else {
            buffer += line;
        }
        buffer += kLineEnd;
    }
    out.write(buffer);
}

// Reads the whole regular file open on `fd`.
// Large buffers are read and scanned much faster on huge pages: far fewer
// page faults and TLB misses. Only advice; without it nothing changes but speed.
std::unique_ptr<char[]> AllocateForRead(std::size_t size) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    if (size < 2 * kHugePage) {
        return std::make_unique_for_overwrite<char[]>(size);
    }
    // The spare 2 MB leaves room for aligned huge pages wherever the allocation happens to start.
    auto buffer = std::make_unique_for_overwrite<char[]>(size + kHugePage);
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.get());
    // Rounds the start up and the end of the allocation down to 2 MB boundaries, so the advice
    // covers only whole pages inside this buffer and does not touch neighbouring memory.
    const auto first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const auto last = (start + size + kHugePage) & ~(kHugePage - 1);
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
    return buffer;
}

// Reads until read() reports the end, treating `expected` only as a first guess, because the file
// may grow or shrink after its size was taken. Returns the buffer with the count of bytes really
// read; the buffer itself may be larger.
std::pair<std::unique_ptr<char[]>, std::size_t> ReadAll(int fd, std::size_t expected,
                                                        const std::filesystem::path& path) {
    std::size_t capacity = expected + 1; // one more byte tells the end at once
    auto buffer = AllocateForRead(capacity);
    std::size_t size = 0;
    while (true) {
        // Full without having seen the end: the capacity doubles and the bytes so far move over.
        // For an unchanged 100-byte file the capacity is 101, so the second read returns 0 and
        // this never runs.
        if (size == capacity) {
            capacity *= 2;
            auto bigger = AllocateForRead(capacity);
            std::memcpy(bigger.get(), buffer.get(), size);
            buffer = std::move(bigger);
        }
        const ssize_t got = ::read(fd, buffer.get() + size, capacity - size);
        // A signal interrupted the call before any data arrived, so the same read is repeated.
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

// Copies into a heap buffer because the slots keep pointers into it. A short std::string may hold
// its characters inside the object, and they would change address when it moves.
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
    // Counting line feeds first sizes the slots in one allocation for ordinary files. Lone CRs can
    // add more lines than this, and the vector then simply grows.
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
        // The `lineFeed > start` test keeps the look back inside the current line, and so inside
        // the buffer when the text begins with LF.
        const bool crlf = lineFeed < size && lineFeed > start && data[lineFeed - 1] == '\r';
        const std::size_t lineEnd = crlf ? lineFeed - 1 : lineFeed;
        // Cuts at lone CRs before the line's own break. For "a\rb\r\n" the LF is at 4 and lineEnd
        // at 3: "a" is emitted here, start becomes 2, and "b" is emitted below.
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
    // Moving the pointer leaves the heap block where it is, so the views made above stay valid.
    list.bytes_ = std::move(bytes);
    return list;
}

// Also the bounds check for the accessors below, since indexing the vectors checks nothing itself.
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
    // The text is stored first and the slot then views the stored copy. A deque does not move its
    // elements on push_back, so earlier views hold. The replaced text stays in memory.
    ownedTexts_.push_back(std::move(text));
    slots_[ref] = ownedTexts_.back();
}

LineRef EventList::append(std::string text) {
    ownedTexts_.push_back(std::move(text));
    const auto ref = static_cast<LineRef>(slots_.size());
    slots_.push_back(ownedTexts_.back());
    removed_.push_back(false);
    // A non-empty order_ means a save has fixed the order, and a line left out of it would be
    // skipped by every traversal and so by the next save.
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
    // The slot and any entry in order_ stay; traversals skip the line by this flag.
    removed_[ref] = true;
    --live_;
}

void EventList::restore(LineRef ref) {
    if (!wasRemoved(ref)) {
        ThrowListIndex(ref);
    }
    removed_[ref] = false;
    ++live_;
    // A line removed since the last save still has its entry and returns to its old place; adding
    // a second entry would list it twice.
    if (!order_.empty() && !ordered_[ref]) { // a save dropped it: it comes back at the end
        order_.push_back(ref);
        ordered_[ref] = true;
    }
}

// Visits present lines in list order until `visit` returns false. An empty order_ stands for plain
// slot order, as no save has happened yet.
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
    FileSnapshot ignored;
    return ReadFile(path, ignored);
}

EventList ReadFile(const std::filesystem::path& path, FileSnapshot& snapshot) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe, which is
    // then rejected below.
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
        // Identity and time as opened; size and hash of the bytes actually read.
        snapshot = FileSnapshot{true,
                                static_cast<std::uint64_t>(info.st_dev),
                                static_cast<std::uint64_t>(info.st_ino),
                                size,
                                info.st_mtim.tv_sec,
                                info.st_mtim.tv_nsec,
                                HashOf(std::string_view(bytes.get(), size))};
        list = EventList::FromBuffer(std::move(bytes), size);
    } else if (fd.valid() && !S_ISDIR(info.st_mode)) {
        ThrowCannotOpen(path, EINVAL); // a device or pipe is no list file
    } else {
        // Missing (a folder of that name does not count): created as a save
        // of an empty list would, which fails with a folder in the way.
        fd.reset();
        snapshot = WriteFileAtomically(path, std::string_view());
    }
    if (list.empty()) {
        list.append(std::string(kAllCountries));
    }
    return list;
}

FileSnapshot SaveEvents(EventList& list, const std::filesystem::path& path,
                        std::string_view selection, const std::optional<FileSnapshot>& expected) {
    if (list.empty()) {
        ThrowListIndex(0);
    }
    if (list.readFailed()) {
        throw FileError("Cannot save: the file \"" + AbsolutePath(path) +
                        "\" could not be read, so saving would overwrite its records");
    }
    const std::string_view country = selection.empty() ? kAllCountries : selection;

    // From here on, positions in `refs` and handles are different numbers: `order` holds
    // positions, and refs[i] turns one into a handle.
    const std::vector<LineRef> refs = list.refs();
    // Line 0 reads as the selection; the list itself changes only once written.
    const auto textAt = [&](std::uint32_t i) { return i == 0 ? country : list.slots_[refs[i]]; };

    std::vector<std::uint32_t> order = SortIgnoreCase(refs.size(), textAt);
    // Lines equal ignoring case are neighbours now: the first of them goes on top.
    const auto top = std::partition_point(order.begin(), order.end(), [&](std::uint32_t i) {
        return CompareIgnoreCase(textAt(i), country) < 0;
    });
    if (top != order.end() && CompareIgnoreCase(textAt(*top), country) == 0) {
        // Moves one line to the front and shifts those before it down by one, keeping their order:
        // [2, 0, 1] with `top` at the 0 becomes [0, 2, 1].
        std::rotate(order.begin(), top, std::next(top));
    }

    std::vector<std::string_view> saved(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        saved[i] = textAt(order[i]);
    }
    const FileSnapshot written = WriteFileAtomically(
        path, [&saved](ContentWriter& out) { WriteLines(out, saved); }, expected);

    // Written: now the list takes the saved order, and line 0 the selection.
    // Handles stay; removed lines leave the order but stay restorable.
    list.ownedTexts_.emplace_back(country);
    list.slots_[refs.front()] = list.ownedTexts_.back();
    // Removed lines keep false here, which is how restore knows to add them at the end.
    list.ordered_.assign(list.slots_.size(), false);
    list.order_.resize(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // With handle 1 removed, refs is [0, 2, 3], and a sorted order of [0, 2, 1] gives the
        // handles [0, 3, 2].
        list.order_[i] = refs[order[i]];
        list.ordered_[list.order_[i]] = true;
    }
    return written;
}

} // namespace tavorin
