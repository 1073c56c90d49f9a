/*
 * Checks the calendar arithmetic, then the marks and the event list that a year's calendar gets
 * from a country view. The arithmetic tests compare fixed dates with known answers. The others
 * load one marked list into the view, build YearMarks for a year from its rows, and turn the marks
 * back into names or into YearEvents. Marks hold row positions rather than the events themselves,
 * so they are built anew after each change to the view and read against the rows they came from.
 */
#include "model/view/year_view.h"
#include "tests/model/view_checks.h"

#include <gtest/gtest.h>

namespace tavorin::test {
namespace {

// The century years hold both halves of the Gregorian rule: 1900 divides by 100 but not by 400, so
// its February has 28 days, while 2000 divides by 400 and has 29.
TEST(CalendarArithmetic, DaysInMonth) {
    const struct {
        int year, month, days;
    } cases[] = {
        {2023, 2, 28}, {2024, 2, 29},  {1900, 2, 28}, {2000, 2, 29},
        {2023, 4, 30}, {2023, 12, 31}, {1, 1, 31},    {9999, 12, 31},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    }
}

// The dates around the end of February show the leap day's shift: 1 March is day 31 + 28 + 1 = 60
// in 2023 and day 61 in 2024. Weekdays run from 0 for Monday to 6 for Sunday, so the weekend is 5
// and 6.
TEST(CalendarArithmetic, DayOfYearAndWeekday) {
    const struct {
        int year, month, day;
        int dayOfYear;
        int weekday; // 0 Monday
    } cases[] = {
        {2024, 1, 1, 1, 0},   {2023, 1, 1, 1, 6},     {2023, 3, 1, 60, 2},    {2024, 3, 1, 61, 4},
        {2024, 2, 29, 60, 3}, {2023, 12, 31, 365, 6}, {2024, 12, 31, 366, 1}, {2000, 2, 29, 60, 1},
        {1900, 3, 1, 60, 3},  {1, 1, 1, 1, 0},        {9999, 12, 31, 365, 4}, {2025, 5, 9, 129, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                     std::to_string(c.day));
        EXPECT_EQ(DayOfYear(c.year, c.month, c.day), c.dayOfYear);
        EXPECT_EQ(WeekdayFromMonday(c.year, c.month, c.day), c.weekday);
        EXPECT_EQ(IsWeekend(c.year, c.month, c.day), c.weekday >= 5);
    }
}

// For RUS the view shows, in this order: christmas, leap, women, april31,
// victory, parade, constitution, month13.
const std::string kMarkedList = "RUS\r\n"
                                "05 09 RUS 0           parade\r\n"
                                "05 09 ALL 1 1945      victory\r\n"
                                "02 29 RUS 0           leap\r\n"
                                "03 08 ALL 0      2005 women\r\n"
                                "12 12 RUS 1 1993      constitution\r\n"
                                "01 07 RUS 1 1991 0000 christmas\r\n"
                                "01 07 BLR 1           other country\r\n"
                                "04 31 RUS 1           april31\r\n"
                                "13 01 RUS 1           month13\r\n";

class YearMarksTest : public ViewTest {
protected:
    // The base class subscribes the observer first, so the load below is itself checked for
    // properly paired notifications. The file has to be written before LoadEvents reads it.
    void SetUp() override {
        ViewTest::SetUp();
        writeFile(kMarkedList);
        view_.LoadEvents("", 0);
    }

    // Positions index the view's present rows. Marks taken before a row was inserted or removed
    // would give the names of other rows here.
    Strings namesOn(const YearMarks& marks, int month, int day) const {
        Strings names;
        for (const std::size_t position : marks.on(month, day).positions) {
            names.emplace_back(view_.row(position).field(Name));
        }
        return names;
    }

    // Every marked day of the year, as "month/day: names".
    Strings allMarks(const YearMarks& marks) const {
        Strings days;
        for (int month = 1; month <= kMonthsInYear; ++month) {
            // Only days the year really has are visited, so a mark wrongly kept for 4/31 or 13/1
            // would not show up in this text; DatesTheYearLacksAreUnmarked asks for those
            // directly.
            for (int day = 1; day <= DaysInMonth(marks.year(), month); ++day) {
                if (!marks.on(month, day).marked()) {
                    continue;
                }
                std::string text = std::to_string(month) + "/" + std::to_string(day) + ":";
                for (const std::string& name : namesOn(marks, month, day)) {
                    text += " " + name;
                }
                days.push_back(text);
            }
        }
        return days;
    }
};

// The first year of a row counts and the second does not: victory (1945) is marked in 1945 but not
// in 1944, and women (until 2005) in 2004 but not in 2005. The 0000 of christmas sets no end, so
// it is still marked in 2005.
TEST_F(YearMarksTest, MarksTheDaysTheShownEventsOccurOn) {
    const struct {
        int year;
        Strings days;
    } cases[] = {
        {1944, {"2/29: leap", "3/8: women", "5/9: parade"}},
        {1945, {"3/8: women", "5/9: victory parade"}},
        {1993, {"1/7: christmas", "3/8: women", "5/9: victory parade", "12/12: constitution"}},
        {2004,
         {"1/7: christmas", "2/29: leap", "3/8: women", "5/9: victory parade",
          "12/12: constitution"}},
        {2005, {"1/7: christmas", "5/9: victory parade", "12/12: constitution"}},
        {1900, {"3/8: women", "5/9: parade"}}, // no 29 February in a century year
        {2000,
         {"1/7: christmas", "2/29: leap", "3/8: women", "5/9: victory parade",
          "12/12: constitution"}},
    };
    // One ShownDates serves all the years, so a year's marks must not depend on the years asked
    // for before it. MarksOfYear, called afresh for each year, has to agree.
    const ShownDates dates(view_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        const YearMarks marks = dates.marksOf(c.year);
        EXPECT_EQ(marks.year(), c.year);
        EXPECT_EQ(allMarks(marks), c.days);
        EXPECT_EQ(allMarks(MarksOfYear(view_, c.year)), c.days);
    }
}

TEST_F(YearMarksTest, ADayIsADayOffWhenAnyOfItsEventsIs) {
    // In 2004 women is still in force, so 3/8 tests a marked working day and not merely an empty
    // one.
    const YearMarks marks = MarksOfYear(view_, 2004);
    EXPECT_TRUE(marks.on(5, 9).dayOff);                     // a day off beside a working-day event
    EXPECT_FALSE(marks.on(3, 8).dayOff);                    // a working-day event only
    EXPECT_TRUE(marks.on(12, 12).dayOff);                   // a day off only
    EXPECT_FALSE(marks.on(5, 10).dayOff);                   // no event
    EXPECT_FALSE(MarksOfYear(view_, 1944).on(5, 9).dayOff); // victory not yet introduced
}

TEST_F(YearMarksTest, DatesTheYearLacksAreUnmarked) {
    const YearMarks marks = MarksOfYear(view_, 2023);
    // The list has rows for the first three dates, which must leave no mark in 2023. The last
    // three lie outside any month or year, and asking for them must give an unmarked day too.
    for (const auto& [month, day] : {std::pair{2, 29}, {4, 31}, {13, 1}, {0, 1}, {1, 0}, {1, 32}}) {
        EXPECT_FALSE(marks.on(month, day).marked()) << month << "/" << day;
    }
}

TEST_F(YearMarksTest, RowsWhoseDateDoesNotConvertAreLeftOut) {
    EventFields fields{"ab", "09", "RUS", "1", "", "", "bad month"};
    view_.addEvent("ab 09 RUS 1           bad month", "ab09RUS", fields);
    fields = {"05", "zz", "RUS", "1", "", "", "bad day"};
    view_.addEvent("05 zz RUS 1           bad day", "05zzRUS", fields);
    // Eight rows were loaded, as BLR's is not shown, and two added. Both bad rows are thus in the
    // view, and it is the marks that pass over them.
    EXPECT_EQ(view_.rowCount(), 10u);
    EXPECT_EQ(allMarks(MarksOfYear(view_, 2005)),
              (Strings{"1/7: christmas", "5/9: victory parade", "12/12: constitution"}));
}

TEST_F(YearMarksTest, PositionsFollowTheListAfterAChange) {
    // The key 0101ALL sorts before 0107RUS, so the new row takes position 0 and christmas moves
    // from 0 to 1.
    view_.addEvent("01 01 ALL 1           new year", "0101ALL",
                   {"01", "01", "ALL", "1", "", "", "new year"});
    const YearMarks marks = MarksOfYear(view_, 2004);
    EXPECT_EQ(marks.on(1, 1).positions, std::vector<std::size_t>{0});
    EXPECT_EQ(namesOn(marks, 1, 7), Strings{"christmas"});
    EXPECT_EQ(namesOn(marks, 5, 9), (Strings{"victory", "parade"}));
}

// The year's list: the marks' events, by date, those of a day in list order.
TEST_F(YearMarksTest, EventsOfYearAreTheMarkedOnesInDateOrder) {
    // An event's last value is its own day-off flag, not the day's: on 5/9/2004 parade stays false
    // beside victory, although the marks call the whole day off. Victory comes first because the
    // view orders by key, ALL before RUS, whatever the order in the file.
    const struct {
        int year;
        std::vector<YearEvent> events;
    } cases[] = {
        {1944,
         {{2, 29, 1, "leap", "RUS", false},
          {3, 8, 2, "women", "ALL", false},
          {5, 9, 1, "parade", "RUS", false}}},
        {2004,
         {{1, 7, 2, "christmas", "RUS", true},
          {2, 29, 6, "leap", "RUS", false},
          {3, 8, 0, "women", "ALL", false},
          {5, 9, 6, "victory", "ALL", true},
          {5, 9, 6, "parade", "RUS", false},
          {12, 12, 6, "constitution", "RUS", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(EventsOfYear(view_, MarksOfYear(view_, c.year)), c.events);
    }
}

// A row added at the front moves every position on: the names still match.
TEST_F(YearMarksTest, EventsOfYearFollowTheListAfterAChange) {
    view_.addEvent("12 31 ALL 0           eve  ", "1231ALL",
                   {"12", "31", "ALL", "0", "", "", "eve  "});
    view_.addEvent("01 01 ALL 1           new year", "0101ALL",
                   {"01", "01", "ALL", "1", "", "", "new year"});
    const std::vector<YearEvent> events = EventsOfYear(view_, MarksOfYear(view_, 2005));
    Strings names;
    for (const YearEvent& event : events) {
        names.push_back(event.name);
    }
    // The row was added as "eve" with two trailing blanks, and the event's name comes without
    // them. Women is absent because it ended in 2005, and leap because 2005 has no 29 February.
    EXPECT_EQ(names,
              (Strings{"new year", "christmas", "victory", "parade", "constitution", "eve"}));
}

// An added row of another country stays in the list until the next load;
// the calendar still shows the view's country and ALL only. The view tells
// codes apart by letter case, and so does the calendar.
TEST_F(YearMarksTest, RowsOfOtherCountriesAreLeftOut) {
    const struct {
        const char* country;
        bool marked;
    } cases[] = {{"BLR", false}, {"rus", false}, {"RUS", true}, {"ALL", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country);
        view_.LoadEvents("", 0); // the file again, without the last case's row
        const std::string country = c.country;
        view_.addEvent("08 24 " + country + " 1           added", "0824" + country,
                       {"08", "24", country, "1", "", "", "added"});
        // The added row is in the view in all four cases, so a missing mark below comes from the
        // calendar's own choice of countries.
        ASSERT_EQ(view_.rowCount(), 9u);
        const YearMarks marks = MarksOfYear(view_, 2004);
        EXPECT_EQ(namesOn(marks, 8, 24), c.marked ? Strings{"added"} : Strings{});
        EXPECT_EQ(marks.on(8, 24).dayOff, c.marked);
        // The added row falls between parade and constitution and moves the latter from position 6
        // to 7. A row left out of the marks must still be counted, or this would name the wrong
        // row.
        EXPECT_EQ(namesOn(marks, 12, 12), Strings{"constitution"}); // after the added row
    }
}

} // namespace
} // namespace tavorin::test
