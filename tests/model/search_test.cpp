/*
 * Tests searching the shown list by name or by date. Each test starts from a data file written and
 * loaded by the fixture; typed text becomes a RowSearch, which is then either matched against
 * every row or handed to FindRow to step from a selected row. Expected results are positions in
 * the loaded view, so a change to the list or its order changes the tables too.
 */
#include "model/base/cp1251.h"
#include "model/view/search.h"
#include "tests/model/test_files.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tavorin::test {
namespace {

std::string Cp1251(std::u16string_view text) {
    // Throws if the text has a character outside the code page, so a mistake in the test data
    // can't go unnoticed.
    return Utf16ToCp1251(text).value();
}

// Shown for RUS in this order (positions 0..7); the BLR row is not shown.
const std::u16string kList = u"RUS\r\n"
                             u"12 31 ALL 0           Новогодняя ёлка\r\n"
                             u"01 07 RUS 1 1991      Рождество\r\n"
                             u"06 12 RUS 1 1992      День России\r\n"
                             u"11 07 BLR 1           День Октябрьской революции\r\n"
                             u"01 19 RUS 0           Крещение\r\n"
                             u"07 01 RUS 0           Праздник ЕЛКИ\r\n"
                             u"03 08 ALL 1           Женский день\r\n"
                             u"09 01 RUS 0           День знаний\r\n"
                             u"05 09 ALL 1 1945      День Победы\r\n";

class SearchTest : public DataFileTest {
protected:
    void SetUp() override {
        writeFile(Cp1251(kList));
        view_.LoadEvents("", 0);
        // Nine events less the one for BLR. A fatal failure here keeps the test body from running
        // on a wrong list.
        ASSERT_EQ(view_.rowCount(), 8u);
    }

    // The positions of every row the search matches.
    std::vector<std::size_t> matching(const RowSearch& search) const {
        // Asks the search about each row by itself, independently of the stepping in FindRow.
        std::vector<std::size_t> positions;
        for (std::size_t position = 0; position < view_.rowCount(); ++position) {
            if (search.matches(view_.row(position))) {
                positions.push_back(position);
            }
        }
        return positions;
    }

    // Must stay ahead of view_, which is constructed from it. Both exist before SetUp writes the
    // file, so the events come in only with LoadEvents.
    Document document_{file()};
    CountryView view_{document_};
};

using Positions = std::vector<std::size_t>;

// Folding goes byte to byte, and both cases of Ё become a plain е, so either spelling finds the
// other.
TEST(FoldCp1251, LowersLettersAndReadsYoAsYe) {
    const struct {
        char16_t letter;
        char16_t folded;
    } cases[] = {
        {u'A', u'a'}, {u'z', u'z'}, {u'Д', u'д'}, {u'я', u'я'},           {u'Я', u'я'},
        {u'Ё', u'е'}, {u'ё', u'е'}, {u'Е', u'е'}, {u'І', u'і'},           {u'Ў', u'ў'},
        {u'Ґ', u'ґ'}, {u'7', u'7'}, {u'.', u'.'}, {u'\u00B5', u'\u00B5'}, // micro sign: its fold is
                                                                          // not in the code page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Cp1251ToUtf8(Cp1251({&c.letter, 1})));
        EXPECT_EQ(FoldCp1251(Cp1251({&c.letter, 1}).front()), Cp1251({&c.folded, 1}).front());
    }
}

TEST_F(SearchTest, NamesMatchIgnoringCaseAndYo) {
    const struct {
        const char* typed;
        // A name matches when it contains the typed text anywhere. Blanks count: " " finds the
        // names of several words and leaves out positions 0 and 1, which have one word each. Empty
        // or unconvertible text matches no row instead of every row, and raises no error.
        Positions found;
    } cases[] = {
        {"день", {2, 3, 4, 6}},
        {"ДЕНЬ", {2, 3, 4, 6}},
        {"дЕнЬ п", {3}},
        {"ёлк", {5, 7}},
        {"ЕЛК", {5, 7}},
        {"Ёлка", {7}},
        {"рождество", {0}},
        {" ", {2, 3, 4, 5, 6, 7}},
        {"Октябр", {}}, // BLR's row is not in the list
        {"xyz", {}},
        {"День Победы и", {}},
        {"", {}},
        {"中", {}},   // not in the code page: nothing can hold it
        {"\xFF", {}}, // not UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const RowSearch search = RowSearch::FromUtf8(c.typed);
        EXPECT_FALSE(search.isDate());
        EXPECT_EQ(matching(search), c.found);
    }
}

TEST_F(SearchTest, Cp1251BytesMatchAsTheirUtf8Text) {
    const RowSearch search = RowSearch::FromCp1251(Cp1251(u"ЁЛКИ"));
    // Position 7 is left out because its name ends in "ёлка", not "ёлки".
    EXPECT_EQ(matching(search), Positions{5});
}

TEST_F(SearchTest, DayDotMonthFindsThatDate) {
    const struct {
        const char* typed;
        // Decided by form alone: one or two digits, a dot, one or two digits, with blanks allowed
        // around them. "32.01" is therefore a date that no row has, while "7.01.2020" is searched
        // for as a name.
        bool isDate;
        // Day comes first, the reverse of the file's columns: "07.01" is 7 January at position 0,
        // "01.07" is 1 July at position 5.
        Positions found;
    } cases[] = {
        {"07.01", true, {0}},     {"7.1", true, {0}},    {" 1.9 ", true, {6}}, {"01.07", true, {5}},
        {"31.12", true, {7}},     {"8.03", true, {2}},   {"32.01", true, {}},  {"07.13", true, {}},
        {"7.01.2020", false, {}}, {"007.01", false, {}}, {".1", false, {}},    {"7.", false, {}},
        {"07-01", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const RowSearch search = RowSearch::FromUtf8(c.typed);
        EXPECT_EQ(search.isDate(), c.isDate);
        EXPECT_EQ(matching(search), c.found);
    }
}

TEST_F(SearchTest, FindRowGoesRoundFromTheSelectedRow) {
    const auto forward = Direction::Forward;
    const auto backward = Direction::Backward;
    const struct {
        const char* typed;
        // The search starts at the row next to this one and comes to the row itself last. Without
        // a selected row it starts at the first row going forward and at the last going backward.
        // From 2 backward, "день" passes 1, 0 and 7 and stops at 6.
        std::optional<std::size_t> from;
        Direction direction;
        std::optional<std::size_t> found;
    } cases[] = {
        {"день", std::nullopt, forward, 2},
        {"день", std::nullopt, backward, 6},
        {"день", 2, forward, 3},
        {"день", 4, forward, 6},
        {"день", 6, forward, 2}, // round the end
        {"день", 7, forward, 2},
        {"день", 3, backward, 2},
        {"день", 2, backward, 6}, // round the start
        {"день", 0, backward, 6},
        {"рождество", 0, forward, 0}, // the selected row is the only one
        {"рождество", 0, backward, 0},
        {"1.9", 6, forward, 6},
        {"31.12", 0, backward, 7},
        {"xyz", 3, forward, std::nullopt},
        {"", 3, forward, std::nullopt},
        {"", std::nullopt, backward, std::nullopt},
    };
    for (const auto& c : cases) {
        // The same text is searched several times, so the trace needs the start and the direction
        // to tell the cases apart.
        SCOPED_TRACE(std::string(c.typed) + " from " + (c.from ? std::to_string(*c.from) : "none") +
                     (c.direction == forward ? " forward" : " backward"));
        EXPECT_EQ(FindRow(view_, RowSearch::FromUtf8(c.typed), c.from, c.direction), c.found);
    }
}

TEST_F(SearchTest, AnEmptyListHasNoMatch) {
    // Only the country line is left, so the reloaded view has no row to start from or go round to;
    // name and date searches must both end with no result.
    writeFile("RUS\r\n");
    view_.LoadEvents("", 0);
    EXPECT_EQ(FindRow(view_, RowSearch::FromUtf8("a"), std::nullopt, Direction::Forward),
              std::nullopt);
    EXPECT_EQ(FindRow(view_, RowSearch::FromUtf8("1.1"), std::nullopt, Direction::Backward),
              std::nullopt);
}

} // namespace
} // namespace tavorin::test
