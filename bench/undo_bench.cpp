// tavorin-undo-bench: a large import added, undone and redone through the
// main list's own Qt model and a shown table, as the window's history does it.
//
//   tavorin-undo-bench FILE IMPORTED [RUNS]
//
// Loads FILE for its default country, then RUNS times: adds IMPORTED events
// of that country and ALL (one history step), undoes and redoes it, and
// undoes it again for the next run. Prints the medians:
//   rows=R imported=I add_ms=A undo_ms=U redo_ms=D undo_x=U/A redo_x=D/A
// Runs on any Qt platform; QT_QPA_PLATFORM=offscreen needs no display.

#include "bench/generator.h"
#include "model/view/country_view.h"
#include "model/view/editing.h"
#include "ui/event_table_model.h"
#include "ui/undo_commands.h"

#include <QApplication>
#include <QTableView>
#include <QUndoStack>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Events spread over the year, half for the shown country and half for ALL,
// so that every one of them becomes a row of the view.
std::vector<tavorin::Event> ImportedEvents(std::size_t count, const std::string& country) {
    tavorin::bench::SplitMix64 random(7);
    std::vector<tavorin::Event> events;
    events.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        tavorin::Event event;
        event.month = static_cast<int>(random.below(12)) + 1;
        event.day = static_cast<int>(random.below(28)) + 1;
        event.country = i % 2 == 0 ? country : std::string(tavorin::kAllCountries);
        event.dayOff = random.chance(20);
        event.name = "Imported " + std::to_string(i);
        events.push_back(std::move(event));
    }
    return events;
}

int Run(const std::string& file, std::size_t imported, int runs) {
    tavorin::Document document(file);
    tavorin::CountryView view(document);
    view.LoadEvents({}, 0);
    tavorin::ui::EventTableModel model(view);
    QTableView table;
    table.setModel(&model);
    table.resize(713, 364);
    table.show();
    QApplication::processEvents();
    const std::size_t rows = view.rowCount();
    const std::vector<tavorin::Event> events =
        ImportedEvents(imported, std::string(view.shownCountry()));

    QUndoStack history;
    std::vector<double> adds, undos, redos;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        history.push(new tavorin::ui::EditCommand(view, tavorin::AddEvents(view, events)));
        QApplication::processEvents();
        adds.push_back(MillisecondsSince(start));

        start = Clock::now();
        history.undo();
        QApplication::processEvents();
        undos.push_back(MillisecondsSince(start));

        start = Clock::now();
        history.redo();
        QApplication::processEvents();
        redos.push_back(MillisecondsSince(start));

        history.undo();
        QApplication::processEvents();
        if (view.rowCount() != rows) {
            std::fprintf(stderr, "the undo left %zu rows of %zu\n", view.rowCount(), rows);
            return 1;
        }
    }
    const double add = Median(adds);
    const double undo = Median(undos);
    const double redo = Median(redos);
    std::printf("rows=%zu imported=%zu add_ms=%.1f undo_ms=%.1f redo_ms=%.1f undo_x=%.2f "
                "redo_x=%.2f\n",
                rows, imported, add, undo, redo, undo / add, redo / add);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: tavorin-undo-bench FILE IMPORTED [RUNS]\n");
        return 2;
    }
    try {
        const int runs = argc > 3 ? std::max(1, std::stoi(argv[3])) : 3;
        return Run(argv[1], static_cast<std::size_t>(std::stoul(argv[2])), runs);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
