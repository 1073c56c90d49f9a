// The collation on generated Tavorin.txt lines, Russian order: the per-line
// work (an ICU sort key before, a prefix of table weights now) and whole
// sorts of a million lines both ways; and a load's split and parse per line.
//
//   tavorin_collation_bench [--benchmark_filter=REGEX] [--benchmark_repetitions=N]

#include "bench/generator.h"
#include "model/base/cp1251.h"
#include "model/file/event_line.h"
#include "model/file/event_list.h"
#include "model/order/fast_collation.h"

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <string_view>
#include <unicode/ucol.h>
#include <vector>

namespace {

using tavorin::CollationStrength;
using tavorin::FastCollation;

constexpr const char* kLocale = "ru";

// The lines of a generated file of `records` records, in its random order.
struct Lines {
    std::string bytes;
    std::vector<std::string_view> views;
};

const Lines& GeneratedLines(std::uint64_t records) {
    static std::map<std::uint64_t, Lines> made;
    Lines& lines = made[records];
    if (lines.views.empty()) {
        tavorin::bench::GenerateOptions options;
        options.records = records;
        lines.bytes = tavorin::bench::GenerateFileBytes(options);
        std::string_view rest = lines.bytes;
        for (std::size_t end; (end = rest.find("\r\n")) != std::string_view::npos;) {
            lines.views.push_back(rest.substr(0, end));
            rest.remove_prefix(end + 2);
        }
    }
    return lines;
}

const FastCollation& IgnoreCase() {
    static const FastCollation collation(kLocale, CollationStrength::IgnoreCase);
    [[maybe_unused]] static const bool built = collation.usesTables(); // not in a timed loop
    return collation;
}

tavorin::SortOrder SortedOrder(const std::vector<std::string_view>& lines) {
    return IgnoreCase().sort(lines.size(), [&](std::uint32_t i) { return lines[i]; });
}

// What a sort paid per line before: the whole ICU sort key.
void IcuSortKeyPerLine(benchmark::State& state) {
    const auto& lines = GeneratedLines(100000).views;
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(kLocale, &status);
    ucol_setStrength(collator, UCOL_SECONDARY);
    std::u16string utf16;
    std::uint8_t key[512];
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string_view line = lines[next++ % lines.size()];
        tavorin::Cp1251ToUtf16(line, utf16);
        benchmark::DoNotOptimize(ucol_getSortKey(
            collator, utf16.data(), static_cast<int32_t>(utf16.size()), key, sizeof key));
    }
    ucol_close(collator);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(IcuSortKeyPerLine);

// What it pays now: the prefix of primary weights.
void PrefixPerLine(benchmark::State& state) {
    const auto& lines = GeneratedLines(100000).views;
    const FastCollation& collation = IgnoreCase();
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(collation.prefix(lines[next++ % lines.size()]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PrefixPerLine);

// One comparison of two lines in random order, and of a line with the next in
// sorted order (long shared beginnings, as the one-pass check of a saved file
// meets them).
void CompareLines(benchmark::State& state) {
    const auto& lines = GeneratedLines(100000).views;
    tavorin::SortOrder order(lines.size());
    if (state.range(0) == 1) {
        order = SortedOrder(lines);
    } else {
        for (std::uint32_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
    }
    const FastCollation& collation = IgnoreCase();
    std::size_t next = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(collation.compare(lines[order[next - 1]], lines[order[next]]));
        next = next + 1 < order.size() ? next + 1 : 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CompareLines)->ArgName("sorted")->Arg(0)->Arg(1);

// The tables for a locale whose contractions are already listed (the first
// collation of a locale in a process also lists them: a few milliseconds).
void BuildTables(benchmark::State& state) {
    IgnoreCase();
    for (auto _ : state) {
        const FastCollation collation(kLocale, CollationStrength::CaseSensitive);
        benchmark::DoNotOptimize(collation.usesTables());
    }
}
BENCHMARK(BuildTables)->Unit(benchmark::kMillisecond);

enum class Way { IcuKeys, Tables };

// A million lines in the generator's random order, or already sorted as a
// file saved before would be, bytes in that order too (the one-pass check).
void SortMillion(benchmark::State& state) {
    const auto way = static_cast<Way>(state.range(0));
    const bool sorted = state.range(1) == 1;
    const auto& generated = GeneratedLines(1000000).views;
    std::string sortedBytes;
    std::vector<std::string_view> lines = generated;
    if (sorted) {
        const auto order = SortedOrder(generated);
        sortedBytes.reserve(GeneratedLines(1000000).bytes.size());
        for (const auto i : order) {
            sortedBytes += generated[i];
        }
        std::size_t at = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            lines[i] = std::string_view(sortedBytes).substr(at, generated[order[i]].size());
            at += lines[i].size();
        }
    }
    const tavorin::TextAt textAt = [&](std::uint32_t i) { return lines[i]; };
    const FastCollation& collation = IgnoreCase();
    for (auto _ : state) {
        benchmark::DoNotOptimize(way == Way::Tables
                                     ? collation.sort(lines.size(), textAt)
                                     : collation.sortByIcuKeys(lines.size(), textAt));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(SortMillion)
    ->ArgNames({"tables", "sorted"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

// The load's work per line beside the collation's: the split of the file into
// lines, and the parse of a shown row's fields.
void SplitPerLine(benchmark::State& state) {
    const Lines& lines = GeneratedLines(100000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tavorin::EventList::FromBytes(lines.bytes).size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.views.size()));
}
BENCHMARK(SplitPerLine)->Unit(benchmark::kMillisecond);

void ParsePerLine(benchmark::State& state) {
    const auto& lines = GeneratedLines(100000).views;
    std::size_t next = 1; // line 0 is the country
    for (auto _ : state) {
        benchmark::DoNotOptimize(tavorin::ParseFields(lines[next]));
        next = next + 1 < lines.size() ? next + 1 : 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ParsePerLine);

BENCHMARK_MAIN();
