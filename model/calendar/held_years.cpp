#include "model/calendar/held_years.h"

#include "model/calendar/event.h"

namespace tavorin {
namespace {

constexpr int kAnyDateYear = 2000; // a leap year: has every date any year has

bool YearHas(int year, int month, int day) {
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// Whether a year after `from` and before `to` has the date. 29 February
// comes back within eight years (1896 to 1904); any other date each year.
bool YearBetweenHas(int from, int to, int month, int day) {
    if (!YearHas(kAnyDateYear, month, day)) {
        return false; // no year has it
    }
    for (int year = from + 1; year < to; ++year) {
        if (YearHas(year, month, day)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<HeldYears> HeldYearRuns(int month, int day, const std::set<int>& held) {
    if (held.empty()) {
        return {};
    }
    std::vector<HeldYears> runs;
    int last = *held.begin();
    runs.push_back({last, last + 1});
    for (const int year : held) {
        if (year != last && YearBetweenHas(last, year, month, day)) {
            runs.push_back({year, year + 1});
        }
        runs.back().withdrawn = year + 1;
        last = year;
    }
    return runs;
}

} // namespace tavorin
