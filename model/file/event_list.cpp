#include "model/file/event_list.h"

#include "model/base/check.h"
#include "model/base/errors.h"
#include "model/base/fast_paths.h"
#include "model/base/huge_pages.h"
#include "model/file/file_io.h"
#include "model/file/writer_lock.h"
#include "model/order/collation.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavorin {
namespace {

constexpr std::size_t kWriteChunk = 1 << 20;
constexpr std::string_view kLineEnd = "\r\n";

[[noreturn]] void ThrowListIndex(long long index) {
    throw ListIndexError("List index out of bounds (" + std::to_string(index) + ")");
}

// Each line ended by CR LF, in few large writes.
template <typename LineAt>
void WriteLines(ContentWriter& out, std::size_t count, const LineAt& lineAt) {
    const LargeBuffer buffer = AllocateLargeBuffer(kWriteChunk);
    std::size_t filled = 0;
    const auto add = [&](std::string_view bytes) {
        std::memcpy(buffer.get() + filled, bytes.data(), bytes.size());
        filled += bytes.size();
    };
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view line = lineAt(i);
        if (filled + line.size() + kLineEnd.size() > kWriteChunk) {
            out.write({buffer.get(), filled});
            filled = 0;
        }
        if (line.size() + kLineEnd.size() > kWriteChunk) {
            out.write(line);
        } else {
            add(line);
        }
        add(kLineEnd);
    }
    out.write({buffer.get(), filled});
}

// Reads into `to` from `offset` until `count` bytes are in or the file ends;
// the bytes read, or -1 with errno set.
ssize_t ReadAt(int fd, char* to, std::size_t count, std::size_t offset) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, to + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// Reads the whole regular file open on `fd`, `expected` bytes long as last seen.
std::pair<LargeBuffer, std::size_t> ReadAll(int fd, std::size_t expected,
                                            const std::filesystem::path& path) {
    std::size_t capacity = expected + 1; // one more byte tells the end at once
    auto buffer = AllocateLargeBuffer(capacity);
    std::size_t size = 0;
    while (true) {
        if (size == capacity) {
            capacity *= 2;
            auto bigger = AllocateLargeBuffer(capacity);
            std::memcpy(bigger.get(), buffer.get(), size);
            buffer = std::move(bigger);
        }
        const ssize_t got = ReadAt(fd, buffer.get() + size, capacity - size, size);
        if (got < 0) {
            ThrowCannotOpen(path, errno);
        }
        if (got == 0) {
            return {std::move(buffer), size};
        }
        size += static_cast<std::size_t>(got);
    }
}

// Calls onBreak(position) for every CR and LF in order, sixteen bytes at a
// time where the processor allows: the split of a large file is bound by
// memory, not by a call per line.
template <typename OnBreak>
void ForEachLineBreak(const char* data, std::size_t size, const OnBreak& onBreak) {
    std::size_t at = 0;
#if defined(__SSE2__)
    const std::size_t blocksEnd = CurrentFastPaths().runs(Trick::SimdSplit, size) ? size : 0;
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    for (; at + 16 <= blocksEnd; at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, lineFeed), _mm_cmpeq_epi8(chunk, carriageReturn))));
        for (; mask != 0; mask &= mask - 1) {
            onBreak(at + static_cast<std::size_t>(std::countr_zero(mask)));
        }
    }
#endif
    for (; at < size; ++at) {
        if (data[at] == '\n' || data[at] == '\r') {
            onBreak(at);
        }
    }
}

// Calls onLine(start, length) for each line of the `size` bytes at `data`. A
// line ends at LF, at CR LF or at a lone CR; LF CR is two breaks; a final
// break adds no empty line.
template <typename OnLine>
void ForEachLine(const char* data, std::size_t size, const OnLine& onLine) {
    std::size_t start = 0;
    std::size_t crlfEnd = SIZE_MAX; // the position of the LF that completes a CR LF
    ForEachLineBreak(data, size, [&](std::size_t at) {
        if (at == crlfEnd && data[at] == '\n') {
            start = at + 1; // the second half of CR LF
            return;
        }
        onLine(data + start, at - start);
        start = at + 1;
        crlfEnd = data[at] == '\r' ? at + 1 : SIZE_MAX;
    });
    if (start < size) {
        onLine(data + start, size - start); // a last line without a break
    }
}

struct LineCount {
    std::size_t lines = 0;
    std::size_t longest = 0;
};

LineCount CountLines(const char* data, std::size_t size) {
    LineCount count;
    ForEachLine(data, size, [&count](const char*, std::size_t length) {
        ++count.lines;
        count.longest = std::max(count.longest, length);
    });
    return count;
}

} // namespace

EventList EventList::FromBytes(std::string bytes) {
    auto buffer = AllocateLargeBuffer(bytes.size());
    std::memcpy(buffer.get(), bytes.data(), bytes.size());
    return FromBuffer(std::move(buffer), bytes.size());
}

EventList EventList::FromBuffer(LargeBuffer bytes, std::size_t size) {
    EventList list;
    const char* data = bytes.get();
    if (size >> 40 != 0) {
        throw std::length_error("a list of a terabyte or more"); // past a slot's offsets
    }
    // Counted first, so that the index is sized once; a line too long for a
    // slot is stored apart.
    const LineCount count = CountLines(data, size);
    if (count.longest >= Slot::kLongLine) {
        list.slots_.reserve(count.lines);
        ForEachLine(data, size, [&](const char* line, std::size_t length) {
            list.slots_.push_back(length < Slot::kLongLine
                                      ? Slot::Read(static_cast<std::size_t>(line - data), length)
                                      : list.own(std::string(line, length)));
        });
    } else {
        list.slots_.resize(count.lines);
        Slot* const slots = list.slots_.data();
        std::size_t filled = 0;
        ForEachLine(data, size, [&](const char* line, std::size_t length) {
            if (filled < count.lines) { // a miscount must not write past the index
                slots[filled] = Slot::Read(static_cast<std::size_t>(line - data), length);
            }
            ++filled;
        });
        TAVORIN_CHECK(filled == count.lines, "lines counted equal lines filled");
        if (filled != count.lines) {
            NoteFastPathFallback();
            list.slots_.clear();
            ForEachLine(data, size, [&](const char* line, std::size_t length) {
                list.slots_.push_back(Slot::Read(static_cast<std::size_t>(line - data), length));
            });
        }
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

EventList::Slot EventList::own(std::string text) {
    ownedTexts_.push_back(std::move(text));
    return Slot::Owned(ownedTexts_.size() - 1);
}

std::string_view EventList::line(LineRef ref) const {
    if (!contains(ref)) {
        ThrowListIndex(ref);
    }
    return textOf(slots_[ref]);
}

void EventList::replace(LineRef ref, std::string text) {
    if (!contains(ref)) {
        ThrowListIndex(ref);
    }
    slots_[ref] = own(std::move(text));
}

LineRef EventList::append(std::string text) {
    const auto ref = static_cast<LineRef>(slots_.size());
    slots_.push_back(own(std::move(text)));
    removed_.push_back(false);
    if (!order_.empty()) {
        order_.push_back(ref);
        ordered_.push_back(true);
        TAVORIN_CHECK(ordered_.size() == slots_.size(), "a flag in order for every line");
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
    TAVORIN_CHECK(order_.empty() || ref < ordered_.size(), "a flag in order for every line");
    if (!order_.empty() && !ordered_[ref]) { // a save dropped it: it comes back at the end
        order_.push_back(ref);
        ordered_[ref] = true;
    }
}

bool EventList::orderAgreesWithFlags() const {
    if (order_.empty()) {
        return ordered_.empty();
    }
    if (ordered_.size() != slots_.size()) {
        return false;
    }
    // Each flagged handle once in the order, and every present line among them.
    std::vector<bool> seen(slots_.size(), false);
    for (const LineRef ref : order_) {
        if (ref >= slots_.size() || !ordered_[ref] || seen[ref]) {
            return false;
        }
        seen[ref] = true;
    }
    for (LineRef ref = 0; ref < slots_.size(); ++ref) {
        if (seen[ref] != ordered_[ref] || (!removed_[ref] && !seen[ref])) {
            return false;
        }
    }
    return true;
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
        present.push_back(textOf(slots_[ref]));
        return true;
    });
    return present;
}

EventList ReadFile(const std::filesystem::path& path) {
    FileSnapshot ignored;
    return ReadFile(path, ignored);
}

EventList ReadFile(const std::filesystem::path& path, FileSnapshot& snapshot) {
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
        auto read = ReadAll(fd.get(), static_cast<std::size_t>(info.st_size), path);
        const std::size_t size = read.second;
        // Identity and time as opened; size and hash of the bytes actually read.
        snapshot = FileSnapshot{true,
                                static_cast<std::uint64_t>(info.st_dev),
                                static_cast<std::uint64_t>(info.st_ino),
                                size,
                                info.st_mtim.tv_sec,
                                info.st_mtim.tv_nsec,
                                0};
        snapshot.hash = HashOf(std::string_view(read.first.get(), size));
        list = EventList::FromBuffer(std::move(read.first), size);
    } else if (fd.valid() && !S_ISDIR(info.st_mode)) {
        ThrowCannotOpen(path, EINVAL); // a device or pipe is no list file
    } else {
        // Missing (a folder of that name does not count): created as a save
        // of an empty list would, which fails with a folder in the way. A
        // missing file only while it is still missing: another writer may
        // have saved it since the open above, and then its records are read.
        if (fd.valid()) {
            fd.reset();
            snapshot = WriteFileAtomically(path, std::string_view()); // the folder stays: refused
        } else {
            const WriterLock lock(path);
            try {
                snapshot = WriteFileAtomically(
                    path, [](ContentWriter&) {}, FileSnapshot{});
            } catch (const FileChangedError&) {
                return ReadFile(path, snapshot);
            }
        }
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

    // The present lines' handles in file order. Right after a read with
    // nothing removed they are 0, 1, 2...: no list of them is needed.
    const bool plain = list.order_.empty() && list.live_ == list.slots_.size();
    const std::vector<LineRef> refs = plain ? std::vector<LineRef>() : list.refs();
    const auto refAt = [&](std::uint32_t i) { return plain ? i : refs[i]; };
    // Line 0 reads as the selection; the list itself changes only once written.
    const auto textAt = [&](std::uint32_t i) {
        return i == 0 ? country : list.textOf(list.slots_[refAt(i)]);
    };

    SortOrder order = SortIgnoreCase(list.size(), textAt);
    // Lines equal ignoring case are neighbours now: the first of them goes on top.
    const auto top = std::partition_point(order.begin(), order.end(), [&](std::uint32_t i) {
        return CompareIgnoreCase(textAt(i), country) < 0;
    });
    if (top != order.end() && CompareIgnoreCase(textAt(*top), country) == 0) {
        std::rotate(order.begin(), top, std::next(top));
    }

    // The lines' handles in the new order: what the list takes once written.
    SortOrder savedOrder = std::move(order);
    if (!plain) {
        for (LineRef& ref : savedOrder) {
            ref = refs[ref];
        }
    }
    const LineRef firstRef = refAt(0);
    const auto savedLine = [&](std::size_t i) {
        return savedOrder[i] == firstRef ? country : list.textOf(list.slots_[savedOrder[i]]);
    };
    // The look at the file, the write and the rename, with no other writer
    // between them (the sort before needs no lock).
    FileSnapshot written;
    {
        const WriterLock lock(path);
        written = WriteFileAtomically(
            path, [&](ContentWriter& out) { WriteLines(out, savedOrder.size(), savedLine); },
            expected);
    }

    // Written: now the list takes the saved order, and line 0 the selection.
    // Handles stay; removed lines leave the order but stay restorable.
    list.slots_[firstRef] = list.own(std::string(country));
    list.ordered_.assign(list.slots_.size(), plain);
    if (!plain) {
        for (const LineRef ref : savedOrder) {
            list.ordered_[ref] = true;
        }
    }
    list.order_ = std::move(savedOrder);
    TAVORIN_CHECK(list.orderAgreesWithFlags(), "the file order and its flags agree");
    return written;
}

} // namespace tavorin
