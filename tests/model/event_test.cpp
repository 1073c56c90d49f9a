/*
 * Checks the rules for the years in which an event occurs, the key by which two events count as
 * the same, and the conversions of an event to and from a file line and the dialog's fields. Event
 * is the form in the middle: lines and entries are each turned into it and back, and the year
 * rules work on it alone. Most tests run a table of named cases through one function. The last two
 * take their records from a sample file, so the same conversions are also tried on a whole list of
 * records.
 */
#include "model/base/cp1251.h"
#include "model/base/errors.h"
#include "model/calendar/event.h"
#include "model/file/event_line.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavorin {

// Failure messages show the fields, the name as UTF-8.
static void PrintTo(const Event& e, std::ostream* out) {
    // A missing year prints as a dash, so that it cannot be taken for a number. GoogleTest finds
    // PrintTo through the namespace of its argument's type, which is why it stands outside the
    // unnamed one.
    const auto year = [](const std::optional<int>& y) { return y ? std::to_string(*y) : "-"; };
    *out << e.month << '/' << e.day << ' ' << e.country << ' ' << e.dayOff << ' '
         << year(e.yearIntroduced) << ' ' << year(e.yearWithdrawn) << " \"" << Cp1251ToUtf8(e.name)
         << '"';
}

namespace {

// Names are held in Windows-1251, so Cyrillic literals must be converted before they are compared.
// A character without a place in that code page makes value() throw.
std::string Cp1251(std::u16string_view text) {
    return Utf16ToCp1251(text).value();
}

// The values go into Event by position, so a change in the order of its fields must be followed
// here. Nothing is checked, which lets the tests build month 13 or day 0.
Event Make(int month, int day, std::optional<int> introduced = std::nullopt,
           std::optional<int> withdrawn = std::nullopt) {
    return {month, day, "RUS", true, introduced, withdrawn, "Name"};
}

// 1900 and 2100 divide by 100 but not by 400 and are common years; 2000 and 2400 divide by 400 and
// are leap years.
TEST(IsLeapYear, FollowsTheGregorianRule) {
    const struct {
        int year;
        bool leap;
    } cases[] = {{2023, false}, {2024, true}, {1900, false}, {2000, true},
                 {2100, false}, {2400, true}, {1, false},    {4, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    }
}

// The year of introduction counts and the year of withdrawal does not: 1996 and 2005 give 1996 to
// 2004. A missing year leaves its side open. The date must also exist in the year asked for, and
// an impossible month or day gives false, not an error.
TEST(OccursIn, DependsOnTheYearsAndTheDate) {
    const struct {
        const char* name;
        Event event;
        int year;
        bool occurs;
    } cases[] = {
        {"before introduction", Make(11, 7, 1996, 2005), 1995, false},
        {"year of introduction", Make(11, 7, 1996, 2005), 1996, true},
        {"last year before withdrawal", Make(11, 7, 1996, 2005), 2004, true},
        {"year of withdrawal", Make(11, 7, 1996, 2005), 2005, false},
        {"open start, long before", Make(1, 7, std::nullopt, 2024), 1, true},
        {"open start, year of withdrawal", Make(1, 7, std::nullopt, 2024), 2024, false},
        {"open end, year before", Make(1, 7, 2006), 2005, false},
        {"open end, far later", Make(1, 7, 2006), 9999, true},
        {"no years", Make(1, 1), 1900, true},
        {"29 February, common year", Make(2, 29), 2023, false},
        {"29 February, leap year", Make(2, 29), 2024, true},
        {"29 February, common century", Make(2, 29), 1900, false},
        {"29 February, leap century", Make(2, 29), 2000, true},
        {"29 February, leap year before introduction", Make(2, 29, 2025), 2024, false},
        {"28 February, common century", Make(2, 28), 1900, true},
        {"30 April", Make(4, 30), 2024, true},
        {"31 April", Make(4, 31), 2024, false},
        {"31 December", Make(12, 31), 2024, true},
        {"32 January", Make(1, 32), 2024, false},
        {"month 0", Make(0, 1), 2024, false},
        {"month 13", Make(13, 1), 2024, false},
        {"month -1", Make(-1, 1), 2024, false},
        {"day 0", Make(1, 0), 2024, false},
        {"day -1", Make(1, -1), 2024, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OccursIn(c.event, c.year), c.occurs) << c.name;
    }
}

// Equal years leave an empty span, and so do reversed ones. The loop runs from before the earliest
// to after the latest year used.
TEST(OccursIn, NeverWhenWithdrawnNoLaterThanIntroduced) {
    for (const Event& event : {Make(3, 8, 2000, 2000), Make(3, 8, 2005, 2000)}) {
        for (int year = 1990; year <= 2010; ++year) {
            EXPECT_FALSE(OccursIn(event, year)) << year;
        }
    }
}

// The search begins at the later of the start and the introduction and goes on to a year that has
// the date. For 29 February from 1970 that is 1972; from 1897 it is 1904, since 1900 is a common
// year. A date found in no year, such as 31 April, must give nothing rather than search on.
TEST(FirstYearOccurring, FindsTheFirstYearFromAStart) {
    const struct {
        const char* name;
        Event event;
        int from;
        std::optional<int> first;
    } cases[] = {
        {"no years", Make(1, 7), 1, 1},
        {"no years, from 1970", Make(1, 7), 1970, 1970},
        {"introduced later than the start", Make(11, 7, 1996, 2005), 1970, 1996},
        {"introduced earlier than the start", Make(11, 7, 1918, 2005), 1970, 1970},
        {"withdrawn before the start", Make(11, 7, 1918, 1960), 1970, std::nullopt},
        {"withdrawn in its first year", Make(3, 8, 2000, 2000), 1, std::nullopt},
        {"29 February from a common year", Make(2, 29), 1970, 1972},
        {"29 February across 1900", Make(2, 29, 1897), 1, 1904},
        {"29 February withdrawn before a leap year", Make(2, 29, 2021, 2024), 1, std::nullopt},
        {"31 April", Make(4, 31), 1, std::nullopt},
        {"month 13", Make(13, 1), 1, std::nullopt},
        {"the last year", Make(12, 31, 9999), 1, 9999},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstYearOccurring(c.event, c.from), c.first) << c.name;
    }
}

// It is not enough that the spans meet: the date must exist in a shared year. For 29 February,
// 2004–2006 and 2005–2009 share only 2005, a common year, while 2004–2009 and 2008–2012 share
// 2008.
TEST(YearsOverlap, WhenSomeYearHasBoth) {
    const struct {
        const char* name;
        Event a, b;
        bool overlap;
    } cases[] = {
        {"neither has years", Make(1, 7), Make(1, 7), true},
        {"one a year, the next year", Make(5, 14, 2024, 2025), Make(5, 14, 2025, 2026), false},
        {"sharing their last and first year", Make(5, 14, 2024, 2026), Make(5, 14, 2025, 2027),
         true},
        {"withdrawn, then brought back", Make(12, 12, 1994, 2005), Make(12, 12, 2010), false},
        {"no first year, ending where the other starts", Make(1, 7, std::nullopt, 1991),
         Make(1, 7, 1991), false},
        {"one inside the other", Make(1, 7), Make(1, 7, 2000, 2001), true},
        {"one never occurs", Make(3, 8, 2000, 2000), Make(3, 8), false},
        {"29 February: no leap year shared", Make(2, 29, 2004, 2006), Make(2, 29, 2005, 2009),
         false},
        {"29 February: 2008 shared", Make(2, 29, 2004, 2009), Make(2, 29, 2008, 2012), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(YearsOverlap(c.a, c.b), c.overlap) << c.name;
        // The answer must not depend on which event comes first.
        EXPECT_EQ(YearsOverlap(c.b, c.a), c.overlap) << c.name << ", the other way";
    }
}

TEST(DuplicateKey, IgnoresCaseAndBlanksOfTheNameOnly) {
    const Event base{5, 9, "RUS", true, 1945, std::nullopt, Cp1251(u"День Победы")};
    // Each case starts from a fresh copy of the base, so a changed key can only come from the
    // change given here.
    const auto with = [&](auto change) {
        Event event = base;
        change(event);
        return event;
    };
    const struct {
        const char* name;
        Event other;
        bool same;
    } cases[] = {
        {"itself", base, true},
        {"other letter case, Cyrillic", with([](Event& e) { e.name = Cp1251(u"дЕНЬ пОБЕДЫ"); }),
         true},
        {"blanks around the name", with([](Event& e) { e.name = "  " + e.name + " \t"; }), true},
        {"lower-case country", with([](Event& e) { e.country = "rus"; }), true},
        {"other flag and years", with([](Event& e) {
             // Two records that differ only in these fields have equal keys, so the key alone does
             // not tell whether their years overlap.
             e.dayOff = false;
             e.yearIntroduced = std::nullopt;
             e.yearWithdrawn = 2000;
         }),
         true},
        {"other day", with([](Event& e) { e.day = 8; }), false},
        {"other month", with([](Event& e) { e.month = 6; }), false},
        {"other country", with([](Event& e) { e.country = "BLR"; }), false},
        {"other name", with([](Event& e) { e.name = Cp1251(u"День Победы!"); }), false},
        {"е is not ё", with([](Event& e) { e.name = Cp1251(u"Дёнь Победы"); }), false},
        // The country's length is part of the key: "RU" + "SX" is not "RUS" + "X".
        {"letters moved between country and name",
         Event{5, 9, "RU", true, 1945, std::nullopt, "S" + base.name}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DuplicateKey(c.other) == DuplicateKey(base), c.same) << c.name;
    }
}

// The records of a well-formed file, read and written back byte for byte.
TEST(EventLine, WellFormedLinesRoundTrip) {
    // The columns, counted from 0: month 0–1, day 3–4, country 6–8, flag 10, year of introduction
    // 12–15, year of withdrawal 17–20, name from 22 on. A missing year is four blanks, so the name
    // starts in the same place with or without years.
    const std::string unity = Cp1251(u"День согласия и примирения");
    const std::string longName(60, 'n');
    const struct {
        const char* name;
        std::string line;
        Event event;
    } cases[] = {
        {"both years, Cyrillic name",
         "11 07 RUS 1 1996 2005 " + unity,
         {11, 7, "RUS", true, 1996, 2005, unity}},
        {"no years", "01 01 ALL 1           New Year", {1, 1, "ALL", true, {}, {}, "New Year"}},
        {"withdrawal only", "01 07 UKR 0      2024 x", {1, 7, "UKR", false, {}, 2024, "x"}},
        {"introduction only", "02 29 KAZ 0 0001      x", {2, 29, "KAZ", false, 1, {}, "x"}},
        {"lower-case country kept", "03 08 rus 0           x", {3, 8, "rus", false, {}, {}, "x"}},
        {"inner blanks kept", "05 01 ALL 0           a  b", {5, 1, "ALL", false, {}, {}, "a  b"}},
        {"month and day none", "00 00 ALL 0           x", {0, 0, "ALL", false, {}, {}, "x"}},
        {"name longer than the list shows",
         "12 31 ALL 0           " + longName,
         {12, 31, "ALL", false, {}, {}, longName}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EventFromLine(c.line), c.event);
        // Year 1 must be written as 0001, since a shorter text would move the columns after it.
        EXPECT_EQ(LineFromEvent(c.event), c.line);
    }
}

TEST(EventLine, KeepsTheWholeNameTheListCuts) {
    // Parse cuts the name to what the list shows, and EventFromLine does not. A record written
    // back from the cut name would lose its last ten characters here.
    const std::string line = "12 31 ALL 0           " + std::string(kMaxShownName + 10, 'n');
    EXPECT_EQ(Parse(line).fields[Name].size(), kMaxShownName);
    EXPECT_EQ(EventFromLine(line).name.size(), kMaxShownName + 10);
}

// Lines the editor itself would not write: read by the load's rules, written
// back in the regular layout.
TEST(EventLine, IrregularLinesAreReadAsTheLoadReadsThem) {
    // The line is trimmed before it is cut into columns. A year that is not four digits, or is
    // 0000, is read as none; only the flag "1" means a day off; the month may be hexadecimal, so
    // "$A" is 10.
    const struct {
        const char* name;
        std::string line;
        Event event;
        std::string written;
    } cases[] = {
        {"year fields not four digits",
         "01 01 ALL 1 1 23 19   x",
         {1, 1, "ALL", true, {}, {}, "x"},
         "01 01 ALL 1           x"},
        {"year fields of zeros",
         "01 01 ALL 1 0000 0000 x",
         {1, 1, "ALL", true, {}, {}, "x"},
         "01 01 ALL 1           x"},
        {"blanks around the line",
         " \t05 09 RUS 0 1945      x  \r",
         {5, 9, "RUS", false, 1945, {}, "x"},
         "05 09 RUS 0 1945      x"},
        {"blanks before the name",
         "05 09 RUS 0             x",
         {5, 9, "RUS", false, {}, {}, "x"},
         "05 09 RUS 0           x"},
        {"flag neither 0 nor 1",
         "05 09 RUS 2           x",
         {5, 9, "RUS", false, {}, {}, "x"},
         "05 09 RUS 0           x"},
        {"day with a trailing blank",
         "07 3  RUS 1           x",
         {7, 3, "RUS", true, {}, {}, "x"},
         "07 03 RUS 1           x"},
        {"hexadecimal month",
         "$A 01 RUS 1           x",
         {10, 1, "RUS", true, {}, {}, "x"},
         "10 01 RUS 1           x"},
        {"negative month",
         "-1 01 RUS 1           x",
         {-1, 1, "RUS", true, {}, {}, "x"},
         "-1 01 RUS 1           x"},
        {"month and day only", "03 08", {3, 8, "", false, {}, {}, ""}, "03 08  0           "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Event event = EventFromLine(c.line);
        EXPECT_EQ(event, c.event);
        // The line is built from the event alone, so nothing of the irregular spelling survives:
        // "07 3 " comes back as "07 03".
        EXPECT_EQ(LineFromEvent(event), c.written);
    }
}

// Only four digits or four blanks are a year the calendar reads; what else
// stands there is read as no year, so it must be told apart first.
TEST(EventLine, YearFieldsAreFourDigitsOrFourBlanks) {
    // Short and empty fields of blanks pass too, as a line may end before these columns. "0000"
    // passes although it stands for no year.
    for (const std::string_view field : {"2005", "0000", "0001", "    ", "  ", ""}) {
        EXPECT_TRUE(YearFieldReadable(field)) << '"' << field << '"';
    }
    // A sign, a blank between digits, a tab, or more or fewer than four digits make the field
    // unreadable, even where a number could be made of it.
    for (const std::string_view field :
         {"2OO5", "19a5", "abcd", "-100", "+100", "12 4", " 205", "0x10", "20", "\t   ", "20055"}) {
        EXPECT_FALSE(YearFieldReadable(field)) << '"' << field << '"';
    }
    // The same columns as above, 12–15 and 17–20, are returned as they stand, unchecked. In the
    // second case the two leading blanks would shift both fields if the line were not trimmed
    // first.
    const struct {
        std::string line;
        std::array<std::string_view, 2> years;
    } cases[] = {
        {"11 07 RUS 1 1996 2OO5 x", {"1996", "2OO5"}},
        {"  11 07 RUS 1 12 4 0000 x  ", {"12 4", "0000"}}, // the line trimmed first
        {"11 07 RUS 1      2005", {"    ", "2005"}},
        {"11 07 RUS 1 19", {"19", ""}}, // cut short by the line's end
        {"x", {"", ""}},                // no month needed: nothing converts
    };
    for (const auto& c : cases) {
        EXPECT_EQ(YearColumnsOf(c.line), c.years) << c.line;
    }
}

TEST(EventLine, MonthOrDayNotAnIntegerIsTheLoadsConversionError) {
    // The trim of the whole line explains the third case: " 1 01" becomes "1 01", whose first two
    // columns are "1 ", and the blank left at the end is refused. The last case shows the message
    // in UTF-8, although the line is in Windows-1251.
    const struct {
        std::string line;
        std::string message;
    } cases[] = {
        {"", "'' is not a valid integer value"},
        {"1a 01 RUS 1           x", "'1a' is not a valid integer value"},
        {" 1 01 RUS 1           x", "'1 ' is not a valid integer value"}, // month untrimmed
        {"01 ab RUS 1           x", "'ab' is not a valid integer value"},
        {"01  x RUS 1           x", "'x' is not a valid integer value"}, // day trimmed
        {"01", "'' is not a valid integer value"},
        {"\xC0\xC1 01 RUS 1           x", "'АБ' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            EventFromLine(c.line);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

// A minus sign takes one of the two positions, so the range is -9 to 99. Wider numbers are
// refused, because a third character would push every later column to the right.
TEST(TwoDigits, PadsWhatTwoPositionsHoldAndRefusesTheRest) {
    const struct {
        int number;
        const char* text;
    } cases[] = {{0, "00"}, {7, "07"}, {12, "12"}, {99, "99"}, {-1, "-1"}, {-9, "-9"}};
    for (const auto& c : cases) {
        EXPECT_EQ(TwoDigits(c.number), c.text);
    }
    EXPECT_THROW(TwoDigits(100), std::out_of_range);
    EXPECT_THROW(TwoDigits(-10), std::out_of_range);
}

TEST(EventLine, RefusesValuesTheColumnsCannotHold) {
    // Year 0 is among the refused values because "0000" would be read back as no year; 10000 needs
    // a fifth position, and a negative year is not four digits.
    const Event cases[] = {Make(100, 1), Make(1, -10), Make(1, 1, 0), Make(1, 1, 10000),
                           Make(1, 1, std::nullopt, -1)};
    for (const Event& event : cases) {
        EXPECT_THROW(LineFromEvent(event), std::out_of_range) << testing::PrintToString(event);
    }
}

// Month and day are positions in the dialog's lists, counted from 0, and the years are texts.
// Country, flag and name agree with those of Make, so that an Entry and a Make can describe the
// same event.
EventEntry Entry(int month, int day, std::string introduced, std::string withdrawn,
                 std::string name = "Name") {
    EventEntry entry;
    entry.country = "RUS";
    entry.name = std::move(name);
    entry.month = month;
    entry.day = day;
    entry.nonWorking = true;
    entry.yearIntroduced = std::move(introduced);
    entry.yearWithdrawn = std::move(withdrawn);
    return entry;
}

// Position 0 is month or day 1, and -1, nothing selected, is 0 in the event, so adding or taking
// away one converts both ways. No year is exactly four blanks on the way back, not an empty text.
TEST(EventEntry, PositionsAndYearTextsConvertBothWays) {
    const struct {
        const char* name;
        EventEntry entry;
        Event event;
    } cases[] = {
        {"first positions", Entry(0, 0, "1996", "2005"), Make(1, 1, 1996, 2005)},
        {"last positions", Entry(11, 30, "    ", "2024"), Make(12, 31, std::nullopt, 2024)},
        {"none selected", Entry(-1, -1, "    ", "    "), Make(0, 0)},
        {"29 February", Entry(1, 28, "0001", "    "), Make(2, 29, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EventFromEntry(c.entry), c.event);
        EXPECT_EQ(EntryFromEvent(c.event), c.entry);
    }
}

// These entries convert without an error and simply lose the year, so a partly typed year has to
// be caught before the conversion if the user is to hear of it.
TEST(EventEntry, IncompleteYearsAndBlanksAroundTheNameAreDropped) {
    const struct {
        const char* name;
        EventEntry entry;
    } cases[] = {
        {"partly typed", Entry(0, 0, "19  ", "20 1")},
        {"zeros", Entry(0, 0, "0000", "0000")},
        {"short texts", Entry(0, 0, "", "19")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EventFromEntry(c.entry), Make(1, 1));
    }
    EXPECT_EQ(EventFromEntry(Entry(0, 0, "    ", "    ", " \tName  ")).name, "Name");
}

// The lists hold 12 months and 31 days, so 12 and 31 give the last positions, 11 and 30, while 0,
// 13 and 32 give -1.
TEST(EventEntry, NumbersOutsideTheListsSelectNothing) {
    const struct {
        int month;
        int day;
        int monthPosition;
        int dayPosition;
    } cases[] = {{0, 0, -1, -1}, {13, 32, -1, -1}, {-1, -5, -1, -1}, {12, 31, 11, 30}};
    for (const auto& c : cases) {
        const EventEntry entry = EntryFromEvent(Make(c.month, c.day));
        EXPECT_EQ(entry.month, c.monthPosition) << c.month;
        EXPECT_EQ(entry.day, c.dayPosition) << c.day;
    }
    // A year has no such way out: 0 cannot be shown as four digits that read back the same, so it
    // is refused.
    EXPECT_THROW(EntryFromEvent(Make(1, 1, 0)), std::out_of_range);
}

std::vector<std::string> SampleRecords() {
    // Binary mode keeps each CR LF as two bytes on every platform, as the search below expects.
    std::ifstream in(TAVORIN_SAMPLE_FILE, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Only lines closed by CR LF are collected. After the loop, start is just past the last break.
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    // Bytes left after the last break make the two differ. An empty text passes, with 0 on both
    // sides, so callers must check the number of records.
    EXPECT_EQ(start, bytes.size()) << "the last line has no CR LF";
    // Erasing from an empty vector is undefined.
    if (!lines.empty()) {
        lines.erase(lines.begin()); // the default country
    }
    return lines;
}

TEST(SampleFile, EveryRecordRoundTripsThroughAnEvent) {
    const std::vector<std::string> records = SampleRecords();
    // Without this the loop would pass on an empty list and prove nothing.
    ASSERT_GT(records.size(), 10u);
    for (const std::string& line : records) {
        EXPECT_EQ(LineFromEvent(EventFromLine(line)), line);
    }
}

TEST(SampleFile, DayOfAccordAndReconciliationWasOffFrom1996To2004) {
    const std::vector<std::string> records = SampleRecords();
    // Takes the first record of that day and country; the name is not looked at.
    const auto found = std::find_if(records.begin(), records.end(), [](const std::string& line) {
        return line.starts_with("11 07 RUS");
    });
    // ASSERT, not EXPECT: the iterator is dereferenced next, which must not happen at the end.
    ASSERT_NE(found, records.end());
    const Event event = EventFromLine(*found);
    EXPECT_TRUE(event.dayOff);
    std::vector<int> years;
    for (int year = 1990; year <= 2010; ++year) {
        if (OccursIn(event, year)) {
            years.push_back(year);
        }
    }
    // The loop goes beyond both ends, so a year too many on either side would show.
    EXPECT_EQ(years, (std::vector<int>{1996, 1997, 1998, 1999, 2000, 2001, 2002, 2003, 2004}));
}

} // namespace
} // namespace tavorin
