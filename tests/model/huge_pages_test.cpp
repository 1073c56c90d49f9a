// Large buffers on memory of their own: aligned to whole 2 MB pages, every
// byte usable, and handed back the way each was taken.

#include "model/base/fast_paths.h"
#include "model/base/huge_pages.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace tavorin {
namespace {

TEST(LargeAllocation, EveryByteUsableAndLargeOnesAligned) {
    const FastPathsScope hugePages(FastPaths{});
    const std::size_t sizes[] = {
        0, 1, kLargeFrom - 1, kLargeFrom, 3 * kHugePage, 5 * kHugePage + 1};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        LargeBuffer buffer = AllocateLargeBuffer(size);
        ASSERT_NE(buffer.get(), nullptr);
        if (size >= kLargeFrom) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.get()) % kHugePage, 0u);
        }
        if (size > 0) {
            std::memset(buffer.get(), 0x5A, size);
            EXPECT_EQ(buffer[size - 1], 0x5A);
        }
    }
}

TEST(LargeAllocation, VectorGrowsFromTheHeapOntoItsOwnPages) {
    std::vector<std::uint32_t, LargeAllocator<std::uint32_t>> values;
    const std::size_t count = 3 * kLargeFrom / sizeof(std::uint32_t);
    for (std::uint32_t i = 0; i < count; ++i) {
        values.push_back(i);
    }
    for (std::uint32_t i = 0; i < count; i += 4099) {
        ASSERT_EQ(values[i], i);
    }
    values.shrink_to_fit();
    values.resize(10);
    values.shrink_to_fit(); // back onto the heap
    EXPECT_EQ(values.back(), 9u);
}

} // namespace
} // namespace tavorin
