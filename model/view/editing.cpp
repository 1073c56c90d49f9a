#include "model/view/editing.h"

#include "model/base/errors.h"
#include "model/calendar/event.h"
#include "model/file/event_line.h"

#include <algorithm>
#include <iterator>

namespace tavorin {
namespace {

EventFields FieldsOf(const EventEntry& entry) {
    return {TwoDigits(entry.month + 1),   TwoDigits(entry.day + 1), entry.country,
            entry.nonWorking ? "1" : "0", entry.yearIntroduced,     entry.yearWithdrawn,
            std::string(Trim(entry.name))};
}

std::string KeyOf(const EventFields& fields) {
    return fields[Month] + fields[Day] + fields[Country];
}

// A position in a list of `count` entries from its 1-based number, -1 when none.
int PositionOf(std::string_view number, int count) {
    const std::int32_t value = StrToInt(Trim(number));
    return value >= 1 && value <= count ? value - 1 : -1;
}

// The year field shows four positions: a shorter text is padded with blanks.
std::string YearEntry(std::string_view year) {
    std::string text(year.substr(0, 4));
    text.resize(4, ' ');
    return text;
}

ShownRow RowOf(const EventRow& row) {
    return {std::string(row.key()), row.fields()};
}

// The row below a deleted one takes its place in the selection, or the last.
void SelectAfterDeletion(CountryView& view, std::size_t position) {
    const std::size_t left = view.rowCount();
    if (left == 0) {
        view.selectRow(std::nullopt);
    } else {
        view.selectRow(position == left ? left - 1 : position);
    }
}

LineRef SelectedLine(const CountryView& view) {
    const auto selected = view.selectedRow();
    return selected ? view.row(*selected).line() : kNoLine;
}

// Appends the line and shows its row; `position` is where the row went.
EditRecord AppendRow(CountryView& view, std::string text, const ShownRow& row,
                     LineRef selectedBefore, std::size_t& position) {
    EditRecord edit;
    edit.kind = EditRecord::Kind::Add;
    edit.after = row;
    edit.selectedBefore = selectedBefore;
    edit.textAfter = std::move(text);
    const auto placed = view.addEvent(edit.textAfter, row.key, row.fields);
    edit.line = placed.line;
    position = placed.position;
    edit.positionAfter = position;
    edit.addedCountry = view.AddCountryCode(row.fields[Country]);
    return edit;
}

EditRecord AddEvent(CountryView& view, const EventEntry& entry) {
    const EventFields fields = FieldsOf(entry);
    std::size_t position = 0;
    EditRecord edit =
        AppendRow(view, Compose(fields), {KeyOf(fields), fields}, SelectedLine(view), position);
    view.selectRow(position, true);
    view.ShowRecordCount();
    return edit;
}

EditRecord EditEvent(CountryView& view, const EventEntry& entry) {
    const auto selected = view.selectedRow();
    if (!selected) {
        throw ListIndexError("List index out of bounds (-1)");
    }
    const EventRow& row = view.row(*selected);
    const EventFields fields = FieldsOf(entry);
    EditRecord edit;
    edit.kind = EditRecord::Kind::Edit;
    edit.line = row.line();
    edit.before = RowOf(row);
    edit.after = {KeyOf(fields), fields};
    edit.textBefore = view.list().line(edit.line); // throws when the line is gone
    edit.textAfter = Compose(fields);
    edit.positionBefore = *selected;
    edit.positionAfter =
        view.replaceEvent(edit.line, edit.textAfter, edit.after.key, fields, *selected).position;
    edit.addedCountry = view.AddCountryCode(entry.country);
    return edit;
}

} // namespace

EditRecord ApplyEvent(CountryView& view, ApplyMode mode, const EventEntry& entry) {
    return mode == ApplyMode::Add ? AddEvent(view, entry) : EditEvent(view, entry);
}

std::vector<EditRecord> AddEvents(CountryView& view, const std::vector<Event>& events) {
    // Every line is composed before the first is added, so an event the
    // layout cannot hold leaves the list as it was.
    std::vector<std::string> lines;
    lines.reserve(events.size());
    for (const Event& event : events) {
        lines.push_back(LineFromEvent(event));
    }
    std::vector<EditRecord> edits;
    edits.reserve(lines.size());
    std::optional<CountryView::Batch> batch;
    if (lines.size() > 1) {
        batch.emplace(view);
    }
    // Each record names the row selected before it, as one add after another
    // would: undoing them backwards ends on the row selected at the start.
    LineRef selected = SelectedLine(view);
    std::size_t position = 0;
    for (std::string& text : lines) {
        ParsedLine parsed = Parse(text); // the row as a load would show the line
        edits.push_back(AppendRow(view, std::move(text),
                                  {std::move(parsed.key), std::move(parsed.fields)}, selected,
                                  position));
        selected = edits.back().line;
    }
    if (!edits.empty()) {
        view.selectRow(position, true);
        view.ShowRecordCount();
    }
    return edits;
}

std::vector<EditRecord> ApplyImport(CountryView& view, std::span<const LineChange> changes,
                                    const std::vector<Event>& events) {
    // Every line read and composed before the first change, so that a gone
    // line or an event the layout cannot hold leaves the list as it was.
    std::vector<EditRecord> edits;
    edits.reserve(changes.size() + events.size());
    for (const LineChange& change : changes) {
        EditRecord& edit = edits.emplace_back();
        edit.kind = EditRecord::Kind::Edit;
        edit.line = change.line;
        edit.textBefore = view.list().line(change.line);
        edit.textAfter = change.text;
        edit.positionBefore = view.positionOfLine(change.line);
        ParsedLine before = Parse(edit.textBefore);
        edit.before = {std::move(before.key), std::move(before.fields)};
        ParsedLine after = Parse(edit.textAfter);
        edit.after = {std::move(after.key), std::move(after.fields)};
    }
    for (const Event& event : events) {
        (void)LineFromEvent(event); // throws before anything changes
    }
    std::optional<CountryView::Batch> batch;
    if (changes.size() + events.size() > 1) {
        batch.emplace(view);
    }
    for (EditRecord& edit : edits) {
        edit.positionAfter = view.replaceEvent(edit.line, edit.textAfter, edit.after.key,
                                               edit.after.fields, edit.positionBefore)
                                 .position;
        edit.addedCountry = view.AddCountryCode(edit.after.fields[Country]);
    }
    std::vector<EditRecord> added = AddEvents(view, events);
    if (added.empty() && !edits.empty()) {
        // What changed is selected, as an addition's row is.
        view.selectRow(view.positionOfLine(edits.back().line), true);
    }
    std::ranges::move(added, std::back_inserter(edits));
    return edits;
}

std::optional<EditRecord> DeleteEvent(CountryView& view, const AskYesNo& ask) {
    const auto selected = view.selectedRow();
    if (!selected || !ask(kDeleteQuestion)) {
        return std::nullopt;
    }
    const std::size_t position = *selected;
    const EventRow& row = view.row(position);
    EditRecord edit;
    edit.kind = EditRecord::Kind::Delete;
    edit.line = row.line();
    edit.before = RowOf(row);
    edit.positionBefore = position;
    view.removeEvent(edit.line, position); // throws when the line is gone
    SelectAfterDeletion(view, position);
    view.ShowRecordCount();
    return edit;
}

void UndoEdit(CountryView& view, const EditRecord& edit) {
    switch (edit.kind) {
    case EditRecord::Kind::Add:
        view.removeEvent(edit.line, edit.positionAfter);
        view.selectRow(view.positionOfLine(edit.selectedBefore));
        view.ShowRecordCount();
        break;
    case EditRecord::Kind::Edit:
        view.selectRow(view.replaceEvent(edit.line, edit.textBefore, edit.before.key,
                                         edit.before.fields, edit.positionAfter,
                                         edit.positionBefore)
                           .position);
        break;
    case EditRecord::Kind::Delete:
        view.selectRow(
            view.restoreEvent(edit.line, edit.before.key, edit.before.fields, edit.positionBefore)
                .position,
            true);
        view.ShowRecordCount();
        break;
    }
    if (edit.addedCountry) {
        view.removeCountryCode(edit.after.fields[Country]);
    }
}

void RedoEdit(CountryView& view, const EditRecord& edit) {
    switch (edit.kind) {
    case EditRecord::Kind::Add: {
        const auto placed =
            view.restoreEvent(edit.line, edit.after.key, edit.after.fields, edit.positionAfter);
        view.AddCountryCode(edit.after.fields[Country]);
        view.selectRow(placed.position, true);
        view.ShowRecordCount();
        break;
    }
    case EditRecord::Kind::Edit: {
        const auto placed =
            view.replaceEvent(edit.line, edit.textAfter, edit.after.key, edit.after.fields,
                              edit.positionBefore, edit.positionAfter);
        view.AddCountryCode(edit.after.fields[Country]);
        view.selectRow(placed.position);
        break;
    }
    case EditRecord::Kind::Delete: {
        const auto position = view.positionOfLine(edit.line);
        view.removeEvent(edit.line, position);
        if (position) {
            SelectAfterDeletion(view, *position);
        }
        view.ShowRecordCount();
        break;
    }
    }
}

namespace {

// After a batch the list view was reset: the selected row is brought into view.
void ScrollToSelection(CountryView& view) {
    if (const auto selected = view.selectedRow()) {
        view.selectRow(selected, true);
    }
}

} // namespace

void UndoEdits(CountryView& view, std::span<const EditRecord> edits) {
    if (edits.size() == 1) {
        UndoEdit(view, edits.front());
        return;
    }
    const CountryView::Batch batch(view);
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
        UndoEdit(view, *edit);
    }
    // Rows taken back with none selected before (an import into a list
    // without a selection) leave a row where the first of them stood, so that
    // Delete and Enter act at once.
    if (!view.selectedRow() && view.rowCount() > 0) {
        const EditRecord& first = edits.front();
        SelectAfterDeletion(view, std::min(first.positionAfter.value_or(0), view.rowCount()));
    }
    ScrollToSelection(view);
}

void RedoEdits(CountryView& view, std::span<const EditRecord> edits) {
    if (edits.size() == 1) {
        RedoEdit(view, edits.front());
        return;
    }
    const CountryView::Batch batch(view);
    for (const EditRecord& edit : edits) {
        RedoEdit(view, edit);
    }
    ScrollToSelection(view);
}

EventEntry EntryFromRow(const EventRow& row) {
    EventEntry entry;
    // Month and day are converted trimmed, as the load converted them. A day
    // text with a trailing blank ("07 3  RUS ...") loads without complaint, so
    // refusing it here would leave a row on screen that can be neither opened
    // nor corrected; the dialog opens it and stores the day as "03".
    entry.month = PositionOf(row.field(Month), 12);
    entry.day = PositionOf(row.field(Day), 31);
    entry.country = row.field(Country);
    entry.nonWorking = row.field(NonWorking) == "1";
    entry.yearIntroduced = YearEntry(row.field(YearIntroduced));
    entry.yearWithdrawn = YearEntry(row.field(YearWithdrawn));
    entry.name = row.field(Name);
    return entry;
}

} // namespace tavorin
