#pragma once
// Tavorin.txt in memory: the file's lines, line 0 being the calendar's
// default country, and the safe way they are read and written back.

#include "event_line.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

// A stable handle of one line of an EventList. It keeps designating the same
// line when other lines are removed; a save renumbers handles (see SaveEvents).
using LineRef = std::uint32_t;
inline constexpr LineRef kNoLine = std::numeric_limits<LineRef>::max();

inline constexpr std::string_view kAllCountries = "ALL";

// The lines of the file, in order. Lines are bytes, kept exactly as read.
// Removing a line is O(1): it leaves a hole that the next save closes, so the
// handles of all other lines stay valid.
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
    static EventList FromBuffer(std::unique_ptr<char[]> bytes, std::size_t size);

    std::size_t size() const { return live_; } // lines present
    bool empty() const { return live_ == 0; }
    LineRef endRef() const { return static_cast<LineRef>(slots_.size()); } // refs are below this
    bool contains(LineRef ref) const;

    // Throws ListIndexError "List index out of bounds (<ref>)" for a ref that
    // designates no present line.
    std::string_view line(LineRef ref) const;
    void replace(LineRef ref, std::string text);
    LineRef append(std::string text);
    void remove(LineRef ref);

    // The first present line (the default country), or kNoLine.
    LineRef first() const;
    // The present lines in order.
    std::vector<std::string_view> lines() const;

    // Set on the empty list that stands in for a file that could not be read:
    // saving it would destroy the file's records, so SaveEvents refuses.
    bool readFailed() const { return readFailed_; }
    void markReadFailed() { readFailed_ = true; }

private:
    std::unique_ptr<char[]> bytes_;       // the file as read; slots point into it
    std::deque<std::string> ownedTexts_;  // texts stored since the read (stable addresses)
    std::vector<std::string_view> slots_; // one per line ever held
    std::vector<bool> removed_;
    std::size_t live_ = 0;
    bool readFailed_ = false;

    friend std::vector<LineRef> SaveEvents(EventList&, const std::filesystem::path&,
                                           std::string_view);
};

// Reads the file at `path` whole into a fresh list. A missing file is created
// empty first (a folder of that name makes this fail). A list without lines
// gets the single line "ALL" (in memory only).
// Throws FileError "Cannot open file "<path>". <reason>" or
// "Cannot create file "<path>". <reason>".
EventList ReadFile(const std::filesystem::path& path);

// Writes the list as the file keeps it: line 0 := selection ("ALL" when empty),
// all lines sorted ignoring case by the locale's collation, the first line equal
// to the selection (ignoring case) moved to the top, each line ended by CR LF.
// The write is atomic: a new file in the same folder, flushed, then renamed over
// the old one (its permission bits kept, a symbolic link's target replaced), so
// a failure leaves the old file byte for byte.
// On success the list is in the saved order and the returned vector maps every
// old LineRef to its new one (kNoLine for removed lines).
// Throws ListIndexError "List index out of bounds (0)" for a list with no line,
// FileError for a list whose read failed (nothing written), "Cannot create
// file "<path>". <reason>" and "Stream write error".
std::vector<LineRef> SaveEvents(EventList& list, const std::filesystem::path& path,
                                std::string_view selection);

} // namespace tavorin
