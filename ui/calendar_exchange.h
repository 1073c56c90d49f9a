#pragma once
// The editor's side of calendar exchange: the shown rows written as a calendar for the export, and
// the report lines both show. No window here; the formats live in exchange/.

#include "exchange/record.h"
#include "exchange/source.h"
#include "model/view/country_view.h"

#include <QString>
#include <QStringList>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::ui {

// One filter per format; the first of the import's offers every one.
inline constexpr const char* kImportFilter =
    "Календари и таблицы (*.ics *.ical *.ifb *.csv *.json *.xml);;iCalendar (*.ics *.ical "
    "*.ifb);;CSV (*.csv);;JSON (*.json);;Производственный календарь (*.xml);;Все файлы (*)";
inline constexpr const char* kExportFilter = "iCalendar (*.ics);;CSV (*.csv);;JSON (*.json)";

// A path from a file dialog, in the file system's own encoding.
std::filesystem::path PathOf(const QString& path);

// What a file to import gave, and the country its records are for: the
// production calendar's own, else `windowCountry`.
struct ImportFile {
    SourceRecords source;
    QString country;
};

// The records of the file at `path` (as a file dialog gives it), told and
// read as the command line's import tells and reads a source (DetectSource,
// ReadImportSource), a file nothing tells read as iCalendar; a production
// calendar's days off are checked against `list`. Throws SourceError with a
// sentence naming the file (SourceFailure) when it is none or a faulty one,
// and what ReadWholeFile throws.
ImportFile ReadImportFile(const QString& path, const EventList& list, const QString& windowCountry);

// Writes the view's rows, in their order, as CSV or JSON for a path that
// ends so, else as one calendar named `calendarName` (UTF-8); a failure
// leaves any old file at `path` whole. Returns the records left out of it,
// and why.
std::vector<Note> ExportShownEvents(const CountryView& view, const std::filesystem::path& path,
                                    std::string_view calendarName, std::time_t stamp);

// "subject: reason", as the reports list a note.
QString NoteText(const Note& note);
// At most `limit` notes as report lines, then one line telling how many more.
QStringList NoteLines(const std::vector<Note>& notes, std::size_t limit);

} // namespace tavorin::ui
