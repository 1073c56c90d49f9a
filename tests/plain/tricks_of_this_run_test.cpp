// Built into the model, exchange and cli suites: the process runs the tricks
// its environment asks for. Under TAVORIN_PLAIN (the plain.* runs) the named
// tricks must report plain at the model's one switch, and without it every
// trick must be on, so that neither run measures or tests the other's paths.

#include "model/base/fast_paths.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace tavorin {
namespace {

TEST(TricksOfThisRun, AsTheEnvironmentSays) {
    // Only read: nothing in the tests sets the variable in this process.
    const char* value = std::getenv("TAVORIN_PLAIN"); // NOLINT(concurrency-mt-unsafe)
    const std::uint32_t plain =
        value == nullptr ? 0 : ParsePlainTricks(value).value_or(FastPaths::AllPlain().plain);
    const FastPaths paths = CurrentFastPaths();
    EXPECT_FALSE(paths.forced);
    for (const TrickRow& row : kTrickTable) {
        const bool asked = (plain >> static_cast<std::uint32_t>(row.trick) & 1) != 0;
        EXPECT_EQ(TrickOn(row.trick), !asked)
            << row.name << " under TAVORIN_PLAIN=" << (value == nullptr ? "(unset)" : value);
    }
}

} // namespace
} // namespace tavorin
