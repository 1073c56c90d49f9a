#pragma once
// Finding a row of the list by a piece of its name, or by its date. Names are
// compared as Windows-1251 bytes through one fold table (letter case ignored,
// Cyrillic too, "ё" read as "е"), so a search over a million rows is one
// linear scan without an ICU call per row.

#include "model/view/country_view.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavorin {

enum class Direction { Forward, Backward };

// What the user asked for, prepared once: a text typed as a date "dd.mm"
// (one or two digits each, e.g. "07.01" or "7.1") finds the rows of that day
// and month; any other text finds the rows whose name contains it.
class RowSearch {
public:
    // From the find field (UTF-8). A text with a character that Windows-1251
    // lacks, or one that is not UTF-8, matches no row.
    static RowSearch FromUtf8(std::string_view text);
    // From Windows-1251 bytes.
    static RowSearch FromCp1251(std::string_view bytes);

    // Nothing typed: no row matches, and there is nothing to search for.
    bool empty() const { return !matchesNothing_ && !date_ && pattern_.empty(); }
    bool isDate() const { return date_.has_value(); }
    bool matches(const EventRow& row) const;

private:
    struct Date {
        int day = 0;
        int month = 0;
    };

    RowSearch() = default;
    bool dateMatches(const EventRow& row) const;
    bool nameMatches(std::string_view name) const;

    std::optional<Date> date_;
    std::string pattern_;         // folded
    bool matchesNothing_ = false; // the text cannot occur in the file
};

// The byte's letter folded as names are compared: lower case, "ё" as "е".
// Bytes without a case stay as they are.
char FoldCp1251(char byte);

// The first row that `search` matches, counted from the row after `from` (the
// row before it, going Backward) round the end of the list and back to `from`
// itself. Without `from`, from the first row (the last one, going Backward).
// None when no row matches.
std::optional<std::size_t> FindRow(const CountryView& view, const RowSearch& search,
                                   std::optional<std::size_t> from, Direction direction);

} // namespace tavorin
