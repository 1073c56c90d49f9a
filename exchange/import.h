#pragma once
// Bringing records in from a source: what the source gave, checked against
// the entry rules and the list, becomes the records to add and a report.

#include "exchange/record.h"
#include "exchange/source.h"
#include "model/calendar/event.h"
#include "model/file/event_list.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

// The Windows-1251 bytes of a UTF-8 text; none when the text is not valid
// UTF-8 or holds a character Windows-1251 has no byte for.
std::optional<std::string> Utf8ToCp1251(std::string_view utf8);

// A Windows-1251 name, trimmed, and cut to what the event dialog types when
// it is longer: before a parenthesis that opens and does not close within
// the limit ("Радуница (по календарю правосл" is "Радуница"), else after the
// last whole word that fits; a first word longer than the limit is cut at
// the limit. A comma or dash left at the end goes with the cut.
[[nodiscard]] std::string CutName(std::string_view cp1251);

struct ImportOptions {
    std::optional<std::string> country; // UTF-8; when given, every record gets this country
    bool dayOff = false;                // every record a day off
    // UTF-8; without `country`, the country of a record that names none (a
    // calendar of another program); a record that names its own keeps it.
    std::optional<std::string> otherwiseCountry = std::nullopt;
};

// Why PlanImport skips a record the list already has.
inline constexpr std::string_view kAlreadyInList = "такое событие уже есть в списке";

// What became of one record of a source, so that a caller reads it rather
// than matching the plan's lists against the source or its texts.
struct RecordOutcome {
    enum class Kind {
        Added,          // in ImportPlan::added
        Extended,       // in ImportPlan::extended: a list's record continued over its years
        CountryRefused, // skipped: its own country cannot be a record's
        NameRefused,    // skipped: characters Windows-1251 cannot hold, or control characters
        EntryRefused,   // skipped: the event dialog's checks (name, month, day)
        YearOutside,    // skipped: a year outside 1..9999
        NeverOccurs,    // skipped: withdrawn by its first occurrence
        AlreadyInList,  // skipped: the list holds the event in a year both occur in
        RepeatsSource,  // skipped: an earlier record of the source is the same event
    };
    Kind kind = Kind::Added;
    // Where the plan tells of it: in ImportPlan::added when added, in
    // ImportPlan::extended when extended, else in ImportPlan::skipped (after
    // what the source itself skipped).
    std::size_t at = 0;

    bool added() const { return kind == Kind::Added; }
    // Added or extended: the list holds the record's years afterwards.
    bool taken() const { return kind == Kind::Added || kind == Kind::Extended; }
    friend bool operator==(const RecordOutcome&, const RecordOutcome&) = default;
};

// The records ready for the list (Windows-1251) and the report.
struct ImportPlan {
    std::vector<Event> added;
    // The list's records whose withdrawal year moves on, each line once with
    // its new text; applied with the additions as one step (ApplyImport in
    // model/view/editing.h).
    std::vector<LineChange> extended;
    std::vector<Note> skipped; // events that are not added, and why
    std::vector<Note> notes;   // added, but changed on the way (a name cut to 30) or odd
    // One for each of the source's records, in its order; none when the
    // country is refused.
    std::vector<RecordOutcome> outcomes;
    // Why the country of the options cannot be given to any record; then
    // nothing is planned, and the report holds only what the source told.
    std::string countryRefusal;
};

// Why a country (UTF-8) cannot be a record's, in the words of the first
// check below; none when it can.
std::optional<std::string> ImportCountryRefusal(std::string_view country);

// The checks a record passes before it is added, in order:
// - the country (the option's, checked once, else the record's, else for a
//   record that names none the option's `otherwiseCountry`), trimmed,
//   must be three characters Windows-1251 can hold, as the dialog's check
//   asks, and no control characters (a line break would split the file's line);
// - the name is trimmed; one with characters Windows-1251 cannot hold, or
//   with control characters, is skipped; one longer than 30 characters is
//   cut (CutName, and noted), or kept whole (and noted) when the source
//   holds records as stored;
// - the entry checks of the dialog (name, month, day within the month), then
//   years within 1..9999;
// - a record that never occurs (withdrawn by its first occurrence) is skipped,
//   or added and noted when the source holds records as stored;
// - a record of the same event as one in `list` or one added before it, in a
//   year both occur in (see RepeatIndex), is skipped, and so is one that
//   never occurs and equals a record of `list` with its years, so importing
//   the same source twice adds nothing;
// - a record whose first year is the withdrawal year of a record of `list`
//   with the same month, day, country, name and day-off flag continues it:
//   that record's withdrawal year becomes the record's (ImportPlan::extended)
//   rather than a second record being added, so a source imported a year at
//   a time gives the list importing it at once gives;
// - a record added after the list's record of the same event was withdrawn
//   is noted with that year.
// What the source itself skipped and noted comes first in the report; a
// reason about a record with a place begins with the place.
[[nodiscard]] ImportPlan PlanImport(const EventList& list, const SourceRecords& source,
                                    const ImportOptions& options);

} // namespace tavorin
