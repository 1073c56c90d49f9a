/*
 * Tests the check macro both ways: switched on, it evaluates its condition once and dies if that
 * is false; switched off, it evaluates nothing.
 */
#include "model/base/check.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

TEST(DevelopmentCheck, AHeldCheckGoesOn) {
    int evaluated = 0;
    TAVORIN_CHECK(++evaluated == 1, "evaluated once");
    EXPECT_EQ(evaluated, kChecksOn ? 1 : 0);
}

TEST(DevelopmentCheckDeathTest, ABrokenCheckStopsLoudlyOnlyWhereChecksAreOn) {
    if (!kChecksOn) {
        int evaluated = 0;
        TAVORIN_CHECK(++evaluated < 0, "never evaluated in release");
        EXPECT_EQ(evaluated, 0);
        return;
    }
    // The expected message is a regular expression, so the parentheses and plus are escaped.
    EXPECT_DEATH(TAVORIN_CHECK(1 + 1 == 3, "arithmetic holds"),
                 "check failed: arithmetic holds \\(1 \\+ 1 == 3\\)");
}

} // namespace
} // namespace tavorin
