#pragma once
// The editor's side of calendar exchange: the shown rows written as a calendar for the export, and
// the report lines both show. No window here; the formats live in exchange/.

#include "exchange/import.h"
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
// The filter picked decides the format: the name is made to end as it says.
inline constexpr const char* kExportFilter = "iCalendar (*.ics *.ical);;CSV (*.csv);;JSON (*.json)";

// Asked after a source's failure of encoding (UTF-8; it follows the message).
inline constexpr const char* kReadAsCp1251 =
    "\n\nЕсли файл сохранён в кодировке Windows-1251 (так сохраняют CSV в русской Windows), "
    "прочитать его в этой кодировке?";

// A path from a file dialog, in the file system's own encoding.
std::filesystem::path PathOf(const QString& path);

// What the files to import gave, and the country the preview starts with:
// a production calendar's own, else `windowCountry`.
struct ImportFile {
    SourceRecords source;
    QString country;
    // Production calendars are read again for each country the preview is
    // given, as `tavorin-cli import --country` reads them: their days off
    // are checked against that country's records. Empty for other sources.
    std::vector<std::string> calendars = {};
    // A production calendar that names no country of its own.
    bool countryUnnamed = false;

    bool productionCalendars() const { return !calendars.empty(); }
};

// The records of the files at `paths` (as a file dialog gives them; more than
// one only as production calendars, read together), told and read as the
// command line's import tells and reads its sources (DetectSource,
// ReadImportSources), a file nothing tells read as iCalendar; production
// calendars' days off are checked against `list`. Throws SourceError with a
// sentence naming the file (SourceFailure) when it is none or a faulty one,
// and what ReadWholeFile throws.
// `encoding`: of iCalendar, CSV and JSON (a production calendar declares its own).
ImportFile ReadImportFiles(const QStringList& paths, const EventList& list,
                           const QString& windowCountry,
                           SourceEncoding encoding = SourceEncoding::Utf8);

// What the import of `file` into `list` plans for the preview's `country`,
// as `tavorin-cli import` plans it: production calendars are read again for
// that country and all their records get it (--country); a record of another
// source that names its country keeps it, and one that names none gets
// `country`. Throws what PlanImport and ReadImportSources throw.
ImportPlan PlanImportFile(ImportFile& file, const EventList& list, const QString& country);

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
