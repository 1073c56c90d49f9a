#pragma once
// The guard against storing one event twice: finds a record line that is the
// same event as an entry (see DuplicateKey) without folding every line.

#include "model/calendar/event.h"
#include "model/file/event_list.h"

#include <optional>

namespace tavorin {

// A present record line, other than `except`, that is the same event as
// `event` in a year both occur in (see YearsOverlap). Lines are compared by month and day first,
// read from their fixed columns; only those that match are folded. A line whose month or day is not
// a number is no event.
std::optional<LineRef> FindEqualRecord(const EventList& list, const Event& event,
                                       LineRef except = kNoLine);

// Whether storing `event` would make a second record of an event: for an add
// (`edited` is kNoLine), an equal record in a year both occur in; for an edit of line `edited`, an
// equal other record, unless the edit keeps the line's own month, day,
// country and name.
bool WouldDuplicate(const EventList& list, const Event& event, LineRef edited);

} // namespace tavorin
