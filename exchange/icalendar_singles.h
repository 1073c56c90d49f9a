#pragma once
// The single events of an iCalendar import (those without RRULE), grouped
// by name: a holiday a source lists year by year becomes the records of the
// years it holds each date in. Private to exchange/.

#include "exchange/record.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tavorin::ical {

struct MonthDay {
    int month = 0;
    int day = 0;
    auto operator<=>(const MonthDay&) const = default;
};

// The single events of one name: the dates of each year, by the year each
// event starts in, and the years each date is held in, by the date's own
// year (an event over New Year holds 1 January in the year after it starts).
struct SingleGroup {
    std::string name;
    bool dayOff = false;
    std::vector<MonthDay> dates; // in the order they first come
    std::map<int, std::set<MonthDay>> byYear;
    std::map<MonthDay, std::set<int>> yearsHeld;

    // A date in `year` of an event of the group that starts in `startYear`.
    void add(int startYear, int year, const MonthDay& date);

    // The records of `date`: each run of years the name holds it in gives a
    // record of those years (HeldYearRuns), never one of blank years: single
    // events say nothing of the years the calendar does not show.
    // A run of a lone year while the name has other years sets `moves`: the
    // name moves from year to year (Easter), and its records are one a year.
    std::vector<Record> recordsOf(const MonthDay& date, bool& moves) const;

    // What the report says of a name whose dates move: the rule they follow
    // when there is one, and the years.
    std::string movingReason() const;
};

} // namespace tavorin::ical
