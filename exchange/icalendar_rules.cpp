#include "exchange/icalendar_rules.h"

#include "exchange/errors.h"
#include "model/calendar/event.h"

#include <algorithm>
#include <vector>

namespace tavorin::ical {

using std::chrono::sys_days;
using std::chrono::year_month_day;

namespace {

// UNTIL in UTC is read as if written in the zone furthest ahead (UTC+14): some
// servers write the evening before the last date in UTC.
constexpr std::int64_t kUntilSlackSeconds = std::int64_t{14} * 3600;

template <std::size_t N> std::vector<short> Values(const short (&list)[N]) {
    std::vector<short> values;
    for (std::size_t i = 0; i < N && list[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        values.push_back(list[i]);
    }
    return values;
}

} // namespace

Repeat Classify(const icalrecurrencetype& rule, const year_month_day& start) {
    // Every twelfth month is once a year, on the start's month.
    const bool monthlyByYear = rule.freq == ICAL_MONTHLY_RECURRENCE && rule.interval == 12;
    if ((rule.freq != ICAL_YEARLY_RECURRENCE || rule.interval != 1) && !monthlyByYear) {
        return Repeat::NotYearly;
    }
    const bool gregorian = rule.rscale == nullptr || EqualsIgnoringCase(rule.rscale, "GREGORIAN");
    if (!Values(rule.by_day).empty() || !Values(rule.by_year_day).empty() ||
        !Values(rule.by_week_no).empty() || !Values(rule.by_set_pos).empty() || !gregorian) {
        return Repeat::Moves;
    }
    const std::vector<short> months = Values(rule.by_month);
    const std::vector<short> days = Values(rule.by_month_day);
    // BYMONTHDAY without BYMONTH falls in every month of a yearly rule.
    if (months.size() > 1 || days.size() > 1 ||
        (!days.empty() && months.empty() && !monthlyByYear)) {
        return Repeat::NotYearly;
    }
    if (!months.empty() && (icalrecurrencetype_month_is_leap(months[0]) != 0 ||
                            icalrecurrencetype_month_month(months[0]) != MonthOf(start))) {
        return Repeat::Moves;
    }
    // A day counted from the month's end is a fixed day in any month but
    // February (BYMONTH=12;BYMONTHDAY=-1 is 31 December).
    const bool fromEnd = !days.empty() && days[0] < 0 && MonthOf(start) != 2;
    const int day = fromEnd ? DaysInMonth(YearOf(start), MonthOf(start)) + 1 + days[0]
                            : (days.empty() ? DayOf(start) : days[0]);
    if (day != DayOf(start)) {
        return Repeat::Moves;
    }
    // With RSCALE, SKIP=FORWARD or BACKWARD moves 29 February in common years.
    const bool leapDay = MonthOf(start) == 2 && DayOf(start) == 29;
    if (rule.rscale != nullptr && rule.skip != ICAL_SKIP_OMIT && leapDay) {
        return Repeat::Moves;
    }
    return Repeat::Yearly;
}

std::optional<int> WithinYears(std::int64_t year) {
    if (year > kLastYear) {
        return std::nullopt; // later than any year a record holds: never withdrawn
    }
    return static_cast<int>(year);
}

bool UntilBound::allows(const year_month_day& date) const {
    return WrittenTime{sys_days{date}, timeOfDay, false}.total() <= limit;
}

int UntilBound::year() const {
    return YearOf(year_month_day{
        sys_days{std::chrono::days{static_cast<int>(FloorDiv(limit, kDaySeconds))}}});
}

UntilBound BoundOf(const icalrecurrencetype& rule, const WrittenTime& start,
                   icaltimezone* calendarZone, const std::string& label) {
    auto until = WrittenTimeOf(rule.until);
    if (!until) {
        throw SourceError(label + ": неверная дата в UNTIL (" + ShownTime(rule.until) + ")");
    }
    const bool utc = !rule.until.is_date && icaltime_is_utc(rule.until) != 0;
    UntilBound bound{until->total(), until->isDate ? 0 : start.secondOfDay};
    // A day flagged all day keeps the zone its time was read in.
    icaltimezone* zone = start.zone != nullptr ? start.zone : start.isDate ? calendarZone : nullptr;
    if (utc && zone != nullptr) {
        const auto local = WrittenTimeOf(InZone(rule.until, zone));
        bound.limit = local ? local->total() : bound.limit;
    } else if (start.isDate) {
        bound.limit += utc ? kUntilSlackSeconds : 0;
    }
    if (start.isDate) {
        bound.timeOfDay = 0;
    }
    return bound;
}

namespace {

// The first year after the last occurrence that UNTIL allows.
int WithdrawnByUntil(const icalrecurrencetype& rule, const WrittenTime& start,
                     icaltimezone* calendarZone, const std::string& label) {
    const UntilBound bound = BoundOf(rule, start, calendarZone, label);
    const int limitYear = bound.year();
    const year_month_day date = start.date();
    // A date a year lacks (29 February) counts as the day after it: no date lies between.
    const int withdrawn =
        bound.allows(CivilDate(limitYear, MonthOf(date), DayOf(date))) ? limitYear + 1 : limitYear;
    return std::max(withdrawn, YearOf(date) + 1); // DTSTART counts
}

// COUNT occurrences from DTSTART's year: every year, 29 February leap years only.
std::optional<int> WithdrawnByCount(int count, const year_month_day& start) {
    const bool leapDay = MonthOf(start) == 2 && DayOf(start) == 29;
    if (!leapDay) {
        return WithinYears(static_cast<std::int64_t>(YearOf(start)) + count);
    }
    int year = YearOf(start);
    for (int seen = 1; seen < count && year <= kLastYear;) {
        ++year;
        seen += IsLeapYear(year) ? 1 : 0;
    }
    return WithinYears(static_cast<std::int64_t>(year) + 1);
}

} // namespace

std::optional<int> WithdrawnYear(const icalrecurrencetype& rule, const WrittenTime& start,
                                 icaltimezone* calendarZone, const std::string& label) {
    if (icaltime_is_null_time(rule.until) == 0) {
        return WithinYears(WithdrawnByUntil(rule, start, calendarZone, label));
    }
    if (rule.count > 0) {
        return WithdrawnByCount(rule.count, start.date());
    }
    return std::nullopt;
}

void ShiftYears(Record& record, int shift) {
    if (record.introduced) {
        *record.introduced += shift;
    }
    if (record.withdrawn) {
        record.withdrawn = WithinYears(static_cast<std::int64_t>(*record.withdrawn) + shift);
    }
}

std::optional<MovingRule> WeekdayRuleOf(const icalrecurrencetype& rule) {
    const bool gregorian = rule.rscale == nullptr || EqualsIgnoringCase(rule.rscale, "GREGORIAN");
    const std::vector<short> days = Values(rule.by_day);
    const std::vector<short> months = Values(rule.by_month);
    const std::vector<short> positions = Values(rule.by_set_pos);
    if (rule.freq != ICAL_YEARLY_RECURRENCE || rule.interval != 1 || !gregorian ||
        days.size() != 1 || months.size() != 1 || positions.size() > 1 ||
        icalrecurrencetype_month_is_leap(months[0]) != 0 || !Values(rule.by_month_day).empty() ||
        !Values(rule.by_year_day).empty() || !Values(rule.by_week_no).empty()) {
        return std::nullopt;
    }
    int nth = icalrecurrencetype_day_position(days[0]);
    if (!positions.empty()) {
        if (nth != 0) {
            return std::nullopt;
        }
        nth = positions[0];
    }
    if (nth == 0 || nth < -5 || nth > 5) {
        return std::nullopt; // every Sunday of the month, or no such day
    }
    MovingRule weekday;
    weekday.kind = MovingRule::Kind::Weekday;
    weekday.nth = nth;
    // libical counts Sunday 1 .. Saturday 7; the rule Monday 0 .. Sunday 6.
    weekday.weekday = (static_cast<int>(icalrecurrencetype_day_day_of_week(days[0])) + 5) % 7;
    weekday.month = icalrecurrencetype_month_month(months[0]);
    return weekday;
}

} // namespace tavorin::ical
