/*
 * Turns a typed text into either a date or a folded byte pattern and tests rows against it. UTF-8
 * input is first converted to Windows-1251 and then takes the same path as bytes; a text that
 * cannot be converted becomes a search that matches nothing. The pattern is folded once when the
 * search is made, and names are folded byte by byte through the same table as they are compared.
 * FindRow applies such a search to the whole view and picks its answer by direction and starting
 * row.
 */
#include "model/view/search.h"

#include "model/base/cp1251.h"
#include "model/base/errors.h"
#include "model/file/event_line.h"

#include <algorithm>
#include <array>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace tavorin {
namespace {

constexpr char16_t kSmallYo = u'\u0451';
constexpr char16_t kSmallYe = u'\u0435';

using FoldTable = std::array<char, 256>;

// Asks ICU once for every byte. A letter whose folded form Windows-1251 cannot
// hold keeps its own byte.
FoldTable BuildFoldTable() {
    FoldTable table{};
    for (int byte = 0; byte < 256; ++byte) {
        const char original = static_cast<char>(byte);
        const std::u16string unit = Cp1251ToUtf16(std::string_view(&original, 1));
        auto folded = static_cast<char16_t>(u_foldCase(unit[0], U_FOLD_CASE_DEFAULT));
        // Tested after case folding, so the capital letter ends up as the same plain letter as the
        // small one.
        if (folded == kSmallYo) {
            folded = kSmallYe;
        }
        const std::optional<std::string> back = Utf16ToCp1251(std::u16string_view(&folded, 1));
        table[static_cast<std::size_t>(byte)] = back ? back->front() : original;
    }
    return table;
}

const FoldTable& Folds() {
    // Built on the first call and shared from then on; C++ makes this initialisation happen once
    // even if threads race to it.
    static const FoldTable table = BuildFoldTable();
    return table;
}

std::string Folded(std::string_view bytes) {
    const FoldTable& folds = Folds();
    std::string text(bytes.size(), '\0');
    std::transform(bytes.begin(), bytes.end(), text.begin(),
                   [&folds](char byte) { return folds[static_cast<unsigned char>(byte)]; });
    return text;
}

std::optional<std::string> Utf8ToCp1251(std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    std::u16string units(utf8.size(), u'\0'); // never more units than bytes
    int32_t length = 0;
    u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &length, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    // Malformed UTF-8 ends here. Pure ASCII fills the buffer exactly and leaves no room for a
    // terminator, but ICU reports that as a warning, which U_FAILURE does not count.
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    units.resize(static_cast<std::size_t>(length));
    return Utf16ToCp1251(units);
}

// One or two decimal digits.
std::optional<int> DatePart(std::string_view digits) {
    // Only the form is checked, not the range: "45" passes as a day, and such a date simply finds
    // the rows holding that number.
    if (digits.empty() || digits.size() > 2 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

// A field's number as the list reads it; none for a field that is not one
// (no row holds such a field, but a search must not fail on it).
std::optional<int> FieldNumber(std::string_view field) {
    try {
        return StrToInt(Trim(field));
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

} // namespace

char FoldCp1251(char byte) {
    return Folds()[static_cast<unsigned char>(byte)];
}

RowSearch RowSearch::FromUtf8(std::string_view text) {
    if (const std::optional<std::string> bytes = Utf8ToCp1251(text)) {
        return FromCp1251(*bytes);
    }
    RowSearch search;
    // Set apart from an empty pattern so that empty() stays false: something was typed, it just
    // cannot be found.
    search.matchesNothing_ = true;
    return search;
}

RowSearch RowSearch::FromCp1251(std::string_view bytes) {
    RowSearch search;
    const std::string_view trimmed = Trim(bytes);
    const std::size_t dot = trimmed.find('.');
    // Split at the first dot only. "7.1" gives day 7 and month 1, while "07.01.2000" leaves
    // "01.2000" as the month, which is no DatePart, so the whole text is searched for as a name.
    if (dot != std::string_view::npos) {
        const auto day = DatePart(trimmed.substr(0, dot));
        const auto month = DatePart(trimmed.substr(dot + 1));
        if (day && month) {
            search.date_ = Date{*day, *month};
            return search;
        }
    }
    // Takes the untrimmed bytes: blanks typed around a name are part of what must match.
    search.pattern_ = Folded(bytes);
    return search;
}

bool RowSearch::matches(const EventRow& row) const {
    if (matchesNothing_) {
        return false;
    }
    return date_ ? dateMatches(row) : nameMatches(row.field(Name));
}

bool RowSearch::dateMatches(const EventRow& row) const {
    // A field that is no number gives an empty optional, which equals no int, so the row does not
    // match.
    return FieldNumber(row.field(Day)) == date_->day &&
           FieldNumber(row.field(Month)) == date_->month;
}

bool RowSearch::nameMatches(std::string_view name) const {
    // std::search would find an empty pattern at the start of any non-empty name.
    if (pattern_.empty() || name.size() < pattern_.size()) {
        return false;
    }
    const FoldTable& folds = Folds();
    const auto found =
        std::search(name.begin(), name.end(), pattern_.begin(), pattern_.end(),
                    [&folds](char inName, char inPattern) {
                        return folds[static_cast<unsigned char>(inName)] == inPattern;
                    });
    return found != name.end();
}

// One pass in display order (row(position) would walk the order each time):
// the first and last matches overall, and the nearest ones after and before
// `from`, are all the answer needs.
std::optional<std::size_t> FindRow(const CountryView& view, const RowSearch& search,
                                   std::optional<std::size_t> from, Direction direction) {
    if (search.empty()) {
        return std::nullopt;
    }
    std::optional<std::size_t> first;
    std::optional<std::size_t> last;
    std::optional<std::size_t> firstAfter;
    std::optional<std::size_t> lastBefore;
    view.forEachRow([&](std::size_t position, const EventRow& row) {
        if (!search.matches(row)) {
            return;
        }
        if (!first) {
            first = position;
        }
        last = position;
        // Row `from` itself counts as neither after nor before, so it is returned only through the
        // wrap to `first` or `last`. With matches at 2, 5 and 9 and `from` at 5, Forward gives 9
        // and Backward 2; from 9, Forward wraps to 2.
        if (from && position > *from && !firstAfter) {
            firstAfter = position;
        }
        if (from && position < *from) {
            lastBefore = position;
        }
    });
    if (direction == Direction::Forward) {
        return firstAfter ? firstAfter : first;
    }
    return lastBefore ? lastBefore : last;
}

} // namespace tavorin
