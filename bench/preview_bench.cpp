// The import preview as the window builds it for a calendar's 20,000 events
// against a 100,000-line list: the plan and the lists it fills, on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
//   tavorin_preview_bench [--benchmark_filter=REGEX] [--benchmark_repetitions=N]

#include "bench/import_source.h"
#include "model/view/country_view.h"
#include "model/view/document.h"
#include "ui/import.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>

namespace {

constexpr std::uint64_t kListRecords = 100000;
constexpr std::uint64_t kSourceRecords = 20000;

// The list loaded as the main window loads it, from a file of its own.
struct LoadedImport {
    QTemporaryDir folder;
    std::unique_ptr<tavorin::Document> document;
    std::unique_ptr<tavorin::CountryView> view;
    tavorin::SourceRecords source;
};

LoadedImport& Loaded(bool imported) {
    static std::unique_ptr<LoadedImport> made[2];
    std::unique_ptr<LoadedImport>& import = made[imported ? 1 : 0];
    if (!import) {
        import = std::make_unique<LoadedImport>();
        tavorin::bench::ImportSource source =
            tavorin::bench::MakeImportSource(kListRecords, kSourceRecords, imported);
        const std::string file = import->folder.filePath("Tavorin.txt").toStdString();
        std::ofstream(file, std::ios::binary) << source.listBytes;
        import->document = std::make_unique<tavorin::Document>(file);
        import->view = std::make_unique<tavorin::CountryView>(*import->document);
        import->view->LoadEvents("", 0);
        import->source = std::move(source.source);
    }
    return *import;
}

void Preview(benchmark::State& state, bool imported) {
    LoadedImport& import = Loaded(imported);
    tavorin::ui::ImportDialog dialog;
    dialog.show(); // a hidden view would skip laying out and drawing its items
    for (auto _ : state) {
        dialog.preview(*import.view,
                       {import.source, QString::fromLatin1(tavorin::bench::kImportCountry)});
        QCoreApplication::processEvents(); // the lists lay out and draw their items
    }
    state.counters["added"] = static_cast<double>(dialog.plan().added.size());
    state.counters["skipped"] = static_cast<double>(dialog.plan().skipped.size());
}

// Nearly every event to be added: the list of records to add is the large one.
void PreviewNewEvents(benchmark::State& state) {
    Preview(state, false);
}
BENCHMARK(PreviewNewEvents)->Unit(benchmark::kMillisecond);

// The same calendar a second time: every event in the list of skipped ones.
void PreviewImportedEvents(benchmark::State& state) {
    Preview(state, true);
}
BENCHMARK(PreviewImportedEvents)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
