#pragma once
// iCalendar (RFC 5545) through libical. A record is one all-day VEVENT that
// repeats every year on its date; the mapping is in docs/icalendar.md.

#include "exchange/import.h"
#include "exchange/record.h"
#include "model/calendar/event.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

struct CalendarExport {
    std::string text;          // the VCALENDAR, CR LF line ends, folded
    std::vector<Note> leftOut; // records that never occur, and why
};

// One VCALENDAR named `calendarName` (UTF-8; unnamed when empty), one VEVENT
// per record that ever occurs, in the order given. `stamp` is every DTSTAMP
// (UTC). The same record gets the same UID in every export. When no record
// occurs (an empty list), nothing is written: std::runtime_error.
CalendarExport WriteICalendar(const std::vector<Event>& events, std::string_view calendarName,
                              std::time_t stamp);
// The same calendar handed to `write` piece by piece, so that a large one
// never stands whole in memory; returns the records left out.
using TextSink = std::function<void(std::string_view)>;
std::vector<Note> WriteICalendar(const std::vector<Event>& events, std::string_view calendarName,
                                 std::time_t stamp, const TextSink& write);

// The VEVENTs of a calendar as records without a country (see the import
// rules in docs/icalendar.md). A yearly rule on the n-th weekday of a month
// without UNTIL or COUNT gives records up to `untilYear` (none: this year +
// 10, DefaultUntilYear). Throws SourceError, and nothing is imported, for
// text that is not a whole calendar, a calendar without events, or when no
// event can be read.
SourceRecords ReadICalendar(std::string_view text, std::optional<int> untilYear = std::nullopt);
int DefaultUntilYear();

} // namespace tavorin
