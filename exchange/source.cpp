/*
 * Picks a source's format, reads the source into records and words a failure for the user.
 * Production calendars take a path of their own, because their records are made from all the
 * calendars together and against the event list; the other formats are parsed from one source
 * without the list. Both import entry points make this split, and ReadSource refuses a production
 * calendar.
 */
#include "exchange/source.h"

#include "exchange/icalendar.h"
#include "exchange/messages.h"
#include "exchange/prodcal.h"
#include "exchange/table.h"
#include "model/base/cp1251.h"

#include <stdexcept>

namespace tavorin {
namespace {

// Changes A to Z only and leaves other bytes alone, so the result does not depend on the locale.
std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// A production calendar's records, the calendars read one by one and each
// fault told as its source's.
ImportSource ReadProductionCalendars(std::size_t count, const SourceBytes& bytesOf,
                                     const EventList& list, const SourceReading& reading) {
    // Every calendar is read before a record is made, since consecutive years on one date share a
    // record across calendars.
    std::vector<ProductionCalendar> calendars;
    calendars.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        try {
            calendars.push_back(ReadProductionCalendar(bytesOf(i)));
        } catch (SourceError& error) {
            // Caught by reference and rethrown with a bare throw, so the index set here travels on
            // in the same exception.
            error.setSource(i);
            throw;
        }
    }
    ProductionImportOptions options;
    options.country = reading.country;
    options.otherwiseCountry = reading.otherwiseCountry;
    ImportSource read;
    read.source = ProductionCalendarRecords(calendars, list, options);
    // Only the first calendar's country is reported, even when the calendars are of several; with
    // no calendars it stays none.
    if (!calendars.empty()) {
        read.country = RecordsCountry(calendars.front(), options);
    }
    return read;
}

} // namespace

std::optional<SourceFormat> SourceFormatOf(const std::filesystem::path& source) {
    // Only the last suffix counts: "days.2026.CSV" gives ".csv" and so Csv, while a name without a
    // suffix gives none.
    const std::string extension = AsciiLower(source.extension().string());
    if (extension == ".ics" || extension == ".ical" || extension == ".ifb") {
        return SourceFormat::ICalendar;
    }
    if (extension == ".csv") {
        return SourceFormat::Csv;
    }
    if (extension == ".json") {
        return SourceFormat::Json;
    }
    return std::nullopt;
}

std::optional<SourceFormat> DetectSource(const std::filesystem::path& name, std::string_view bytes,
                                         std::optional<SourceFormat> hint) {
    if (hint) {
        return hint;
    }
    // The root element is asked before the extension: a production calendar
    // saved as .csv is still one.
    if (name.extension() == ".xml" || IsProductionCalendar(bytes)) {
        return SourceFormat::ProductionCalendar;
    }
    return SourceFormatOf(name);
}

SourceRecords ReadSource(std::string_view bytes, SourceFormat format, SourceEncoding encoding,
                         std::optional<int> untilYear) {
    // Declared outside the if because `bytes` may view it until the reader returns.
    std::string converted;
    if (encoding == SourceEncoding::Cp1251) {
        converted = Cp1251ToUtf8(bytes);
        bytes = converted;
    }
    switch (format) {
    case SourceFormat::ICalendar:
        return ReadICalendar(bytes, untilYear);
    case SourceFormat::Csv:
        return ReadCsv(bytes);
    case SourceFormat::Json:
        return ReadJson(bytes);
    case SourceFormat::ProductionCalendar:
        break;
    }
    throw std::invalid_argument("ReadSource: a production calendar is read by ReadImportSources");
}

ImportSource ReadImportSources(std::size_t count, const SourceBytes& bytesOf, SourceFormat format,
                               const EventList& list, const SourceReading& reading) {
    if (format == SourceFormat::ProductionCalendar) {
        return ReadProductionCalendars(count, bytesOf, list, reading);
    }
    // Zero sources are refused here too, though the production calendar path accepts them.
    if (count != 1) {
        throw std::invalid_argument("ReadImportSources: one source but for production calendars");
    }
    // Held in a local because ReadImportSource takes only a view of it.
    const std::string bytes = bytesOf(0);
    return ReadImportSource(bytes, format, list, reading);
}

ImportSource ReadImportSource(std::string_view bytes, SourceFormat format, const EventList& list,
                              const SourceReading& reading) {
    if (format == SourceFormat::ProductionCalendar) {
        return ReadProductionCalendars(
            1, [bytes](std::size_t) { return std::string(bytes); }, list, reading);
    }
    // A calendar of a million events is read where it lies, not copied.
    return {ReadSource(bytes, format, reading.encoding, reading.untilYear), std::nullopt};
}

std::string SourceFailure(std::string_view fileName, const SourceError& error) {
    const std::string file = "«" + std::string(fileName) + "»";
    const std::string_view what = error.what();
    if (error.kind() == SourceErrorKind::NotCalendar) {
        // A NotCalendar error's text must begin with kNotCalendar, which is cut off because the
        // sentence already says it; substr throws std::out_of_range on a shorter text.
        return "Файл " + file + " не является календарём iCalendar: " +
               std::string(what.substr(kNotCalendar.size())) + ".";
    }
    return "Не удалось импортировать файл " + file + ": " + std::string(what) + ".";
}

} // namespace tavorin
