#pragma once
// Records of one event (the same DuplicateKey) that the calendar would show
// twice in some year. Records of an event in different years only (withdrawn
// and brought back, a day off that became a working day) are how a list keeps
// the event's history, and are no repeat.

#include "model/calendar/event.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace tavorin {

class RepeatIndex {
public:
    struct Earlier {
        std::size_t tag; // of the earlier record, as it was added
        bool sameYears;  // it occurs in a year this one does too
    };

    // The earlier record of the same event that shares a year with `event`;
    // else the first record of that event, with sameYears false; none when
    // the event is new.
    std::optional<Earlier> find(const Event& event) const;
    // Adds `event` under `tag` (a line number, an origin).
    void add(const Event& event, std::size_t tag);
    void reserve(std::size_t count) { events_.reserve(count); }

private:
    struct Span {
        int end;         // exclusive
        std::size_t tag; // of the record that began it
    };
    // The years the records of one event occur in, as disjoint spans by start.
    struct History {
        std::size_t firstTag;
        std::map<int, Span> spans;
    };

    std::unordered_map<std::string, History> events_; // by DuplicateKey
};

} // namespace tavorin
