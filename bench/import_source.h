#pragma once
// A large import for the benchmarks: a generated list and a calendar's worth
// of records from the same generator, new to the list or imported before.

#include "bench/generator.h"
#include "exchange/import.h"
#include "exchange/record.h"
#include "model/calendar/event.h"
#include "model/file/event_list.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::bench {

inline constexpr const char* kImportCountry = "RUS";

struct ImportSource {
    std::string listBytes; // a Tavorin.txt, RUS first
    SourceRecords source;  // without countries, as a calendar gives them
};

// A list of `listRecords` records and `sourceRecords` others; when
// `imported`, the list holds those too, as kImportCountry's, as though the
// calendar had been imported for it before.
inline ImportSource MakeImportSource(std::uint64_t listRecords, std::uint64_t sourceRecords,
                                     bool imported) {
    GenerateOptions options;
    options.records = listRecords + sourceRecords;
    const std::string bytes = GenerateFileBytes(options);
    std::vector<std::string_view> lines;
    for (std::string_view rest = bytes; !rest.empty();) {
        const std::size_t end = rest.find("\r\n");
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 2);
    }
    ImportSource made;
    const std::size_t listEnd = listRecords + 1; // line 0 is the default country
    for (std::size_t i = 0; i < listEnd; ++i) {
        made.listBytes.append(lines[i]).append("\r\n");
    }
    for (std::size_t i = listEnd; i < lines.size(); ++i) {
        Event event = EventFromLine(lines[i]);
        if (imported) {
            event.country = kImportCountry;
            made.listBytes.append(LineFromEvent(event)).append("\r\n");
        }
        Record record = RecordFromEvent(event);
        record.country.clear();
        made.source.records.push_back(std::move(record));
    }
    return made;
}

} // namespace tavorin::bench
