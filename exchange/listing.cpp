#include "exchange/listing.h"

#include "exchange/source.h"
#include "model/base/cp1251.h"
#include "model/file/event_line.h"

namespace tavorin {
namespace {

// Every record line of the list, in file order (blank lines left out).
std::vector<std::string_view> RecordLines(const EventList& list) {
    std::vector<std::string_view> lines = list.lines();
    if (!lines.empty()) {
        // The guard above matters: erasing begin() of an empty vector is undefined.
        lines.erase(lines.begin()); // the default country
    }
    std::erase_if(lines, [](std::string_view line) { return Trim(line).empty(); });
    return lines;
}

// The line, not the row: a row cuts a long name for display.
std::vector<std::string_view> ShownLines(const CountryView& view) {
    std::vector<std::string_view> lines;
    lines.reserve(view.rowCount());
    view.forEachRow(
        [&](std::size_t, const EventRow& row) { lines.push_back(view.list().line(row.line())); });
    return lines;
}

std::vector<Event> EventsOf(const std::vector<std::string_view>& lines) {
    std::vector<Event> events;
    events.reserve(lines.size());
    for (const std::string_view line : lines) {
        events.push_back(EventFromLine(line));
    }
    return events;
}

ExportedEvents ToExport(const std::vector<std::string_view>& lines) {
    ExportedEvents exported;
    exported.events.reserve(lines.size());
    for (const std::string_view line : lines) {
        Event event = EventFromLine(line);
        // The years are tested on the raw line, but the line is decoded first because the note
        // needs the name, converted to UTF-8.
        if (auto reason = UnreadableYears(line)) {
            exported.leftOut.push_back({Cp1251ToUtf8(event.name), std::move(*reason)});
        } else {
            exported.events.push_back(std::move(event));
        }
    }
    return exported;
}

} // namespace

std::vector<Event> ShownEvents(const CountryView& view) {
    return EventsOf(ShownLines(view));
}

std::vector<Event> AllEvents(const EventList& list) {
    return EventsOf(RecordLines(list));
}

ExportedEvents ShownEventsToExport(const CountryView& view) {
    return ToExport(ShownLines(view));
}

ExportedEvents AllEventsToExport(const EventList& list) {
    return ToExport(RecordLines(list));
}

ExportFormat ExportFormatOf(const std::filesystem::path& output, std::optional<ExportFormat> hint) {
    if (hint) {
        return *hint;
    }
    // The extensions an import tells a table by.
    const std::optional<SourceFormat> table = SourceFormatOf(output);
    if (table == SourceFormat::Csv) {
        return ExportFormat::Csv;
    }
    if (table == SourceFormat::Json) {
        return ExportFormat::Json;
    }
    return ExportFormat::ICalendar;
}

std::vector<Note> WriteEvents(const std::vector<Event>& events, ExportFormat format,
                              const ExportLayout& layout, const TextSink& write) {
    switch (format) {
    case ExportFormat::Csv:
        write(WriteCsv(events, layout.csv));
        return {};
    case ExportFormat::Json:
        write(WriteJson(events));
        return {};
    case ExportFormat::ICalendar:
        break;
    }
    // A calendar goes out event by event: a million records never stand
    // whole as its text.
    return WriteICalendar(events, layout.calendarName, layout.stamp, write);
}

} // namespace tavorin
