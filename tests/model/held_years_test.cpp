// The years a date is held in as records: runs of years, the leap day's
// common years, and never blank years: a source speaks for its own years.

#include "model/calendar/held_years.h"

#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <vector>

namespace tavorin {

// Runs HeldYearRuns over a table of sets of held years and compares the records it returns with
// the expected ones, order included. PrintTo lets GoogleTest show a differing record as a span
// such as 2024..2027, with a dash for an absent end; it stands in the namespace of HeldYears so
// that argument-dependent lookup finds it.
static void PrintTo(const HeldYears& years, std::ostream* out) {
    *out << (years.introduced ? std::to_string(*years.introduced) : "-") << ".."
         << (years.withdrawn ? std::to_string(*years.withdrawn) : "-");
}

namespace {

TEST(HeldYearRuns, EachRunOfYearsIsOneRecord) {
    const struct {
        const char* what;
        int month, day;
        std::set<int> held;
        // The second year is the first one after the run, so 2024 to 2026 gives 2024..2027. The
        // leap day keeps to this: 2016, 2020 and 2024 give 2016..2025, not 2016..2028.
        std::vector<HeldYears> records;
    } cases[] = {
        {"nothing held", 5, 1, {}, {}},
        {"one year", 5, 1, {2025}, {{2025, 2026}}},
        {"a run", 5, 1, {2024, 2025, 2026}, {{2024, 2027}}},
        {"a gap of a year: two records", 5, 1, {2024, 2025, 2027}, {{2024, 2026}, {2027, 2028}}},
        {"29 February: the common years between break nothing",
         2,
         29,
         {2016, 2020, 2024},
         {{2016, 2025}}},
        {"29 February: a leap year missed breaks the run",
         2,
         29,
         {2016, 2024},
         {{2016, 2017}, {2024, 2025}}},
        {"29 February over a century that is no leap year", 2, 29, {1896, 1904}, {{1896, 1905}}},
        {"held in every year of a source: still only those years",
         5,
         1,
         {2024, 2025},
         {{2024, 2026}}},
        {"29 February in every leap year held: those years", 2, 29, {2020, 2024}, {{2020, 2025}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HeldYearRuns(c.month, c.day, c.held), c.records);
    }
}

} // namespace
} // namespace tavorin
