#include "ui/calendar_exchange.h"

#include "exchange/errors.h"
#include "exchange/listing.h"
#include "exchange/source.h"
#include "model/file/file_io.h"
#include "ui/cp1251_text.h"
#include "ui/messages.h"

#include <QFile>
#include <QFileInfo>

namespace tavorin::ui {

std::filesystem::path PathOf(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

ImportFile ReadImportFile(const QString& path, const EventList& list,
                          const QString& windowCountry) {
    const std::filesystem::path name = PathOf(path);
    const std::string bytes = ReadWholeFile(name);
    // The open dialog's filters only show files: the name and the text tell
    // the format, and a file they do not tell is taken for a calendar.
    const SourceFormat format = DetectSource(name, bytes).value_or(SourceFormat::ICalendar);
    SourceReading reading;
    reading.otherwiseCountry = windowCountry.toStdString();
    try {
        ImportSource read = ReadImportSource(bytes, format, list, reading);
        return {std::move(read.source),
                read.country ? QString::fromStdString(*read.country) : windowCountry};
    } catch (const SourceError& error) {
        throw SourceError(SourceFailure(QFileInfo(path).fileName().toStdString(), error),
                          error.kind());
    }
}

std::vector<Note> ExportShownEvents(const CountryView& view, const std::filesystem::path& path,
                                    std::string_view calendarName, std::time_t stamp) {
    // A record whose years cannot be read stays out, as one that never occurs:
    // read as "no year" it would become a rule that never ends.
    ExportedEvents exported = ShownEventsToExport(view);
    std::vector<Note> leftOut = std::move(exported.leftOut);
    const ExportFormat format = ExportFormatOf(path);
    WriteFileAtomically(path, [&](ContentWriter& file) {
        const std::vector<Note> never =
            WriteEvents(exported.events, format, {calendarName, stamp, {}},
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
        lines << QString::fromUtf8(kAndMore).arg(notes.size() - limit);
    }
    return lines;
}

} // namespace tavorin::ui
