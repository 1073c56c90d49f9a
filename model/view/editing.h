#pragma once
// The three ways the user changes the list: add, edit, delete. Each works on
// the document's line and the view's row together, sets Dirty and raises
// ListChanged; none writes the file. Each returns what takes it back.

#include "model/calendar/event.h"
#include "model/calendar/event_entry.h"
#include "model/view/country_view.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

enum class ApplyMode { Add, Edit };

// A yes/no question put to the user (UTF-8 texts).
struct Question {
    std::string_view title;
    std::string_view text;
};
using AskYesNo = std::function<bool(const Question&)>;

inline constexpr Question kDeleteQuestion{"Удаление", "Вы хотите удалить это событие?"};

// A row as shown: its key and its seven fields.
struct ShownRow {
    std::string key;
    EventFields fields;
};

// One change as made, enough to take it back and to make it again. The line's
// handle stays valid through saves, other edits and their undoing.
struct EditRecord {
    enum class Kind { Add, Edit, Delete };
    Kind kind = Kind::Add;
    LineRef line = kNoLine;
    std::string textBefore, textAfter; // the line's text (Edit)
    ShownRow before, after;            // the row before (Edit, Delete) and after (Add, Edit)
    LineRef selectedBefore = kNoLine;  // the line of the row selected before (Add)
    // Where the row stood before and after, so that undo and redo put it back
    // exactly there, among rows of the same key too.
    std::optional<std::size_t> positionBefore, positionAfter;
    bool addedCountry = false; // its country code joined the country list

    // An edit that left the line as it was: nothing to take back.
    bool changesNothing() const { return kind == Kind::Edit && textBefore == textAfter; }
};

// Stores a checked entry: a new row and a line appended to the list (Add), or
// the selected row and its own line replaced in place (Edit).
[[nodiscard]] EditRecord ApplyEvent(CountryView& view, ApplyMode mode, const EventEntry& entry);

// Adds every event as the dialog's Add does (a line appended, its row in
// sorted place, its country code offered), then selects the last added row,
// brings it into view and shows the record count. Returns one record per
// event: undone in reverse order they take the whole addition back. Throws
// std::out_of_range, changing nothing, when an event does not fit the layout.
[[nodiscard]] std::vector<EditRecord> AddEvents(CountryView& view,
                                                const std::vector<Event>& events);

// An import's changes as one step, for the editor and tavorin-cli alike:
// each line of `changes` takes its text (an edit of the line, its row
// replaced where the view shows it), then `events` are added as AddEvents
// adds them. Returns the edits then the additions: undone in reverse order
// they take the whole import back. Throws as AddEvents does, changing
// nothing, and ListIndexError for a line that is gone.
[[nodiscard]] std::vector<EditRecord> ApplyImport(CountryView& view,
                                                  std::span<const LineChange> changes,
                                                  const std::vector<Event>& events);

// Deletes the selected row and its line once `ask` answers yes; returns what
// it did, nothing when it did not. Does nothing without a selected row.
[[nodiscard]] std::optional<EditRecord> DeleteEvent(CountryView& view, const AskYesNo& ask);

// Takes a change back, or makes it again, with the selection and the record
// count as they were right after it (Redo) or right before it (Undo): an
// added row is selected and brought into view, a deleted one's neighbour
// selected. Each sets Dirty and raises ListChanged, as an edit does; the
// caller then tells the document where the history stands
// (Document::historyMoved), which decides the save state it returns to.
void UndoEdit(CountryView& view, const EditRecord& edit);
void RedoEdit(CountryView& view, const EditRecord& edit);
// One step of the history: its records taken back last first, or made again
// in order. More than one record is told to the view as one change, and the
// selected row is brought into view; several taken back with no row left
// selected select the row where the first of them stood.
void UndoEdits(CountryView& view, std::span<const EditRecord> edits);
void RedoEdits(CountryView& view, std::span<const EditRecord> edits);

// The dialog's fields for a row: month and day converted as the load read them
// (trimmed), a number out of range selecting nothing. Throws ConversionError.
EventEntry EntryFromRow(const EventRow& row);

} // namespace tavorin
