// list and export: what the main window shows for a country, or every record.

#include "cli/commands.h"
#include "cli/data_access.h"
#include "cli/output.h"
#include "cli/shown_rows.h"
#include "exchange/listing.h"
#include "model/base/cp1251.h"
#include "model/base/errors.h"
#include "model/file/event_line.h"
#include "model/file/file_io.h"
#include "model/view/country_view.h"

#include <ctime>
#include <optional>
#include <string_view>

namespace tavorin::cli {
namespace {

void WarnOfLeftOut(const std::vector<Note>& leftOut, std::ostream& err) {
    for (const Note& note : leftOut) {
        err << "warning: " << ReportName(note.subject) << ": " << note.reason << '\n';
    }
}

// Row positions to list: with a year, those that occur in it. A row whose
// years cannot be read is shown as it stands in the text form; where its
// years count (a year asked, or a table) it is left out with a warning.
std::vector<std::size_t> RowsToList(const ShownRows& rows, const ListArguments& arguments,
                                    std::ostream& err) {
    const bool yearsCount = arguments.year || arguments.format != "text";
    std::vector<std::size_t> positions;
    positions.reserve(rows.events().size());
    for (std::size_t position = 0; position < rows.events().size(); ++position) {
        const Event& event = rows.events()[position];
        if (const auto& reason = rows.unreadableYears(position); reason && yearsCount) {
            WarnOfLeftOut({{Cp1251ToUtf8(event.name), *reason}}, err);
        } else if (!arguments.year || OccursIn(event, *arguments.year)) {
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

// The format --format names; none for "text" and when none is asked for.
std::optional<ExportFormat> FormatAsked(const std::string& format) {
    return Named<ExportFormat>(format, {{"ics", ExportFormat::ICalendar},
                                        {"csv", ExportFormat::Csv},
                                        {"json", ExportFormat::Json}});
}

} // namespace

int RunList(const ListArguments& arguments, std::ostream& out, std::ostream& err) {
    const ShownRows rows(arguments.file, arguments.country);
    rows.warnOfUnknownCountry(arguments.country, err);
    const std::vector<std::size_t> positions = RowsToList(rows, arguments, err);
    if (arguments.format == "text") {
        out << RowsAsText(rows.view(), positions);
        return kExitDone;
    }
    std::vector<Event> events;
    events.reserve(positions.size());
    for (const std::size_t position : positions) {
        events.push_back(rows.events()[position]);
    }
    const ExportFormat table = FormatAsked(arguments.format).value_or(ExportFormat::Csv);
    WriteEvents(events, table, {}, [&out](std::string_view text) { out << text; });
    return kExitDone;
}

int RunExport(const ExportArguments& arguments, std::ostream& out, std::ostream& err) {
    // --format, else the output's extension when it names a format, else ics.
    const ExportFormat format = ExportFormatOf(arguments.output, FormatAsked(arguments.format));
    const CsvLayout layout{arguments.delimiter.front(), arguments.byteOrderMark};
    if (format != ExportFormat::Csv && (layout.delimiter != ',' || layout.byteOrderMark)) {
        throw UsageError("--delimiter и --bom относятся только к CSV");
    }
    ExportedEvents exported;
    std::string calendarName = "Tavorin";
    if (arguments.all) {
        Document document(arguments.file);
        LoadDataFile(document);
        exported = AllEventsToExport(document.list());
    } else {
        const ShownRows rows(arguments.file, arguments.country);
        rows.warnOfUnknownCountry(arguments.country, err);
        exported = ShownEventsToExport(rows.view());
        calendarName += " — " + Cp1251ToUtf8(Trim(rows.country()));
    }
    WarnOfLeftOut(exported.leftOut, err);
    const ExportLayout written{calendarName, std::time(nullptr), layout};
    std::vector<Note> leftOut;
    WriteOutput(
        arguments.output, arguments.file,
        [&](const TextWriter& write) {
            leftOut = WriteEvents(exported.events, format, written, write);
        },
        out);
    WarnOfLeftOut(leftOut, err);
    return kExitDone;
}

} // namespace tavorin::cli
