#pragma once
// What the files of the iCalendar import share of libical: a tree held and
// walked, an X-property read, names compared and source text shown.
// Private to exchange/: no header outside it includes this one, so libical
// stays out of the layers above.

#include <libical/ical.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::ical {

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Collected first: libical's iteration state lives in the component.
std::vector<icalproperty*> Properties(icalcomponent* component, icalproperty_kind kind);
std::vector<icalcomponent*> Components(icalcomponent* component, icalcomponent_kind kind);

// The values of the component's X-properties named `name` (any letter case),
// trimmed, in the order they are written. They live as long as the component.
std::vector<std::string_view> XValues(icalcomponent* component, std::string_view name);

// iCalendar's names and keywords ignore the letter case of ASCII.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Source text in a message or a note: libical passes any bytes through, the
// report is UTF-8, so a broken sequence shows as U+FFFD.
std::string Displayable(std::string_view text);

} // namespace tavorin::ical
