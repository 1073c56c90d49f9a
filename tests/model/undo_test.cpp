// The document and its views as an undo stack will use them: every edit taken
// back and made again, checked against the bytes a save writes; handles that
// survive saves; the named save states; many listeners.

#include "model/base/errors.h"
#include "model/view/editing.h"
#include "tests/model/view_checks.h"

#include <functional>
#include <gtest/gtest.h>

namespace tavorin::test {
namespace {

// The same list as a save writes it.
const std::string kSaved = "RUS\r\n"
                           "01 07 BLR 1           christmas\r\n"
                           "03 08 ALL 0           women\r\n"
                           "05 09 RUS 1 1945      victory\r\n"
                           "12 12 RUS 1 1993      constitution\r\n";

class UndoTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        writeFile(kFourRecords);
        view_.LoadEvents("RUS", 0); // women, victory, constitution
    }

    // Runs one step of a script: "add", "import" (two events at once),
    // "edit", "delete" (of the selected row, first selecting `row`), "move"
    // (an edit that gives the row a later date), "look" (an edit that
    // changes nothing), "undo", "redo", "save". A step's records are undone
    // last first, as the window's history does.
    void step(const std::string& what, std::size_t row = 0) {
        if (what == "undo") {
            ASSERT_FALSE(done_.empty());
            UndoEdits(view_, done_.back());
            undone_.push_back(done_.back());
            done_.pop_back();
        } else if (what == "redo") {
            ASSERT_FALSE(undone_.empty());
            RedoEdits(view_, undone_.back());
            done_.push_back(undone_.back());
            undone_.pop_back();
        } else if (what == "save") {
            view_.SaveEvents("RUS");
        } else {
            if (what == "edit" || what == "move" || what == "look" || what == "delete") {
                view_.selectRow(row);
            }
            done_.push_back(edits(what));
            undone_.clear();
        }
        ExpectRowsOwnTheirRecords(view_);
    }

    std::vector<EditRecord> edits(const std::string& what) {
        if (what == "add") {
            return {ApplyEvent(view_, ApplyMode::Add, Entry(2, 23, "KAZ", "added"))};
        }
        if (what == "import") {
            return AddEvents(view_, {{4, 1, "RUS", false, std::nullopt, std::nullopt, "april"},
                                     {1, 1, "ALL", true, 2000, std::nullopt, "new year"}});
        }
        if (what == "edit") {
            return {ApplyEvent(view_, ApplyMode::Edit, Entry(11, 4, "RUS", "edited"))};
        }
        if (what == "move") {
            return {ApplyEvent(view_, ApplyMode::Edit, Entry(12, 12, "RUS", "moved"))};
        }
        if (what == "look") {
            return {
                ApplyEvent(view_, ApplyMode::Edit, EntryFromRow(view_.row(*view_.selectedRow())))};
        }
        return {*DeleteEvent(view_, [](const Question&) { return true; })};
    }

    std::string savedBytes() {
        view_.SaveEvents("RUS");
        return fileBytes();
    }

    std::vector<std::vector<EditRecord>> done_, undone_; // by step
};

// Each script ends where its steps lead; undoing all that is left brings back
// the file as it was, whatever saves came between.
TEST_F(UndoTest, ScriptsOfEditsUndoAndRedo) {
    const std::string added = "02 23 KAZ 0           added\r\n";
    const std::string edited = "11 04 RUS 0           edited\r\n";
    const std::string imported = "01 01 ALL 1 2000      new year\r\n";
    const std::string importedToo = "04 01 RUS 0           april\r\n";
    const std::string christmas = "01 07 BLR 1           christmas\r\n";
    const std::string women = "03 08 ALL 0           women\r\n";
    const std::string victory = "05 09 RUS 1 1945      victory\r\n";
    const std::string constitution = "12 12 RUS 1 1993      constitution\r\n";
    const struct {
        std::string name;
        std::vector<std::pair<std::string, std::size_t>> steps;
        Strings rows;
        std::string bytes;
    } cases[] = {
        {"AddUndone", {{"add", 0}, {"undo", 0}}, {"women", "victory", "constitution"}, kSaved},
        {"AddRedone",
         {{"add", 0}, {"undo", 0}, {"redo", 0}},
         {"added", "women", "victory", "constitution"},
         "RUS\r\n01 07 BLR 1           christmas\r\n" + added +
             "03 08 ALL 0           women\r\n05 09 RUS 1 1945      victory\r\n"
             "12 12 RUS 1 1993      constitution\r\n"},
        {"EditUndoneAfterASave",
         {{"edit", 1}, {"save", 0}, {"undo", 0}},
         {"women", "victory", "constitution"},
         kSaved},
        {"EditRedoneAfterASave",
         {{"edit", 1}, {"undo", 0}, {"save", 0}, {"redo", 0}},
         {"women", "edited", "constitution"},
         "RUS\r\n01 07 BLR 1           christmas\r\n03 08 ALL 0           women\r\n" + edited +
             "12 12 RUS 1 1993      constitution\r\n"},
        {"DeleteUndoneAfterASave",
         {{"delete", 2}, {"save", 0}, {"undo", 0}},
         {"women", "victory", "constitution"},
         kSaved},
        {"DeleteRedone",
         {{"delete", 0}, {"undo", 0}, {"redo", 0}},
         {"victory", "constitution"},
         "RUS\r\n01 07 BLR 1           christmas\r\n05 09 RUS 1 1945      victory\r\n"
         "12 12 RUS 1 1993      constitution\r\n"},
        {"EverythingUndone",
         {{"add", 0},
          {"edit", 2},
          {"save", 0},
          {"delete", 0},
          {"undo", 0},
          {"undo", 0},
          {"undo", 0}},
         {"women", "victory", "constitution"},
         kSaved},
        {"AddUndoneAcrossASave",
         {{"add", 0}, {"save", 0}, {"undo", 0}},
         {"women", "victory", "constitution"},
         kSaved},
        {"AddRedoneAfterASave",
         {{"add", 0}, {"undo", 0}, {"save", 0}, {"redo", 0}},
         {"added", "women", "victory", "constitution"},
         "RUS\r\n" + christmas + added + women + victory + constitution},
        {"UndoneAndRedoneAcrossTwoSaves",
         {{"delete", 0}, {"save", 0}, {"undo", 0}, {"save", 0}, {"redo", 0}},
         {"victory", "constitution"},
         "RUS\r\n" + christmas + victory + constitution},
        {"RestoredRowEditedBeforeASave",
         {{"delete", 1}, {"undo", 0}, {"edit", 1}},
         {"women", "edited", "constitution"},
         "RUS\r\n" + christmas + women + edited + constitution},
        {"RestoredRowEditedAfterASave",
         {{"delete", 1}, {"save", 0}, {"undo", 0}, {"save", 0}, {"edit", 1}},
         {"women", "edited", "constitution"},
         "RUS\r\n" + christmas + women + edited + constitution},
        {"RestoredRowEditedThenUndone",
         {{"delete", 1}, {"undo", 0}, {"edit", 1}, {"save", 0}, {"undo", 0}},
         {"women", "victory", "constitution"},
         kSaved},
        {"ImportUndoneAsOneStep",
         {{"import", 0}, {"undo", 0}},
         {"women", "victory", "constitution"},
         kSaved},
        {"ImportRedoneAfterASave",
         {{"import", 0}, {"undo", 0}, {"save", 0}, {"redo", 0}},
         {"new year", "women", "april", "victory", "constitution"},
         "RUS\r\n" + imported + christmas + women + importedToo + victory + constitution},
        {"NewEditAfterUndoDropsTheRedo",
         {{"add", 0}, {"undo", 0}, {"delete", 2}},
         {"women", "victory"},
         "RUS\r\n" + christmas + women + victory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(kFourRecords);
        view_.LoadEvents("RUS", 0);
        done_.clear();
        undone_.clear();
        for (const auto& [what, row] : c.steps) {
            step(what, row);
        }
        EXPECT_EQ(RowNames(view_), c.rows);
        EXPECT_EQ(savedBytes(), c.bytes);
    }
}

// A row brought back by undo and edited then changes its own line, before and
// after a save.
TEST_F(UndoTest, RowBroughtBackEditsItsOwnLine) {
    step("delete", 1); // victory
    step("save");
    step("undo");
    ASSERT_EQ(view_.selectedRow(), 1u);
    EXPECT_EQ(view_.row(1).field(Name), "victory");
    step("edit", 1);
    step("save");
    step("undo");
    step("edit", 1);
    EXPECT_EQ(savedBytes(), "RUS\r\n01 07 BLR 1           christmas\r\n"
                            "03 08 ALL 0           women\r\n"
                            "11 04 RUS 0           edited\r\n"
                            "12 12 RUS 1 1993      constitution\r\n");
}

// Undo puts back the selection and the count as they were before the change;
// redo as they were after it.
TEST_F(UndoTest, SelectionAndCountFollow) {
    view_.selectRow(2); // constitution
    step("add");
    EXPECT_EQ(view_.selectedRow(), 0u);
    EXPECT_EQ(view_.shownRecordCount(), 4u);
    step("undo");
    EXPECT_EQ(view_.selectedRow(), 2u);
    EXPECT_EQ(view_.shownRecordCount(), 3u);
    step("redo");
    EXPECT_EQ(view_.selectedRow(), 0u);
    EXPECT_TRUE(view_.selectionNeedsScroll());

    step("delete", 2); // victory, now third
    EXPECT_EQ(view_.selectedRow(), 2u);
    EXPECT_EQ(view_.row(2).field(Name), "constitution");
    step("undo");
    EXPECT_EQ(view_.selectedRow(), 2u);
    EXPECT_EQ(view_.row(2).field(Name), "victory");
    EXPECT_EQ(view_.shownRecordCount(), 4u);
}

// An import's records undone last first end on the row selected before the
// import, with the count as it was; made again in order, on the last added.
TEST_F(UndoTest, ImportUndoneInReverseOrder) {
    view_.selectRow(2); // constitution
    step("import");
    ASSERT_EQ(done_.back().size(), 2u);
    EXPECT_EQ(view_.row(*view_.selectedRow()).field(Name), "new year");
    EXPECT_EQ(view_.shownRecordCount(), 5u);
    step("undo");
    ASSERT_TRUE(view_.selectedRow());
    EXPECT_EQ(view_.row(*view_.selectedRow()).field(Name), "constitution");
    EXPECT_EQ(view_.shownRecordCount(), 3u);
    step("redo");
    EXPECT_EQ(view_.row(*view_.selectedRow()).field(Name), "new year");
    EXPECT_EQ(view_.shownRecordCount(), 5u);
}

// Rows of the same date and country stand in file order. Undo brings a row
// back exactly where it stood among them, not after the last of them; redo
// puts it where the change had put it.
TEST_F(UndoTest, RowsComeBackToTheirOwnPlace) {
    const std::string file = "RUS\r\n"
                             "01 01 ALL 1           a\r\n"
                             "01 01 ALL 1           b\r\n"
                             "01 01 ALL 1           c\r\n"
                             "12 12 RUS 1 1993      constitution\r\n"
                             "12 12 RUS 0           twin\r\n";
    const Strings loaded{"a", "b", "c", "constitution", "twin"};
    const struct {
        std::string name;
        std::vector<std::pair<std::string, std::size_t>> steps;
        Strings rows;
    } cases[] = {
        {"FirstOfThreeDeleted", {{"delete", 0}, {"undo", 0}}, loaded},
        {"MiddleOfThreeDeleted", {{"delete", 1}, {"undo", 0}}, loaded},
        {"FirstOfTwinsDeleted", {{"delete", 3}, {"undo", 0}}, loaded},
        {"DeletedRedoneUndone", {{"delete", 0}, {"undo", 0}, {"redo", 0}, {"undo", 0}}, loaded},
        {"MovedAmongOthersUndone", {{"move", 0}, {"undo", 0}}, loaded},
        {"MovedRedone",
         {{"move", 1}, {"undo", 0}, {"redo", 0}},
         {"a", "c", "constitution", "twin", "moved"}},
        {"MovedRedoneUndone", {{"move", 0}, {"undo", 0}, {"redo", 0}, {"undo", 0}}, loaded},
        {"TwoDeletesUndone", {{"delete", 0}, {"delete", 0}, {"undo", 0}, {"undo", 0}}, loaded},
        {"EditedThenDeletedUndone", {{"move", 2}, {"delete", 4}, {"undo", 0}, {"undo", 0}}, loaded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file);
        view_.LoadEvents("RUS", 0);
        ASSERT_EQ(RowNames(view_), loaded);
        const std::string saved = savedBytes();
        done_.clear();
        undone_.clear();
        for (const auto& [what, row] : c.steps) {
            step(what, row);
        }
        EXPECT_EQ(RowNames(view_), c.rows);
        if (c.rows == loaded) {
            EXPECT_EQ(savedBytes(), saved);
        }
    }
}

// An undone add, edit or import takes its new country code out of the list
// again; redo brings it back. A code the list had already stays.
TEST_F(UndoTest, UndoTakesBackANewCountry) {
    const Strings before{"RUS", "BLR", "ALL"};
    ASSERT_EQ(view_.countries(), before);
    const auto addOf = [this](const char* country) {
        return std::vector<EditRecord>{
            ApplyEvent(view_, ApplyMode::Add, Entry(2, 23, country, "added"))};
    };
    const auto editTo = [this](const char* country) {
        view_.selectRow(1);
        return std::vector<EditRecord>{
            ApplyEvent(view_, ApplyMode::Edit, Entry(2, 23, country, "edited"))};
    };
    const auto importOf = [this](const char* country) {
        return AddEvents(view_, {{4, 1, country, false, std::nullopt, std::nullopt, "one"},
                                 {4, 2, country, false, std::nullopt, std::nullopt, "two"}});
    };
    const struct {
        std::string name;
        std::function<std::vector<EditRecord>()> change;
        Strings after;
    } cases[] = {
        {"AddOfANewCode", [&] { return addOf("XYZ"); }, {"RUS", "BLR", "ALL", "XYZ"}},
        {"AddOfAKnownCode", [&] { return addOf("BLR"); }, before},
        {"EditToANewCode", [&] { return editTo("QQQ"); }, {"RUS", "BLR", "ALL", "QQQ"}},
        {"ImportOfANewCode", [&] { return importOf("KAZ"); }, {"RUS", "BLR", "ALL", "KAZ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(kFourRecords);
        view_.LoadEvents("RUS", 0);
        const std::vector<EditRecord> edits = c.change();
        EXPECT_EQ(view_.countries(), c.after);
        UndoEdits(view_, edits);
        EXPECT_EQ(view_.countries(), before);
        EXPECT_EQ(view_.selectedCountry(), 0u);
        RedoEdits(view_, edits);
        EXPECT_EQ(view_.countries(), c.after);
    }
}

// Looking at a row and applying it unchanged marks the list changed, as
// every Apply does, but leaves nothing to undo; a real edit does.
TEST_F(UndoTest, AnApplyThatChangesNothingIsNoStep) {
    const std::string saved = savedBytes();
    step("look", 1);
    EXPECT_TRUE(document_.dirty());
    EXPECT_TRUE(done_.back().front().changesNothing());
    EXPECT_EQ(savedBytes(), saved);
    step("edit", 1);
    EXPECT_FALSE(done_.back().front().changesNothing());
}

// An import's add, its undo and its redo each reach the observers as one
// reset, not a notification per row.
TEST_F(UndoTest, ImportIsToldAsOneChange) {
    const int resets = observer_.resets;
    step("import");
    EXPECT_EQ(observer_.resets, resets + 1);
    step("undo");
    EXPECT_EQ(observer_.resets, resets + 2);
    step("redo");
    EXPECT_EQ(observer_.resets, resets + 3);
    EXPECT_TRUE(observer_.inserted.empty());
    EXPECT_TRUE(observer_.removed.empty());
    EXPECT_EQ(observer_.shownCounts.back(), view_.rowCount());
    EXPECT_TRUE(view_.selectionNeedsScroll());
    step("undo");
    step("add"); // one record alone is told row by row
    EXPECT_EQ(observer_.inserted.size(), 1u);
    EXPECT_EQ(observer_.resets, resets + 4);
}

TEST_F(UndoTest, UndoOfALineGoneThrowsListIndexError) {
    step("delete", 0);
    EXPECT_THROW(view_.removeEvent(done_.back().front().line), ListIndexError);
    step("undo");
    EXPECT_THROW(view_.restoreEvent(undone_.back().front().line, "", {}), ListIndexError);
}

// Listens to the document's save state.
struct StateLog : DocumentListener {
    void saveStateChanged(SaveState state) override { states.push_back(state); }
    std::vector<SaveState> states;
};

TEST_F(UndoTest, SaveStatesAreNamed) {
    StateLog log;
    const Subscription logged = document_.addListener(log);
    EXPECT_EQ(document_.saveState(), SaveState::Saved);
    step("add");
    document_.historyPushed(1);
    EXPECT_TRUE(document_.dirty());
    step("save");
    EXPECT_FALSE(document_.dirty());
    document_.countrySwitched();
    EXPECT_FALSE(document_.dirty());
    document_.countrySwitched(); // no news
    step("undo");
    document_.historyMoved(0);
    document_.historyMoved(0); // no step moved: no news
    EXPECT_EQ(document_.saveState(), SaveState::Changed);
    document_.discardChanges(); // the next load drops them
    EXPECT_FALSE(document_.dirty());

    writeFile("RUS\r\n\r\n01 01 ALL 0           a\r\n");
    view_.LoadEvents("", 0);
    EXPECT_EQ(document_.saveState(), SaveState::Changed) << "a blank line was dropped";
    writeFile("RUS\r\n01 01 ALL 0           a\r\n");
    view_.LoadEvents("", 0);
    EXPECT_EQ(document_.saveState(), SaveState::Saved);
    EXPECT_EQ(log.states,
              (std::vector<SaveState>{SaveState::Changed, SaveState::Saved, SaveState::Switched,
                                      SaveState::Changed, SaveState::Saved, SaveState::Changed,
                                      SaveState::Saved}));
}

// A second view and a second observer follow every change, whoever makes it.
TEST_F(UndoTest, EveryListenerFollows) {
    CheckingObserver second(view_);
    const Subscription secondWatches = view_.addObserver(second);
    CountryView kazakh(document_);
    CheckingObserver kazakhObserver(kazakh);
    const Subscription kazakhWatched = kazakh.addObserver(kazakhObserver);
    kazakh.LoadEvents("KAZ", 0);
    EXPECT_EQ(RowNames(kazakh), (Strings{"women"}));
    EXPECT_EQ(observer_.resets, 2) << "the other view's read rebuilt this one";

    step("add"); // KAZ
    EXPECT_EQ(RowNames(kazakh), (Strings{"added", "women"}));
    step("delete", 1); // women, an ALL row in both
    EXPECT_EQ(RowNames(kazakh), (Strings{"added"}));
    step("undo");
    EXPECT_EQ(RowNames(kazakh), (Strings{"added", "women"}));
    ExpectRowsOwnTheirRecords(kazakh);
    EXPECT_EQ(second.inserted, observer_.inserted);
    EXPECT_EQ(second.removed, observer_.removed);
    EXPECT_TRUE(second.idle());
    EXPECT_TRUE(kazakhObserver.idle());
}

} // namespace
} // namespace tavorin::test
