#include "model/base/errors.h"
#include "model/base/fast_paths.h"
#include "model/view/country_view.h"
#include "model/view/document.h"
#include "model/view/read_ahead.h"
#include "tests/model/test_files.h"
#include "tests/model/view_checks.h"

#include <gtest/gtest.h>
#include <optional>

namespace tavorin {
namespace {

using test::DataFileTest;

std::vector<std::string> Lines(const Document& document) {
    const auto views = document.list().lines();
    return {views.begin(), views.end()};
}

// The paths in force with the read ahead on or plain, the others as they are.
FastPaths WithReadAhead(bool on) {
    FastPaths paths = CurrentFastPaths();
    const auto bit = std::uint32_t{1} << static_cast<std::uint32_t>(Trick::ReadAhead);
    paths.plain = on ? paths.plain & ~bit : paths.plain | bit;
    return paths;
}

// The read ahead on, also in the run with every trick plain.
class ReadAheadTest : public DataFileTest {
    FastPathsScope readAhead_{WithReadAhead(true)};
};

// Told of a document's news, as another window would be.
struct LoadNews : DocumentListener {
    void documentReloaded() override { ++reloads; }
    void saveStateChanged(SaveState state) override { states.push_back(state); }
    int reloads = 0;
    std::vector<SaveState> states;
};

// What a load means, with no view built over it (as every command of the
// command line loads) and through the read ahead alike: the blank record
// lines go and the list is Changed, or it is Saved; everyone but the one who
// asked hears of the reload.
TEST_F(ReadAheadTest, LoadDropsBlankRecordLinesAndSetsTheCleanPoint) {
    const struct {
        const char* what;
        std::string file;
        std::vector<std::string> lines;
        SaveState state;
    } cases[] = {
        {"no blank line",
         "RUS\r\n01 07 RUS 1 1991      X\r\n",
         {"RUS", "01 07 RUS 1 1991      X"},
         SaveState::Saved},
        {"blank lines among the records",
         "RUS\r\n\r\n01 07 RUS 1 1991      X\r\n   \r\n\t\x01\r\n05 01 ALL 0           Y\r\n\r\n",
         {"RUS", "01 07 RUS 1 1991      X", "05 01 ALL 0           Y"},
         SaveState::Changed},
        {"a blank default country stays",
         "  \r\n\r\n01 07 RUS 1 1991      X\r\n",
         {"  ", "01 07 RUS 1 1991      X"},
         SaveState::Changed},
    };
    for (const auto& c : cases) {
        for (const bool early : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (early ? ", read ahead" : ", plain"));
            writeFile(c.file);
            Document document(file());
            LoadNews reader;
            LoadNews other;
            const Subscription readerHears = document.addListener(reader);
            const Subscription otherHears = document.addListener(other);
            document.addLine("12 31 ALL 0           Z"); // Changed before the load
            std::optional<ReadAhead> ahead;
            if (early) {
                ahead.emplace(file());
            }
            document.load(ahead ? &*ahead : nullptr, &reader);
            EXPECT_EQ(Lines(document), c.lines);
            EXPECT_EQ(document.saveState(), c.state);
            EXPECT_EQ(reader.reloads, 0);
            EXPECT_EQ(other.reloads, 1);
            EXPECT_EQ(other.states.back(), c.state);

            document.save("RUS");
            EXPECT_EQ(document.saveState(), SaveState::Saved);
            std::string saved = "RUS\r\n";
            for (std::size_t i = 1; i < c.lines.size(); ++i) {
                saved += c.lines[i] + "\r\n";
            }
            EXPECT_EQ(fileBytes(), saved) << "the blank lines are gone for good";
        }
    }
}

// A read started ahead gives the load that takes it exactly what a plain
// read gives, and only that one: a load after it reads the file again, and
// finds no rows left over.
TEST_F(ReadAheadTest, NextLoadTakesItsResult) {
    writeFile("RUS\r\n01 07 RUS 1 1991      X\r\n");
    ReadAhead ahead(file());
    EXPECT_TRUE(ahead.pending());
    Document early(file());
    early.load(&ahead);
    EXPECT_FALSE(ahead.pending());
    Document plain(file());
    plain.load();
    EXPECT_EQ(Lines(early), Lines(plain));
    EXPECT_EQ(Lines(early), (std::vector<std::string>{"RUS", "01 07 RUS 1 1991      X"}));

    writeFile("BLR\r\n");
    early.load(&ahead);
    EXPECT_EQ(Lines(early), std::vector<std::string>{"BLR"});
    EXPECT_FALSE(ahead.takeRows("RUS").has_value());
}

// What the read ahead found is what the guard of the next save compares with.
TEST_F(ReadAheadTest, SaveIsGuardedByTheFileAsReadAhead) {
    writeFile("RUS\r\n");
    ReadAhead ahead(file());
    Document document(file());
    document.load(&ahead);
    document.addLine("01 07 RUS 1 1991      X");
    writeFile("BLR\r\n"); // another program, after the read
    EXPECT_THROW(document.save("RUS"), FileChangedError);
    EXPECT_EQ(fileBytes(), "BLR\r\n");
}

// An error of the read, ahead or not, comes out of the load: the list is the
// empty one that may never be saved, and no one hears of a reload.
TEST_F(ReadAheadTest, ErrorComesOutOfTheLoad) {
    writeFile("x");
    const std::filesystem::path inTheWay = file() / "Tavorin.txt"; // its folder is a file
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "read ahead" : "plain");
        Document document(inTheWay);
        LoadNews news;
        const Subscription hears = document.addListener(news);
        std::optional<ReadAhead> ahead;
        EXPECT_NO_THROW(ahead.emplace(inTheWay));
        EXPECT_THROW(document.load(early ? &*ahead : nullptr), FileError);
        EXPECT_TRUE(document.list().readFailed());
        EXPECT_EQ(news.reloads, 0);
        EXPECT_TRUE(news.states.empty());
    }
}

// What a view shows after a load, everything a window reads of it.
struct Shown {
    std::vector<std::string> keys, names, countries;
    std::optional<std::size_t> selected, count;
    bool dirty = false;
    std::string error; // the load's ConversionError, if any
    bool operator==(const Shown&) const = default;
};

Shown LoadShown(const std::filesystem::path& file, bool ahead, std::string_view country,
                std::int32_t startMonth) {
    Document document(file);
    std::optional<ReadAhead> early;
    if (ahead) {
        early.emplace(file); // as the editor starts; plain, it reads in LoadEvents
    }
    CountryView view(document);
    Shown shown;
    try {
        view.LoadEvents(country, startMonth, early ? &*early : nullptr);
    } catch (const ConversionError& error) {
        shown.error = error.what();
    }
    shown.keys = test::RowKeys(view);
    shown.names = test::RowNames(view);
    shown.countries = view.countries();
    shown.selected = view.selectedRow();
    shown.count = view.shownRecordCount();
    shown.dirty = view.dirty();
    return shown;
}

// The rows of the default country are built on the read's own thread; the
// first load takes them and must show exactly what it would have built.
TEST_F(ReadAheadTest, ViewOfTheRowsBuiltAheadIsTheViewOfAPlainLoad) {
    const std::string records = "RUS\r\n"
                                "05 09 RUS 1 1945      victory\r\n"
                                "   \r\n"
                                "01 07 BLR 1           christmas\r\n"
                                "05 01 ALL 0           spring\r\n"
                                "03 08 ALL 0           women\r\n"
                                "05 09 RUS 0 2000      also victory\r\n"
                                "13 01 UKR 0           odd month\r\n";
    const struct {
        const char* what;
        std::string file;
        std::string country;
        std::int32_t startMonth;
    } cases[] = {
        {"the default country, starting in May", records, "", 5},
        {"no start month", records, "", 0},
        {"a month no row has", records, "", 13},
        {"another country", records, "BLR", 1},
        {"a month that is no integer", records + "xx 01 RUS 0           bad\r\n", "", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.file);
        const Shown plain = LoadShown(file(), false, c.country, c.startMonth);
        const Shown ahead = LoadShown(file(), true, c.country, c.startMonth);
        EXPECT_EQ(ahead.keys, plain.keys);
        EXPECT_EQ(ahead.names, plain.names);
        EXPECT_EQ(ahead.countries, plain.countries);
        EXPECT_EQ(ahead.selected, plain.selected);
        EXPECT_EQ(ahead.count, plain.count);
        EXPECT_EQ(ahead.dirty, plain.dirty);
        EXPECT_EQ(ahead.error, plain.error);
        EXPECT_FALSE(plain.names.empty());
    }
}

// Plain, the editor's early read starts nothing: no rows wait to be taken,
// and the load shows what the read ahead would have shown. The rows built
// ahead go once, and only to a view of their own country.
TEST_F(ReadAheadTest, PlainReadsWhenTheWindowLoads) {
    writeFile("RUS\r\n05 09 RUS 1 1945      victory\r\n05 01 ALL 0           spring\r\n");
    const Shown ahead = LoadShown(file(), true, "", 5);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "read ahead" : "plain");
        const FastPathsScope paths(WithReadAhead(on));
        ReadAhead early(file());
        EXPECT_EQ(early.pending(), on);
        Document document(file());
        document.load(&early);
        EXPECT_EQ(early.takeRows("RUS").has_value(), on);
        EXPECT_FALSE(early.takeRows("RUS").has_value()) << "taken once";
        EXPECT_EQ(LoadShown(file(), true, "", 5), ahead);
    }
    ReadAhead early(file());
    Document document(file());
    document.load(&early);
    EXPECT_FALSE(early.takeRows("BLR").has_value());
    EXPECT_FALSE(early.takeRows("RUS").has_value()) << "let go once asked for another country";
}

} // namespace
} // namespace tavorin
