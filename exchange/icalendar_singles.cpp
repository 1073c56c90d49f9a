#include "exchange/icalendar_singles.h"

#include "model/calendar/held_years.h"
#include "model/calendar/moving_feasts.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace tavorin::ical {
namespace {

constexpr std::string_view kMovesByYear = "дата меняется от года к году, записи по годам";

} // namespace

void SingleGroup::add(int year, const MonthDay& date) {
    if (std::ranges::find(dates, date) == dates.end()) {
        dates.push_back(date);
    }
    byYear[year].insert(date);
}

std::vector<Record> SingleGroup::recordsOf(const MonthDay& date, const std::set<int>& covered,
                                           bool& moves) const {
    std::set<int> held;
    for (const auto& [year, days] : byYear) {
        if (days.contains(date)) {
            held.insert(year);
        }
    }
    std::vector<Record> records;
    for (const HeldYears& run : HeldYearRuns(date.month, date.day, held, covered)) {
        moves =
            moves || (run.introduced && *run.withdrawn - *run.introduced == 1 && byYear.size() > 1);
        records.push_back({date.month, date.day, "", dayOff, run.introduced, run.withdrawn, name});
    }
    return records;
}

std::string SingleGroup::movingReason() const {
    std::string years = std::to_string(byYear.begin()->first);
    years.append("-").append(std::to_string(byYear.rbegin()->first));
    std::vector<CalendarDate> dates;
    for (const auto& [year, days] : byYear) {
        if (days.size() == 1) {
            dates.push_back({year, days.begin()->month, days.begin()->day});
        }
    }
    if (dates.size() == byYear.size()) {
        if (const std::optional<MovingRule> rule = RuleFollowedBy(dates)) {
            return rule->text() + ", " + years;
        }
    }
    return std::string(kMovesByYear) + ", " + years;
}

} // namespace tavorin::ical
