#pragma once
// One VEVENT of an iCalendar import: its name, its dates and days, and the
// properties a record takes from it. Private to exchange/.

#include "exchange/icalendar_zones.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavorin::ical {

inline constexpr std::int64_t kMaxSpanDays = 31; // longer is a season, not a feast
inline constexpr std::string_view kTooLong = "длится больше 31 дня";

// What a VEVENT is called: its name, and how a message names it.
struct EventLabel {
    std::optional<std::string> name; // SUMMARY as written, none when blank
    std::string label;
};

// `number`: the event's place in the source, for an event with neither
// SUMMARY nor UID.
EventLabel LabelOf(icalcomponent* vevent, int number);

// libical drops a property whose value it cannot read and leaves an
// X-LIC-ERROR ("Can't parse as ... value in DTEND property. Removing entire
// property: ..."). A lost date would silently change the event, so it fails.
// Throws SourceError naming the lost property.
void CheckNoDateLost(icalcomponent* vevent, const std::string& label);

// DTSTART; throws SourceError without one or for one that is no date.
WrittenTime StartOf(icalcomponent* vevent, const CalendarZones& zones, const std::string& label);

// The days the event covers: an end at midnight leaves that day out, a later
// end keeps it; an end equal to the start is one day. An event flagged all
// day covers whole days from the date it starts on, however its times fall.
std::int64_t SpanDays(icalcomponent* vevent, const WrittenTime& start, const CalendarZones& zones,
                      const std::string& label);

// An event flagged all day (Outlook's X-MICROSOFT-CDO-ALLDAYEVENT) but
// written with a time of day starts on the day whose midnight, in the zone the
// time is read in, lies nearest that time: Outlook writes either the local
// midnight in UTC or UTC midnight itself, and either way the date meant is the
// one whose midnight is within half a day. Any other start is as it is.
WrittenTime AllDayStart(icalcomponent* vevent, const WrittenTime& start);

// HOLIDAY among the categories, any letter case. libical splits a list at its
// commas but keeps the rest of it whole after an escaped comma ("a\,b,Holiday"
// is one value), so each value is split again.
bool IsDayOff(icalcomponent* vevent);

bool IsCancelled(icalcomponent* vevent);

// DTSTART's year, unless our own export kept the true one aside.
std::optional<int> IntroducedYear(icalcomponent* vevent, int startYear);

// The country our own export wrote; empty for others.
std::string CountryWritten(icalcomponent* vevent);

} // namespace tavorin::ical
