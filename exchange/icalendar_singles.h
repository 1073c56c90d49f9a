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
// event starts in.
struct SingleGroup {
    std::string name;
    bool dayOff = false;
    std::vector<MonthDay> dates; // in the order they first come
    std::map<int, std::set<MonthDay>> byYear;

    // The date in the year an event of the group starts in.
    void add(int year, const MonthDay& date);

    // The records of `date` over the source's years `covered` (HeldYearRuns:
    // a date the name holds in every one of them that has it has blank
    // years, else each run of years it holds gives a record of those years).
    // A run of a lone year while the name has other years sets `moves`: the
    // name moves from year to year (Easter), and its records are one a year.
    std::vector<Record> recordsOf(const MonthDay& date, const std::set<int>& covered,
                                  bool& moves) const;

    // What the report says of a name whose dates move: the rule they follow
    // when there is one, and the years.
    std::string movingReason() const;
};

} // namespace tavorin::ical
