// Packed sort keys against the prefixes they stand for: the same order, the
// same keys with and without the processor's bit extraction, and the checks
// that say whether a key packed from a sample still orders the whole list.

#include "model/order/key_packer.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace tavorin {
namespace {

constexpr std::uint64_t kAll = ~std::uint64_t{0};

// Prefixes that share every bit outside `varying`.
std::vector<PrefixWords> PrefixesVaryingIn(const PrefixWords& varying, std::size_t count,
                                           std::mt19937_64& random) {
    const PrefixWords shared = {random(), random(), random()};
    std::vector<PrefixWords> prefixes(count);
    for (auto& prefix : prefixes) {
        for (std::size_t w = 0; w < kPrefixWords; ++w) {
            // Few distinct values per word, so that equal keys come up too.
            const std::uint64_t bits = random() & random() & random();
            prefix[w] = (shared[w] & ~varying[w]) | (bits & varying[w]);
        }
    }
    return prefixes;
}

VaryingBits VaryingOf(const std::vector<PrefixWords>& prefixes) {
    VaryingBits varying;
    for (const auto& prefix : prefixes) {
        varying.add(prefix);
    }
    return varying;
}

TEST(KeyPacker, KeysOrderLikeTheirPrefixes) {
    const struct {
        const char* what;
        PrefixWords varying;
        bool fits; // at most 128 varying bits
    } cases[] = {
        {"nothing varies", {0, 0, 0}, true},
        {"a few bits of the first word", {0x0F00'0000'0000'0001, 0, 0}, true},
        {"fixed columns",
         {0x0F0F'000F'0700'0F0F, 0x0007'0F0F'0F00'0F0F, 0x0F0F'0F0F'0F0F'0F0F},
         true},
        {"only the last word", {0, 0, 0x8000'0000'0000'0001}, true},
        {"two whole words", {kAll, 0, kAll}, true},
        {"more than the key holds", {kAll, 0x00FF'00FF'00FF'00FF, kAll}, false},
        {"every bit", {kAll, kAll, kAll}, false},
    };
    std::mt19937_64 random(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<PrefixWords> prefixes = PrefixesVaryingIn(c.varying, 3000, random);
        const PrefixWords varying = VaryingOf(prefixes).bits();
        const KeyPacker packer(varying), portable(varying, true);
        EXPECT_TRUE(packer.orders(varying));
        EXPECT_EQ(packer.holdsAll(varying), c.fits);

        std::vector<KeyPacker::Key> keys(prefixes.size());
        for (std::size_t i = 0; i < prefixes.size(); ++i) {
            packer.pack(prefixes[i], keys[i]);
            KeyPacker::Key byRuns;
            portable.pack(prefixes[i], byRuns);
            ASSERT_EQ(keys[i], byRuns) << "prefix " << i;
            if (packer.leadsFromFirstWord()) {
                ASSERT_EQ(packer.lead(prefixes[i][0]), keys[i][0] >> (64 - KeyPacker::kLeadBits))
                    << "prefix " << i;
            }
        }
        for (std::size_t i = 0; i < prefixes.size(); ++i) {
            const std::size_t j = (i * 7919 + 13) % prefixes.size();
            if (keys[i] != keys[j]) {
                ASSERT_EQ(keys[i] < keys[j], prefixes[i] < prefixes[j]) << i << " and " << j;
            } else if (c.fits) {
                ASSERT_EQ(prefixes[i], prefixes[j]) << i << " and " << j;
            }
        }
    }
}

TEST(KeyPacker, LeadNeedsTheFirstWordToHoldIt) {
    EXPECT_TRUE(KeyPacker({0xFF, 0, kAll}).leadsFromFirstWord());
    EXPECT_TRUE(KeyPacker({0x7, 0, 0}).leadsFromFirstWord());
    EXPECT_FALSE(KeyPacker({0x7, 1, 0}).leadsFromFirstWord());
    EXPECT_FALSE(KeyPacker({0, kAll, 0}).leadsFromFirstWord());
}

// A key packed from a sample's varying bits still orders the whole list when
// every bit the list varies in, ahead of the key's last bit, is in the key.
TEST(KeyPacker, WhetherASamplesKeyOrdersTheWholeList) {
    const struct {
        const char* what;
        PrefixWords sample, whole;
        bool orders, holdsAll;
    } cases[] = {
        {"the same bits", {0xF0, 0, 1}, {0xF0, 0, 1}, true, true},
        {"fewer bits", {0xF0, 0, 1}, {0x30, 0, 0}, true, true},
        {"a bit the sample missed", {0xF0, 0, 1}, {0xF0, 2, 1}, false, false},
        {"a bit missed in a key with room", {kAll, 0, 0}, {kAll, 0, 1}, false, false},
        {"a bit missed after a full key", {kAll, kAll, 0}, {kAll, kAll, 1}, true, false},
        {"a bit missed inside a full key", {kAll, kAll ^ 1, 1}, {kAll, kAll, 1}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const KeyPacker packer(c.sample);
        EXPECT_EQ(packer.orders(c.whole), c.orders);
        EXPECT_EQ(packer.holdsAll(c.whole), c.holdsAll);
    }
}

} // namespace
} // namespace tavorin
