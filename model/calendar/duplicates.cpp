/*
 * Looks for a record that repeats a given event. The search tries the cheap test first: the date,
 * then the folded key, then the years. WouldDuplicate runs it for an add or an edit, after letting
 * through an edit that keeps the line's own key.
 */
#include "model/calendar/duplicates.h"

#include "model/base/errors.h"
#include "model/file/event_line.h"

namespace tavorin {
namespace {

struct MonthDay {
    int month = 0;
    int day = 0;
};

// Month and day as the load reads them; none when either is not a number.
std::optional<MonthDay> MonthDayOf(std::string_view line) {
    try {
        const LineFields fields = ParseFields(line);
        return MonthDay{fields.monthNumber, StrToInt(Trim(fields.keyParts[1]))};
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

std::optional<Event> EventOfLine(std::string_view line) {
    try {
        return EventFromLine(line);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

std::optional<std::string> KeyOfLine(std::string_view line) {
    // A line that cannot be read has no key, and an empty optional equals no string, so
    // WouldDuplicate goes on to the full search for it.
    const std::optional<Event> event = EventOfLine(line);
    return event ? std::optional(DuplicateKey(*event)) : std::nullopt;
}

} // namespace

std::optional<LineRef> FindEqualRecord(const EventList& list, const Event& event, LineRef except) {
    const LineRef header = list.first(); // the default country, no record
    std::optional<std::string> wanted;   // folded only once a line needs it
    for (LineRef ref = 0; ref < list.endRef(); ++ref) {
        if (ref == except || ref == header || !list.contains(ref)) {
            continue;
        }
        const std::string_view line = list.line(ref);
        const auto date = MonthDayOf(line);
        if (!date || date->month != event.month || date->day != event.day) {
            continue;
        }
        if (!wanted) {
            wanted = DuplicateKey(event);
        }
        const std::optional<Event> record = EventOfLine(line);
        // Equal keys are not enough: a holiday withdrawn in 2000 and brought back in 2005 may have
        // two records.
        if (record && DuplicateKey(*record) == wanted && YearsOverlap(*record, event)) {
            return ref;
        }
    }
    return std::nullopt;
}

bool WouldDuplicate(const EventList& list, const Event& event, LineRef edited) {
    // The years are left out of this test, so an edit that changes only them is let through even
    // if they now meet another record's.
    if (edited != kNoLine && list.contains(edited) &&
        KeyOfLine(list.line(edited)) == DuplicateKey(event)) {
        return false;
    }
    return FindEqualRecord(list, event, edited).has_value();
}

} // namespace tavorin
