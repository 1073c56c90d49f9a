// The import preview's plan: a calendar's 20,000 events checked against a
// 100,000-line list, as the preview plans them for the country in its box.
//
//   tavorin_import_bench [--benchmark_filter=REGEX] [--benchmark_repetitions=N]

#include "bench/import_source.h"
#include "exchange/import.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

constexpr std::uint64_t kListRecords = 100000;
constexpr std::uint64_t kSourceRecords = 20000;

struct Import {
    tavorin::EventList list;
    tavorin::SourceRecords source;
};

const Import& MadeImport(bool imported) {
    static Import made[2];
    Import& import = made[imported ? 1 : 0];
    if (import.list.empty()) {
        tavorin::bench::ImportSource source =
            tavorin::bench::MakeImportSource(kListRecords, kSourceRecords, imported);
        import.list = tavorin::EventList::FromBytes(std::move(source.listBytes));
        import.source = std::move(source.source);
    }
    return import;
}

void Plan(benchmark::State& state, bool imported, const std::string& country) {
    const Import& import = MadeImport(imported);
    std::size_t added = 0;
    for (auto _ : state) {
        const tavorin::ImportPlan plan =
            tavorin::PlanImport(import.list, import.source, {country, false});
        added = plan.added.size();
        benchmark::DoNotOptimize(plan);
    }
    state.counters["added"] = static_cast<double>(added);
    state.SetItemsProcessed(state.iterations() *
                            static_cast<std::int64_t>(import.source.records.size()));
}

// New events: nearly all of them are added.
void PlanNewEvents(benchmark::State& state) {
    Plan(state, false, tavorin::bench::kImportCountry);
}
BENCHMARK(PlanNewEvents)->Unit(benchmark::kMillisecond);

// The same calendar a second time: every event is skipped as listed.
void PlanImportedEvents(benchmark::State& state) {
    Plan(state, true, tavorin::bench::kImportCountry);
}
BENCHMARK(PlanImportedEvents)->Unit(benchmark::kMillisecond);

// A code of two characters, as while the box is typed into: refused once.
void PlanForAShortCode(benchmark::State& state) {
    Plan(state, false, "RU");
}
BENCHMARK(PlanForAShortCode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
