// The switch between the model's speed tricks and their plain forms: what
// TAVORIN_PLAIN means, and that each trick gives what its plain form gives.

#include "model/base/fast_paths.h"
#include "model/base/huge_pages.h"
#include "model/file/event_list.h"
#include "model/order/collation.h"
#include "tests/model/test_files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tavorin {
namespace {

using namespace std::string_literals;

constexpr std::uint32_t Bit(Trick trick) {
    return std::uint32_t{1} << static_cast<std::uint32_t>(trick);
}

constexpr Trick kTricks[] = {Trick::Tables,      Trick::Pext,         Trick::HugePages,
                             Trick::SortThreads, Trick::NearlySorted, Trick::SimdSplit,
                             Trick::ReadAhead};
static_assert(std::size(kTricks) == kTrickCount);

TEST(FastPathsSetting, ParsesTheVariable) {
    const std::uint32_t all = FastPaths::AllPlain().plain;
    const struct {
        const char* value;
        std::optional<std::uint32_t> plain;
    } cases[] = {
        {"", 0},
        {"0", 0},
        {"  ", 0},
        {"1", all},
        {"all", all},
        {" 1 ", all},
        {"simd-split", Bit(Trick::SimdSplit)},
        {"simd-split,huge-pages", Bit(Trick::SimdSplit) | Bit(Trick::HugePages)},
        {" sort-threads , tables ", Bit(Trick::SortThreads) | Bit(Trick::Tables)},
        {"simd-split,,simd-split,", Bit(Trick::SimdSplit)},
        {"tables,pext,huge-pages,sort-threads,nearly-sorted,simd-split,read-ahead", all},
        {"pext", Bit(Trick::Pext)},
        {"unset", std::nullopt}, // tricks no more
        {"prefetch", std::nullopt},
        {"bogus", std::nullopt},
        {"tables,bogus", std::nullopt},
        {"TABLES", std::nullopt},
        {"1,tables", std::nullopt},
        {"2", std::nullopt},
        {"tables huge-pages", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParsePlainTricks(c.value), c.plain) << '"' << c.value << '"';
    }
    for (const Trick trick : kTricks) {
        EXPECT_EQ(ParsePlainTricks(TrickName(trick)), Bit(trick)) << TrickName(trick);
    }
}

TEST(FastPathsSetting, WhenATrickRuns) {
    constexpr std::size_t kFrom = TrickFrom(Trick::SortThreads);
    const struct {
        const char* what;
        FastPaths paths;
        std::size_t size;
        bool runs;
    } cases[] = {
        {"on, at its size", {}, kFrom, true},
        {"on, below its size", {}, kFrom - 1, false},
        {"forced, below its size", FastPaths::AllForced(), 0, true},
        {"plain", {Bit(Trick::SortThreads), false}, kFrom, false},
        {"plain though forced", {Bit(Trick::SortThreads), true}, kFrom, false},
        {"another trick plain", {Bit(Trick::Tables), false}, kFrom, true},
        {"all plain", FastPaths::AllPlain(), kFrom, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.paths.runs(Trick::SortThreads, c.size), c.runs) << c.what;
    }
}

TEST(FastPathsSetting, ScopeSetsAndPutsBack) {
    const FastPaths before = CurrentFastPaths();
    {
        const FastPathsScope scope(FastPaths::AllForced());
        EXPECT_EQ(CurrentFastPaths(), FastPaths::AllForced());
        EXPECT_TRUE(TrickOn(Trick::Tables));
        const FastPathsScope inner({Bit(Trick::Tables), false});
        EXPECT_FALSE(TrickOn(Trick::Tables));
        EXPECT_TRUE(TrickOn(Trick::HugePages));
    }
    EXPECT_EQ(CurrentFastPaths(), before);
}

// The variable is read at the first use, so each case runs in a new process.
[[noreturn]] void ExitWithPathsUnder(const char* value, FastPaths expected) {
    ::setenv("TAVORIN_PLAIN", value, 1);
    std::exit(CurrentFastPaths() == expected ? 0 : 1);
}

TEST(FastPathsSettingDeathTest, ReadFromTheEnvironment) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWithPathsUnder("1", FastPaths::AllPlain()), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(ExitWithPathsUnder("huge-pages", {Bit(Trick::HugePages), false}),
                testing::ExitedWithCode(0), "");
    EXPECT_EXIT(ExitWithPathsUnder("", FastPaths{}), testing::ExitedWithCode(0), "");
    // A typo must not measure the fast path as if it were the plain one.
    EXPECT_EXIT(ExitWithPathsUnder("pxet", FastPaths::AllPlain()), testing::ExitedWithCode(0),
                "TAVORIN_PLAIN=pxet names an unknown trick");
}

// Each trick held to its plain form: forced on from the smallest input,
// against the same with only that trick plain, and with every trick plain.
std::vector<FastPaths> PathsToCompare() {
    std::vector<FastPaths> paths;
    for (const Trick trick : kTricks) {
        paths.push_back({Bit(trick), true});
    }
    paths.push_back(FastPaths::AllPlain());
    return paths;
}

std::string Described(FastPaths paths) {
    std::string text = paths.forced ? "forced, plain:" : "plain:";
    for (const Trick trick : kTricks) {
        if (!paths.on(trick)) {
            // Appended: g++ 12 at -O3 warns falsely (-Wrestrict) on " " + std::string(...).
            text += ' ';
            text += TrickName(trick);
        }
    }
    return text;
}

// Texts whose order is easy to get wrong: case and ё, blanks and control
// bytes, the middle dot and the ellipsis, bytes Windows-1251 leaves unused,
// texts equal ignoring case (their order must not depend on the path either),
// and long shared beginnings that tie the prefixes.
std::vector<std::string> TrickyTexts() {
    const std::string pieces[] = {
        "",
        " ",
        "ALL",
        "all",
        "RUS",
        "rus",
        "\xC5\xEB\xEA\xE0", // Елка
        "\xA8\xEB\xEA\xE0", // Ёлка
        "\xB8\xEB\xEA\xE0", // ёлка
        "\xE5\xEB\xEA\xE0", // елка
        "l\xB7l",           // l·l
        "L\xB7L",
        "\x85", // …
        "...",
        "\x98", // unused in Windows-1251
        "a\0b"s,
        "\t01 01",
        "01 01 ALL 1           \xCD\xEE\xE2\xFB\xE9 \xE3\xEE\xE4", // Новый год
        "01 01 all 1           \xED\xEE\xE2\xFB\xE9 \xE3\xEE\xE4",
        "\xB9 5", // №
        "9",
        "10",
        "\xFF",
        "\xDF",
    };
    std::vector<std::string> texts(std::begin(pieces), std::end(pieces));
    std::mt19937 random(5);
    const std::string common(30, 'q');
    for (int i = 0; i < 3000; ++i) {
        std::string text = i % 4 == 0 ? common : std::string();
        const std::size_t parts = 1 + random() % 3;
        for (std::size_t p = 0; p < parts; ++p) {
            text += pieces[random() % std::size(pieces)];
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

// The order of `texts` with every trick forced on, checked to be in order and
// held against each trick plain; `what` names the texts in a failure.
std::vector<std::uint32_t> SortedTheSameWay(const std::vector<std::string>& texts,
                                            const char* what) {
    const auto textAt = [&](std::uint32_t i) { return std::string_view(texts[i]); };
    const auto sorted = [&](FastPaths paths) {
        const FastPathsScope scope(paths);
        const SortOrder order = SortIgnoreCase(texts.size(), textAt);
        return std::vector<std::uint32_t>(order.begin(), order.end());
    };
    const std::vector<std::uint32_t> fast = sorted(FastPaths::AllForced());
    EXPECT_EQ(fast.size(), texts.size()) << what;
    const auto disorder = std::adjacent_find(fast.begin(), fast.end(), [&](auto a, auto b) {
        return CompareIgnoreCase(texts[a], texts[b]) > 0;
    });
    EXPECT_EQ(disorder, fast.end()) << what << ", at " << (disorder - fast.begin());
    for (const FastPaths paths : PathsToCompare()) {
        EXPECT_EQ(sorted(paths), fast) << Described(paths) << ", " << what;
    }
    return fast;
}

TEST(FastPathsPlainForms, SortTheSameWay) {
    const std::vector<std::string> texts = TrickyTexts();
    const std::vector<std::uint32_t> fast = SortedTheSameWay(texts, "shuffled");
    ASSERT_FALSE(::testing::Test::HasFailure());

    // The same texts in order but for a few moved: what a second save sorts.
    std::vector<std::string> nearly;
    for (const std::uint32_t i : fast) {
        nearly.push_back(texts[i]);
    }
    for (std::size_t i = 0; i + 1 < nearly.size(); i += 97) {
        std::swap(nearly[i], nearly[nearly.size() - 1 - i]);
    }
    SortedTheSameWay(nearly, "nearly sorted");
}

// Every kind of line break, lines equal ignoring case and control bytes: the
// list and the saved bytes do not depend on the path.
class FastPathsFileTest : public test::DataFileTest {
protected:
    static std::string Bytes() {
        std::mt19937 random(9);
        const std::string pieces[] = {"\r\n", "\r",  "\n",       "\n\r", "01 02 RUS 1 ",
                                      "ALL",  "all", "\xE0\xC0", " ",    "\0"s};
        std::string bytes = "RUS\r\n";
        while (bytes.size() < 20000) {
            bytes += pieces[random() % std::size(pieces)];
        }
        return bytes + "last";
    }

    struct Result {
        std::vector<std::string> lines;
        std::string saved;
        std::string savedAgain; // after a few edits: a list nearly in order
        bool operator==(const Result&) const = default;
    };
    Result readAndSave(FastPaths paths, const std::string& bytes) {
        const FastPathsScope scope(paths);
        writeFile(bytes);
        EventList list = ReadFile(file());
        Result result;
        for (const std::string_view line : list.lines()) {
            result.lines.emplace_back(line);
        }
        SaveEvents(list, file(), "rus");
        result.saved = fileBytes();
        list.append("01 01 ALL 1           \xE0");
        list.replace(list.first(), "ALL");
        list.append("RUS");
        SaveEvents(list, file(), "ALL");
        result.savedAgain = fileBytes();
        return result;
    }
};

TEST_F(FastPathsFileTest, ReadAndSaveTheSameBytes) {
    const std::uint64_t fallbacks = FastPathFallbacks();
    for (const std::string& bytes : {Bytes(), "RUS"s, ""s, "\r\n\r\n"s}) {
        const Result fast = readAndSave(FastPaths::AllForced(), bytes);
        ASSERT_FALSE(fast.lines.empty());
        for (const FastPaths paths : PathsToCompare()) {
            EXPECT_EQ(readAndSave(paths, bytes), fast)
                << Described(paths) << ", " << bytes.size() << " bytes";
        }
    }
    EXPECT_EQ(FastPathFallbacks(), fallbacks) << "no fast path may have given up";
}

TEST(FastPathsPlainForms, LargeBuffersFromTheHeapWhenPlain) {
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain);
        const FastPathsScope scope({plain ? Bit(Trick::HugePages) : 0, false});
        LargeBuffer buffer = AllocateLargeBuffer(3 * kHugePage);
        const bool aligned = reinterpret_cast<std::uintptr_t>(buffer.get()) % kHugePage == 0;
        EXPECT_EQ(aligned, !plain);
        std::memset(buffer.get(), 0x5A, 3 * kHugePage);
        EXPECT_EQ(buffer[3 * kHugePage - 1], 0x5A);
    }
}

// A buffer taken on one path goes back the way it was taken, whatever the
// switch says by then.
TEST(FastPathsPlainForms, BuffersOutliveASwitch) {
    std::optional<FastPathsScope> scope(std::in_place, FastPaths::AllForced());
    LargeBuffer mapped = AllocateLargeBuffer(100);
    scope.emplace(FastPaths::AllPlain());
    LargeBuffer heap = AllocateLargeBuffer(kLargeFrom);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(mapped.get()) % kHugePage, 0u);
    EXPECT_NE(reinterpret_cast<std::uintptr_t>(heap.get()) % kHugePage, 0u);
    scope.emplace(FastPaths::AllForced());
    mapped.reset();
    heap.reset();
}

} // namespace
} // namespace tavorin
