#include "exchange/icalendar.h"

#include "exchange/errors.h"

// Being written: placeholders so that the rest links.
namespace tavorin {

CalendarExport WriteICalendar(const std::vector<Event>&, std::string_view, std::time_t) {
    throw SourceError("iCalendar export is not built yet");
}

SourceRecords ReadICalendar(std::string_view) {
    throw SourceError("iCalendar import is not built yet");
}

} // namespace tavorin
