#pragma once
// The years a date is held in, as the list keeps them: records with a year of
// introduction and a year of withdrawal. Every source that gives a date year
// by year (a calendar's single events, a production calendar's days, a
// moving feast's dates) turns its years into records here, so that they all
// read years alike and a change to how they are read is made once.

#include <optional>
#include <set>
#include <vector>

namespace tavorin {

// One record's years: from `introduced` to the year before `withdrawn`;
// none for either, from the first year or never withdrawn.
struct HeldYears {
    std::optional<int> introduced;
    std::optional<int> withdrawn;

    bool operator==(const HeldYears&) const = default;
};

// The records of the date `month`/`day` held in the years `held`, by year:
// years a record holds are joined when no year between them has the date,
// so each record holds exactly an unbroken run of the years held (for
// 29 February the common years between break nothing). A source speaks for
// the years it shows and no others: however many of its years hold the date,
// the records never reach a year before the first or after the last, so a
// year's file never decides the next year's days. None when `held` is empty.
[[nodiscard]] std::vector<HeldYears> HeldYearRuns(int month, int day, const std::set<int>& held);

} // namespace tavorin
