// The switch between the model's speed tricks and their plain forms: what
// TAVORIN_PLAIN means, and that each trick gives what its plain form gives.

#include "model/collation.h"
#include "model/event_list.h"
#include "model/fast_paths.h"
#include "model/huge_pages.h"
#include "tests/model/test_files.h"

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

constexpr Trick kTricks[] = {Trick::Tables,    Trick::Pext,        Trick::HugePages,
                             Trick::Unset,     Trick::SortThreads, Trick::SplitThreads,
                             Trick::ReadHalves};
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
        {"pext", Bit(Trick::Pext)},
        {"pext,huge-pages", Bit(Trick::Pext) | Bit(Trick::HugePages)},
        {" sort-threads , unset ", Bit(Trick::SortThreads) | Bit(Trick::Unset)},
        {"pext,,pext,", Bit(Trick::Pext)},
        {"tables,pext,huge-pages,unset,sort-threads,split-threads,read-halves", all},
        {"bogus", std::nullopt},
        {"pext,bogus", std::nullopt},
        {"PEXT", std::nullopt},
        {"1,pext", std::nullopt},
        {"2", std::nullopt},
        {"pext huge-pages", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParsePlainTricks(c.value), c.plain) << '"' << c.value << '"';
    }
    for (const Trick trick : kTricks) {
        EXPECT_EQ(ParsePlainTricks(TrickName(trick)), Bit(trick)) << TrickName(trick);
    }
}

TEST(FastPathsSetting, WhenATrickRuns) {
    const struct {
        const char* what;
        FastPaths paths;
        std::size_t size;
        bool runs;
    } cases[] = {
        {"on, at its size", {}, 100, true},
        {"on, below its size", {}, 99, false},
        {"forced, below its size", FastPaths::AllForced(), 0, true},
        {"plain", {Bit(Trick::Pext), false}, 1000, false},
        {"plain though forced", {Bit(Trick::Pext), true}, 1000, false},
        {"another trick plain", {Bit(Trick::Unset), false}, 1000, true},
        {"all plain", FastPaths::AllPlain(), 1000, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.paths.runs(Trick::Pext, c.size, 100), c.runs) << c.what;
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
        EXPECT_TRUE(TrickOn(Trick::Pext));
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
    EXPECT_EXIT(ExitWithPathsUnder("read-halves", {Bit(Trick::ReadHalves), false}),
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
            text += " " + std::string(TrickName(trick));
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

TEST(FastPathsPlainForms, SortTheSameWay) {
    const std::vector<std::string> texts = TrickyTexts();
    const auto textAt = [&](std::uint32_t i) { return std::string_view(texts[i]); };
    const auto sorted = [&](FastPaths paths) {
        const FastPathsScope scope(paths);
        const SortOrder order = SortIgnoreCase(texts.size(), textAt);
        return std::vector<std::uint32_t>(order.begin(), order.end());
    };
    const std::vector<std::uint32_t> fast = sorted(FastPaths::AllForced());
    ASSERT_EQ(fast.size(), texts.size());
    for (std::size_t i = 1; i < fast.size(); ++i) {
        ASSERT_LE(CompareIgnoreCase(texts[fast[i - 1]], texts[fast[i]]), 0) << i;
    }
    for (const FastPaths paths : PathsToCompare()) {
        EXPECT_EQ(sorted(paths), fast) << Described(paths);
    }
}

// Every kind of line break, at places the two-core split and the two-half
// read can cut: the list and the saved bytes do not depend on the path.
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

TEST(FastPathsPlainForms, UnsetIndexIsZeroedWhenPlain) {
    const FastPathsScope scope({Bit(Trick::Unset) | Bit(Trick::HugePages), false});
    constexpr std::size_t kCount = 4096;
    for (int round = 0; round < 3; ++round) {
        {
            // Heap memory of the same size, dirtied and handed back just before.
            const std::vector<std::uint64_t, LargeAllocator<std::uint64_t>> dirty(kCount, ~0ull);
        }
        std::vector<std::uint64_t, UnsetLargeAllocator<std::uint64_t>> index;
        index.resize(kCount);
        for (std::size_t i = 0; i < kCount; ++i) {
            ASSERT_EQ(index[i], 0u) << i;
        }
    }
}

} // namespace
} // namespace tavorin
