#include "model/country_view.h"
#include "model/document.h"
#include "model/errors.h"
#include "model/fast_paths.h"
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

// A read started ahead gives the next Read() exactly what a plain read gives,
// and only that one: the Read() after it reads the file again.
TEST_F(ReadAheadTest, NextReadTakesItsResult) {
    writeFile("RUS\r\n01 07 RUS 1 1991      X\r\n");
    Document ahead(file());
    ahead.ReadAhead();
    ahead.ReadAhead(); // a second call starts nothing new
    ahead.Read();
    Document plain(file());
    plain.Read();
    EXPECT_EQ(Lines(ahead), Lines(plain));
    EXPECT_EQ(Lines(ahead), (std::vector<std::string>{"RUS", "01 07 RUS 1 1991      X"}));

    writeFile("BLR\r\n");
    ahead.Read();
    EXPECT_EQ(Lines(ahead), std::vector<std::string>{"BLR"});
}

// What the read ahead found is what the guard of the next save compares with.
TEST_F(ReadAheadTest, SaveIsGuardedByTheFileAsReadAhead) {
    writeFile("RUS\r\n");
    Document document(file());
    document.ReadAhead();
    document.Read();
    document.addLine("01 07 RUS 1 1991      X");
    writeFile("BLR\r\n"); // another program, after the read
    EXPECT_THROW(document.Save("RUS"), FileChangedError);
    EXPECT_EQ(fileBytes(), "BLR\r\n");
}

// An error of the read ahead comes out of Read(), as a plain read's would:
// the list is the empty one that may never be saved.
TEST_F(ReadAheadTest, ErrorComesOutOfRead) {
    writeFile("x");
    Document document(file() / "Tavorin.txt"); // its folder is a file
    EXPECT_NO_THROW(document.ReadAhead());
    EXPECT_THROW(document.Read(), FileError);
    EXPECT_TRUE(document.list().readFailed());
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
    if (ahead) {
        document.ReadAhead(); // as the editor starts; plain, it reads in LoadEvents
    }
    CountryView view(document);
    Shown shown;
    try {
        view.LoadEvents(country, startMonth);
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
// and the load shows what the read ahead would have shown.
TEST_F(ReadAheadTest, PlainReadsWhenTheWindowLoads) {
    writeFile("RUS\r\n05 09 RUS 1 1945      victory\r\n05 01 ALL 0           spring\r\n");
    const Shown ahead = LoadShown(file(), true, "", 5);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "read ahead" : "plain");
        const FastPathsScope paths(WithReadAhead(on));
        Document document(file());
        document.ReadAhead();
        document.Read();
        EXPECT_EQ(document.takeRowsBuiltAhead("RUS").has_value(), on);
        EXPECT_EQ(LoadShown(file(), true, "", 5), ahead);
    }
}

} // namespace
} // namespace tavorin
