#pragma once
// The yearly rules (RRULE) of an iCalendar import: which a record can hold,
// and the years they give. Private to exchange/.

#include "exchange/icalendar_zones.h"
#include "exchange/record.h"
#include "model/calendar/moving_feasts.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tavorin::ical {

enum class Repeat { Yearly, Moves, NotYearly };

// A record holds a rule that falls once a year on DTSTART's month and day.
// BYHOUR, BYMINUTE and BYSECOND only set times within that day.
Repeat Classify(const icalrecurrencetype& rule, const std::chrono::year_month_day& start);

// A year as a record holds it; none past the last a field holds: never withdrawn.
std::optional<int> WithinYears(std::int64_t year);

// The last instant UNTIL allows. An occurrence counts when its start is not
// after it: for a DATE start, its date's midnight; against a UTC UNTIL, that
// midnight in the calendar's zone (`calendarZone`: the UTC UNTIL read as its
// wall time), and only in a calendar that names no zone 14 hours early (some
// servers write the evening before the last date in UTC); for a date-time, the instant in its own
// zone (a UTC UNTIL read in that zone), else its written time.
struct UntilBound {
    std::int64_t limit = 0;     // seconds, as WrittenTime::total
    std::int64_t timeOfDay = 0; // of each occurrence's start

    // Whether an occurrence on `date` comes within UNTIL.
    bool allows(const std::chrono::year_month_day& date) const;
    // The year the last instant falls in.
    int year() const;
};

// Throws SourceError for an UNTIL that is no date.
UntilBound BoundOf(const icalrecurrencetype& rule, const WrittenTime& start,
                   icaltimezone* calendarZone, const std::string& label);

// The year a yearly rule is withdrawn by its UNTIL or COUNT; none without either.
std::optional<int> WithdrawnYear(const icalrecurrencetype& rule, const WrittenTime& start,
                                 icaltimezone* calendarZone, const std::string& label);

// The years of a day `shift` years after the start of its series.
void ShiftYears(Record& record, int shift);

// A yearly rule on the n-th weekday of one month (BYDAY=1SU, or BYDAY=SU with
// BYSETPOS=1), as a moving feast's rule; none for any other rule.
std::optional<MovingRule> WeekdayRuleOf(const icalrecurrencetype& rule);

} // namespace tavorin::ical
