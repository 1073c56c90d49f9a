/*
 * Drives RowOrder, a sequence of row numbers addressed by position, through inserts, erases and
 * lookups. A long random run is mirrored step by step in a plain vector, and short cases cover
 * emptying the order and positions past its end.
 */
#include "model/base/errors.h"
#include "model/view/row_order.h"

#include <gtest/gtest.h>
#include <random>

namespace tavorin {
namespace {

// Enough operations to split and empty blocks, checked against a plain vector.
TEST(RowOrder, FollowsAPlainVectorThroughInsertsAndErases) {
    // The fixed seed repeats the same operations in every run, so a failing step can be
    // reproduced.
    std::mt19937 random(7);
    RowOrder order;
    std::vector<std::uint32_t> expected(3000);
    for (std::uint32_t i = 0; i < expected.size(); ++i) {
        expected[i] = i;
    }
    order.assign(expected);
    // New values start far above the initial 0 to 2999, so no value occurs twice and a misplaced
    // row can't pass for another.
    std::uint32_t next = 100000;
    for (int step = 0; step < 20000; ++step) {
        // Two inserts to one erase in the first half, the reverse in the second: the order grows
        // by some 3300 rows, then shrinks again.
        const bool grow = step < 10000 ? random() % 3 != 0 : random() % 3 == 0;
        if (grow || expected.empty()) {
            // One more than the size, so that appending at the end is drawn too.
            const std::size_t at = random() % (expected.size() + 1);
            order.insert(at, next);
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), next++);
        } else {
            const std::size_t at = random() % expected.size();
            order.erase(at);
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
        }
        ASSERT_EQ(order.size(), expected.size());
        if (step % 997 == 0) {
            ASSERT_EQ(order.toVector(), expected) << "after step " << step;
        }
    }
    ASSERT_EQ(order.toVector(), expected);
    for (std::size_t i = 0; i < expected.size(); i += 101) {
        EXPECT_EQ(order.at(i), expected[i]);
    }
}

TEST(RowOrder, EmptiedAndRefilled) {
    RowOrder order;
    order.insert(0, 5);
    order.insert(0, 4);
    order.insert(2, 6);
    EXPECT_EQ(order.toVector(), (std::vector<std::uint32_t>{4, 5, 6}));
    // Takes 5 from the middle; 4 and 6 then go from the front.
    order.erase(1);
    order.erase(0);
    order.erase(0);
    EXPECT_EQ(order.size(), 0u);
    order.insert(0, 9);
    EXPECT_EQ(order.at(0), 9u);
}

TEST(RowOrder, PositionsOutOfBoundsThrow) {
    RowOrder order;
    order.assign(std::vector<std::uint32_t>{1, 2});
    EXPECT_THROW(order.at(2), ListIndexError);
    EXPECT_THROW(order.erase(2), ListIndexError);
    // Inserting at 2, the size, would be allowed; 3 is the first position refused.
    EXPECT_THROW(order.insert(3, 0), ListIndexError);
    EXPECT_EQ(order.toVector(), (std::vector<std::uint32_t>{1, 2}));
}

} // namespace
} // namespace tavorin
