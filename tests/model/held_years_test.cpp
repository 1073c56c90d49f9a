// The years a date is held in as records: runs of years, the leap day's
// common years, and a date held in every year its source covers.

#include "model/calendar/held_years.h"

#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <vector>

namespace tavorin {

static void PrintTo(const HeldYears& years, std::ostream* out) {
    *out << (years.introduced ? std::to_string(*years.introduced) : "-") << ".."
         << (years.withdrawn ? std::to_string(*years.withdrawn) : "-");
}

namespace {

constexpr std::optional<int> kNone;

TEST(HeldYearRuns, EachRunOfYearsIsOneRecord) {
    const struct {
        const char* what;
        int month, day;
        std::set<int> held;
        std::set<int> covered;
        std::vector<HeldYears> records;
    } cases[] = {
        {"nothing held", 5, 1, {}, {2024, 2025}, {}},
        {"one year", 5, 1, {2025}, {}, {{2025, 2026}}},
        {"a run", 5, 1, {2024, 2025, 2026}, {}, {{2024, 2027}}},
        {"a gap of a year: two records",
         5,
         1,
         {2024, 2025, 2027},
         {},
         {{2024, 2026}, {2027, 2028}}},
        {"29 February: the common years between break nothing",
         2,
         29,
         {2016, 2020, 2024},
         {},
         {{2016, 2025}}},
        {"29 February: a leap year missed breaks the run",
         2,
         29,
         {2016, 2024},
         {},
         {{2016, 2017}, {2024, 2025}}},
        {"29 February over a century that is no leap year",
         2,
         29,
         {1896, 1904},
         {},
         {{1896, 1905}}},
        {"held in every year covered: blank years",
         5,
         1,
         {2024, 2025},
         {2024, 2025},
         {{kNone, kNone}}},
        {"covered years need not follow one another",
         5,
         1,
         {2020, 2026},
         {2020, 2026},
         {{kNone, kNone}}},
        {"a covered year without it: the years held",
         5,
         1,
         {2024, 2026},
         {2024, 2025, 2026},
         {{2024, 2025}, {2026, 2027}}},
        {"29 February covered: only the leap years count",
         2,
         29,
         {2020, 2024},
         {2019, 2020, 2021, 2022, 2023, 2024},
         {{kNone, kNone}}},
        {"29 February covered, a leap year without it",
         2,
         29,
         {2020, 2024},
         {2016, 2020, 2024},
         {{2020, 2025}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HeldYearRuns(c.month, c.day, c.held, c.covered), c.records);
    }
}

} // namespace
} // namespace tavorin
