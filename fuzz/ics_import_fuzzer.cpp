// Any bytes through the iCalendar import: records or a SourceError, never a
// crash, another exception, a leak or undefined behaviour; a record's date and
// years always fit the file's fields, and its country is as the event wrote it.

#include "exchange/errors.h"
#include "exchange/icalendar.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool FitsYearField(const std::optional<int>& year) {
    return !year || (*year >= 1 && *year <= 9999);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const tavorin::SourceRecords source = tavorin::ReadICalendar(text);
        for (const tavorin::Record& record : source.records) {
            Check(record.month >= 1 && record.month <= 12);
            Check(record.day >= 1 && record.day <= 31);
            // The country our export wrote (X-TAVORIN-COUNTRY), trimmed; else none.
            Check(record.country.empty() ||
                  (record.country.front() != ' ' && record.country.back() != ' '));
            Check(FitsYearField(record.introduced) && FitsYearField(record.withdrawn));
        }
    } catch (const tavorin::SourceError&) {
        // not a calendar, or an event without a usable date: a fine answer
    }
    return 0;
}
