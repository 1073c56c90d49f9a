// Run only as plain.*, in the environment the plain runs of the suites get:
// that environment must leave every trick plain at the model's one switch,
// or the plain runs test the fast paths a second time and call it plain.

#include "model/base/fast_paths.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

TEST(PlainRunEnvironment, MakesEveryTrickPlain) {
    EXPECT_EQ(CurrentFastPaths(), FastPaths::AllPlain());
    for (const TrickRow& row : kTrickTable) {
        EXPECT_FALSE(TrickOn(row.trick)) << row.name;
    }
}

} // namespace
} // namespace tavorin
