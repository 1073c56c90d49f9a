#pragma once
// The records as the main window shows them, or all of them, for listing and
// export.

#include "model/country_view.h"
#include "model/event.h"
#include "model/event_list.h"

#include <vector>

namespace tavorin {

// The records of the view's rows, in the rows' order.
std::vector<Event> ShownEvents(const CountryView& view);
// Every record line of the list, in file order (blank lines left out).
// Throws ConversionError as a load would.
std::vector<Event> AllEvents(const EventList& list);

} // namespace tavorin
