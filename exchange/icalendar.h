#pragma once
// iCalendar (RFC 5545) through libical. A record is one all-day VEVENT that
// repeats every year on its date; the mapping is in docs/icalendar.md.

#include "exchange/import.h"
#include "exchange/record.h"
#include "model/event.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

struct CalendarExport {
    std::string text;          // the VCALENDAR, CR LF line ends, folded
    std::vector<Note> leftOut; // records that never occur, and why
};

// One VCALENDAR named `calendarName` (UTF-8), one VEVENT per record that ever
// occurs, in the order given. `stamp` is every DTSTAMP (UTC).
CalendarExport WriteICalendar(const std::vector<Event>& events, std::string_view calendarName,
                              std::time_t stamp);

// The VEVENTs of a calendar as records without a country (see the import
// rules in docs/icalendar.md). Throws SourceError for text that is not a
// calendar or an event without a usable date.
SourceRecords ReadICalendar(std::string_view text);

} // namespace tavorin
