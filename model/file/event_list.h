#pragma once
// Tavorin.txt in memory: the file's lines, line 0 being the calendar's
// default country, and the safe way they are read and written back.

#include "model/base/huge_pages.h"
#include "model/file/event_line.h"
#include "model/file/file_io.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

// A stable handle of one line of an EventList. It designates the same line for
// the list's whole life: when other lines are removed or brought back, and
// when a save reorders the lines.
using LineRef = std::uint32_t;
inline constexpr LineRef kNoLine = std::numeric_limits<LineRef>::max();

inline constexpr std::string_view kAllCountries = "ALL";

// A line given a new text: an import continuing a record of the list.
struct LineChange {
    LineRef line = kNoLine;
    std::string text;
    friend bool operator==(const LineChange&, const LineChange&) = default;
};

// The lines of the file, in order. Lines are bytes, kept exactly as read.
// Removing a line is O(1): it leaves a hole that the next save closes. A line's
// handle never changes, and a removed line can be brought back under it, so
// every edit can be taken back. Texts once held stay readable for the list's
// life.
class EventList {
public:
    EventList() = default;
    EventList(EventList&&) noexcept = default;
    EventList& operator=(EventList&&) noexcept = default;
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;

    // Splits bytes into lines: CR LF is one break, a lone CR or LF is one, LF CR
    // is two; a final break adds no empty line.
    static EventList FromBytes(std::string bytes);
    // The same, taking over a buffer of `size` bytes (no copy).
    static EventList FromBuffer(LargeBuffer bytes, std::size_t size);

    std::size_t size() const { return live_; } // lines present
    bool empty() const { return live_ == 0; }
    LineRef endRef() const { return static_cast<LineRef>(slots_.size()); } // refs are below this
    bool contains(LineRef ref) const;                                      // present
    bool wasRemoved(LineRef ref) const; // held once, removed since

    // Throws ListIndexError "List index out of bounds (<ref>)" for a ref that
    // designates no present line.
    std::string_view line(LineRef ref) const;
    void replace(LineRef ref, std::string text);
    LineRef append(std::string text);
    void remove(LineRef ref);
    // Brings a removed line back under its own handle, with the text it had.
    void restore(LineRef ref);

    // The first present line (the default country), or kNoLine.
    LineRef first() const;
    // The present lines, and their handles, in file order. Right after a read
    // the handles are 0, 1, 2... in file order.
    std::vector<std::string_view> lines() const;
    std::vector<LineRef> refs() const;

    // Set on the empty list that stands in for a file that could not be read:
    // saving it would destroy the file's records, so SaveEvents refuses.
    bool readFailed() const { return readFailed_; }
    void markReadFailed() { readFailed_ = true; }

private:
    LargeBuffer bytes_;                  // the file as read; slots locate lines in it
    std::deque<std::string> ownedTexts_; // texts stored since the read (stable addresses)
    // Where a line's text is, in 8 bytes: a line as read is an offset and a
    // length in the bytes read; a text stored since is its number in
    // ownedTexts_.
    class Slot {
    public:
        static constexpr std::size_t kLongLine = std::size_t{1} << 23; // and longer: stored
        Slot() = default;
        static Slot Read(std::size_t offset, std::size_t length) {
            return Slot(std::uint64_t{length} << 40 | offset);
        }
        static Slot Owned(std::size_t number) { return Slot(kOwned | number); }
        bool owned() const { return (bits_ & kOwned) != 0; }
        std::size_t offset() const { return bits_ & ((std::uint64_t{1} << 40) - 1); }
        std::size_t length() const { return (bits_ & ~kOwned) >> 40; }
        std::size_t number() const { return bits_ & ~kOwned; }

    private:
        static constexpr std::uint64_t kOwned = std::uint64_t{1} << 63;
        explicit Slot(std::uint64_t bits) : bits_(bits) {}
        std::uint64_t bits_;
    };
    std::vector<Slot, LargeAllocator<Slot>> slots_; // by handle: one per line ever held
    std::string_view textOf(Slot slot) const {
        return slot.owned() ? std::string_view(ownedTexts_[slot.number()])
                            : std::string_view(bytes_.get() + slot.offset(), slot.length());
    }
    // Stores a text among ownedTexts_.
    Slot own(std::string text);
    std::vector<bool> removed_; // by handle
    // The file order once a save has sorted the lines (removed lines stay in
    // it until the next save); until then, empty: the handles' own order.
    std::vector<LineRef, LargeAllocator<LineRef>> order_;
    std::vector<bool> ordered_; // by handle: in order_ (when it is not empty)
    // Each handle in order_ once and flagged, every present line among them:
    // O(lines), for development checks after a save.
    bool orderAgreesWithFlags() const;
    template <typename Visit> void forEachInOrder(const Visit& visit) const;
    std::size_t live_ = 0;
    bool readFailed_ = false;

    friend FileSnapshot SaveEvents(EventList&, const std::filesystem::path&, std::string_view,
                                   const std::optional<FileSnapshot>&);
};

// Reads the file at `path` whole into a fresh list. A missing file is created
// empty first, under the file's WriterLock (a folder of that name makes this
// fail). A list without lines gets the single line "ALL" (in memory only).
// Throws FileError "Cannot open file "<path>". <reason>" or
// "Cannot create file "<path>". <reason>", FileBusyError when another writer
// keeps a missing file's lock.
EventList ReadFile(const std::filesystem::path& path);
// The same, telling what the file was: as read, or as created empty.
EventList ReadFile(const std::filesystem::path& path, FileSnapshot& snapshot);

// Writes the list as the file keeps it: line 0 := selection ("ALL" when empty),
// all lines sorted ignoring case by the locale's collation, the first line equal
// to the selection (ignoring case) moved to the top, each line ended by CR LF.
// The write is atomic: a new file in the same folder, flushed, then renamed over
// the old one (its permission bits kept, a symbolic link's target replaced), so
// a failure leaves the old file byte for byte.
// With `expected`, a file that is no longer what it recorded is left alone:
// FileChangedError (see WriteFileAtomically). The look, the write and the
// rename are made under the file's WriterLock (model/file/writer_lock.h), so
// no other writer comes between them; FileBusyError when it stays taken.
// On success the list is in the saved order; every handle still designates its
// own line; the new file's snapshot is returned.
// Throws ListIndexError "List index out of bounds (0)" for a list with no line,
// FileError for a list whose read failed (nothing written), "Cannot create
// file "<path>". <reason>" and "Stream write error".
FileSnapshot SaveEvents(EventList& list, const std::filesystem::path& path,
                        std::string_view selection,
                        const std::optional<FileSnapshot>& expected = std::nullopt);

} // namespace tavorin
