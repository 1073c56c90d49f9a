#include "model/base/fast_paths.h"
#include "model/order/collation.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <sstream>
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

void ExpectSortedPermutation(const std::vector<std::string_view>& texts, const SortOrder& order) {
    std::vector<std::uint32_t> sorted(order.begin(), order.end());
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
    const SortOrder order = SortIgnoreCase(texts);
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

// SortIgnoreCase first tries one pass made for a list a save left in order:
// it keeps the ordered bulk, sets the lines out of place aside and merges them
// back in, and gives up for the general sort once more than 64 + i/32 of the
// first i lines have been set aside. The order is the same either way, so the
// path shows only in how the texts are read: the general sort ends by reading
// every text once more, in order, for its sort keys (these keys are short, so
// no whole keys are read after that).
bool EndsWithEveryTextReadInOrder(const std::vector<std::uint32_t>& reads, std::size_t count) {
    if (reads.size() < count) {
        return false;
    }
    std::vector<std::uint32_t> all(count);
    std::iota(all.begin(), all.end(), 0u);
    return std::equal(all.begin(), all.end(), reads.end() - static_cast<std::ptrdiff_t>(count));
}

// 500 keys in order, each on two lines that differ only in case.
std::vector<std::string> OrderedLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < 500; ++i) {
        const std::string number = std::to_string(10000 + i).substr(1);
        lines.push_back("line " + number);
        lines.push_back("LINE " + number);
    }
    return lines;
}

// The lines at every `step`th position taken out and appended, last first:
// each one appended is set aside.
std::vector<std::string> WithLinesMovedToTheEnd(const std::vector<std::string>& lines,
                                                std::size_t step) {
    std::vector<std::string> kept, moved;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        (i % step == 0 ? moved : kept).push_back(lines[i]);
    }
    kept.insert(kept.end(), moved.rbegin(), moved.rend());
    return kept;
}

TEST(Collation, SortIgnoreCaseOnEitherSideOfTheNearlySortedLimit) {
    const FastPathsScope nearlySorted(
        FastPaths{}); // the trick under test, whatever TAVORIN_PLAIN says
    std::vector<std::string> fewOutOfPlace = OrderedLines();
    std::rotate(fewOutOfPlace.begin() + 10, fewOutOfPlace.begin() + 990,
                fewOutOfPlace.begin() + 991); // a late line moved early
    std::rotate(fewOutOfPlace.begin() + 5, fewOutOfPlace.begin() + 6,
                fewOutOfPlace.begin() + 900); // an early line moved late
    fewOutOfPlace.push_back("Line 0250");     // a key already there, appended
    std::vector<std::string> reversed = OrderedLines();
    std::reverse(reversed.begin(), reversed.end());
    std::vector<std::string> shuffled = OrderedLines();
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(20240501));

    const struct {
        const char* what;
        std::vector<std::string> lines;
        bool generalSort;
    } cases[] = {
        {"a few lines out of place", fewOutOfPlace, false},
        {"40 of 1000 lines appended", WithLinesMovedToTheEnd(OrderedLines(), 25), false},
        {"200 of 1000 lines appended", WithLinesMovedToTheEnd(OrderedLines(), 5), true},
        {"reversed", reversed, true},
        {"shuffled", shuffled, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> reads;
        const SortOrder order = SortIgnoreCase(c.lines.size(), [&](std::uint32_t i) {
            reads.push_back(i);
            return std::string_view(c.lines[i]);
        });
        ExpectSortedPermutation(std::vector<std::string_view>(c.lines.begin(), c.lines.end()),
                                order);
        EXPECT_EQ(EndsWithEveryTextReadInOrder(reads, c.lines.size()), c.generalSort)
            << reads.size() << " reads of " << c.lines.size() << " lines";
    }
}

TEST(Collation, StableSortCaseSensitiveKeepsEqualKeysInOrder) {
    const std::vector<std::string_view> keys = {"0501RUS", "0101ALL", "0501rus", "0501RUS",
                                                "0101ALL", "1231BLR", "0501RUS", ""};
    const SortOrder order = StableSortCaseSensitive(keys);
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

// The language is the collation variable's, as POSIX has it: LC_ALL, else
// LC_COLLATE, else LANG; a variable set to "" counts as unset.
TEST(CollationLanguage, FollowsTheCollationVariables) {
    const struct {
        const char* lcAll;
        const char* lcCollate;
        const char* lang;
        const char* locale;
    } cases[] = {
        {"", "", "", ""},
        {"", "", "ru_RU.UTF-8", "ru_RU"},
        {"", "ru_RU.UTF-8", "C.UTF-8", "ru_RU"},
        {"", "C", "ru_RU.UTF-8", ""},
        {"C", "ru_RU.UTF-8", "ru_RU.UTF-8", ""},
        {"de_DE.UTF-8", "ru_RU.UTF-8", "en_US.UTF-8", "de_DE"},
        {"", "", "POSIX", ""},
        {"", "", "C.UTF-8", ""},
        {"", "", "uk_UA.CP1251", "uk_UA"},
        {"", "", "be_BY@latin", "be_BY"},
        {"", "", "kk", "kk"},
        {"", "", "tr_TR.ISO-8859-9", "tr_TR"},
        {"", "", "xx_YY.UTF-8", "xx_YY"}, // not installed here: still its name
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CollationLocaleFrom(c.lcAll, c.lcCollate, c.lang), c.locale)
            << "LC_ALL=" << c.lcAll << " LC_COLLATE=" << c.lcCollate << " LANG=" << c.lang;
    }
}

// Sets the variables of `assignments` ("NAME=value ...") on a clean slate and
// exits with 1 when a Cyrillic word sorts before Latin ones, 2 otherwise.
[[noreturn]] void ExitWithOrderUnder(const std::string& assignments) {
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LC_MESSAGES", "LANG"}) {
        unsetenv(name);
    }
    std::istringstream words(assignments);
    for (std::string word; words >> word;) {
        const std::size_t equals = word.find('=');
        setenv(word.substr(0, equals).c_str(), word.substr(equals + 1).c_str(), 1);
    }
    const std::string arbuz = "\xC0\xF0\xE1\xF3\xE7"; // Арбуз
    const bool cyrillicFirst =
        CompareIgnoreCase(arbuz, "apple") < 0 && CompareCaseSensitive(arbuz, "Zebra") < 0;
    std::exit(cyrillicFirst ? 1 : 2);
}

// The whole order, each case in a new process: the order's language is fixed
// at its first use.
TEST(CollationLanguageDeathTest, TheOrderFollowsTheCollationVariable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* assignments;
        bool cyrillicFirst;
    } cases[] = {
        {"LANG=ru_RU.UTF-8", true},
        {"LANG=C.UTF-8 LC_COLLATE=ru_RU.UTF-8", true},
        {"LANG=C.UTF-8 LC_MESSAGES=ru_RU.UTF-8", false},
        {"LANG=ru_RU.UTF-8 LC_COLLATE=C", false},
        {"LANG=C LC_COLLATE=C LC_ALL=ru_RU.CP1251", true},
        {"LANG=ru_RU.UTF-8 LC_ALL=en_US.UTF-8", false},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(ExitWithOrderUnder(c.assignments),
                    testing::ExitedWithCode(c.cyrillicFirst ? 1 : 2), "")
            << c.assignments;
    }
}

} // namespace
} // namespace tavorin
