#include "collation.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <string>

namespace tavorin {
namespace {

TEST(Collation, IgnoreCaseTreatsCaseAsEqual) {
    EXPECT_EQ(CompareIgnoreCase("05 01 rus", "05 01 RUS"), 0);
    EXPECT_EQ(CompareIgnoreCase("\xEF\xF0\xE8", "\xCF\xD0\xC8"), 0); // при / ПРИ
    EXPECT_NE(CompareCaseSensitive("05 01 rus", "05 01 RUS"), 0);
}

TEST(Collation, DigitsBeforeLetters) {
    const struct {
        std::string lower;
        std::string higher;
    } cases[] = {
        {"9", "A"},     {"12 31 ZZZ", "ALL"}, {"9", "\xC0"},    // А
        {"ALL", "BLR"}, {"blr", "RUS"},       {"\xE0", "\xDF"}, // а < Я
    };
    for (const auto& c : cases) {
        EXPECT_LT(CompareIgnoreCase(c.lower, c.higher), 0) << c.lower << " / " << c.higher;
        EXPECT_LT(CompareCaseSensitive(c.lower, c.higher), 0) << c.lower << " / " << c.higher;
    }
}

// Many lines sharing long beginnings, so that sort-key prefixes tie.
std::vector<std::string> SampleLines() {
    std::vector<std::string> lines;
    const std::string names[] = {"\xC0\xE1",         "\xE0\xE1",         "ab", "AB", "Ab c",
                                 "\xB8\xEB\xEA\xE0", "\xA8\xCB\xCA\xC0", "z",  "1"};
    const std::string longCommon(40, 'q');
    for (int i = 0; i < 60; ++i) {
        const std::string head = (i % 3 == 0 ? "05 01 RUS 0 1991 2000 " : "05 01 rus 0 1991 2000 ");
        lines.push_back(head + longCommon + names[i % std::size(names)] + std::to_string(i % 7));
        lines.push_back(std::to_string(10 + i % 3) + " 0" + std::to_string(i % 9) + " ALL 1");
    }
    lines.push_back("RUS");
    lines.push_back("");
    return lines;
}

void ExpectSortedPermutation(const std::vector<std::string_view>& texts,
                             const std::vector<std::uint32_t>& order) {
    std::vector<std::uint32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::uint32_t> all(texts.size());
    std::iota(all.begin(), all.end(), 0u);
    ASSERT_EQ(sorted, all) << "not a permutation";
    for (std::size_t i = 1; i < order.size(); ++i) {
        EXPECT_LE(CompareIgnoreCase(texts[order[i - 1]], texts[order[i]]), 0)
            << texts[order[i - 1]] << " / " << texts[order[i]];
    }
}

TEST(Collation, SortIgnoreCaseOrdersLikeTheComparison) {
    const std::vector<std::string> lines = SampleLines();
    const std::vector<std::string_view> texts(lines.begin(), lines.end());
    const std::vector<std::uint32_t> order = SortIgnoreCase(texts);
    ExpectSortedPermutation(texts, order);
    EXPECT_EQ(texts[order.front()], "");
    EXPECT_EQ(texts[order.back()], "RUS");
}

// A saved file with a few lines edited or added since: first, last and
// middle lines out of place, and lines appended at the end.
TEST(Collation, SortIgnoreCaseOfANearlySortedList) {
    const std::vector<std::string> lines = SampleLines();
    const std::vector<std::string_view> all(lines.begin(), lines.end());
    std::vector<std::string_view> texts;
    for (const std::uint32_t i : SortIgnoreCase(all)) {
        texts.push_back(all[i]);
    }
    std::rotate(texts.begin(), texts.end() - 1, texts.end()); // the country line first
    std::swap(texts[20], texts[90]);
    texts.insert(texts.end(), {"00 00 ALL", "05 01 RUS 0", "12 31 zzz", "05 01 rus 0"});
    texts.push_back(texts[40]);
    ExpectSortedPermutation(texts, SortIgnoreCase(texts));
}

TEST(Collation, StableSortCaseSensitiveKeepsEqualKeysInOrder) {
    const std::vector<std::string_view> keys = {"0501RUS", "0101ALL", "0501rus", "0501RUS",
                                                "0101ALL", "1231BLR", "0501RUS", ""};
    const std::vector<std::uint32_t> order = StableSortCaseSensitive(keys);
    ASSERT_EQ(order.size(), keys.size());
    for (std::size_t i = 1; i < order.size(); ++i) {
        const int compared = CompareCaseSensitive(keys[order[i - 1]], keys[order[i]]);
        EXPECT_LE(compared, 0);
        if (compared == 0) {
            EXPECT_LT(order[i - 1], order[i]) << "equal keys changed order";
        }
    }
    EXPECT_EQ(order.front(), 7u);
}

TEST(Collation, EmptyInputs) {
    EXPECT_TRUE(SortIgnoreCase({}).empty());
    EXPECT_TRUE(StableSortCaseSensitive({}).empty());
}

} // namespace
} // namespace tavorin
