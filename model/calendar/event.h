#pragma once
// An event as a typed value: what the calendar makes of a record line, with
// conversions to and from the line and the dialog's fields. Texts are
// Windows-1251 bytes as the file holds them.

#include "model/calendar/event_entry.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tavorin {

struct Event {
    int month = 0; // as written, not checked: 0, 13 or -1 can stand in a line
    int day = 0;
    std::string country;
    bool dayOff = false;
    std::optional<int> yearIntroduced; // first year it occurs
    std::optional<int> yearWithdrawn;  // first year it no longer occurs
    // The whole name, trimmed at both ends. The list cuts a name longer than
    // kMaxShownName when it reads it; a value keeps all of it.
    std::string name;

    bool operator==(const Event&) const = default;
};

// Whether a year field can be read: four digits, or four blanks (a field the
// line's end cuts short counts its missing positions as blanks). Anything
// else ("2OO5", "-100", "12 4", "0x10") is no year the calendar can read;
// EventFromLine reads it as none, so whoever must not guess asks here first.
bool YearFieldReadable(std::string_view field);

// Reads a record line as the load does: the line trimmed first, the month
// converted untrimmed and the day trimmed (ConversionError when either is not
// an integer), the flag a day off only when it is "1". A year field is a year
// only when it holds exactly four digits; "0000" is no year, as the list shows
// it blank and the dialog saves it blank, and so is a field that is not
// readable (see YearFieldReadable).
Event EventFromLine(std::string_view line);

// A month or day as a line and a date shown to the user write it: two
// digits, "07". Throws std::out_of_range outside -9..99, which two positions
// cannot hold.
std::string TwoDigits(int number);

// The fixed-column line, composed as the dialog composes its fields: month and
// day in two digits, years in four digits or four blanks, the name trimmed.
// Throws std::out_of_range for a month or day outside -9..99 or a year outside
// 1..9999, which the layout cannot hold.
std::string LineFromEvent(const Event& event);

// The dialog's fields hold month and day as list positions (-1 for none, read
// here as 0) and years as four-character texts.
Event EventFromEntry(const EventEntry& entry);
// A month or day outside the dialog's lists selects nothing. Throws
// std::out_of_range for a year outside 1..9999.
EventEntry EntryFromEvent(const Event& event);

// Gregorian: every fourth year, but not centuries other than every fourth one.
bool IsLeapYear(int year);
// The days of `month` (1..12) in `year`.
int DaysInMonth(int year, int month);
// The civil date of std::chrono, not checked: `ok()` says whether it exists.
inline std::chrono::year_month_day CivilDate(int year, int month, int day) {
    return std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
           std::chrono::day{static_cast<unsigned>(day)};
}

// Whether the event falls on its month and day in `year`: on or after the year
// of introduction, before the year of withdrawal, and only in years that have
// that date (29 February in leap years; never 31 April, month 0 or day 0).
bool OccursIn(const Event& event, int year);

// The first year, not before `fromYear`, in which the event occurs; none when
// it never does from then on (withdrawn by then, or a date no year has).
std::optional<int> FirstYearOccurring(const Event& event, int fromYear = 1);

// The years [first, end) of an event: from its first occurrence to its
// withdrawal, or to kNoWithdrawal when it has none; first == end when it
// never occurs.
inline constexpr int kNoWithdrawal = 10000; // past the last year a field holds
struct OccurrenceYears {
    int first = 0;
    int end = 0;
    bool empty() const { return first >= end; }
};
OccurrenceYears YearsOfOccurrence(const Event& event);

// Whether some year has both records. Two records of one event whose years
// do not meet (a series of one record a year, a holiday withdrawn and brought
// back) are how a list keeps the event's history, and are no repeat. Each
// span starts at an occurrence, so spans that meet share one (29 February
// included).
bool YearsOverlap(const Event& a, const Event& b);

// What makes two records the same event: month, day, country and the trimmed
// name, letter case ignored (Cyrillic too). Equal keys, same event.
std::string DuplicateKey(const Event& event);

} // namespace tavorin
