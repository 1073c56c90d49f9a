#pragma once
// The entry checks of the event dialog, in their fixed order; the first
// failure names the field to focus, the message and the kind of box.

#include "model/calendar/event_entry.h"

#include <optional>
#include <string>

namespace tavorin {

enum class EntryField { Country, Name, Month, Day, YearIntroduced, YearWithdrawn };

enum class MessageKind {
    ErrorBox,     // plain box titled "Ошибка", one OK button
    SimpleMessage // no icon, "OK", centred on the screen, titled with the application title
};

struct ValidationFailure {
    EntryField focus;
    std::string message; // UTF-8
    MessageKind kind;
    bool operator==(const ValidationFailure&) const = default;
};

[[nodiscard]] std::optional<ValidationFailure> ValidateEvent(const EventEntry& entry);

} // namespace tavorin
