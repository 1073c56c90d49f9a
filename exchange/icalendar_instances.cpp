/*
 * Collects how one series departs from its rule, and cuts single years out of a record. ChangesOf
 * gathers the days that drop out and the occurrences that come in; an override that moves an
 * occurrence adds to both. EXDATE, RDATE and RECURRENCE-ID all pass through SeriesTime, so that
 * they name days the way the series does. A bad EXDATE or RDATE throws out of ChangesOf, while an
 * override with a bad date only leaves a note. WithoutYears stands apart and works on years, not
 * days.
 */
#include "exchange/icalendar_instances.h"

#include "exchange/errors.h"
#include "exchange/icalendar_event.h"
#include "exchange/icalendar_libical.h"

#include <optional>

namespace tavorin::ical {

using std::chrono::sys_days;

namespace {

constexpr std::string_view kRangeNotHeld =
    "изменение этого и следующих повторений (RANGE=THISANDFUTURE) не переносится";

// A time of the series (EXDATE, RDATE, RECURRENCE-ID) as the series' own
// days are: in the start's zone, an all-day flag taking the nearest midnight.
std::optional<WrittenTime> SeriesTime(icalcomponent* vevent, const icaltimetype& time,
                                      const char* tzid, const WrittenTime& start,
                                      const CalendarZones& zones) {
    const auto written = TimeOf(time, tzid, zones);
    const auto moved = written ? MovedTo(*written, start.zone) : std::nullopt;
    if (!moved) {
        return std::nullopt;
    }
    // The all-day flag is read from the series' VEVENT, not from the override, because a
    // RECURRENCE-ID names a day of the series.
    return AllDayStart(vevent, *moved);
}

// Without a RANGE parameter the override concerns a single occurrence.
bool OverridesFromHereOn(icalproperty* recurrenceId) {
    icalparameter* range = icalproperty_get_first_parameter(recurrenceId, ICAL_RANGE_PARAMETER);
    return range != nullptr && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE;
}

// One override: the day it moves away from, and where it moves to unless
// it is cancelled. Throws SourceError for one that cannot be read.
void AddOverride(SeriesChanges& changes, icalcomponent* vevent, icalcomponent* override,
                 const WrittenTime& start, const std::string& name, const CalendarZones& zones) {
    const EventLabel label = LabelOf(override, 0);
    const std::string subject = label.name ? Displayable(*label.name) : Displayable(name);
    icalproperty* property = icalcomponent_get_first_property(override, ICAL_RECURRENCEID_PROPERTY);
    // Such an override is noted before anything is excluded, so the series keeps its occurrences
    // from that day on.
    if (OverridesFromHereOn(property)) {
        changes.skipped.push_back({subject, std::string(kRangeNotHeld)});
        return;
    }
    try {
        CheckNoDateLost(override, label.label);
        const icaltimetype time = icalproperty_get_recurrenceid(property);
        const auto moved = SeriesTime(vevent, time, TzidOf(property), start, zones);
        if (!moved) {
            throw SourceError(label.label + ": неверная дата в RECURRENCE-ID (" + ShownTime(time) +
                              ")");
        }
        // A cancelled occurrence has no new place, so its DTSTART is not asked for and may be
        // absent.
        if (IsCancelled(override)) {
            changes.excluded.insert(moved->day);
            return;
        }
        const WrittenTime written = StartOf(override, zones, label.label);
        const std::int64_t days = SpanDays(override, written, zones, label.label);
        if (days > kMaxSpanDays) {
            changes.skipped.push_back({subject, std::string(kTooLong)});
            return;
        }
        // The old day is excluded only once the new place has been read and is short enough; an
        // override skipped earlier leaves the occurrence where it was. The new start follows the
        // override's own all-day flag, and `days` is at most 31 here, so the cast loses nothing.
        changes.excluded.insert(moved->day);
        changes.added.push_back({AllDayStart(override, written), static_cast<int>(days),
                                 IsDayOff(override), label.name.value_or(name)});
    } catch (const SourceError& error) {
        // A SourceError from the block above ends here as a note, so the other overrides are still
        // read. The note has its own subject, so the label and the two characters of ": " are cut
        // from the front of the reason.
        std::string_view reason = error.what();
        if (reason.starts_with(label.label + ": ")) {
            reason.remove_prefix(label.label.size() + 2);
        }
        changes.skipped.push_back({subject, std::string(reason)});
    }
}

} // namespace

SeriesChanges ChangesOf(icalcomponent* vevent, const std::vector<Component>& overrides,
                        const WrittenTime& start, int days, bool dayOff, const std::string& name,
                        const CalendarZones& zones, const std::string& label) {
    SeriesChanges changes;
    if (overrides.empty() &&
        icalcomponent_get_first_property(vevent, ICAL_EXDATE_PROPERTY) == nullptr &&
        icalcomponent_get_first_property(vevent, ICAL_RDATE_PROPERTY) == nullptr) {
        return changes; // the common event: its rule alone
    }
    for (icalproperty* property : Properties(vevent, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype time = icalproperty_get_exdate(property);
        const auto day = SeriesTime(vevent, time, TzidOf(property), start, zones);
        if (!day) {
            throw SourceError(label + ": неверная дата в EXDATE (" + ShownTime(time) + ")");
        }
        changes.excluded.insert(day->day);
    }
    for (icalproperty* property : Properties(vevent, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(property);
        // An RDATE holds a plain time or a period, and a null time means the period. Only the
        // period's start is used; the length stays that of the series.
        const icaltimetype time =
            icaltime_is_null_time(value.time) == 0 ? value.time : value.period.start;
        const auto day = SeriesTime(vevent, time, TzidOf(property), start, zones);
        if (!day) {
            throw SourceError(label + ": неверная дата в RDATE (" + ShownTime(time) + ")");
        }
        changes.added.push_back({*day, days, dayOff, name});
    }
    for (const Component& override : overrides) {
        AddOverride(changes, vevent, override.get(), start, name, zones);
    }
    return changes;
}

// `introduced` is the first year of a run and `withdrawn` the first year after it. 2000 to 2010
// without 2003 and 2004 gives 2000 to 2003 and 2005 to 2010. The walk relies on the set's
// ascending order.
std::vector<Record> WithoutYears(const Record& record, const std::set<int>& years) {
    std::vector<Record> runs;
    Record run = record;
    for (const int year : years) {
        const bool before = run.introduced && year < *run.introduced;
        const bool after = run.withdrawn && year >= *run.withdrawn;
        // A year before the run must not reach the assignment below, which would move the start
        // back to it.
        if (before || after) {
            continue;
        }
        // When the run starts in the excluded year itself, as with 2004 right after 2003, there is
        // nothing before it to keep.
        if (!run.introduced || year > *run.introduced) {
            Record& kept = runs.emplace_back(run);
            kept.withdrawn = year;
        }
        run.introduced = year + 1;
    }
    // The rest after the last excluded year is kept unless it is empty: 2000 to 2005 without 2004
    // leaves 2005 to 2005, which is dropped. Excluding 9999 moves the start to 10000, beyond what
    // a year field holds, so that rest is dropped too.
    if (!run.introduced || !run.withdrawn || *run.introduced < *run.withdrawn) {
        if (!run.introduced || *run.introduced <= kLastYear) {
            runs.push_back(run);
        }
    }
    return runs;
}

} // namespace tavorin::ical
