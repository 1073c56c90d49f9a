#include "ui/calendar_exchange.h"

#include "exchange/errors.h"
#include "exchange/icalendar.h"
#include "exchange/listing.h"
#include "model/file_io.h"
#include "ui/cp1251_text.h"

#include <QFile>
#include <QFileInfo>

namespace tavorin::ui {

std::filesystem::path PathOf(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

SourceRecords ReadCalendarFile(const QString& path) {
    const std::string bytes = ReadWholeFile(PathOf(path));
    try {
        return ReadSource(bytes, SourceFormat::ICalendar);
    } catch (const SourceError& error) {
        throw SourceError(SourceFailure(QFileInfo(path).fileName().toStdString(), error));
    }
}

std::vector<Note> ExportShownEvents(const CountryView& view, const std::filesystem::path& path,
                                    std::string_view calendarName, std::time_t stamp) {
    // A record whose years cannot be read stays out, as one that never occurs:
    // read as "no year" it would become a rule that never ends.
    ExportedEvents exported = ShownEventsToExport(view);
    std::vector<Note> leftOut = std::move(exported.leftOut);
    WriteFileAtomically(path, [&](ContentWriter& file) {
        const std::vector<Note> never =
            WriteICalendar(exported.events, calendarName, stamp,
                           [&file](std::string_view text) { file.write(text); });
        leftOut.insert(leftOut.end(), never.begin(), never.end());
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
    if (notes.size() > limit) {
        lines << QStringLiteral("… и ещё %1").arg(notes.size() - limit);
    }
    return lines;
}

} // namespace tavorin::ui
