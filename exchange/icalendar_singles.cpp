/*
 * Gathers the dates of same-named single events by year, then turns the years of each date into
 * records, one per run. Add every date before asking for records or the reason text, as both weigh
 * all the years gathered.
 */
#include "exchange/icalendar_singles.h"

#include "model/calendar/event.h"
#include "model/calendar/held_years.h"
#include "model/calendar/moving_feasts.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace tavorin::ical {
namespace {

constexpr std::string_view kMovesByYear = "дата меняется от года к году, записи по годам";

} // namespace

void SingleGroup::add(int startYear, int year, const MonthDay& date) {
    if (std::ranges::find(dates, date) == dates.end()) {
        dates.push_back(date);
    }
    byYear[startYear].insert(date);
    yearsHeld[date].insert(year);
}

std::vector<Record> SingleGroup::recordsOf(const MonthDay& date, bool& moves) const {
    // A lone year moves only when an event of another year went without a
    // date its year has: 29 February in the one leap year of a few stays put.
    const bool comesAndGoes = std::ranges::any_of(byYear, [&](const auto& year) {
        return !year.second.contains(date) && date.day <= DaysInMonth(year.first, date.month);
    });
    std::vector<Record> records;
    for (const HeldYears& run : HeldYearRuns(date.month, date.day, yearsHeld.at(date))) {
        // The withdrawal year is the one after the run, so 2024 to 2025 is a lone year. The flag
        // is only raised here, never cleared, so it can gather over several dates.
        moves = moves || (comesAndGoes && *run.withdrawn - *run.introduced == 1);
        records.push_back({date.month, date.day, "", dayOff, run.introduced, run.withdrawn, name});
    }
    return records;
}

std::string SingleGroup::movingReason() const {
    // Needs at least one added date, as an empty map has no first year.
    std::string years = std::to_string(byYear.begin()->first);
    years.append("-").append(std::to_string(byYear.rbegin()->first));
    std::vector<CalendarDate> dates;
    for (const auto& [year, days] : byYear) {
        if (days.size() == 1) {
            dates.push_back({year, days.begin()->month, days.begin()->day});
        }
    }
    // A year with several dates was skipped above, so the sizes differ and no rule is tried.
    if (dates.size() == byYear.size()) {
        if (const std::optional<MovingRule> rule = RuleFollowedBy(dates)) {
            return rule->text() + ", " + years;
        }
    }
    return std::string(kMovesByYear) + ", " + years;
}

} // namespace tavorin::ical
