#pragma once
// The times of an iCalendar import: a DATE or DATE-TIME as written, and the
// zones of a calendar it is read in. Private to exchange/.

#include "exchange/icalendar_dates.h"
#include "exchange/icalendar_libical.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tavorin::ical {

// A DATE or DATE-TIME as written, in its own zone (TZID, floating or UTC):
// nothing is converted, so no date depends on the zone this process runs in.
struct WrittenTime {
    std::chrono::sys_days day;
    std::int64_t secondOfDay = 0;
    bool isDate = true;
    // The zone the wall time is in, when known; `utc` when it is UTC read as
    // written for want of a zone to read it in.
    icaltimezone* zone = nullptr;
    bool utc = false;

    std::int64_t total() const {
        return day.time_since_epoch().count() * kDaySeconds + secondOfDay;
    }
    std::chrono::year_month_day date() const { return std::chrono::year_month_day{day}; }
};

// libical takes 20210230, month 13 or hour 25 as they are; these are not dates.
std::optional<WrittenTime> WrittenTimeOf(const icaltimetype& time);
// A time as a message shows it.
std::string ShownTime(const icaltimetype& time);

// Where the times of one VCALENDAR are read: the zones it defines, and the
// zone of its UTC and floating times (X-WR-TIMEZONE, else its only
// VTIMEZONE; none when it names none).
struct CalendarZones {
    icalcomponent* calendar = nullptr;
    icaltimezone* own = nullptr;
};

CalendarZones ZonesOf(icalcomponent* calendar);

// The TZID parameter of a property; null without one.
const char* TzidOf(icalproperty* property);

// A written time in `zone`'s wall time; the time as written when it is not
// a date-time of a known instant.
icaltimetype InZone(icaltimetype time, icaltimezone* zone);

// A date-time as this calendar means it: a DATE as written; with a TZID, the
// wall time written there; a UTC time as the wall time of the calendar's
// zone (as written when it has none: `utc`); a floating time as written, in
// the calendar's zone.
std::optional<WrittenTime> TimeOf(icaltimetype time, const char* tzid, const CalendarZones& zones);

// `time` (its zone as WrittenTime keeps it) as the wall time of `zone`.
std::optional<WrittenTime> MovedTo(const WrittenTime& time, icaltimezone* zone);

} // namespace tavorin::ical
