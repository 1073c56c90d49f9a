#pragma once
// The front door of an import: what a source is (DetectSource), and its
// records read whatever it is (ReadImportSources). The command line and the
// editor both come in here, so that a file is told and read alike by both.

#include "exchange/errors.h"
#include "exchange/record.h"
#include "model/file/event_list.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavorin {

enum class SourceFormat { ICalendar, Csv, Json, ProductionCalendar };

// ".ics" / ".ical" / ".ifb", ".csv" and ".json", any letter case; none for
// another name (a production calendar is told by DetectSource).
std::optional<SourceFormat> SourceFormatOf(const std::filesystem::path& source);

// The format of a source named `name` holding `bytes`: `hint` when one is
// given (a format asked for), else a production calendar by an ".xml" name
// or by its root element whatever it is called, else the format of its
// extension (SourceFormatOf); none when nothing tells, and then the caller
// says how to name one.
[[nodiscard]] std::optional<SourceFormat>
DetectSource(const std::filesystem::path& name, std::string_view bytes,
             std::optional<SourceFormat> hint = std::nullopt);

// What a source gave: the records it holds, the events it holds that cannot
// be records, and what is worth telling about the rest.
struct SourceRecords {
    std::vector<Record> records;
    std::vector<Note> skipped;
    std::vector<Note> notes;
    // Where each record stands ("строка 7"), told with what is said of it;
    // empty when the source has no such places.
    std::vector<std::string> places = {};
    // Records as a data file holds them (CSV, JSON): each comes back as it
    // stands, so that an export of every record imports unchanged.
    bool asStored = false;
    // The first and last year of the source's dated events (an iCalendar's
    // single events): the years it speaks for, which its records, a date
    // held every year grouped into one, may no longer show.
    std::optional<std::pair<int, int>> eventYears = std::nullopt;
};

// The encoding of a source's bytes: UTF-8, as the formats have it, or
// Windows-1251, as older Russian programs write them.
enum class SourceEncoding { Utf8, Cp1251 };

// Reads a whole source in `format` (ReadICalendar, ReadCsv or ReadJson; a
// production calendar is read against a list, by ReadImportSources).
// Throws SourceError; text that is not UTF-8 is refused unless it is read as
// Windows-1251.
// `untilYear`: see ReadICalendar.
[[nodiscard]] SourceRecords ReadSource(std::string_view bytes, SourceFormat format,
                                       SourceEncoding encoding = SourceEncoding::Utf8,
                                       std::optional<int> untilYear = std::nullopt);

// How an import reads its sources.
struct SourceReading {
    // iCalendar, CSV and JSON; a production calendar's XML declares its own.
    SourceEncoding encoding = SourceEncoding::Utf8;
    std::optional<int> untilYear; // iCalendar: see ReadICalendar
    // Production calendars: the country (UTF-8) every record gets, else each
    // calendar's own; `otherwiseCountry` for a calendar whose own has no
    // code, else such a calendar is refused (SourceErrorKind::Country).
    std::optional<std::string> country;
    std::optional<std::string> otherwiseCountry;
};

// What an import's sources gave, and the country their records are for when
// the sources tell it (a production calendar's, as SourceReading has it).
struct ImportSource {
    SourceRecords source;
    std::optional<std::string> country;
};

// The bytes of source number `index`, asked for once each and in order, so
// that a fault in one is told before the next is read.
using SourceBytes = std::function<std::string(std::size_t index)>;

// The records an import plans from: `count` sources, all read as `format`
// (more than one only as production calendars, whose records are made
// together against `list`). Throws SourceError with source() the index of
// the source at fault, or of kind Country when no source is.
[[nodiscard]] ImportSource ReadImportSources(std::size_t count, const SourceBytes& bytesOf,
                                             SourceFormat format, const EventList& list,
                                             const SourceReading& reading = {});
// One source already in hand.
[[nodiscard]] ImportSource ReadImportSource(std::string_view bytes, SourceFormat format,
                                            const EventList& list,
                                            const SourceReading& reading = {});

// A source file that failed to read, told in one sentence that names it
// (`fileName`, UTF-8): «Файл «a.ics» не является календарём iCalendar: …» for
// a file that is none, «Не удалось импортировать файл «a.ics»: …» for a fault
// inside one.
std::string SourceFailure(std::string_view fileName, const SourceError& error);

} // namespace tavorin
