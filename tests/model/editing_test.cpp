/*
 * Drives adding, editing, deleting and importing events through a loaded view, and checks that the
 * rows, the lines of the list, the selection and the news to the observer stay in step. Rows stand
 * in date order while new lines go to the end of the list, so a row finds its record by its
 * LineRef and not by its position. An edit or a delete works on the selected row, which a test
 * must select first unless an add has just done so. The edit records returned by an import are
 * then played backwards and forwards to show that undo and redo restore the same state.
 */
#include "model/base/errors.h"
#include "model/view/editing.h"
#include "tests/model/view_checks.h"

#include <gtest/gtest.h>

namespace tavorin::test {
namespace {

// The events these tests enter were all introduced in 2000.
constexpr const char* k2000 = "2000";

// The loaded list has five lines: the default country at 0, victory at 1, christmas at 2, women at
// 3 and constitution at 4. The view shows three of them, since christmas belongs to BLR; row
// positions and line numbers therefore differ, which the tests rely on.
class EditingTest : public ViewTest {
protected:
    // The base is set up first, and the file must be written before LoadEvents reads it. Nothing
    // is selected after the load, so tests that edit or delete select a row themselves.
    void SetUp() override {
        ViewTest::SetUp();
        writeFile(kFourRecords);
        view_.LoadEvents("RUS", 0); // women, victory, constitution
    }

    // These cases look at the rows, the lines and the file an edit leaves;
    // what it returns for taking it back is undo_test's.
    void apply(ApplyMode mode, const EventEntry& entry) {
        static_cast<void>(ApplyEvent(view_, mode, entry));
    }

    // Copies the lines into strings of their own, so a list taken before an edit can be compared
    // with the one after it.
    std::vector<std::string> listLines() const {
        const auto lines = view_.list().lines();
        return {lines.begin(), lines.end()};
    }

    // Answers the confirmation with the given value, checking its wording on the way. The result
    // is true when DeleteEvent returns a record of the deletion, and false when the user declines
    // or no row is selected; an exception passes through to the caller.
    bool deleteAnswering(bool answer) {
        return DeleteEvent(view_,
                           [&](const Question& question) {
                               ++questions_;
                               EXPECT_EQ(question.title, "Удаление");
                               EXPECT_EQ(question.text, "Вы хотите удалить это событие?");
                               return answer;
                           })
            .has_value();
    }

    // Tells a declined delete from one that never asked, since both return false.
    int questions_ = 0;
};

// April 12 falls between March 8 and May 9, so the row goes in at position 1. It is shown although
// the view is of RUS and the event is of KAZ.
TEST_F(EditingTest, AddPutsTheRowInOrderAndAppendsTheLine) {
    EventEntry entry = Entry(4, 12, "KAZ", "  space day ", k2000);
    entry.nonWorking = true;
    entry.yearWithdrawn = "20 1";
    apply(ApplyMode::Add, entry);

    EXPECT_EQ(RowNames(view_), (Strings{"women", "space day", "victory", "constitution"}));
    EXPECT_EQ(view_.selectedRow(), 1u);
    EXPECT_TRUE(view_.selectionNeedsScroll());
    EXPECT_EQ(view_.shownRecordCount(), 4u);
    // The line goes to the end whatever its date. The blanks around the name are cut, but the one
    // inside the year "20 1" stays.
    EXPECT_EQ(listLines().back(), "04 12 KAZ 1 2000 20 1 space day");
    EXPECT_EQ(view_.countries().back(), "KAZ");
    EXPECT_TRUE(view_.dirty());
    EXPECT_EQ(observer_.listChanges, 1);
    // An insertion at one position is reported, so a window can add that row alone.
    EXPECT_EQ(observer_.inserted, std::vector<std::size_t>{1});
    ExpectRowsOwnTheirRecords(view_);
}

// The edit works on the row the add selected. Moving it to December 30 puts it last, after
// December 12, yet the request to scroll left by the add is withdrawn.
TEST_F(EditingTest, OnlyTheAddedRowIsScrolledTo) {
    apply(ApplyMode::Add, Entry(2, 2, "RUS", "added", k2000));
    ASSERT_TRUE(view_.selectionNeedsScroll());
    apply(ApplyMode::Edit, Entry(12, 30, "RUS", "edited", k2000));
    EXPECT_EQ(view_.selectedRow(), 3u);
    EXPECT_FALSE(view_.selectionNeedsScroll());
}

// The add selects its row, so the delete needs no selectRow. The lines end as they began, but
// dirty records that changes were made and does not compare contents; both steps count as list
// changes.
TEST_F(EditingTest, AddThenDeleteLeavesTheListButDirty) {
    const Strings before = listLines();
    apply(ApplyMode::Add, Entry(2, 2, "RUS", "x", k2000));
    EXPECT_TRUE(deleteAnswering(true));
    EXPECT_EQ(listLines(), before);
    EXPECT_TRUE(view_.dirty());
    EXPECT_EQ(observer_.listChanges, 2);
}

// ApplyEvent itself does not refuse a duplicate. The save sorts by month and day across countries,
// so the hidden christmas record is written too and comes first.
TEST_F(EditingTest, TwoIdenticalAddsSaveTwoLines) {
    apply(ApplyMode::Add, Entry(2, 2, "RUS", "twice", k2000));
    apply(ApplyMode::Add, Entry(2, 2, "RUS", "twice", k2000));
    view_.SaveEvents("RUS");
    EXPECT_EQ(fileBytes(), "RUS\r\n"
                           "01 07 BLR 1           christmas\r\n"
                           "02 02 RUS 0 2000      twice\r\n"
                           "02 02 RUS 0 2000      twice\r\n"
                           "03 08 ALL 0           women\r\n"
                           "05 09 RUS 1 1945      victory\r\n"
                           "12 12 RUS 1 1993      constitution\r\n");
    EXPECT_FALSE(view_.dirty());
}

// Each pair in moved is the old and the new position. Victory starts at 1: December 31 takes it
// past constitution to 2, and January 1 takes it to 0. April 1 is a new key that still sorts
// between women and constitution, so no move is reported.
TEST_F(EditingTest, EditMovesTheRowOnlyWhenItsKeyChanges) {
    const struct {
        std::string name;
        EventEntry entry;
        std::string line;
        Strings names;
        std::size_t selected;
        std::vector<std::pair<std::size_t, std::size_t>> moved;
    } cases[] = {
        {"SameKey",
         Entry(5, 9, "RUS", "renamed", k2000),
         "05 09 RUS 0 2000      renamed",
         {"women", "renamed", "constitution"},
         1,
         {}},
        {"LaterMonth",
         Entry(12, 31, "RUS", "moved", k2000),
         "12 31 RUS 0 2000      moved",
         {"women", "constitution", "moved"},
         2,
         {{1, 2}}},
        {"EarlierDay",
         Entry(1, 1, "ALL", "first", k2000),
         "01 01 ALL 0 2000      first",
         {"first", "women", "constitution"},
         0,
         {{1, 0}}},
        {"NewKeySamePlace",
         Entry(4, 1, "RUS", "april", k2000),
         "04 01 RUS 0 2000      april",
         {"women", "april", "constitution"},
         1,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No case saves, so loading again drops the edit of the case before and brings back the
        // original rows. The observer keeps its list of moves across loads, which is why it is
        // cleared by hand.
        view_.LoadEvents("RUS", 0);
        observer_.moved.clear();
        view_.selectRow(1); // victory, line 1
        // Taken before the edit because the row may move; afterwards it must still be the line of
        // the row at the new position.
        const LineRef line = view_.row(1).line();
        apply(ApplyMode::Edit, c.entry);

        EXPECT_EQ(RowNames(view_), c.names);
        EXPECT_EQ(view_.selectedRow(), c.selected);
        EXPECT_FALSE(view_.selectionNeedsScroll());
        EXPECT_EQ(observer_.moved, c.moved);
        EXPECT_EQ(view_.row(c.selected).line(), line);
        EXPECT_EQ(view_.list().line(line), c.line);
        EXPECT_EQ(listLines()[1], c.line) << "the line left its place";
        EXPECT_EQ(listLines().size(), 5u);
        EXPECT_TRUE(view_.dirty());
        ExpectRowsOwnTheirRecords(view_);
    }
}

// Deleting women shifts constitution from row 2 to row 1 and its text from index 3 + 1 to 3 in the
// list. The edit must go by the LineRef the row holds, or it would change another record.
TEST_F(EditingTest, EditAfterDeleteChangesOnlyItsOwnRecord) {
    view_.selectRow(0); // women, line 3
    ASSERT_TRUE(deleteAnswering(true));
    view_.selectRow(1); // constitution, line 4
    apply(ApplyMode::Edit, Entry(12, 12, "RUS", "changed", k2000));
    EXPECT_EQ(listLines(),
              (Strings{"RUS", "05 09 RUS 1 1945      victory", "01 07 BLR 1           christmas",
                       "12 12 RUS 0 2000      changed"}));
    ExpectRowsOwnTheirRecords(view_);
}

TEST_F(EditingTest, EditAfterSaveChangesItsOwnRecord) {
    view_.SaveEvents("RUS"); // the list is re-sorted
    view_.selectRow(1);      // victory, now line 3
    apply(ApplyMode::Edit, Entry(5, 9, "RUS", "victory day", k2000));
    view_.SaveEvents("RUS");
    EXPECT_EQ(fileBytes(), "RUS\r\n"
                           "01 07 BLR 1           christmas\r\n"
                           "03 08 ALL 0           women\r\n"
                           "05 09 RUS 0 2000      victory day\r\n"
                           "12 12 RUS 1 1993      constitution\r\n");
}

// After a reload whose read failed, the rows stay but their lines are gone.
TEST_F(EditingTest, EditOrDeleteWithoutItsLineThrowsAndChangesNothing) {
    view_.selectRow(0);
    // A directory under the file's own name makes the read fail with FileError.
    std::filesystem::remove(file());
    std::filesystem::create_directory(file());
    EXPECT_THROW(view_.LoadEvents("RUS", 0), FileError);
    EXPECT_THROW(ApplyEvent(view_, ApplyMode::Edit, Entry(1, 1, "RUS", "x", k2000)),
                 ListIndexError);
    EXPECT_THROW(deleteAnswering(true), ListIndexError);
    EXPECT_EQ(RowNames(view_), (Strings{"women", "victory", "constitution"}));
    EXPECT_EQ(view_.selectedRow(), 0u);
    EXPECT_TRUE(view_.list().empty());
    EXPECT_FALSE(view_.dirty());
}

// A fresh load selects no row, so there is no line to edit and the call throws instead of adding
// one.
TEST_F(EditingTest, EditWithoutSelectionThrows) {
    EXPECT_THROW(ApplyEvent(view_, ApplyMode::Edit, Entry(1, 1, "RUS", "x", k2000)),
                 ListIndexError);
    EXPECT_EQ(listLines().size(), 5u);
    EXPECT_FALSE(view_.dirty());
}

// The selection stays at the same position, now held by the next row. After the last row, 2, is
// deleted it falls back to 1, and when no rows are left it is empty.
TEST_F(EditingTest, DeleteSelectsTheRowThatTookItsPlace) {
    const struct {
        std::string name;
        std::vector<std::size_t> deletions; // selected position before each delete
        Strings names;
        std::optional<std::size_t> selected;
    } cases[] = {
        {"First", {0}, {"victory", "constitution"}, 0},
        {"Middle", {1}, {"women", "constitution"}, 1},
        {"Last", {2}, {"women", "victory"}, 1},
        {"OnlyRow", {0, 0, 0}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view_.LoadEvents("RUS", 0);
        for (const std::size_t position : c.deletions) {
            view_.selectRow(position);
            EXPECT_TRUE(deleteAnswering(true));
        }
        EXPECT_EQ(RowNames(view_), c.names);
        EXPECT_EQ(view_.selectedRow(), c.selected);
        EXPECT_EQ(view_.shownRecordCount(), c.names.size());
        // The size still counts the default country and the hidden christmas line, so deleting all
        // three rows leaves 2.
        EXPECT_EQ(view_.list().size(), 5 - c.deletions.size());
        ExpectRowsOwnTheirRecords(view_);
    }
}

// The first call would answer yes, but without a selected row the question is never put. The
// second asks once and is declined.
TEST_F(EditingTest, DeclinedOrUnselectedDeleteChangesNothing) {
    EXPECT_FALSE(deleteAnswering(true));
    EXPECT_EQ(questions_, 0) << "asked without a selected row";
    view_.selectRow(1);
    EXPECT_FALSE(deleteAnswering(false));
    EXPECT_EQ(questions_, 1);
    EXPECT_EQ(view_.rowCount(), 3u);
    EXPECT_EQ(listLines().size(), 5u);
    EXPECT_FALSE(view_.dirty());
    EXPECT_EQ(observer_.listChanges, 0);
}

// Three records as an import brings them: another country's, one of the
// shown country's, and one that lands first.
std::vector<Event> ImportedEvents() {
    // The events are not in date order. The last one given lands in the first row, so selecting
    // the last event added cannot be mistaken for selecting the bottom row.
    return {
        {2, 23, "KAZ", true, 1945, std::nullopt, "army"},
        {6, 12, "RUS", false, 1992, 2050, "russia"},
        {1, 1, "ALL", true, std::nullopt, std::nullopt, "new year"},
    };
}

// Rows are merged by date while the lines are appended in the order given. The row selected at the
// end is that of new year, the last event, at position 0.
TEST_F(EditingTest, AddEventsAddsEachAsTheDialogWouldAndSelectsTheLast) {
    view_.selectRow(2); // constitution
    // The load has already reported counts and resets. The counts are cleared and the resets
    // noted, so that what follows belongs to the import alone.
    observer_.shownCounts.clear();
    const int resets = observer_.resets;
    const std::vector<EditRecord> edits = AddEvents(view_, ImportedEvents());

    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(RowNames(view_),
              (Strings{"new year", "army", "women", "victory", "russia", "constitution"}));
    EXPECT_EQ(listLines(),
              (Strings{"RUS", "05 09 RUS 1 1945      victory", "01 07 BLR 1           christmas",
                       "03 08 ALL 0           women", "12 12 RUS 1 1993      constitution",
                       "02 23 KAZ 1 1945      army", "06 12 RUS 0 1992 2050 russia",
                       "01 01 ALL 1           new year"}));
    EXPECT_EQ(view_.selectedRow(), 0u);
    EXPECT_EQ(view_.row(0).line(), edits.back().line);
    EXPECT_TRUE(view_.selectionNeedsScroll());
    // KAZ is new and goes to the end; RUS and ALL are already there and are not repeated.
    EXPECT_EQ(view_.countries(), (Strings{"RUS", "BLR", "ALL", "KAZ"}));
    EXPECT_TRUE(view_.dirty());
    EXPECT_TRUE(observer_.inserted.empty());
    EXPECT_EQ(observer_.resets, resets + 1) << "told as one change";
    EXPECT_EQ(observer_.shownCounts, std::vector<std::size_t>{6}) << "one count for the lot";
    ExpectRowsOwnTheirRecords(view_);
    // Each record names its line and holds the text written there, which is what a redo needs.
    for (const EditRecord& edit : edits) {
        EXPECT_EQ(edit.kind, EditRecord::Kind::Add);
        EXPECT_EQ(view_.list().line(edit.line), edit.textAfter);
    }
}

// Undone backwards, the records give back the list, the rows, the selection
// and the count as they were; redone forwards, the import again.
TEST_F(EditingTest, AddEventsUndoneBackwardsRestoresTheList) {
    const struct {
        std::string name;
        std::optional<std::size_t> selected;
    } cases[] = {{"NoSelection", std::nullopt}, {"RowSelected", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(kFourRecords);
        view_.LoadEvents("RUS", 0);
        // An empty value clears the selection, so the first case checks that undo returns to no
        // selection at all.
        view_.selectRow(c.selected);
        const Strings lines = listLines();
        const Strings keys = RowKeys(view_);

        const std::vector<EditRecord> edits = AddEvents(view_, ImportedEvents());
        const Strings importedLines = listLines();
        const Strings importedKeys = RowKeys(view_);
        // Each undo expects the state its own edit left, so the last edit must be taken back
        // first. Undoing the first add at the end brings back the selection from before the
        // import.
        for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
            UndoEdit(view_, *edit);
            ExpectRowsOwnTheirRecords(view_);
        }
        EXPECT_EQ(listLines(), lines);
        EXPECT_EQ(RowKeys(view_), keys);
        EXPECT_EQ(view_.selectedRow(), c.selected);
        EXPECT_EQ(view_.shownRecordCount(), keys.size());

        for (const EditRecord& edit : edits) {
            RedoEdit(view_, edit);
        }
        EXPECT_EQ(listLines(), importedLines);
        EXPECT_EQ(RowKeys(view_), importedKeys);
        // The last redo is that of new year, so its row is selected again, as after the import.
        EXPECT_EQ(view_.selectedRow(), 0u);
        ExpectRowsOwnTheirRecords(view_);
    }
}

// An import that continues records of the list: their lines take the new
// texts, the new records come after, and one step takes it all back.
TEST_F(EditingTest, ApplyImportContinuesLinesAndAddsAsOneStep) {
    // Two changed lines and three new events give five edit records, the changes first: 0 and 1
    // are edits, 2 to 4 are adds.
    view_.selectRow(1); // victory
    const Strings lines = listLines();
    const int resets = observer_.resets;
    const std::vector<LineChange> changes = {
        {1, "05 09 RUS 1 1945 2030 victory"},   // shown
        {2, "01 07 BLR 1      2030 christmas"}, // another country's
    };
    const std::vector<EditRecord> edits = ApplyImport(view_, changes, ImportedEvents());

    ASSERT_EQ(edits.size(), 5u);
    EXPECT_EQ(edits[0].kind, EditRecord::Kind::Edit);
    EXPECT_EQ(edits[0].textBefore, "05 09 RUS 1 1945      victory");
    EXPECT_EQ(edits[4].kind, EditRecord::Kind::Add);
    EXPECT_EQ(listLines(),
              (Strings{"RUS", "05 09 RUS 1 1945 2030 victory", "01 07 BLR 1      2030 christmas",
                       "03 08 ALL 0           women", "12 12 RUS 1 1993      constitution",
                       "02 23 KAZ 1 1945      army", "06 12 RUS 0 1992 2050 russia",
                       "01 01 ALL 1           new year"}));
    // The imported new year and army stand before women, so victory has moved from position 1 to 3
    // and is looked up by its line.
    const auto victory = view_.positionOfLine(1);
    ASSERT_TRUE(victory);
    EXPECT_EQ(view_.row(*victory).fields()[YearWithdrawn], "2030");
    EXPECT_EQ(observer_.resets, resets + 1) << "told as one change";
    ExpectRowsOwnTheirRecords(view_);
    const Strings importedLines = listLines();

    // UndoEdits takes the records in the order they were made, unlike UndoEdit above, where the
    // caller goes backwards.
    UndoEdits(view_, edits);
    EXPECT_EQ(listLines(), lines);
    EXPECT_EQ(view_.list().line(2), "01 07 BLR 1           christmas");
    ExpectRowsOwnTheirRecords(view_);
    RedoEdits(view_, edits);
    EXPECT_EQ(listLines(), importedLines);
    ExpectRowsOwnTheirRecords(view_);
    UndoEdits(view_, edits);
    EXPECT_EQ(listLines(), lines);

    // Only continued records: the last of them is selected.
    const std::vector<EditRecord> alone = ApplyImport(view_, {changes.data(), 1}, {});
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(view_.selectedRow(), view_.positionOfLine(1));
    const std::vector<LineChange> gone = {{99, "x"}};
    EXPECT_THROW(static_cast<void>(ApplyImport(view_, gone, {})), ListIndexError);
    EXPECT_EQ(view_.list().line(1), "05 09 RUS 1 1945 2030 victory");
}

// The first two events would fit and the last does not. None may remain in the list, so a failure
// must come before the first one is added.
TEST_F(EditingTest, AddEventsOfNothingOrOfAnUnfitEventChangesNothing) {
    view_.selectRow(1);
    // The load has already reported a count, so the test compares with this number and not with
    // zero.
    const std::size_t countsShown = observer_.shownCounts.size();
    EXPECT_TRUE(AddEvents(view_, {}).empty());
    std::vector<Event> unfit = ImportedEvents();
    unfit.back().month = 100; // two positions cannot hold it
    EXPECT_THROW(AddEvents(view_, unfit), std::out_of_range);

    EXPECT_EQ(RowNames(view_), (Strings{"women", "victory", "constitution"}));
    EXPECT_EQ(listLines().size(), 5u);
    EXPECT_EQ(view_.selectedRow(), 1u);
    EXPECT_FALSE(view_.dirty());
    EXPECT_EQ(observer_.listChanges, 0);
    EXPECT_EQ(observer_.shownCounts.size(), countsShown);
}

// Month and day in an entry count from zero, so "05 09" gives 4 and 8. Zero or a number out of
// range, such as month 13 or day 32, gives -1 for nothing chosen. A year of 0000 becomes four
// blanks, and a short one is filled up to four characters. A flag of 2 does not count as a day
// off.
TEST(EntryFromRow, ReadsTheRowAsTheLoadDid) {
    const struct {
        std::string line;
        EventEntry entry;
    } cases[] = {
        {"05 09 RUS 1 1945 0000 victory", {"RUS", "victory", 4, 8, true, "1945", "    "}},
        {"12 31 ALL 0 19 1      x", {"ALL", "x", 11, 30, false, "19 1", "    "}},
        {"00 00 ALL 0", {"ALL", "", -1, -1, false, "    ", "    "}},
        {"13 32 ALL 2 1", {"ALL", "", -1, -1, false, "1   ", "    "}},
        {"05 9  ALL 1", {"ALL", "", 4, 8, true, "    ", "    "}},
        {"-1 +1 abc", {"abc", "", -1, 0, false, "    ", "    "}},
    };
    for (const auto& c : cases) {
        const EventRow row(ParseFields(c.line), 0);
        EXPECT_EQ(EntryFromRow(row), c.entry) << c.line;
    }
}

// The month "5x" begins with a digit but is not read as 5: the whole field must be a number. The
// row itself can be built, and the error comes when the entry is read from it.
TEST(EntryFromRow, BadNumbersThrow) {
    const EventRow row("", {"5x", "01", "ALL", "0", "", "", "n"}, 0);
    EXPECT_THROW(EntryFromRow(row), ConversionError);
}

} // namespace
} // namespace tavorin::test
