#pragma once
// The records as the main window shows them, or all of them, for listing and
// export, and the one writer every export goes out through.

#include "exchange/icalendar.h"
#include "exchange/record.h"
#include "exchange/table.h"
#include "model/calendar/event.h"
#include "model/file/event_list.h"
#include "model/view/country_view.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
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

enum class ExportFormat { ICalendar, Csv, Json };

// The format of an export to `output`: `hint` when one is given (a format
// asked for), else its extension (".csv", ".json", any letter case), else
// iCalendar.
[[nodiscard]] ExportFormat ExportFormatOf(const std::filesystem::path& output,
                                          std::optional<ExportFormat> hint = std::nullopt);

// What the formats take besides the records.
struct ExportLayout {
    std::string_view calendarName; // iCalendar: the calendar's name, UTF-8
    std::time_t stamp = 0;         // iCalendar: every DTSTAMP
    CsvLayout csv;                 // CSV
};

// Writes `events`, in their order, in `format` to `write`: a calendar event
// by event (see WriteICalendar; it throws std::runtime_error when no record
// occurs), a table whole. Returns the records left out, and why.
std::vector<Note> WriteEvents(const std::vector<Event>& events, ExportFormat format,
                              const ExportLayout& layout, const TextSink& write);

} // namespace tavorin
