#pragma once
// Records as a table (CSV, RFC 4180, UTF-8, a header row) and as JSON, with
// the same fields in the same order: month, day, country, day_off,
// introduced, withdrawn, name.

#include "exchange/import.h"
#include "model/event.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

// CSV: CR LF line ends; a field is quoted when it holds a comma, a quote, a
// line break or blanks at an end; day_off is 1 or 0; a blank year is empty.
std::string WriteCsv(const std::vector<Event>& events);
// A header row naming the columns (in any order; unknown ones are ignored),
// then one record per row. Throws SourceError naming the row for broken
// quotes, a missing column or a value that is not a number where one must be.
SourceRecords ReadCsv(std::string_view text);

// JSON: an array of objects; day_off true/false, a blank year null.
std::string WriteJson(const std::vector<Event>& events);

} // namespace tavorin
