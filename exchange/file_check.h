#pragma once
// The whole file checked line by line, past lines that would stop the
// editor's load: what would fail to load, what the dialog's entry checks
// refuse, and records that repeat another.

#include "model/file/event_list.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavorin {

struct Finding {
    std::size_t line = 0; // from 1, the default-country line being line 1
    std::string message;  // UTF-8, the program's own text for that fault
    bool warning = false; // worth telling, but not a fault

    bool operator==(const Finding&) const = default;
};

// `list` as read from the file (EventList::FromBytes), before any change.
std::vector<Finding> CheckList(const EventList& list);

// The file's bytes checked as CheckList checks its lines, and as a whole: an
// encoding or a first line the editor would show as something else (faults),
// and line ends a save would change (a warning). Findings in line order.
std::vector<Finding> CheckFile(const std::string& bytes);

// The first record line that stops the editor's load, told as `check` tells
// it; none when every record line loads. `list` as read or as a load leaves
// it: a line's handle is its place in the file, blank lines dropped or not.
std::optional<Finding> FirstLoadFault(const EventList& list);

} // namespace tavorin
