#include "editing.h"

#include "errors.h"
#include "event_line.h"

#include <cstdio>

namespace tavorin {
namespace {

std::string TwoDigits(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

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

void AddEvent(CountryView& view, const EventEntry& entry) {
    const EventFields fields = FieldsOf(entry);
    const LineRef line = view.mutableList().append(Compose(fields));
    view.AddCountryCode(entry.country);
    const std::size_t position = view.insertRow(EventRow(KeyOf(fields), fields, line));
    view.selectRow(position, true);
    view.ShowRecordCount();
}

void EditEvent(CountryView& view, const EventEntry& entry) {
    const auto selected = view.selectedRow();
    if (!selected) {
        throw ListIndexError("List index out of bounds (-1)");
    }
    const LineRef line = view.row(*selected).line();
    const EventFields fields = FieldsOf(entry);
    view.mutableList().replace(line, Compose(fields)); // throws when the line is gone
    view.AddCountryCode(entry.country);
    view.replaceRow(*selected, EventRow(KeyOf(fields), fields, line));
}

} // namespace

void ApplyEvent(CountryView& view, ApplyMode mode, const EventEntry& entry) {
    if (mode == ApplyMode::Add) {
        AddEvent(view, entry);
    } else {
        EditEvent(view, entry);
    }
    view.markChanged();
}

bool DeleteEvent(CountryView& view, const AskYesNo& ask) {
    const auto selected = view.selectedRow();
    if (!selected || !ask(kDeleteQuestion)) {
        return false;
    }
    const std::size_t position = *selected;
    view.mutableList().remove(view.row(position).line()); // throws when the line is gone
    view.removeRow(position);
    const std::size_t left = view.rowCount();
    if (left == 0) {
        view.selectRow(std::nullopt);
    } else {
        view.selectRow(position == left ? left - 1 : position);
    }
    view.ShowRecordCount();
    view.markChanged();
    return true;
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
