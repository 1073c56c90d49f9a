#pragma once
// Bringing records in from a source: what the source gave, checked against
// the entry rules and the list, becomes the records to add and a report.

#include "exchange/record.h"
#include "model/event.h"
#include "model/event_list.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

enum class SourceFormat { ICalendar, Csv };

// ".ics" / ".ical" / ".ifb" and ".csv", any letter case.
std::optional<SourceFormat> SourceFormatOf(const std::filesystem::path& source);

// What a source gave: the records it holds, the events it holds that cannot
// be records, and what is worth telling about the rest.
struct SourceRecords {
    std::vector<Record> records;
    std::vector<Note> skipped;
    std::vector<Note> notes;
};

// Reads a whole source in `format` (ReadICalendar or ReadCsv). Throws SourceError.
SourceRecords ReadSource(std::string_view bytes, SourceFormat format);

struct ImportOptions {
    std::string country; // UTF-8; when not empty, every record gets this country
    bool dayOff = false; // every record a day off
};

// The records ready for the list (Windows-1251) and the report.
struct ImportPlan {
    std::vector<Event> added;
    std::vector<Note> skipped; // events that are not added, and why
    std::vector<Note> notes;   // added, but changed on the way (a name cut to 30)
};

// The checks a record passes before it is added, in order:
// - the country (the option's, else the record's) must be three characters
//   Windows-1251 can hold, as the dialog's check asks;
// - the name is trimmed; one with characters Windows-1251 cannot hold is
//   skipped; one longer than 30 characters is cut to 30 (and noted);
// - the entry checks of the dialog (name, month, day within the month);
// - a record that never occurs (withdrawn by its first occurrence) is skipped;
// - a record equal to one in `list` (DuplicateKey) or to one added before it
//   is skipped, so importing the same source twice adds nothing.
ImportPlan PlanImport(const EventList& list, const SourceRecords& source,
                      const ImportOptions& options);

} // namespace tavorin
