#pragma once
// Checks shared by the country view and editing tests.

#include "model/calendar/event_entry.h"
#include "model/order/collation.h"
#include "model/view/country_view.h"
#include "tests/model/test_files.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavorin::test {

using Strings = std::vector<std::string>;

// Checks every begin/end pair against the view as an item view would see it,
// and counts the notifications, the document's ListChanged among them (which
// must never come inside a row's pair).
class CheckingObserver : public ViewObserver, public DocumentListener {
public:
    explicit CheckingObserver(const CountryView& view) : view_(view) {}

    void beginResetRows() override { open("reset"); }
    void endResetRows() override {
        close("reset");
        ++resets;
    }
    void beginInsertRow(std::size_t position) override {
        open("insert");
        countBefore_ = view_.rowCount();
        EXPECT_LE(position, countBefore_);
        position_ = position;
    }
    void endInsertRow() override {
        close("insert");
        EXPECT_EQ(view_.rowCount(), countBefore_ + 1);
        inserted.push_back(position_);
    }
    void beginRemoveRow(std::size_t position) override {
        open("remove");
        countBefore_ = view_.rowCount();
        ASSERT_LT(position, countBefore_);
        line_ = view_.row(position).line();
        position_ = position;
    }
    void endRemoveRow() override {
        close("remove");
        EXPECT_EQ(view_.rowCount(), countBefore_ - 1);
        for (std::size_t i = 0; i < view_.rowCount(); ++i) {
            EXPECT_NE(view_.row(i).line(), line_) << "removed row still shown";
        }
        removed.push_back(position_);
    }
    void beginMoveRow(std::size_t from, std::size_t to) override {
        open("move");
        EXPECT_NE(from, to);
        ASSERT_LT(from, view_.rowCount());
        ASSERT_LT(to, view_.rowCount());
        line_ = view_.row(from).line();
        position_ = to;
        moved.emplace_back(from, to);
    }
    void endMoveRow() override {
        close("move");
        EXPECT_EQ(view_.row(position_).line(), line_) << "moved row not where announced";
    }
    void rowChanged(std::size_t position) override {
        EXPECT_TRUE(pending_.empty());
        EXPECT_LT(position, view_.rowCount());
        changed.push_back(position);
    }
    void saveStateChanged(SaveState state) override {
        // A batch of edits is told as one reset, and its edits change the list
        // inside it; a single row's change is told around the list's change.
        EXPECT_TRUE(pending_.empty() || pending_ == "reset")
            << "the list changed inside " << pending_;
        if (state == SaveState::Changed) {
            ++listChanges;
        }
    }
    void recordCountShown(std::size_t count) override {
        EXPECT_EQ(count, view_.rowCount());
        shownCounts.push_back(count);
    }
    void selectionChanged() override { ++selectionChanges; }
    void countriesChanged() override { ++countryChanges; }

    bool idle() const { return pending_.empty(); }

    int resets = 0;
    int listChanges = 0;
    int selectionChanges = 0;
    int countryChanges = 0;
    std::vector<std::size_t> inserted;
    std::vector<std::size_t> removed;
    std::vector<std::pair<std::size_t, std::size_t>> moved;
    std::vector<std::size_t> changed;
    std::vector<std::size_t> shownCounts;

private:
    void open(const std::string& what) {
        EXPECT_EQ(pending_, "") << what << " begun inside " << pending_;
        pending_ = what;
    }
    void close(const std::string& what) {
        EXPECT_EQ(pending_, what);
        pending_.clear();
    }

    const CountryView& view_;
    std::string pending_;
    std::size_t countBefore_ = 0;
    std::size_t position_ = 0;
    LineRef line_ = kNoLine;
};

// Every row designates a present line holding its own fields, and the rows
// are in ascending key order.
inline void ExpectRowsOwnTheirRecords(const CountryView& view) {
    for (std::size_t position = 0; position < view.rowCount(); ++position) {
        const EventRow& row = view.row(position);
        ASSERT_TRUE(view.list().contains(row.line())) << "row " << position;
        const ParsedLine parsed = Parse(view.list().line(row.line()));
        EXPECT_EQ(parsed.fields, row.fields()) << "row " << position;
        EXPECT_EQ(parsed.key, row.key()) << "row " << position;
        if (position > 0) {
            EXPECT_LE(CompareCaseSensitive(view.row(position - 1).key(), row.key()), 0)
                << "rows " << position - 1 << " and " << position << " out of order";
        }
    }
}

inline std::vector<std::string> RowKeys(const CountryView& view) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < view.rowCount(); ++i) {
        keys.emplace_back(view.row(i).key());
    }
    return keys;
}

// Four records, unsorted; for RUS the view shows women, victory, constitution.
inline const std::string kFourRecords = "RUS\r\n"
                                        "05 09 RUS 1 1945      victory\r\n"
                                        "01 07 BLR 1           christmas\r\n"
                                        "03 08 ALL 0           women\r\n"
                                        "12 12 RUS 1 1993      constitution\r\n";

// The dialog's entry for an event; four blanks are no year.
inline EventEntry Entry(int month, int day, std::string country, std::string name,
                        std::string yearIntroduced = "    ") {
    EventEntry entry;
    entry.month = month - 1;
    entry.day = day - 1;
    entry.country = std::move(country);
    entry.name = std::move(name);
    entry.yearIntroduced = std::move(yearIntroduced);
    return entry;
}

inline std::vector<std::string> RowNames(const CountryView& view) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < view.rowCount(); ++i) {
        names.emplace_back(view.row(i).field(Name));
    }
    return names;
}

// A view over the test folder's document, watched by a CheckingObserver; a
// test that leaves a begin without its end fails.
class ViewTest : public DataFileTest {
protected:
    void SetUp() override {
        viewSubscription_ = view_.addObserver(observer_);
        documentSubscription_ = document_.addListener(observer_);
    }
    void TearDown() override { EXPECT_TRUE(observer_.idle()) << "a change was left open"; }

    Document document_{file()};
    CountryView view_{document_};
    CheckingObserver observer_{view_};
    Subscription viewSubscription_;
    Subscription documentSubscription_;
};

} // namespace tavorin::test
