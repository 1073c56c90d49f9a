#pragma once
// The three ways the user changes the list: add, edit, delete. Each works on
// the EventList and the rows together, sets Dirty and raises ListChanged; none
// writes the file.

#include "country_view.h"
#include "event_entry.h"

#include <functional>
#include <string_view>

namespace tavorin {

enum class ApplyMode { Add, Edit };

// A yes/no question put to the user (UTF-8 texts).
struct Question {
    std::string_view title;
    std::string_view text;
};
using AskYesNo = std::function<bool(const Question&)>;

inline constexpr Question kDeleteQuestion{"Удаление", "Вы хотите удалить это событие?"};

// Stores a checked entry: a new row and a line appended to the list (Add), or
// the selected row and its own line replaced in place (Edit).
void ApplyEvent(CountryView& view, ApplyMode mode, const EventEntry& entry);

// Deletes the selected row and its line once `ask` answers yes; returns whether
// it did. Does nothing without a selected row.
bool DeleteEvent(CountryView& view, const AskYesNo& ask);

// The dialog's fields for a row: month and day converted as the load read them
// (trimmed), a number out of range selecting nothing. Throws ConversionError.
EventEntry EntryFromRow(const EventRow& row);

} // namespace tavorin
