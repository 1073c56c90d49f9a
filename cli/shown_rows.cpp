/*
 * Loads a list for one country and turns the rows shown into events. The constructor does all the
 * reading and fills events_ and unreadableYears_ in step, so one position serves both.
 */
#include "cli/shown_rows.h"

#include "cli/data_access.h"
#include "exchange/record.h"
#include "model/base/errors.h"
#include "model/file/event_line.h"

#include <algorithm>
#include <exception>

namespace tavorin::cli {

bool ListHasCountry(const EventList& list, std::string_view code) {
    const std::vector<std::string_view> lines = list.lines();
    // An empty list has no first line to step over, and begin() + 1 would pass its end.
    return std::any_of(lines.begin() + (lines.empty() ? 0 : 1), lines.end(),
                       [code](std::string_view line) { return CountryOf(Trim(line)) == code; });
}

ShownRows::ShownRows(const std::string& file, std::string_view country)
    : document_(file), view_(document_) {
    const std::string code = CountryArgument(country); // a usage error comes first
    RequireDataFile(file);
    std::exception_ptr stopped;
    try {
        view_.LoadEvents(code, 0);
    } catch (const ConversionError&) {
        stopped = std::current_exception(); // told with its line just below
    }
    // Runs before the held error is rethrown, so an error it throws takes the place of that one.
    RequireLoads(file, document_.list());
    if (stopped) {
        std::rethrow_exception(stopped);
    }
    view_.forEachRow([&](std::size_t, const EventRow& row) {
        const std::string_view line = view_.list().line(row.line());
        events_.push_back(EventFromLine(line));
        unreadableYears_.push_back(UnreadableYears(line));
    });
}

void ShownRows::warnOfUnknownCountry(const std::string& asked, std::ostream& err) const {
    // A list that fell back to ALL needs no warning, nor does a country nobody asked for.
    if (asked.empty() || country() == kAllCountries || ListHasCountry(view_.list(), country())) {
        return;
    }
    err << "warning: ни у одной записи нет страны «" << asked << "»; показаны только события ALL\n";
}

} // namespace tavorin::cli
