#include "ui/calendar_exchange.h"

#include "exchange/errors.h"
#include "exchange/listing.h"
#include "exchange/messages.h"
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

namespace {

// Calls `read` with a failure named after its file.
template <class Read> auto NamingTheFile(const QStringList& paths, Read read) {
    try {
        return read();
    } catch (const SourceError& error) {
        const QString& path = paths.at(static_cast<qsizetype>(error.source()));
        throw SourceError(SourceFailure(QFileInfo(path).fileName().toStdString(), error),
                          error.kind());
    }
}

// How the editor reads its sources, first and again.
SourceReading EditorReading(SourceEncoding encoding) {
    SourceReading reading;
    reading.encoding = encoding;
    return reading;
}

} // namespace

ImportFile ReadImportFiles(const QStringList& paths, const EventList& list,
                           const QString& windowCountry, SourceEncoding encoding) {
    std::vector<std::string> bytes;
    bytes.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths) {
        bytes.push_back(ReadWholeFile(PathOf(path)));
    }
    // The open dialog's filters only show files: the name and the text tell
    // the format, and a file they do not tell is taken for a calendar.
    const SourceFormat format =
        DetectSource(PathOf(paths.front()), bytes.front()).value_or(SourceFormat::ICalendar);
    if (bytes.size() > 1 && format != SourceFormat::ProductionCalendar) {
        throw SourceError(std::string(kSeveralSources));
    }
    const auto bytesOf = [&bytes](std::size_t i) { return bytes.at(i); };
    SourceReading reading = EditorReading(encoding);
    ImportFile file;
    NamingTheFile(paths, [&] {
        try {
            ImportSource read = ReadImportSources(bytes.size(), bytesOf, format, list, reading);
            file.country = read.country ? QString::fromStdString(*read.country) : windowCountry;
            file.source = std::move(read.source);
        } catch (const SourceError& error) {
            if (error.kind() != SourceErrorKind::Country) {
                throw;
            }
            // A calendar that names no country is planned for the window's
            // until the preview is given another, and the preview says so.
            file.countryUnnamed = true;
            file.country = windowCountry;
            reading.otherwiseCountry = windowCountry.toStdString();
            file.source = ReadImportSources(bytes.size(), bytesOf, format, list, reading).source;
        }
        return 0;
    });
    if (format == SourceFormat::ProductionCalendar) {
        file.calendars = std::move(bytes);
    }
    return file;
}

ImportPlan PlanImportFile(ImportFile& file, const EventList& list, const QString& country) {
    const std::string code = country.toStdString();
    if (!file.productionCalendars()) {
        ImportOptions options;
        options.otherwiseCountry = code;
        return PlanImport(list, file.source, options);
    }
    // A code that cannot be a record's is told by the plan; the calendars
    // are read again only for one that can.
    if (!ImportCountryRefusal(code)) {
        SourceReading reading = EditorReading(SourceEncoding::Utf8);
        reading.country = code;
        file.source =
            ReadImportSources(
                file.calendars.size(), [&file](std::size_t i) { return file.calendars.at(i); },
                SourceFormat::ProductionCalendar, list, reading)
                .source;
    }
    return PlanImport(list, file.source, {code, false});
}

std::vector<Note> ExportShownEvents(const CountryView& view, const std::filesystem::path& path,
                                    std::string_view calendarName, std::time_t stamp) {
    // A record whose years cannot be read stays out, as one that never occurs:
    // read as "no year" it would become a rule that never ends.
    RequireOtherThanDataFile(path, view.file()); // a listing over the list would replace it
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
