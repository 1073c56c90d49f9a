// Any bytes as a CSV source: ReadCsv gives records or a SourceError, never
// another failure; PlanImport never throws, and every event it adds is one
// line the editor loads back as the same event, which a second import of the
// same records does not add again.

#include "exchange/errors.h"
#include "exchange/import.h"
#include "exchange/table.h"
#include "model/calendar/event.h"
#include "model/file/event_list.h"

#include <algorithm>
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

// A small list with a record of its own, a line that does not load and a blank.
EventList SmallList() {
    return EventList::FromBytes("RUS\r\n"
                                "05 09 RUS 1 1945      x\r\n"
                                "5  01 RUS 0           not loadable\r\n"
                                "\r\n");
}

void CheckAdded(EventList& list, const SourceRecords& source, const ImportOptions& options) {
    const ImportPlan plan = PlanImport(list, source, options);
    // Each record is added, skipped or continues a record of the list.
    const auto continuing = std::ranges::count_if(plan.outcomes, [](const RecordOutcome& outcome) {
        return outcome.kind == RecordOutcome::Kind::Extended;
    });
    Check(plan.added.size() + plan.skipped.size() + static_cast<std::size_t>(continuing) ==
          source.records.size() + source.skipped.size());
    for (const Event& event : plan.added) {
        const std::string line = LineFromEvent(event);
        Check(line.find_first_of("\r\n") == std::string::npos);
        Check(EventFromLine(line) == event);
        list.append(line);
    }
    Check(PlanImport(list, source, options).added.empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SourceRecords source;
    try {
        source = ReadCsv(text);
    } catch (const SourceError&) {
        return 0;
    }
    EventList plain = SmallList();
    CheckAdded(plain, source, {});
    EventList withOptions = SmallList();
    CheckAdded(withOptions, source, {"Рус", true});
    return 0;
}
