/*
 * Reads rule texts, works out the date a rule gives in a year, and goes back from a list of dates
 * to the rule behind them. A text becomes a MovingRule, DateOf turns that into at most one date
 * per year, and the dates are grouped by month and day so that HeldYearRuns can cut their years
 * into records. The way back builds a few candidate rules from the first date and tests them with
 * the same DateOf, so both directions agree. No state is kept between calls.
 */
#include "model/calendar/moving_feasts.h"

#include "model/base/errors.h"
#include "model/calendar/event.h"
#include "model/calendar/held_years.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace tavorin {
namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

// Checked only while a rule text is parsed; a MovingRule filled in directly is not held to it.
constexpr int kMaxOffset = 400;
constexpr int kMaxYears = 1000;
// The position is the weekday number used in MovingRule and returned by WeekdayOf, so Monday must
// stay first.
constexpr std::array<std::string_view, 7> kWeekdays = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

CalendarDate DateFrom(const year_month_day& date) {
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

// Goes through a count of days, so month and year ends carry over: 31 December 2024 plus 1 is 1
// January 2025.
CalendarDate AddDays(const CalendarDate& date, int days) {
    return DateFrom(year_month_day{sys_days{CivilDate(date.year, date.month, date.day)} +
                                   std::chrono::days{days}});
}

void RequireEasterYear(int year) {
    if (year < kFirstEasterYear || year > kLastEasterYear) {
        throw RuleError("Пасха считается для годов с " + std::to_string(kFirstEasterYear) + " по " +
                        std::to_string(kLastEasterYear) + ", а не для " + std::to_string(year));
    }
}

// 0 Monday .. 6 Sunday.
int WeekdayOf(int year, int month, int day) {
    const std::chrono::weekday weekday{sys_days{CivilDate(year, month, day)}};
    return static_cast<int>(weekday.iso_encoding()) - 1;
}

std::optional<CalendarDate> NthWeekday(int year, int month, int weekday, int nth) {
    const int length = DaysInMonth(year, month);
    int day = 0;
    if (nth > 0) {
        // C++ keeps the sign of the dividend in %, hence the + 7. For 1SU/10 in 2024 the 1st is a
        // Tuesday (1): (6 - 1 + 7) % 7 = 5, so the first Sunday is the 6th.
        const int first = 1 + (weekday - WeekdayOf(year, month, 1) + 7) % 7;
        day = first + 7 * (nth - 1);
    } else {
        // Counts back from the month's end: 31 August 2024 is a Saturday (5), (5 - 6 + 7) % 7 = 6,
        // so the last Sunday is the 25th, and nth -2 gives the 18th.
        const int last = length - (WeekdayOf(year, month, length) - weekday + 7) % 7;
        day = last - 7 * (-nth - 1);
    }
    // A fifth weekday can run off either end: 5SU/02 in 2023 comes to 33, -5SU/02 to -2.
    if (day < 1 || day > length) {
        return std::nullopt;
    }
    return CalendarDate{year, month, day};
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        // The cast matters: toupper is undefined for the negative values a plain char can hold.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

// A whole decimal number, sign included; none for anything else.
std::optional<int> Number(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it can't use, so "12x" is caught by stop != end; a
    // value too big for int comes back as an error.
    if (text.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

[[noreturn]] void ThrowBadRule(std::string_view text, const std::string& what) {
    throw RuleError("правило «" + std::string(text) + "»: " + what);
}

MovingRule ParseEasterRule(std::string_view text, MovingRule::Kind kind, std::string_view rest) {
    MovingRule rule;
    rule.kind = kind;
    if (rest.empty()) {
        return rule;
    }
    const char sign = rest.front();
    const std::optional<int> days = Number(rest.substr(1));
    // The order counts: an empty number makes days none, which ends the test before front() is
    // called. The second sign is refused because "pascha--9" would otherwise read as -(-9).
    if ((sign != '+' && sign != '-') || !days || rest.substr(1).front() == '+' ||
        rest.substr(1).front() == '-') {
        ThrowBadRule(text, "после названия Пасхи ожидается +N или -N (число дней)");
    }
    if (*days > kMaxOffset) {
        ThrowBadRule(text, "смещение больше " + std::to_string(kMaxOffset) + " дней");
    }
    rule.offset = sign == '-' ? -*days : *days;
    return rule;
}

MovingRule ParseWeekdayRule(std::string_view text, const std::string& upper) {
    const std::size_t slash = upper.find('/');
    // At least one character of number and two of weekday must precede the slash. Any text that
    // starts with neither Easter name ends up here, so the message lists all the forms.
    if (slash == std::string::npos || slash < 3) {
        ThrowBadRule(text, "ожидается pascha±N, easter±N или nWD/MM (например 1SU/10)");
    }
    const std::string_view day(upper.data(), slash);
    MovingRule rule;
    rule.kind = MovingRule::Kind::Weekday;
    // The last two characters before the slash are the weekday and the rest the number: "-1SU/08"
    // splits into -1, SU and 08.
    const std::optional<int> nth = Number(day.substr(0, day.size() - 2));
    if (!nth || *nth == 0 || *nth < -5 || *nth > 5 || day.front() == '+') {
        ThrowBadRule(text, "номер дня недели должен быть от 1 до 5 или от -1 до -5");
    }
    rule.nth = *nth;
    const auto weekday = std::find(kWeekdays.begin(), kWeekdays.end(), day.substr(day.size() - 2));
    if (weekday == kWeekdays.end()) {
        ThrowBadRule(text, "день недели должен быть одним из MO TU WE TH FR SA SU");
    }
    rule.weekday = static_cast<int>(weekday - kWeekdays.begin());
    const std::optional<int> month = Number(std::string_view(upper).substr(slash + 1));
    if (!month || *month < 1 || *month > 12 || upper[slash + 1] == '+' || upper[slash + 1] == '-') {
        ThrowBadRule(text, "месяц должен быть от 1 до 12");
    }
    rule.month = *month;
    return rule;
}

} // namespace

CalendarDate WesternEaster(int year) {
    RequireEasterYear(year);
    // The anonymous Gregorian computus (Meeus), exact for every Gregorian year.
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    // The 32 keeps the dividend from going below zero, since h is at most 29 and k at most 3. For
    // 2024, h = 4, l = 5 and m = 0, so the sum below is 123: month 3, day 30 + 1, 31 March.
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return {year, month, day};
}

CalendarDate OrthodoxEaster(int year) {
    RequireEasterYear(year);
    // The Julian computus gives a Julian date in March or April; the Julian
    // calendar then runs behind the Gregorian by the century days it keeps
    // and the Gregorian drops: 13 days in 1900-2099, 14 from 2100.
    const int a = year % 4;
    const int b = year % 7;
    const int c = year % 19;
    const int d = (19 * c + 15) % 30;
    // The 34 outweighs the largest d, 29, so the remainder is never negative. For 2024, d = 25 and
    // e = 6 give 145, which is 22 April Julian; 13 days more make it 5 May.
    const int e = (2 * a + 4 * b - d + 34) % 7;
    const int month = (d + e + 114) / 31;
    const int day = (d + e + 114) % 31 + 1;
    const int behind = year / 100 - year / 400 - 2;
    return AddDays({year, month, day}, behind);
}

// Built by appending: g++ 12 at -O3 warns falsely of overlapping copies (-Wrestrict, GCC bug
// 105329) on "x" + std::string(...).
std::string MovingRule::text() const {
    std::string rule;
    if (kind == Kind::Weekday) {
        rule.append(std::to_string(nth))
            .append(kWeekdays[static_cast<std::size_t>(weekday)])
            .append("/")
            .append(TwoDigits(month));
        return rule;
    }
    rule.append(kind == Kind::Pascha ? "pascha" : "easter");
    if (offset != 0) {
        rule.append(offset > 0 ? "+" : "-").append(std::to_string(offset > 0 ? offset : -offset));
    }
    return rule;
}

MovingRule ParseMovingRule(std::string_view text) {
    const std::string upper = Upper(text);
    for (const auto& [name, kind] :
         {std::pair{std::string_view("PASCHA"), MovingRule::Kind::Pascha},
          std::pair{std::string_view("EASTER"), MovingRule::Kind::Easter}}) {
        // Only the start is compared, so "easterly" is rejected as a bad Easter rule, not tried as
        // a weekday rule.
        if (std::string_view(upper).starts_with(name)) {
            return ParseEasterRule(text, kind, std::string_view(upper).substr(name.size()));
        }
    }
    return ParseWeekdayRule(text, upper);
}

// For an Easter rule `year` names the Easter, not the year of the result: easter-100 for 2024 is
// 22 December 2023.
std::optional<CalendarDate> DateOf(const MovingRule& rule, int year) {
    switch (rule.kind) {
    case MovingRule::Kind::Pascha:
        return AddDays(OrthodoxEaster(year), rule.offset);
    case MovingRule::Kind::Easter:
        return AddDays(WesternEaster(year), rule.offset);
    case MovingRule::Kind::Weekday:
        return NthWeekday(year, rule.month, rule.weekday, rule.nth);
    }
    return std::nullopt;
}

FeastExpansion ExpandMovingRule(const MovingRule& rule, int from, int to) {
    if (to < from) {
        throw RuleError("последний год (" + std::to_string(to) + ") раньше первого (" +
                        std::to_string(from) + ")");
    }
    if (to - from + 1 > kMaxYears) {
        throw RuleError("не больше " + std::to_string(kMaxYears) + " лет за раз");
    }
    if (from < 1 || to > 9999) {
        throw RuleError("годы должны быть от 1 до 9999");
    }
    FeastExpansion expansion;
    std::vector<CalendarDate> dates;
    for (int year = from; year <= to; ++year) {
        // A RuleError from here ends the whole expansion; only a year without the day is noted and
        // passed over.
        const std::optional<CalendarDate> date = DateOf(rule, year);
        if (!date || date->year < 1 || date->year > 9999) {
            expansion.yearsWithout.push_back(year);
        } else {
            dates.push_back(*date);
        }
    }
    expansion.records = RecordsOfDates(dates);
    return expansion;
}

std::vector<FeastYears> RecordsOfDates(std::span<const CalendarDate> dates) {
    std::map<std::pair<int, int>, std::set<int>> yearsOf; // by month and day
    for (const CalendarDate& date : dates) {
        // The set drops repeated dates and hands the years over in ascending order. 1 May in 2020,
        // 2021 and 2023 becomes two records, 2020 to 2022 and 2023 to 2024, the second year being
        // the withdrawal.
        yearsOf[{date.month, date.day}].insert(date.year);
    }
    std::vector<FeastYears> records;
    for (const auto& [date, years] : yearsOf) {
        for (const HeldYears& run : HeldYearRuns(date.first, date.second, years)) {
            // Both years can be read unchecked because HeldYearRuns fills them in for every run.
            records.push_back({date.first, date.second, *run.introduced, *run.withdrawn});
        }
    }
    std::ranges::sort(records, {},
                      [](const FeastYears& r) { return std::tuple(r.introduced, r.month, r.day); });
    return records;
}

namespace {

// An Easter rule's date can fall in the year before (easter-100 in December).
bool Gives(const MovingRule& rule, const CalendarDate& date) {
    // Candidate offsets stay within 100 days, so an Easter of the year before can't reach the
    // date. A weekday rule can match only in the first pass.
    for (const int year : {date.year, date.year + 1}) {
        try {
            if (DateOf(rule, year) == date) {
                return true;
            }
        } catch (const RuleError&) {
            // Easter outside the years it is reckoned for
        }
    }
    return false;
}

int DaysBetween(const CalendarDate& from, const CalendarDate& to) {
    return static_cast<int>((sys_days{CivilDate(to.year, to.month, to.day)} -
                             sys_days{CivilDate(from.year, from.month, from.day)})
                                .count());
}

// The rules the first date could follow; the rest must agree.
std::vector<MovingRule> Candidates(const CalendarDate& first) {
    std::vector<MovingRule> rules;
    // The order here is the order of preference, since RuleFollowedBy returns the first rule that
    // fits all dates.
    for (const auto& [kind, easterOf] : {std::pair{MovingRule::Kind::Pascha, &OrthodoxEaster},
                                         std::pair{MovingRule::Kind::Easter, &WesternEaster}}) {
        for (const int year : {first.year, first.year + 1}) {
            // Tested beforehand because easterOf would throw and nothing here catches it; the
            // other year may still give a candidate.
            if (year < kFirstEasterYear || year > kLastEasterYear) {
                continue;
            }
            const int offset = DaysBetween(easterOf(year), first);
            if (std::abs(offset) <= kMaxRecognisedOffset) {
                rules.push_back({kind, offset});
            }
        }
    }
    MovingRule weekday;
    weekday.kind = MovingRule::Kind::Weekday;
    weekday.weekday = WeekdayOf(first.year, first.month, first.day);
    weekday.month = first.month;
    // One date has a place from each end: 25 August 2024 yields 4SU/08 here and -1SU/08 below. 31
    // August 2025, a fifth Sunday, then rules out the first.
    weekday.nth = (first.day - 1) / 7 + 1;
    rules.push_back(weekday);
    weekday.nth = -((DaysInMonth(first.year, first.month) - first.day) / 7 + 1);
    rules.push_back(weekday);
    return rules;
}

} // namespace

std::optional<MovingRule> RuleFollowedBy(std::span<const CalendarDate> dates) {
    if (dates.size() < kMinRuleYears) {
        return std::nullopt; // two dates fit too many rules to name one
    }
    for (const MovingRule& rule : Candidates(dates.front())) {
        // The dates need not be in order or in consecutive years, as each is tested by itself.
        if (std::ranges::all_of(dates,
                                [&rule](const CalendarDate& date) { return Gives(rule, date); })) {
            return rule;
        }
    }
    return std::nullopt;
}

} // namespace tavorin
