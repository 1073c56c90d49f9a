#pragma once
// The occurrences a VEVENT's series leaves out or adds besides its rule: its
// EXDATEs, its RDATEs and the VEVENTs of its UID that override one
// occurrence (RECURRENCE-ID). Private to exchange/.

#include "exchange/icalendar_zones.h"
#include "exchange/record.h"

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace tavorin::ical {

// An occurrence outside the rule: an RDATE (the series' own name, span and
// flag) or an occurrence moved by an override (its own).
struct AddedOccurrence {
    WrittenTime start;
    int days = 1;
    bool dayOff = false;
    std::string name;
};

struct SeriesChanges {
    // The days occurrences of the series start on that do not take place:
    // EXDATE, and those an override moves or cancels.
    std::set<std::chrono::sys_days> excluded;
    std::vector<AddedOccurrence> added;
    // Overrides that cannot be read or held, with why.
    std::vector<Note> skipped;
};

// The changes to the series of `vevent` (its start `start`, `days` long,
// named `name`, a day off or not) that its own properties and `overrides`
// make. Times are days in the start's zone, as the series' own are. Throws
// SourceError for an EXDATE or RDATE that is no date.
SeriesChanges ChangesOf(icalcomponent* vevent, const std::vector<Component>& overrides,
                        const WrittenTime& start, int days, bool dayOff, const std::string& name,
                        const CalendarZones& zones, const std::string& label);

// `record` without the years in `years`: the records of the runs of its years
// between them (none, one or several).
std::vector<Record> WithoutYears(const Record& record, const std::set<int>& years);

} // namespace tavorin::ical
