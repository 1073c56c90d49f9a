/*
 * Turns a file into source records for the import and writes the shown events back out. Reading
 * takes the whole file into memory, picks a reader by name or content, and hands back the records
 * together with the country they belong to. Writing picks the format from the path's extension
 * alone and gathers a note for each record left out; NoteLines turns such notes into report text.
 */
#include "ui/calendar_exchange.h"

#include "exchange/errors.h"
#include "exchange/icalendar.h"
#include "exchange/listing.h"
#include "exchange/prodcal.h"
#include "exchange/table.h"
#include "model/file_io.h"
#include "ui/cp1251_text.h"

#include <QFile>
#include <QFileInfo>

namespace tavorin::ui {

std::filesystem::path PathOf(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

namespace {

// `country` comes in as the fallback and is overwritten only when the calendar's own country is
// recognised. That must happen before the options are filled, since they copy its final value.
SourceRecords ReadProductionCalendarFile(std::string_view bytes, const EventList& list,
                                         QString& country) {
    const ProductionCalendar calendar = ReadProductionCalendar(bytes);
    if (const auto own = CountryOfCalendar(calendar.country)) {
        country = QString::fromStdString(*own);
    }
    ProductionImportOptions options;
    options.country = country.toStdString();
    return ProductionCalendarRecords({calendar}, list, options);
}

} // namespace

ImportFile ReadImportFile(const QString& path, const EventList& list,
                          const QString& windowCountry) {
    // Read outside the try, so a failure to read the file reaches the caller unchanged; only a
    // SourceError from parsing is reworded with the file name.
    const std::string bytes = ReadWholeFile(PathOf(path));
    ImportFile file{{}, windowCountry};
    try {
        const std::filesystem::path name = PathOf(path);
        if (name.extension() == ".xml" || IsProductionCalendar(bytes)) {
            file.source = ReadProductionCalendarFile(bytes, list, file.country);
        } else {
            file.source = ReadSource(bytes, SourceFormatOf(name).value_or(SourceFormat::ICalendar));
        }
    } catch (const SourceError& error) {
        throw SourceError(SourceFailure(QFileInfo(path).fileName().toStdString(), error));
    }
    return file;
}

std::vector<Note> ExportShownEvents(const CountryView& view, const std::filesystem::path& path,
                                    std::string_view calendarName, std::time_t stamp) {
    // A record whose years cannot be read stays out, as one that never occurs:
    // read as "no year" it would become a rule that never ends.
    ExportedEvents exported = ShownEventsToExport(view);
    std::vector<Note> leftOut = std::move(exported.leftOut);
    // Lower-cased so that "LIST.CSV" is written as CSV too.
    const std::string extension =
        QString::fromStdString(path.extension().string()).toLower().toStdString();
    WriteFileAtomically(path, [&](ContentWriter& file) {
        if (extension == ".csv") {
            file.write(WriteCsv(exported.events));
        } else if (extension == ".json") {
            file.write(WriteJson(exported.events));
        } else {
            const std::vector<Note> never =
                WriteICalendar(exported.events, calendarName, stamp,
                               [&file](std::string_view text) { file.write(text); });
            // The iCalendar writer can refuse further records, so its notes follow those from
            // choosing the events.
            leftOut.insert(leftOut.end(), never.begin(), never.end());
        }
    });
    return leftOut;
}

QString NoteText(const Note& note) {
    return FromUtf8(note.subject) + QStringLiteral(": ") + FromUtf8(note.reason);
}

QStringList NoteLines(const std::vector<Note>& notes, std::size_t limit) {
    QStringList lines;
    for (std::size_t i = 0; i < notes.size() && i < limit; ++i) {
        lines << NoteText(notes[i]);
    }
    // With 12 notes and a limit of 10, ten lines are followed by one counting 2; the test also
    // keeps the unsigned subtraction from wrapping.
    if (notes.size() > limit) {
        lines << QStringLiteral("… и ещё %1").arg(notes.size() - limit);
    }
    return lines;
}

} // namespace tavorin::ui
