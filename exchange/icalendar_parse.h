#pragma once
// The text of an iCalendar import, to libical's trees: the calendars' own
// lines parsed once, each top-level event cut out and parsed on its own, in
// time linear in the text. Private to exchange/.

#include "exchange/icalendar_libical.h"
#include "exchange/messages.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::ical {

// A calendar's text with its top-level VEVENTs cut out, and the events:
// each with the number of the VCALENDAR it stood in.
struct EventText {
    std::string_view text;
    std::size_t calendar;
};
struct CalendarParts {
    std::string skeleton;
    std::vector<EventText> events;
};

// Cuts each VEVENT that stands directly in a VCALENDAR out of the text. An
// event left open (a text cut off) stays in the skeleton, where libical
// finds the calendar incomplete.
CalendarParts SplitEvents(std::string_view text);

// libical's tree of a text (no NUL in it), in linear time.
Component ParseText(std::string_view text);

// The tree of a calendar's skeleton (no NUL in it); throws SourceError when
// it holds no whole VCALENDAR.
Component ParseCalendar(std::string_view text);

// The VCALENDARs of the text; libical puts several under an XROOT.
std::vector<icalcomponent*> Calendars(icalcomponent* root);

// A calendar is UTF-8 (RFC 5545). Another encoding (a Windows-1251 export)
// would give wrong names and false reasons event after event: refused at once.
// A fold may fall inside a character, so only a text that is not UTF-8 as it
// stands is unfolded and checked again before it is refused.
// Throws SourceError naming the line.
void RequireUtf8(std::string_view text);

} // namespace tavorin::ical
