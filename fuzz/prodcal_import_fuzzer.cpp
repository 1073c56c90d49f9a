// Any bytes as a production calendar: ReadProductionCalendar gives a
// calendar or a SourceError, never another failure; what it gives has real
// dates only, makes records that the import plans without throwing, each a
// line the editor loads back as the same event, and compares with a list
// without throwing.

#include "exchange/days_off_check.h"
#include "exchange/errors.h"
#include "exchange/import.h"
#include "exchange/prodcal.h"
#include "model/calendar/event.h"
#include "model/file/event_list.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace tavorin;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

EventList SmallList() {
    return EventList::FromBytes("RUS\r\n"
                                "01 01 ALL 1           x\r\n"
                                "5  01 RUS 0           not loadable\r\n");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ProductionCalendar calendar;
    try {
        calendar = ReadProductionCalendar(bytes);
    } catch (const SourceError&) {
        return 0;
    }
    for (const ProductionDay& day : calendar.days) {
        Check(day.month >= 1 && day.month <= 12 && day.day >= 1 &&
              day.day <= DaysInMonth(calendar.year, day.month));
    }
    const EventList list = SmallList();
    ProductionImportOptions options;
    options.country = "RUS";
    const SourceRecords source = ProductionCalendarRecords({calendar}, list, options);
    const ImportPlan plan = PlanImport(list, source, ImportOptions{"RUS", false});
    for (const Event& event : plan.added) {
        const std::string line = LineFromEvent(event);
        Check(line.find_first_of("\r\n") == std::string::npos);
        Check(EventFromLine(line) == event);
    }
    CompareDaysOff(list, "RUS", {ReferenceOf(calendar)});
    PreliminaryWarning(calendar);
    return 0;
}
