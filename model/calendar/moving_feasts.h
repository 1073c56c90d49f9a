#pragma once
// Moving feasts: Easter of either church and the days tied to it, and the
// n-th weekday of a month. The file holds fixed dates only, so a moving feast
// is kept as records of its years: consecutive years on the same date share
// one record.
//
// Rule texts (letter case aside):
//   pascha, pascha+N, pascha-N   Orthodox Easter (Julian reckoning, given as
//                                its Gregorian date) plus or minus N days, 0..400
//   easter, easter+N, easter-N   Western (Gregorian) Easter likewise
//   nWD/MM                       the n-th weekday WD (MO TU WE TH FR SA SU) of
//                                month MM, n 1..5, or -1..-5 from the month's end:
//                                1SU/10 the first Sunday of October,
//                                -1SU/08 the last Sunday of August

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;

    bool operator==(const CalendarDate&) const = default;
};

// Easter can be reckoned for these years (the Gregorian calendar's first full
// year to the end of the tables the computus is proved for).
inline constexpr int kFirstEasterYear = 1583;
inline constexpr int kLastEasterYear = 4099;

// Easter Sunday; each throws RuleError outside kFirstEasterYear..kLastEasterYear.
CalendarDate WesternEaster(int year);
CalendarDate OrthodoxEaster(int year);

struct MovingRule {
    enum class Kind { Pascha, Easter, Weekday };
    Kind kind = Kind::Pascha;
    int offset = 0;  // days after Easter (Pascha, Easter); negative before it
    int nth = 1;     // Weekday: 1..5, or -1..-5 from the month's end
    int weekday = 6; // Weekday: 0 Monday .. 6 Sunday
    int month = 1;   // Weekday: 1..12

    // The rule as its text is written: "pascha+9", "easter-2", "-1SU/08".
    std::string text() const;
    bool operator==(const MovingRule&) const = default;
};

// Throws RuleError naming what is wrong.
MovingRule ParseMovingRule(std::string_view text);

// The rule's date in `year`; none when that year has no such day (a fifth
// Sunday of February). Throws RuleError for an Easter rule outside the years
// Easter is reckoned for.
std::optional<CalendarDate> DateOf(const MovingRule& rule, int year);

// One record of a moving feast: its date and the years it holds it
// (withdrawn: the year after the last).
struct FeastYears {
    int month = 0;
    int day = 0;
    int introduced = 0;
    int withdrawn = 0;

    bool operator==(const FeastYears&) const = default;
};

struct FeastExpansion {
    std::vector<FeastYears> records; // by year
    std::vector<int> yearsWithout;   // years the rule gives no date in
};

// The records of `rule` for the years `from`..`to`: one per run of
// consecutive years on the same date. Throws RuleError as DateOf does, and
// for a span that is backwards or longer than 1,000 years.
FeastExpansion ExpandMovingRule(const MovingRule& rule, int from, int to);

// The records of dates that are each one occurrence (any order, several in a
// year allowed): each run of years on one month and day is one record, the
// years joined as HeldYearRuns joins them. By first year, then month and day.
std::vector<FeastYears> RecordsOfDates(std::span<const CalendarDate> dates);

// The rule that gives each of `dates` (one a year, at least kMinRuleYears
// years), as a source that lists a moving feast year by year shows it. Two
// dates fit a rule by chance too often (two years' days of one weekday in
// one week of a month fit an n-th weekday) for a report to claim it, so a
// rule is named only when three years or more follow it. Orthodox Easter,
// then Western Easter, each with an offset of at most kMaxRecognisedOffset
// days, then the n-th weekday of a month counted from its start, then from
// its end. None when no one rule gives them all.
inline constexpr int kMaxRecognisedOffset = 100;
inline constexpr std::size_t kMinRuleYears = 3;
std::optional<MovingRule> RuleFollowedBy(std::span<const CalendarDate> dates);

} // namespace tavorin
