/*
 * Turns libical times into WrittenTime values that hold a day, a second of that day and the zone
 * they are read in. ZonesOf runs once the calendar is parsed, and its result goes into TimeOf,
 * which picks the zone of each time. Both TimeOf and MovedTo build their results through
 * WrittenTimeOf, so an impossible date or hour comes back as nullopt and not as a shifted time.
 */
#include "exchange/icalendar_zones.h"

#include <cstdio>
#include <string_view>

namespace tavorin::ical {

using std::chrono::sys_days;
using std::chrono::year_month_day;

std::optional<WrittenTime> WrittenTimeOf(const icaltimetype& time) {
    if (time.year < 1 || time.year > kLastYear || time.month < 1 || time.month > 12 ||
        time.day < 1 || time.day > 31) {
        return std::nullopt;
    }
    const year_month_day date = CivilDate(time.year, time.month, time.day);
    // The range check lets any day up to 31 through; this refuses one its month lacks, such as 30
    // February.
    if (!date.ok()) {
        return std::nullopt;
    }
    if (time.is_date) {
        return WrittenTime{sys_days{date}, 0, true};
    }
    // A second of 60 passes as a leap second: 10:30:60 gives 37860.
    if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 ||
        time.second > 60) {
        return std::nullopt;
    }
    return WrittenTime{sys_days{date}, time.hour * 3600 + time.minute * 60 + time.second, false};
}

std::string ShownTime(const icaltimetype& time) {
    // The fields are printed unchecked, so a refused date such as 2021-02-30 can still be shown;
    // snprintf cuts whatever outgrows the buffer.
    char text[48];
    if (time.is_date) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year, time.month, time.day);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                      time.day, time.hour, time.minute, time.second);
    }
    return text;
}

namespace {

// A TZID: the calendar's VTIMEZONE of that id, else the system's zone of that name.
icaltimezone* ZoneNamed(icalcomponent* calendar, const char* tzid) {
    if (tzid == nullptr || *tzid == '\0') {
        return nullptr;
    }
    if (calendar != nullptr) {
        if (icaltimezone* defined = icalcomponent_get_timezone(calendar, tzid)) {
            return defined;
        }
    }
    return icaltimezone_get_builtin_timezone(tzid);
}

} // namespace

CalendarZones ZonesOf(icalcomponent* calendar) {
    CalendarZones zones{calendar, nullptr};
    // The first name that resolves wins; an unknown one leaves own null and the search goes on.
    for (const std::string_view name : XValues(calendar, "X-WR-TIMEZONE")) {
        zones.own = ZoneNamed(calendar, std::string(name).c_str());
        if (zones.own != nullptr) {
            return zones;
        }
    }
    const std::vector<icalcomponent*> defined = Components(calendar, ICAL_VTIMEZONE_COMPONENT);
    // With several VTIMEZONEs nothing tells which one is meant, so own stays null.
    if (defined.size() == 1) {
        icalproperty* tzid = icalcomponent_get_first_property(defined[0], ICAL_TZID_PROPERTY);
        zones.own = tzid != nullptr ? ZoneNamed(calendar, icalproperty_get_tzid(tzid)) : nullptr;
    }
    return zones;
}

const char* TzidOf(icalproperty* property) {
    icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return tzid != nullptr ? icalparameter_get_tzid(tzid) : nullptr;
}

icaltimetype InZone(icaltimetype time, icaltimezone* zone) {
    return icaltime_convert_to_zone(time, zone);
}

std::optional<WrittenTime> TimeOf(icaltimetype time, const char* tzid, const CalendarZones& zones) {
    if (time.is_date) {
        return WrittenTimeOf(time);
    }
    if (icaltime_is_utc(time) != 0) {
        if (zones.own == nullptr) {
            auto written = WrittenTimeOf(time);
            if (written) {
                written->utc = true;
            }
            return written;
        }
        // The conversion can change the date: 22:30 UTC on 31 December is 01:30 on 1 January in a
        // zone at +3.
        auto local = WrittenTimeOf(InZone(time, zones.own));
        if (local) {
            local->zone = zones.own;
        }
        return local;
    }
    auto written = WrittenTimeOf(time);
    if (written) {
        // A TZID that resolves to nothing leaves the zone null and does not fall back to the
        // calendar's own, so MovedTo later returns such a time unchanged.
        written->zone = tzid != nullptr ? ZoneNamed(zones.calendar, tzid) : zones.own;
    }
    return written;
}

std::optional<WrittenTime> MovedTo(const WrittenTime& time, icaltimezone* zone) {
    if (time.isDate || zone == nullptr || time.zone == nullptr || time.zone == zone) {
        return time;
    }
    const year_month_day date = time.date();
    icaltimetype value = icaltime_null_time();
    value.year = YearOf(date);
    value.month = MonthOf(date);
    value.day = DayOf(date);
    // For example, 37845 splits into 10:30:45.
    value.hour = static_cast<int>(time.secondOfDay / 3600);
    value.minute = static_cast<int>(time.secondOfDay / 60 % 60);
    value.second = static_cast<int>(time.secondOfDay % 60);
    // Without its zone libical would take the value as floating and convert nothing.
    value.zone = time.zone;
    auto moved = WrittenTimeOf(InZone(value, zone));
    if (moved) {
        moved->zone = zone;
    }
    return moved;
}

} // namespace tavorin::ical
