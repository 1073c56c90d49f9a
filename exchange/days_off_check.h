#pragma once
// The list's days held against a reference: a production calendar (what a
// decree made days off, working weekend days and shortened days) or any
// source the import reads (the days its records give). For each year the
// reference covers, every day's kind, as DayKindsOf decides it from the
// list, against the reference's: a day off of the reference that the list
// lacks, a day off of the list on a day the reference calls a working day, a
// working weekend day either side lacks, and (a warning) a shortened day
// missing or extra.

#include "exchange/import.h"
#include "exchange/prodcal.h"
#include "model/calendar/day_kinds.h"
#include "model/file/event_list.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavorin {

using MonthAndDay = std::pair<int, int>; // month, day

// One year of a reference.
struct ReferenceYear {
    explicit ReferenceYear(int ofYear) : year(ofYear), kinds(ofYear) {}

    int year;
    // The days off the list should have a record of, with what each is
    // (UTF-8): the listed days off of a production calendar, not its
    // ordinary weekends.
    std::map<MonthAndDay, std::string> daysOff;
    // The kind of each day by the reference, as the list's are decided.
    YearDayKinds kinds;

    bool works(MonthAndDay date) const { return IsWorking(kinds.on(date.first, date.second)); }
};

// Every day listed as off; a working weekend day and a shortened day as
// listed; every other day off when it is a weekend, else working.
ReferenceYear ReferenceOf(const ProductionCalendar& calendar);

// Whether a calendar marks none of its events as a day off: a calendar of
// public holidays that another program wrote without HOLIDAY categories,
// whose every event is then taken as a day off. A table (CSV, JSON) is never
// such: its column says which records are days off.
bool MarksNoDayOff(const SourceRecords& source);

// The one country (UTF-8) a source's records name, besides ALL and none:
// the source's own, as a production calendar's `country` is. None when they
// name none, or more than one.
std::optional<std::string> CountryOfRecords(const SourceRecords& source);

// The years the source covers (from the first year any record or dated
// event has to the last), with the day-off records of `country` (UTF-8), of
// ALL or of none occurring in each (every one, when MarksNoDayOff; every
// record's, when `country` is empty) and the working weekend and shortened days
// its records name as the list names them (MarkerOfName); working days are
// the weekdays that are no such day off. None when neither tells a year: such a source gives
// nothing to compare.
std::vector<ReferenceYear> ReferenceOf(const SourceRecords& source, std::string_view country = {});

// Why a production calendar may be a preliminary one: made (its `date`)
// before its year's decree moving the days off was signed, where that date
// is known (Russia 2024-2026), else before 1 October of the year before, or
// with no date to tell. None otherwise.
std::optional<std::string> PreliminaryWarning(const ProductionCalendar& calendar);

struct DayOffDisagreement {
    // What the list lacks (line 0), or the record of the list (its line,
    // from 1) that makes the day what the reference says it is not.
    std::size_t line = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    std::string message;  // UTF-8; a warning's begins with "warning: "
    bool warning = false; // a shortened day missing or extra: the day still works

    bool operator==(const DayOffDisagreement&) const = default;
};

// The list's days of `country` (UTF-8; records of it and of ALL that occur
// that year) against each reference year, in year, then date order: a
// reference's listed day off with no day-off record; a day-off record on a
// working day; a working weekend day of the reference the list has as a day
// off, or one of the list (a marker record) the reference has as a day off;
// as warnings, a shortened day on one side only. `list` as read or as a load leaves it: a line's
// handle is its place in the file, blank lines dropped or not.
std::vector<DayOffDisagreement> CompareDaysOff(const EventList& list, const std::string& country,
                                               const std::vector<ReferenceYear>& reference);

} // namespace tavorin
