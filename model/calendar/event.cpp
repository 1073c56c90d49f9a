/*
 * Converts events between record lines, dialog entries and typed values, and tells in which years
 * an event occurs and whether two are the same. A missing year is blanks in text and an empty
 * optional in the value; YearOf and YearText translate between the two. OccursIn holds the rule
 * for a single year, and the first year, the span of years and the overlap of two events are built
 * on it in turn. DuplicateKey takes no account of years.
 */
#include "model/calendar/event.h"

#include "model/base/cp1251.h"
#include "model/file/event_line.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace tavorin {
namespace {

constexpr std::string_view kNoYear = "    ";
constexpr std::size_t kNameColumn = 22; // 0-based start of the name

constexpr std::size_t kYearWidth = 4;

bool AllDigits(std::string_view text) {
    // An empty text passes too, so callers test the length as well.
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<int> YearOf(std::string_view field) {
    if (field.size() != kYearWidth || !AllDigits(field) || field == "0000") {
        return std::nullopt;
    }
    return StrToInt(field);
}

std::string YearText(const std::optional<int>& year) {
    if (!year) {
        return std::string(kNoYear);
    }
    if (*year < 1 || *year > 9999) {
        throw std::out_of_range("year " + std::to_string(*year) + " does not fit four digits");
    }
    char text[8];
    std::snprintf(text, sizeof text, "%04d", *year);
    return text;
}

// A number 1..count as a position in a list of `count` entries, -1 when none.
int PositionOf(int number, int count) {
    // For 12 entries, 12 gives position 11, while 0 and 13 give -1.
    return number >= 1 && number <= count ? number - 1 : -1;
}

} // namespace

bool YearFieldReadable(std::string_view field) {
    if (field.size() > kYearWidth) {
        return false;
    }
    // A field shorter than four positions is readable only when blank: "19" is not, an empty field
    // is.
    return field.find_first_not_of(' ') == std::string_view::npos ||
           (field.size() == kYearWidth && AllDigits(field));
}

Event EventFromLine(std::string_view line) {
    // ParseFields converts and reports month and day exactly as the load does;
    // its name is cut for display, so the name is taken from the line itself.
    const LineFields parsed = ParseFields(line);
    const std::string_view text = Trim(line);
    Event event;
    event.month = parsed.monthNumber;
    event.day = StrToInt(Trim(parsed.keyParts[1]));
    event.country = parsed.keyParts[2];
    event.dayOff = parsed.fields[NonWorking] == "1";
    event.yearIntroduced = YearOf(parsed.fields[YearIntroduced]);
    event.yearWithdrawn = YearOf(parsed.fields[YearWithdrawn]);
    // A line that ends before the name column leaves the name empty; substr would throw for a
    // start past the end.
    if (text.size() > kNameColumn) {
        event.name = Trim(text.substr(kNameColumn));
    }
    return event;
}

std::string TwoDigits(int number) {
    // The minus sign takes one of the two positions, so -9 fits and -10 does not.
    if (number < -9 || number > 99) {
        throw std::out_of_range(std::to_string(number) + " does not fit two positions");
    }
    char text[8];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

std::string LineFromEvent(const Event& event) {
    return Compose({TwoDigits(event.month), TwoDigits(event.day), event.country,
                    event.dayOff ? "1" : "0", YearText(event.yearIntroduced),
                    YearText(event.yearWithdrawn), std::string(Trim(event.name))});
}

Event EventFromEntry(const EventEntry& entry) {
    Event event;
    // List positions start at 0, so January comes in as 0. No selection, -1, becomes month 0,
    // which OccursIn finds in no year.
    event.month = entry.month + 1;
    event.day = entry.day + 1;
    event.country = entry.country;
    event.dayOff = entry.nonWorking;
    event.yearIntroduced = YearOf(entry.yearIntroduced);
    event.yearWithdrawn = YearOf(entry.yearWithdrawn);
    event.name = Trim(entry.name);
    return event;
}

EventEntry EntryFromEvent(const Event& event) {
    EventEntry entry;
    entry.month = PositionOf(event.month, 12);
    entry.day = PositionOf(event.day, 31);
    entry.country = event.country;
    entry.nonWorking = event.dayOff;
    entry.yearIntroduced = YearText(event.yearIntroduced);
    entry.yearWithdrawn = YearText(event.yearWithdrawn);
    entry.name = event.name;
    return entry;
}

bool IsLeapYear(int year) {
    // So 1900 is a common year and 2000 a leap year.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) {
        return 29;
    }
    // The month must be 1..12, as it is the table index plus one; the callers in this file test it
    // first.
    return kDays[static_cast<std::size_t>(month - 1)];
}

bool OccursIn(const Event& event, int year) {
    if (event.yearIntroduced && year < *event.yearIntroduced) {
        return false;
    }
    // The year of withdrawal itself is excluded: introduced in 1992 and withdrawn in 2005 means
    // 1992 to 2004.
    if (event.yearWithdrawn && year >= *event.yearWithdrawn) {
        return false;
    }
    return event.month >= 1 && event.month <= 12 && event.day >= 1 &&
           event.day <= DaysInMonth(year, event.month);
}

std::optional<int> FirstYearOccurring(const Event& event, int fromYear) {
    constexpr int kLastYear = 9999; // the last a year field can hold
    // 2000 is a leap year, so 29 February passes this test and only dates found in no year are
    // turned away.
    if (event.month < 1 || event.month > 12 || event.day < 1 ||
        event.day > DaysInMonth(2000, event.month)) {
        return std::nullopt; // no year has this date
    }
    int year = std::max(fromYear, event.yearIntroduced.value_or(1));
    const int end = std::min(event.yearWithdrawn.value_or(kLastYear + 1), kLastYear + 1);
    // 29 February comes back within eight years (1896 to 1904); any other date each year.
    for (int tries = 0; year < end && tries < 9; ++year, ++tries) {
        // For 29 February from 1897 on, the eighth try reaches 1904; nine tries cover the longest
        // gap.
        if (OccursIn(event, year)) {
            return year;
        }
    }
    return std::nullopt;
}

OccurrenceYears YearsOfOccurrence(const Event& event) {
    const std::optional<int> first = FirstYearOccurring(event);
    if (!first) {
        return {};
    }
    // The span starts at a real occurrence, not at the introduction: 29 February introduced in
    // 2001 and withdrawn in 2010 gives 2004 to 2010, the end not included.
    return {*first, std::max(*first, event.yearWithdrawn.value_or(kNoWithdrawal))};
}

bool YearsOverlap(const Event& a, const Event& b) {
    const OccurrenceYears left = YearsOfOccurrence(a);
    const OccurrenceYears right = YearsOfOccurrence(b);
    // Ends are not included, so a record withdrawn in 2000 and one starting in 2000 do not
    // overlap.
    return !left.empty() && !right.empty() && left.first < right.end && right.first < left.end;
}

namespace {

// The text with its letter case folded (full Unicode folding), as UTF-16.
std::u16string Folded(std::string_view cp1251) {
    const std::u16string text = Cp1251ToUtf16(cp1251);
    // Full folding can lengthen a text, as when a sharp s becomes two letters, so there is room
    // for three units for each one, and one more for the terminator.
    std::u16string folded(text.size() * 3 + 1, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), text.data(),
                      static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
    // If folding fails, the text is used as it stands, and letter case then counts in the key.
    if (U_FAILURE(status)) {
        return text;
    }
    folded.resize(static_cast<std::size_t>(length));
    return folded;
}

void AppendUnits(std::string& key, std::u16string_view units) {
    for (const char16_t unit : units) {
        // Each unit gives exactly two bytes, high one first. The key is therefore raw bytes for
        // comparing, not text to show, and may hold zero bytes.
        key.push_back(static_cast<char>(unit >> 8));
        key.push_back(static_cast<char>(unit & 0xFF));
    }
}

} // namespace

std::string DuplicateKey(const Event& event) {
    // The length is taken after folding, in UTF-16 units. A country of three units on 7 January
    // starts the key with "1.7.3:", and six bytes of country follow before the name.
    const std::u16string country = Folded(event.country);
    // The country's length first, so that no country and name pair reads as another.
    std::string key = std::to_string(event.month) + '.' + std::to_string(event.day) + '.' +
                      std::to_string(country.size()) + ':';
    AppendUnits(key, country);
    AppendUnits(key, Folded(Trim(event.name)));
    return key;
}

} // namespace tavorin
