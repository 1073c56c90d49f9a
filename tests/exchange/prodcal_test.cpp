// Production calendars: reading the XML (and refusing what is not one), the
// decree's days off, and the records a list gets from one year or several.

#include "exchange/errors.h"
#include "exchange/prodcal.h"
#include "model/calendar/day_kinds.h"
#include "model/file/file_io.h"
#include "tests/exchange/exchange_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavorin {
namespace {

// Fixtures go through the same reader that the tests below check, so a fault in reading also shows
// up in the tests of records.
ProductionCalendar Fixture(const std::string& name) {
    return ReadProductionCalendar(ReadWholeFile(std::string(TAVORIN_PRODCAL) + "/" + name));
}

EventList SampleList() {
    return EventList::FromBytes(ReadWholeFile(TAVORIN_SAMPLE_FILE));
}

// Wraps day elements in a complete calendar. Holiday 1 is the only one declared, so a day with any
// other h refers to nothing. The year can be replaced because whether a date exists depends on it,
// as with 29 February.
std::string Calendar(const std::string& days, const std::string& year = "2026") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<calendar year=\"" + year +
           "\" lang=\"ru\" date=\"2025.09.30\" country=\"ru\">\n<holidays><holiday id=\"1\" "
           "title=\"Новогодние каникулы\"/></holidays>\n<days>\n" +
           days + "</days>\n</calendar>\n";
}

TEST(ProductionCalendar, ReadsTheYearItsHolidaysAndItsDays) {
    const ProductionCalendar calendar = Fixture("ru2026.xml");
    EXPECT_EQ(calendar.year, 2026);
    EXPECT_EQ(calendar.country, "ru");
    EXPECT_EQ(calendar.madeOn, "2025.09.30");
    // The size is asserted, not just expected, because the fixed indexes below would run past the
    // end of a shorter vector.
    ASSERT_EQ(calendar.days.size(), 22u);
    const ProductionDay& first = calendar.days.front();
    // Month and day are folded into one number so that a single comparison covers both: 1 January
    // is 1 * 100 + 1 = 101.
    EXPECT_EQ(first.month * 100 + first.day, 101);
    EXPECT_EQ(first.kind, ProductionDay::Kind::DayOff);
    EXPECT_EQ(first.holiday, "Новогодние каникулы");
    // The file lists 1 to 9 January first, so index 8 is 9 January, the day off moved from
    // Saturday the 3rd. A moved day carries its source date as a month and day pair and has no
    // holiday title.
    const ProductionDay& moved = calendar.days[8];
    EXPECT_EQ(moved.month * 100 + moved.day, 109);
    EXPECT_EQ(moved.movedFrom, (std::pair{1, 3}));
    EXPECT_TRUE(moved.holiday.empty());
    EXPECT_EQ(calendar.days[12].kind, ProductionDay::Kind::Shortened);
    EXPECT_EQ(Fixture("ru2025.xml").days[20].kind, ProductionDay::Kind::WorkingWeekend);
}

// Each message is only a fragment to be found in the error's text, so wording around it can change
// freely. A missing attribute is reported as an empty value, as in year="" and t="". The file one
// byte over the limit is all spaces and so isn't XML either: its case passes only if the size is
// checked before the text is parsed.
TEST(ProductionCalendar, WhatIsNoneIsRefusedSayingWhy) {
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"not XML", "BEGIN:VCALENDAR\r\n", "не XML"},
        {"XML broken on line 3", "<calendar year=\"2026\">\n<days>\n<day d=\"01.01\" t=\"1\">\n",
         "(строка 3)"},
        {"another root", "<?xml version=\"1.0\"?><feed/>",
         "корневой элемент <feed>, а не <calendar>"},
        {"no year", "<calendar><days/></calendar>", "год календаря year=\"\""},
        {"a year in words", "<calendar year=\"twenty\"/>", "year=\"twenty\""},
        {"unknown type", Calendar("<day d=\"01.09\" t=\"4\"/>"), "неизвестный тип t=\"4\""},
        {"no type", Calendar("<day d=\"01.09\"/>"), "неизвестный тип t=\"\""},
        {"30 February", Calendar("<day d=\"02.30\" t=\"1\"/>"), "«02.30»: такой даты в 2026"},
        {"29 February of a common year", Calendar("<day d=\"02.29\" t=\"1\"/>", "2025"),
         "«02.29»: такой даты в 2025"},
        {"month 13", Calendar("<day d=\"13.01\" t=\"1\"/>"), "«13.01»: такой даты"},
        {"a date written otherwise", Calendar("<day d=\"1.9\" t=\"1\"/>"), "в виде ММ.ДД"},
        {"a moved-from date that is none", Calendar("<day d=\"01.09\" t=\"1\" f=\"04.31\"/>"),
         "перенос с «04.31»: такой даты"},
        {"an unknown holiday", Calendar("<day d=\"01.09\" t=\"1\" h=\"7\"/>"),
         "праздник h=\"7\" не описан"},
        {"a day listed twice", Calendar("<day d=\"01.09\" t=\"1\"/><day d=\"01.09\" t=\"2\"/>"),
         "«01.09» указан дважды"},
        {"a huge file", std::string(kMaxProductionCalendarBytes + 1, ' '), "слишком велик"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadProductionCalendar(c.text);
            ADD_FAILURE() << "read";
        } catch (const SourceError& error) {
            // Only SourceError is caught here. An exception of another type leaves the test body
            // and fails the test, so the parser's own errors must arrive as SourceError.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// The root's name decides, after a byte order mark, comments, a DOCTYPE or an XML declaration. It
// must match whole, so calendars is refused. The element need not be closed: a text can be told as
// a calendar here and still be refused by ReadProductionCalendar.
TEST(ProductionCalendar, ToldByItsRootElement) {
    const struct {
        std::string text;
        bool calendar;
    } cases[] = {
        {Calendar(""), true},
        {"\xEF\xBB\xBF<calendar year=\"2026\">", true},
        {"<!-- made by hand --><!DOCTYPE calendar>\n  <calendar>", true},
        {"<calendars/>", false},
        {"<?xml version=\"1.0\"?><feed/>", false},
        {"BEGIN:VCALENDAR", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsProductionCalendar(c.text), c.calendar) << c.text;
    }
}

// A date the file doesn't list falls back on its weekday: Saturday 10 January 2026 is off and
// Monday the 12th is not. A listed date overrides the weekday both ways, so Saturday 1 November
// 2025 is working and Monday the 3rd is off.
TEST(ProductionCalendar, TheDecreesDaysOffIncludeUnlistedWeekends) {
    const DecreeDays days2026 = DecreeDaysOf(Fixture("ru2026.xml"));
    const DecreeDays days2025 = DecreeDaysOf(Fixture("ru2025.xml"));
    const struct {
        const DecreeDays& days;
        int month, day;
        bool off;
    } cases[] = {
        {days2026, 1, 9, true},   // moved from 3 January
        {days2026, 1, 10, true},  // a Saturday not listed
        {days2026, 1, 12, false}, // a Monday not listed
        {days2026, 4, 30, false}, // shortened, still a working day
        {days2026, 12, 31, true}, // moved from 4 January
        {days2025, 11, 1, false}, // a working Saturday
        {days2025, 11, 3, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.days.isDayOff(c.month, c.day), c.off)
            << c.days.year << "-" << c.month << "-" << c.day;
    }
}

// The withdrawn year is the first one without the record, so 2026 and 2027 together mean 2026
// alone, and 2025 and 2027 mean 2025 and 2026.
Record R(int month, int day, bool dayOff, std::optional<int> introduced,
         std::optional<int> withdrawn, std::string name, std::string country = "RUS") {
    return {month, day, std::move(country), dayOff, introduced, withdrawn, std::move(name)};
}

// Into the sample list, which has Новый год (ALL), the second of January and
// the other holidays of Russia as days off: only what it lacks comes.
TEST(ProductionCalendarRecords, OneYearIntoTheSampleList) {
    // The options are empty, so the country comes from the calendar itself: its "ru" becomes RUS
    // in the records.
    const SourceRecords source =
        ProductionCalendarRecords({Fixture("ru2026.xml")}, SampleList(), {});
    const std::string holidays = "Новогодние каникулы";
    // The order is compared too. Records of one name stand together where that name first appears,
    // which is why the shortened days of 11 June and 3 November come before the day off of 11 May.
    EXPECT_EQ(source.records, (std::vector<Record>{
                                  R(1, 3, true, 2026, 2027, holidays),
                                  R(1, 4, true, 2026, 2027, holidays),
                                  R(1, 5, true, 2026, 2027, holidays),
                                  R(1, 6, true, 2026, 2027, holidays),
                                  R(1, 8, true, 2026, 2027, holidays),
                                  R(1, 9, true, 2026, 2027, "Выходной (перенос с 03.01)"),
                                  R(3, 9, true, 2026, 2027, "Выходной (перенос с 08.03)"),
                                  R(4, 30, false, 2026, 2027, "Сокращённый день"),
                                  R(5, 8, false, 2026, 2027, "Сокращённый день"),
                                  R(6, 11, false, 2026, 2027, "Сокращённый день"),
                                  R(11, 3, false, 2026, 2027, "Сокращённый день"),
                                  R(5, 11, true, 2026, 2027, "Выходной (перенос с 09.05)"),
                                  R(12, 31, true, 2026, 2027, "Выходной (перенос с 04.01)"),
                              }));
    // The calendar's 22 days are all accounted for: 13 became records above and these 9 were
    // skipped.
    ASSERT_EQ(source.skipped.size(), 9u); // the holidays the list has as days off
    EXPECT_EQ(source.skipped.front(),
              (Note{holidays, "01.01.2026: в списке уже есть выходной в этот день"}));
    EXPECT_TRUE(source.notes.empty());
}

// A shortened day is always a record, and one on a Saturday is a working
// Saturday as well: left out, that Saturday would count as a weekend.
TEST(ProductionCalendarRecords, AShortenedSaturdayIsAShortenedWorkingSaturday) {
    // The list has no records, so nothing can be skipped as already present and each calendar must
    // give exactly one record.
    const EventList empty = EventList::FromBytes("ALL\r\n");
    const struct {
        const char* what;
        std::string country;
        int year, month, day;
        Record record;
    } cases[] = {
        {"Russia, 2 November 2024", "ru", 2024, 11, 2,
         R(11, 2, false, 2024, 2025, "Сокращённая рабочая суббота")},
        {"Belarus, 18 May 2024", "by", 2024, 5, 18,
         R(5, 18, false, 2024, 2025, "Сокращённая рабочая суббота", "BLR")},
        {"a shortened Thursday", "ru", 2024, 2, 22,
         R(2, 22, false, 2024, 2025, "Сокращённый день")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The calendar has one day of type 2, shortened, and says nothing of Saturdays. That 2
        // November 2024 is a Saturday has to be worked out from the date.
        const std::string xml = "<calendar year=\"" + std::to_string(c.year) + "\" country=\"" +
                                c.country + "\"><days><day d=\"" + TwoDigits(c.month) + "." +
                                TwoDigits(c.day) + "\" t=\"2\"/></days></calendar>";
        const SourceRecords source =
            ProductionCalendarRecords({ReadProductionCalendar(xml)}, empty, {});
        // An assertion, because front() below needs at least one record.
        ASSERT_EQ(source.records, std::vector<Record>{c.record});
        const Record& record = source.records.front();
        // The record is turned back into an event to see how the program will count the day once
        // it is in a list. The day off flag is false for a shortened Thursday and a shortened
        // Saturday alike, so here it is the name that sets them apart.
        const Event event = test::MakeEvent(record.month, record.day, record.country, false,
                                            record.introduced, record.withdrawn, record.name);
        // The span covers the single local event without copying it.
        const YearDayKinds kinds =
            DayKindsOf(std::span(&event, 1), test::Cp1251(record.country), c.year);
        EXPECT_TRUE(IsWorking(kinds.on(c.month, c.day)));
        EXPECT_TRUE(IsShortened(kinds.on(c.month, c.day)));
    }
}

// Several years are one source: a holiday's date has the years that hold
// it, joined where they follow one another, and never more; what one
// decree decides keeps its year.
TEST(ProductionCalendarRecords, SeveralYearsIntoAnEmptyList) {
    const EventList empty = EventList::FromBytes("RUS\r\n");
    // The years are given out of order, 2020 last, and still have to be joined by their value: 8
    // January in 2025 and 2026 is one record, 2025 to 2027, while 2020 stays apart as 2020 to
    // 2021.
    const SourceRecords source = ProductionCalendarRecords(
        {Fixture("ru2025.xml"), Fixture("ru2026.xml"), Fixture("ru2020.xml")}, empty, {});
    // Looks for the whole record, years included, so a run that is too long or too short counts as
    // missing. Records beyond those listed below are not checked.
    const auto has = [&](const Record& record) {
        return std::ranges::find(source.records, record) != source.records.end();
    };
    const struct {
        const char* what;
        Record record;
    } expected[] = {
        {"a holiday of every year", R(1, 8, true, 2025, 2027, "Новогодние каникулы")},
        {"and of a year not next to them", R(1, 8, true, 2020, 2021, "Новогодние каникулы")},
        {"the Code's holiday", R(6, 12, true, 2025, 2027, "День России")},
        {"moved in one year", R(2, 24, true, 2025, 2026, "Выходной (перенос с 23.02)")},
        {"the same move in another", R(2, 24, true, 2020, 2021, "Выходной (перенос с 23.02)")},
        {"a working Saturday", R(11, 1, false, 2025, 2026, "Рабочая суббота")},
        {"a day off with no holiday", R(6, 24, true, 2020, 2021, "Нерабочий день")},
        {"another", R(7, 1, true, 2020, 2021, "Нерабочий день")},
        {"a shortened day of two years", R(4, 30, false, 2025, 2027, "Сокращённый день")},
        {"and of a third, not next to them", R(4, 30, false, 2020, 2021, "Сокращённый день")},
    };
    for (const auto& e : expected) {
        EXPECT_TRUE(has(e.record)) << e.what;
    }
    EXPECT_TRUE(source.skipped.empty());
    EXPECT_TRUE(source.notes.empty());
}

// 29 February stands only in leap years: the common years between two of
// them break no run, a leap year without it does.
TEST(ProductionCalendarRecords, TheLeapDayRunsOverTheCommonYears) {
    const EventList empty = EventList::FromBytes("RUS\r\n");
    // Builds a calendar in memory without XML. With no leap day it has no days at all, which still
    // tells that the year was read and lacks the date.
    const auto calendar = [](int year, bool leapDay) {
        ProductionCalendar made{year, "", "ru", {}};
        if (leapDay) {
            made.days.push_back({2, 29, ProductionDay::Kind::DayOff, "Високосный", std::nullopt});
        }
        return made;
    };
    // 2012 stands alone, because 2016 is a leap year whose calendar lacks the day. From 2020 the
    // run passes over 2021 to 2023, which have no 29 February, and takes in 2024, so it is
    // withdrawn in 2025.
    const std::vector<ProductionCalendar> calendars = {
        calendar(2012, true),  calendar(2016, false), calendar(2020, true), calendar(2021, false),
        calendar(2022, false), calendar(2023, false), calendar(2024, true)};
    const SourceRecords source = ProductionCalendarRecords(calendars, empty, {});
    EXPECT_EQ(source.records, (std::vector<Record>{
                                  R(2, 29, true, 2012, 2013, "Високосный"),
                                  R(2, 29, true, 2020, 2025, "Високосный"),
                              }));
}

// A holiday whose title changes from one year's file to the next only where
// the list does not see it (a law's reference cut off, another letter case)
// is one holiday: its years run on as one record, as they do when the files
// are imported a year at a time.
TEST(ProductionCalendarRecords, TitlesTheListStoresAlikeAreOneHoliday) {
    const EventList empty = EventList::FromBytes("BLR\r\n");
    // Each calendar has 1 May as its only day, so any second record can only come from the title.
    const auto calendar = [](int year, const char* title) {
        return ProductionCalendar{
            year, "", "by", {{5, 1, ProductionDay::Kind::DayOff, title, std::nullopt}}};
    };
    const struct {
        const char* what;
        const char* second; // the 2021 file's title
    } cases[] = {
        {"another letter case", "Праздник Труда"},
        {"a law's reference that the list's name cuts off",
         "Праздник труда (в ред. Закона от 23.04.2012 № 35-З)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The odd title sits in the middle year. Compared letter by letter, it would break the run
        // into three records, 2020, 2021 and 2022; taken as the same holiday, it gives one record
        // from 2020, withdrawn in 2023.
        const SourceRecords source = ProductionCalendarRecords(
            {calendar(2020, "Праздник труда"), calendar(2021, c.second),
             calendar(2022, "Праздник труда")},
            empty, {});
        ASSERT_EQ(source.records.size(), 1U);
        EXPECT_EQ(source.records.front().introduced, 2020);
        EXPECT_EQ(source.records.front().withdrawn, 2023);
    }
}

TEST(ProductionCalendarRecords, TheCountryIsTheCalendarsUnlessOneIsGiven) {
    const EventList empty = EventList::FromBytes("ALL\r\n");
    // The calendars say "by" and the records must say BLR. 2 January is a holiday in both years
    // and so becomes one record, 2024 to 2026.
    const SourceRecords belarus =
        ProductionCalendarRecords({Fixture("by2024.xml"), Fixture("by2025.xml")}, empty, {});
    EXPECT_NE(std::ranges::find(belarus.records, R(1, 2, true, 2024, 2026, "Новый год", "BLR")),
              belarus.records.end());
    // Радуница moves with Easter: a record for each year.
    EXPECT_NE(std::ranges::find(belarus.records, R(5, 14, true, 2024, 2025, "Радуница", "BLR")),
              belarus.records.end());
    EXPECT_NE(std::ranges::find(belarus.records, R(4, 29, true, 2025, 2026, "Радуница", "BLR")),
              belarus.records.end());
    EXPECT_NE(
        std::ranges::find(belarus.records, R(4, 26, false, 2025, 2026, "Рабочая суббота", "BLR")),
        belarus.records.end());

    ProductionImportOptions options;
    // A given country replaces the calendar's own and goes into every record as written, with no
    // translation such as the one from "by" to BLR.
    options.country = "BY1";
    const SourceRecords given = ProductionCalendarRecords({Fixture("by2025.xml")}, empty, options);
    EXPECT_TRUE(
        std::ranges::all_of(given.records, [](const Record& r) { return r.country == "BY1"; }));

    // A calendar whose country has no known code is refused when no country is given in the
    // options, so no records come out under a guessed one. The rest of the calendar is a valid
    // fixture, which leaves the country as the only cause.
    ProductionCalendar unknown = Fixture("by2025.xml");
    unknown.country = "xx";
    EXPECT_THROW(ProductionCalendarRecords({unknown}, empty, {}), SourceError);
}

} // namespace
} // namespace tavorin
