#pragma once
// The editor's side of calendar exchange: the shown rows written as a calendar for the export, and
// the report lines both show. No window here; the formats live in exchange/.

#include "exchange/import.h"
#include "exchange/record.h"
#include "model/country_view.h"

#include <QString>
#include <QStringList>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::ui {

inline constexpr const char* kICalendarFilter = "iCalendar (*.ics)";

// A path from a file dialog, in the file system's own encoding.
std::filesystem::path PathOf(const QString& path);

// The records of the calendar file at `path` (as a file dialog gives it).
// Throws SourceError with a sentence naming the file (SourceFailure) when it
// is no calendar or a faulty one, and what ReadWholeFile throws.
SourceRecords ReadCalendarFile(const QString& path);

// Writes the view's rows, in their order, as one calendar named
// `calendarName` (UTF-8); a failure leaves any old file at `path` whole.
// Returns the records left out of it, and why.
std::vector<Note> ExportShownEvents(const CountryView& view, const std::filesystem::path& path,
                                    std::string_view calendarName, std::time_t stamp);

// "subject: reason", as the reports list a note.
QString NoteText(const Note& note);
// At most `limit` notes as report lines, then one line telling how many more.
QStringList NoteLines(const std::vector<Note>& notes, std::size_t limit);

} // namespace tavorin::ui
