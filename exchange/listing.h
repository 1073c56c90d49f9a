#pragma once
// The records as the main window shows them, or all of them, for listing and
// export.

#include "exchange/record.h"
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

// What an export carries, and what it leaves out: a record whose years
// cannot be read (see UnreadableYears), each told by a note naming it.
struct ExportedEvents {
    std::vector<Event> events;
    std::vector<Note> leftOut;
};
// ShownEvents and AllEvents, less the records whose years cannot be read.
ExportedEvents ShownEventsToExport(const CountryView& view);
ExportedEvents AllEventsToExport(const EventList& list);

} // namespace tavorin
