#include "exchange/listing.h"

#include "model/event_line.h"

namespace tavorin {

std::vector<Event> ShownEvents(const CountryView& view) {
    std::vector<Event> events;
    events.reserve(view.rowCount());
    // The line, not the row: a row cuts a long name for display.
    view.forEachRow([&](std::size_t, const EventRow& row) {
        events.push_back(EventFromLine(view.list().line(row.line())));
    });
    return events;
}

std::vector<Event> AllEvents(const EventList& list) {
    const std::vector<std::string_view> lines = list.lines();
    std::vector<Event> events;
    events.reserve(lines.size());
    for (std::size_t i = 1; i < lines.size(); ++i) { // line 0 is the default country
        if (!Trim(lines[i]).empty()) {
            events.push_back(EventFromLine(lines[i]));
        }
    }
    return events;
}

} // namespace tavorin
