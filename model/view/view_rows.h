#pragma once
// The rows the main list shows of a freshly read file for one country, built
// in one pass over the lines: what a load computes before the view takes it
// over. Nothing here changes the list, so the first load can build its rows
// on another thread while the windows start.

#include "model/base/huge_pages.h"
#include "model/file/event_list.h"
#include "model/order/collation.h"
#include "model/view/event_row.h"

#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavorin {

struct ViewRows {
    using Rows = std::vector<EventRow, LargeAllocator<EventRow>>;

    std::string country; // the one shown, with "ALL"
    Rows rows;           // in file order
    SortOrder order;     // of `rows`, by key, equal keys in file order
    // The country codes met, each once, in the order first met.
    std::vector<std::string> countries;
    // Record lines holding nothing but blanks: the load drops them.
    std::vector<LineRef> blankLines;
    // The first row of each month number met, for the month a load starts at
    // (months 1 to 12 looked up directly, any other number in the map).
    static constexpr std::uint32_t kNoRow = UINT32_MAX;
    std::array<std::uint32_t, 13> firstRowOfMonth;
    std::unordered_map<std::int32_t, std::uint32_t> firstRowOfOtherMonth;
    // Set when a line's month or day is no integer: the rows stop before it
    // (the ConversionError, to be thrown once they are shown).
    std::exception_ptr error;

    ViewRows() { firstRowOfMonth.fill(kNoRow); }
    // The first row of `month`, if any.
    std::optional<std::uint32_t> firstRowOf(std::int32_t month) const;
    void noteMonth(std::int32_t month, std::uint32_t row);
};

// The rows of `country` (and of "ALL") among the record lines of a list as it
// stands right after a read. Stops at the first line whose month or day is no
// integer, with `error` set.
ViewRows BuildViewRows(const EventList& list, std::string_view country);

} // namespace tavorin
