#pragma once
// The list's days off held against a reference: a production calendar (what
// a decree made days off and working days) or any source the import reads
// (the days off its records give). For each year the reference covers, a day
// off of the reference that the list lacks, and a day off of the list on a
// day the reference calls a working day, are disagreements.

#include "exchange/import.h"
#include "exchange/prodcal.h"
#include "model/file/event_list.h"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tavorin {

using MonthAndDay = std::pair<int, int>; // month, day

// One year of a reference.
struct ReferenceYear {
    int year = 0;
    // The days off the list should have, with what each is (UTF-8): the
    // listed days off of a production calendar, not its ordinary weekends.
    std::map<MonthAndDay, std::string> daysOff;
    // The days it calls working days.
    std::set<MonthAndDay> workingDays;
};

// Every day listed as off; every other day that is not a weekend, or that
// the decree made a working day.
ReferenceYear ReferenceOf(const ProductionCalendar& calendar);

// Whether a calendar marks none of its events as a day off: a calendar of
// public holidays that another program wrote without HOLIDAY categories,
// whose every event is then taken as a day off. A table (CSV, JSON) is never
// such: its column says which records are days off.
bool MarksNoDayOff(const SourceRecords& source);

// The years the source covers (from the first year any record or dated
// event has to the last), with the day-off records occurring in each (every
// record, when MarksNoDayOff); working days are the weekdays that are no
// such day off. None when neither tells a year: such a source gives nothing
// to compare.
std::vector<ReferenceYear> ReferenceOf(const SourceRecords& source);

// Why a production calendar may be a preliminary one: made (its `date`)
// before its year's decree moving the days off was signed, where that date
// is known (Russia 2024-2026), else before 1 October of the year before, or
// with no date to tell. None otherwise.
std::optional<std::string> PreliminaryWarning(const ProductionCalendar& calendar);

struct DayOffDisagreement {
    // A day off of the reference the list lacks (line 0), or a record of the
    // list (its line, from 1) that is a day off on the reference's working day.
    std::size_t line = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    std::string message; // UTF-8

    bool operator==(const DayOffDisagreement&) const = default;
};

// The list's days off of `country` (UTF-8; records of it and of ALL with
// the day-off flag that occur that year) against each reference year, in
// year, then date order. `list` as read or as a load leaves it: a line's
// handle is its place in the file, blank lines dropped or not.
std::vector<DayOffDisagreement> CompareDaysOff(const EventList& list, const std::string& country,
                                               const std::vector<ReferenceYear>& reference);

} // namespace tavorin
