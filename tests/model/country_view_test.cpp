/*
 * Runs CountryView against a data file on disk: a test writes bytes, calls LoadEvents with a
 * country and a month, then compares rows, country list, selection and dirty flag, and some tests
 * save and read the bytes back. The case tables reuse one view, so a load there must also replace
 * what the previous one left. The last two tests work without the fixture: one copies and moves
 * EventRow values, the other breaks the order of change notifications.
 */
#include "model/base/errors.h"
#include "model/view/country_view.h"
#include "tests/model/view_checks.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>

namespace tavorin::test {
namespace {

// The records are out of date order, so a view that kept file order would be noticed. "RUS" and
// "rus" differ only in case and must stay two countries.
const std::string kFile = "RUS\r\n"
                          "03 08 ALL 0           women\r\n"
                          "05 09 RUS 1 1945      victory\r\n"
                          "01 07 BLR 1           christmas\r\n"
                          "05 01 ALL 1           spring\r\n"
                          "05 01 rus 0           lower\r\n"
                          "12 12 RUS 1 1993 0000 constitution\r\n";

using CountryViewTest = ViewTest;

TEST_F(CountryViewTest, OnlyTheCountryLine) {
    writeFile("ALL\r\n");
    view_.LoadEvents("", 0);
    EXPECT_EQ(view_.rowCount(), 0u);
    EXPECT_EQ(view_.countries(), Strings{"ALL"});
    EXPECT_EQ(view_.selectedCountry(), 0u);
    EXPECT_EQ(view_.shownRecordCount(), 0u);
    EXPECT_FALSE(view_.dirty());
}

// A missing file loads like an empty one: "ALL" serves as the country, and afterwards the file
// exists with no bytes.
TEST_F(CountryViewTest, MissingFileGivesAnEmptyAllView) {
    EXPECT_EQ(view_.shownCountry(), "ALL"); // before any load lists a country
    view_.LoadEvents("", 0);
    EXPECT_EQ(view_.countries(), Strings{"ALL"});
    EXPECT_EQ(view_.shownCountry(), "ALL");
    EXPECT_EQ(view_.rowCount(), 0u);
    EXPECT_EQ(fileBytes(), "");
}

// A record is shown when its code equals the country or is ALL, sorted by month, day and code. The
// country list holds the shown country, then ALL, then the other codes by first appearance in the
// file. An empty country falls back to the file's first line, and XYZ heads the list although no
// record uses it.
TEST_F(CountryViewTest, ShowsTheCountryAndAllInKeyOrder) {
    const struct {
        std::string country;
        Strings keys;
        Strings countries;
    } cases[] = {
        {"RUS", {"0308ALL", "0501ALL", "0509RUS", "1212RUS"}, {"RUS", "ALL", "BLR", "rus"}},
        {"", {"0308ALL", "0501ALL", "0509RUS", "1212RUS"}, {"RUS", "ALL", "BLR", "rus"}},
        {"BLR", {"0107BLR", "0308ALL", "0501ALL"}, {"BLR", "ALL", "RUS", "rus"}},
        {"rus", {"0308ALL", "0501ALL", "0501rus"}, {"rus", "ALL", "RUS", "BLR"}},
        {"XYZ", {"0308ALL", "0501ALL"}, {"XYZ", "ALL", "RUS", "BLR", "rus"}},
        {"ALL", {"0308ALL", "0501ALL"}, {"ALL", "RUS", "BLR", "rus"}},
    };
    writeFile(kFile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country);
        view_.LoadEvents(c.country, 0);
        EXPECT_EQ(RowKeys(view_), c.keys);
        EXPECT_EQ(view_.countries(), c.countries);
        EXPECT_EQ(view_.shownCountry(), c.countries.front());
        EXPECT_EQ(view_.selectedCountry(), 0u);
        EXPECT_EQ(view_.shownRecordCount(), c.keys.size());
        EXPECT_EQ(view_.selectedRow(), std::nullopt);
        EXPECT_FALSE(view_.dirty());
        ExpectRowsOwnTheirRecords(view_);
    }
    EXPECT_EQ(observer_.resets, static_cast<int>(std::size(cases)));
}

TEST_F(CountryViewTest, RowsShowParsedFields) {
    writeFile(kFile);
    view_.LoadEvents("RUS", 0);
    // Row 3 is 1212RUS; its second year, 0000 in the file, comes out as an empty field.
    EXPECT_EQ(view_.row(3).fields(),
              (EventFields{"12", "12", "RUS", "1", "1993", "", "constitution"}));
}

TEST_F(CountryViewTest, StartMonthSelectsTheFirstRecordOfThatMonthInFileOrder) {
    const struct {
        std::string country;
        std::int32_t month;
        std::optional<std::string> selectedName;
    } cases[] = {
        {"RUS", 5, "victory"}, // before "spring" in the file, after it in the view
        {"RUS", 0, std::nullopt}, {"RUS", 13, std::nullopt},
        {"RUS", 1, std::nullopt}, // January's record is Belarusian
        {"BLR", 1, "christmas"},  {"RUS", 12, "constitution"},
    };
    writeFile(kFile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country + " " + std::to_string(c.month));
        view_.LoadEvents(c.country, c.month);
        const auto selected = view_.selectedRow();
        ASSERT_EQ(selected.has_value(), c.selectedName.has_value());
        EXPECT_EQ(view_.selectionNeedsScroll(), selected.has_value());
        if (selected) {
            EXPECT_EQ(view_.row(*selected).field(Name), *c.selectedName);
        }
    }
}

// Four lines count as blank: two empty, one of spaces, one with a tab and a control character. The
// country line and two records remain, hence the list size of 3. The save then writes the records
// in date order.
TEST_F(CountryViewTest, BlankLinesAreRemovedAndMarkTheListChanged) {
    writeFile("RUS\r\n"
              "02 02 RUS 0           b\r\n"
              "\r\n"
              "   \r\n"
              "\t\x01\r\n"
              "01 01 ALL 0           a\r\n"
              "\r\n");
    view_.LoadEvents("", 0);
    EXPECT_EQ(RowNames(view_), (Strings{"a", "b"}));
    EXPECT_TRUE(view_.dirty());
    EXPECT_EQ(observer_.listChanges, 1) << "once, when the rows are built";
    EXPECT_EQ(view_.list().size(), 3u);
    ExpectRowsOwnTheirRecords(view_);

    view_.SaveEvents("RUS");
    EXPECT_EQ(fileBytes(), "RUS\r\n01 01 ALL 0           a\r\n02 02 RUS 0           b\r\n");
    EXPECT_FALSE(view_.dirty());
}

// Lines are converted in file order, so b and a become rows before "5 " fails; c is never reached
// and BLR stays unlisted. The record count changes only when a load finishes: it is unset at
// start-up and still 4 after the earlier good load. The start-up case must therefore run first, on
// a view that has loaded nothing.
TEST_F(CountryViewTest, ConversionErrorKeepsTheRowsBuiltSoFar) {
    const std::string bad = "RUS\r\n"
                            "02 02 RUS 0           b\r\n"
                            "01 01 ALL 0           a\r\n"
                            "5  03 ALL 0           bad\r\n"
                            "04 04 BLR 0           c\r\n";
    const struct {
        std::string name;
        bool loadGoodFileFirst;
        std::optional<std::size_t> countAfter;
    } cases[] = {{"AtStartUp", false, std::nullopt}, {"OnReload", true, 4u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.loadGoodFileFirst) {
            writeFile(kFile);
            view_.LoadEvents("RUS", 0);
        }
        writeFile(bad);
        try {
            view_.LoadEvents("RUS", 0);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& error) {
            EXPECT_STREQ(error.what(), "'5 ' is not a valid integer value");
        }
        EXPECT_EQ(RowNames(view_), (Strings{"a", "b"}));
        EXPECT_EQ(view_.countries(), (Strings{"RUS", "ALL"}));
        EXPECT_EQ(view_.selectedCountry(), std::nullopt);
        EXPECT_EQ(view_.shownRecordCount(), c.countAfter);
        ExpectRowsOwnTheirRecords(view_);
    }
}

TEST_F(CountryViewTest, ReadErrorKeepsTheViewAndRefusesToSave) {
    writeFile(kFile);
    view_.LoadEvents("RUS", 0);
    const Strings keys = RowKeys(view_);
    std::filesystem::remove(file());
    // A directory in the file's place makes the read fail whatever the user's permissions; its
    // child shows at the end that nothing was replaced.
    std::filesystem::create_directories(file() / "records");

    EXPECT_THROW(view_.LoadEvents("RUS", 0), FileError);
    EXPECT_EQ(RowKeys(view_), keys);
    EXPECT_EQ(view_.countries(), (Strings{"RUS", "ALL", "BLR", "rus"}));
    EXPECT_TRUE(view_.list().readFailed());
    EXPECT_TRUE(view_.list().empty());

    // The failed read left the list empty, so this save stops on an index error. Adding a line
    // gets past that, and the save must still fail, now with FileError.
    EXPECT_THROW(view_.SaveEvents("RUS"), ListIndexError);
    view_.document().addLine("01 01 ALL 0      new");
    EXPECT_THROW(view_.SaveEvents("RUS"), FileError);
    EXPECT_TRUE(std::filesystem::is_directory(file() / "records"));
}

TEST_F(CountryViewTest, RowsKeepTheirRecordsAcrossDeletesAndSaves) {
    writeFile(kFile);
    view_.LoadEvents("RUS", 0);
    // Drop the line of "victory" (line 2): rows of later lines keep theirs.
    view_.removeEvent(view_.row(2).line());
    ExpectRowsOwnTheirRecords(view_);
    // Handles are noted after the delete and compared after the save: each must stay with its
    // record even though saving sorts what it writes.
    std::vector<LineRef> lines;
    for (std::size_t i = 0; i < view_.rowCount(); ++i) {
        lines.push_back(view_.row(i).line());
    }

    view_.SaveEvents("RUS");
    ExpectRowsOwnTheirRecords(view_);
    for (std::size_t i = 0; i < view_.rowCount(); ++i) {
        EXPECT_EQ(view_.row(i).line(), lines[i]) << "a save moves no handle";
    }
    EXPECT_EQ(RowNames(view_), (Strings{"women", "spring", "constitution"}));
}

TEST_F(CountryViewTest, AddCountryCodeKeepsCodesDistinct) {
    writeFile(kFile);
    view_.LoadEvents("RUS", 0);
    // Only the difference from here counts. BLR is already listed, blr is new because case
    // matters, and its repeat adds nothing, so one notification results.
    const int before = observer_.countryChanges;
    view_.AddCountryCode("BLR");
    view_.AddCountryCode("blr");
    view_.AddCountryCode("blr");
    EXPECT_EQ(view_.countries(), (Strings{"RUS", "ALL", "BLR", "rus", "blr"}));
    EXPECT_EQ(observer_.countryChanges, before + 1);
}

// RUS shows four rows, so 3 is the last valid index. Unlike a selection made by a load's start
// month, this one asks for no scrolling.
TEST_F(CountryViewTest, SelectRowOutOfRangeThrows) {
    writeFile(kFile);
    view_.LoadEvents("RUS", 0);
    EXPECT_THROW(view_.selectRow(4), ListIndexError);
    view_.selectRow(3);
    EXPECT_EQ(view_.selectedRow(), 3u);
    EXPECT_FALSE(view_.selectionNeedsScroll());
}

// A row keeps its key and fields inside itself up to 40 bytes and on the heap
// beyond; every copy and move must carry them across that limit both ways and
// leave the source whole (copies) or reusable (moves).
struct RowSample {
    const char* what;
    std::string key;
    EventFields fields;
    LineRef line;

    EventRow row() const { return EventRow(key, fields, line); }
    std::size_t size() const {
        std::size_t total = key.size();
        for (const std::string& field : fields) {
            total += field.size();
        }
        return total;
    }
};

void ExpectRow(const EventRow& row, const RowSample& sample) {
    EXPECT_EQ(row.key(), sample.key);
    for (int field = 0; field < kFieldCount; ++field) {
        EXPECT_EQ(row.field(static_cast<Field>(field)), sample.fields[field]) << "field " << field;
    }
    EXPECT_EQ(row.line(), sample.line);
}

TEST(EventRow, CopiesAndMovesOnBothSidesOfTheInlineLimit) {
    // 23 bytes before the name.
    const RowSample samples[] = {
        {"40 bytes", "0101RUS", {"01", "01", "RUS", "1", "1991", "    ", std::string(17, 'a')}, 1},
        {"41 bytes", "0202BLR", {"02", "02", "BLR", "0", "1944", "2000", std::string(18, 'b')}, 2},
        {"50-byte name",
         "0303UKR",
         {"03", "03", "UKR", "1", "    ", "1999", std::string(50, 'c')},
         3},
    };
    // The key takes 7 bytes and the fields before the name 16, so a 17-byte name gives 40, the
    // last size kept inside the row, and an 18-byte name gives 41, the first on the heap.
    ASSERT_EQ(samples[0].size(), 40u);
    ASSERT_EQ(samples[1].size(), 41u);
    ASSERT_EQ(samples[2].size(), 73u);

    for (const RowSample& sample : samples) {
        SCOPED_TRACE(sample.what);
        const EventRow original = sample.row();
        ExpectRow(original, sample);

        EventRow copy(original);
        ExpectRow(copy, sample);
        ExpectRow(original, sample);

        EventRow moved(std::move(copy));
        ExpectRow(moved, sample);
        copy = original; // a moved-from row takes a new value
        ExpectRow(copy, sample);

        // The second name makes this a self-assignment. A row that freed its storage before
        // reading the source would lose the 41- and 73-byte samples.
        EventRow& same = moved;
        moved = same;
        ExpectRow(moved, sample);
        moved = std::move(same);
        ExpectRow(moved, sample);

        // Over a row of each size, its own included, and back again.
        for (const RowSample& other : samples) {
            SCOPED_TRACE(std::string("over ") + other.what);
            // The loops give nine pairs, such as 73 bytes over 40, where the target must go to the
            // heap, and 40 over 73, where it must come back inside.
            EventRow target = other.row();
            target = original;
            ExpectRow(target, sample);
            ExpectRow(original, sample);
            target = other.row();
            ExpectRow(target, other);

            EventRow source = sample.row();
            target = std::move(source);
            ExpectRow(target, sample);
            source = other.row();
            ExpectRow(source, other);
            target = std::move(source);
            ExpectRow(target, other);
        }
    }
}

// An observer that misbehaves inside a change's begin: the view catches the
// change that would nest or the news that would come inside it, and a begin
// left without its end (its observer threw) is caught at the next change.
TEST(CountryViewDeathTest, ChangesArePairedOneAtATime) {
    if (!kChecksOn) {
        GTEST_SKIP() << "checked in development builds";
    }
    struct Meddler : ViewObserver {
        std::function<void()> inBegin;
        void beginInsertRow(std::size_t /*position*/) override {
            // The action is taken out before it runs, so a change it starts cannot call it again
            // without end.
            if (auto act = std::exchange(inBegin, nullptr)) {
                act();
            }
        }
    };
    // The record has the country loaded below, so adding it inserts a row and reaches
    // beginInsertRow.
    const auto addDay = [](CountryView& view) {
        const std::string text = "02 23 RUS 0           day";
        const ParsedLine parsed = Parse(text);
        view.addEvent(text, parsed.key, parsed.fields);
    };
    const struct {
        const char* what;
        std::function<void(CountryView&)> inBegin;
        const char* caught;
    } cases[] = {
        {"another change begun", addDay, "a change begins once the last one ended"},
        {"a selection told", [](CountryView& view) { view.selectRow(0); },
         "no news inside a change"},
        {"a begin that threw", [](CountryView&) { throw std::runtime_error("observer failed"); },
         "a change begins once the last one ended"},
    };
    const TempFolder folder;
    WriteBytes(folder / "Tavorin.txt", kFile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The statement runs in a child process that must die with the expected text on stderr, so
        // a case cannot disturb the next.
        EXPECT_DEATH(
            {
                Document document(folder / "Tavorin.txt");
                CountryView view(document);
                view.LoadEvents("RUS", 0);
                Meddler meddler;
                meddler.inBegin = [&] { c.inBegin(view); };
                const Subscription watching = view.addObserver(meddler);
                try {
                    // The first two cases die in this call. In the third the exception leaves the
                    // begin without its end and is swallowed, so the second addDay dies.
                    addDay(view);
                } catch (const std::runtime_error&) {
                }
                addDay(view);
            },
            c.caught);
    }
}

} // namespace
} // namespace tavorin::test
