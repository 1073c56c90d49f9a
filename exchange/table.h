#pragma once
// Records as a table (CSV, RFC 4180, UTF-8, a header row) and as JSON, with
// the same fields in the same order: month, day, country, day_off,
// introduced, withdrawn, name.

#include "exchange/import.h"
#include "model/calendar/event.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

// How a CSV is laid out. A spreadsheet in a Russian locale separates fields
// with semicolons and takes a text for UTF-8 only after a byte-order mark.
struct CsvLayout {
    char delimiter = ','; // ',' or ';'
    bool byteOrderMark = false;
};

// CSV: CR LF line ends; a field is quoted when it holds the delimiter, a
// quote, a line break or blanks at an end; day_off is 1 or 0; a blank year is
// empty.
std::string WriteCsv(const std::vector<Event>& events, const CsvLayout& layout = {});
// A header row naming the columns (in any order; unknown ones are ignored),
// then one record per row; fields separated by commas or, when the header
// holds more semicolons than commas, by semicolons. Throws SourceError naming
// the row for broken quotes, a missing column or a value that is not a number
// where one must be. Each record's place is its row ("строка 7").
SourceRecords ReadCsv(std::string_view text);

// JSON: an array of objects; day_off true/false, a blank year null.
std::string WriteJson(const std::vector<Event>& events);
// An array of objects as WriteJson writes them: month, day, country and name
// in each (null reads as an empty CSV field would), day_off true/false or 1/0,
// years numbers or null; unknown fields are noted. Throws SourceError naming
// the record ("запись 3") for a missing field or a value of the wrong kind,
// and the line for text that is no JSON. Each record's place is "запись N".
SourceRecords ReadJson(std::string_view text);

} // namespace tavorin
