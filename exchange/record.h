#pragma once
// An event as the exchange formats carry it, its texts in UTF-8: the model's
// Windows-1251 stays inside the model, and is converted here.

#include "model/calendar/event.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

struct Record {
    int month = 0;
    int day = 0;
    std::string country; // UTF-8
    bool dayOff = false;
    std::optional<int> introduced; // first year it occurs
    std::optional<int> withdrawn;  // first year it no longer occurs
    std::string name;              // UTF-8

    bool operator==(const Record&) const = default;
};

Record RecordFromEvent(const Event& event);

// Why a record line's years cannot be read: each year field that is neither
// four digits nor four blanks, named with its text (UTF-8); none when both
// read. EventFromLine takes such a field for no year, which would make a
// withdrawn event permanent, so an export leaves the record out.
std::optional<std::string> UnreadableYears(std::string_view line);

// One line of a report: what it is about (an event's name, a place in a
// source) and what happened to it, in the program's own words (UTF-8).
struct Note {
    std::string subject;
    std::string reason;

    bool operator==(const Note&) const = default;
};

} // namespace tavorin
