// list and export: what the main window shows for a country, or every record.

#include "cli/commands.h"
#include "cli/data_access.h"
#include "exchange/icalendar.h"
#include "exchange/listing.h"
#include "exchange/table.h"
#include "model/country_view.h"
#include "model/cp1251.h"
#include "model/document.h"
#include "model/event_line.h"
#include "model/file_io.h"

#include <ctime>

namespace tavorin::cli {
namespace {

// The rows of the main window for `country` (empty: the file's default), as
// its load builds them. The file must exist: the model's read creates it.
class ShownRows {
public:
    ShownRows(const std::string& file, std::string_view country)
        : document_(file), view_(document_) {
        const std::string code = CountryArgument(country); // a usage error comes first
        RequireDataFile(file);
        view_.LoadEvents(code, 0);
        events_ = ShownEvents(view_);
    }

    const CountryView& view() const { return view_; }
    const std::vector<Event>& events() const { return events_; } // one per row, in order
    // The country the rows are for, as the window's country box shows it.
    std::string country() const { return view_.countries().front(); }

private:
    Document document_;
    CountryView view_;
    std::vector<Event> events_;
};

// Row positions whose event occurs in `year`; every row without one.
std::vector<std::size_t> RowsOccurring(const std::vector<Event>& events, std::optional<int> year) {
    std::vector<std::size_t> positions;
    positions.reserve(events.size());
    for (std::size_t position = 0; position < events.size(); ++position) {
        if (!year || OccursIn(events[position], *year)) {
            positions.push_back(position);
        }
    }
    return positions;
}

// Each row's shown fields, laid out as the line layout lays them out.
// `positions` ascend; one pass over the rows picks them.
std::string RowsAsText(const CountryView& view, const std::vector<std::size_t>& positions) {
    std::string text;
    auto wanted = positions.begin();
    view.forEachRow([&](std::size_t position, const EventRow& row) {
        if (wanted != positions.end() && *wanted == position) {
            text += Cp1251ToUtf8(Compose(row.fields()));
            text += '\n';
            ++wanted;
        }
    });
    return text;
}

std::string AsTable(const std::vector<Event>& events, const std::string& format,
                    const CsvLayout& layout = {}) {
    return format == "json" ? WriteJson(events) : WriteCsv(events, layout);
}

// --format, else the output's extension when it names a format, else ics.
std::string ExportFormat(const ExportArguments& arguments) {
    if (!arguments.format.empty()) {
        return arguments.format;
    }
    std::string extension = std::filesystem::path(arguments.output).extension().string();
    for (char& c : extension) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (extension == ".csv" || extension == ".json") {
        return extension.substr(1);
    }
    return "ics";
}

std::string CalendarText(const std::vector<Event>& events, const std::string& name,
                         std::ostream& err) {
    const CalendarExport calendar = WriteICalendar(events, name, std::time(nullptr));
    for (const Note& note : calendar.leftOut) {
        err << "warning: " << note.subject << ": " << note.reason << '\n';
    }
    return calendar.text;
}

} // namespace

int RunList(const ListArguments& arguments, std::ostream& out) {
    const ShownRows rows(arguments.file, arguments.country);
    const std::vector<std::size_t> positions = RowsOccurring(rows.events(), arguments.year);
    if (arguments.format == "text") {
        out << RowsAsText(rows.view(), positions);
        return kExitDone;
    }
    std::vector<Event> events;
    events.reserve(positions.size());
    for (const std::size_t position : positions) {
        events.push_back(rows.events()[position]);
    }
    out << AsTable(events, arguments.format);
    return kExitDone;
}

int RunExport(const ExportArguments& arguments, std::ostream& out, std::ostream& err) {
    const std::string format = ExportFormat(arguments);
    const CsvLayout layout{arguments.delimiter.front(), arguments.byteOrderMark};
    if (format != "csv" && (layout.delimiter != ',' || layout.byteOrderMark)) {
        throw UsageError("--delimiter и --bom относятся только к CSV");
    }
    std::vector<Event> events;
    std::string calendarName = "Tavorin";
    if (arguments.all) {
        events = AllEvents(EventList::FromBytes(ReadWholeFile(arguments.file)));
    } else {
        const ShownRows rows(arguments.file, arguments.country);
        events = rows.events();
        calendarName += " — " + Cp1251ToUtf8(Trim(rows.country()));
    }
    const std::string text =
        format == "ics" ? CalendarText(events, calendarName, err) : AsTable(events, format, layout);
    if (arguments.output.empty()) {
        out << text;
    } else {
        WriteFileAtomically(arguments.output, text);
    }
    return kExitDone;
}

} // namespace tavorin::cli
