// The list's days off held against a production calendar or a holiday
// calendar: which days each side calls off, and what disagrees.

#include "exchange/days_off_check.h"
#include "exchange/import.h"
#include "model/file/file_io.h"
#include "tests/exchange/exchange_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavorin {
namespace {

// Fixtures are found by name in a directory the build supplies as a macro, and are parsed anew on
// each call, so a test may change its own calendar freely.
ProductionCalendar Fixture(const std::string& name) {
    return ReadProductionCalendar(ReadWholeFile(std::string(TAVORIN_PRODCAL) + "/" + name));
}

EventList SampleList() {
    return EventList::FromBytes(ReadWholeFile(TAVORIN_SAMPLE_FILE));
}

TEST(DaysOffReference, AProductionCalendarsListedDaysOffAndItsWorkingDays) {
    const ReferenceYear year2026 = ReferenceOf(Fixture("ru2026.xml"));
    EXPECT_EQ(year2026.daysOff.at({1, 9}), "выходной (перенос с 03.01)");
    EXPECT_EQ(year2026.daysOff.at({1, 1}), "Новогодние каникулы");
    EXPECT_FALSE(year2026.daysOff.contains({1, 10})); // an ordinary Saturday
    EXPECT_EQ(year2026.daysOff.size(), 18u);
    for (const MonthAndDay& working : {MonthAndDay{1, 12}, MonthAndDay{4, 30}}) {
        EXPECT_TRUE(year2026.works(working)) << working.first << "." << working.second;
    }
    EXPECT_FALSE(year2026.works({1, 10}));
    EXPECT_FALSE(year2026.works({1, 9}));
    EXPECT_TRUE(ReferenceOf(Fixture("ru2025.xml")).works({11, 1})); // a Saturday
    EXPECT_EQ(ReferenceOf(Fixture("ru2020.xml")).daysOff.at({6, 24}), "нерабочий день");
}

// Before the import the list lacks the moved days off and the rest of the
// New Year holidays, and (warnings) the shortened days; after it, nothing
// disagrees.
TEST(CompareDaysOff, TheSampleBeforeAndAfterImportingTheYear) {
    EventList list = SampleList();
    const ProductionCalendar calendar = Fixture("ru2026.xml");
    const std::vector<ReferenceYear> reference = {ReferenceOf(calendar)};
    std::vector<std::pair<int, int>> missing, shortened;
    for (const DayOffDisagreement& found : CompareDaysOff(list, "RUS", reference)) {
        EXPECT_EQ(found.line, 0u) << found.message;
        EXPECT_EQ(found.year, 2026);
        (found.warning ? shortened : missing).push_back({found.month, found.day});
    }
    EXPECT_EQ(missing,
              (std::vector<std::pair<int, int>>{
                  {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 8}, {1, 9}, {3, 9}, {5, 11}, {12, 31}}));
    EXPECT_EQ(shortened, (std::vector<std::pair<int, int>>{{4, 30}, {5, 8}, {6, 11}, {11, 3}}));
    ImportOptions options;
    options.country = "RUS";
    const ImportPlan plan =
        PlanImport(list, ProductionCalendarRecords({calendar}, list, {}), options);
    for (const Event& event : plan.added) {
        list.append(LineFromEvent(event));
    }
    // Only a shortened day may be told, as a warning, where the import
    // leaves it out.
    for (const DayOffDisagreement& found : CompareDaysOff(list, "RUS", reference)) {
        EXPECT_TRUE(found.warning) << found.month << "." << found.day << ": " << found.message;
    }
    // Another country's list is held against the same days as its own.
    EXPECT_FALSE(CompareDaysOff(list, "BLR", reference).empty());
}

TEST(CompareDaysOff, ADayOffOfTheListOnAWorkingDayNamesItsLine) {
    const EventList list = EventList::FromBytes(test::Cp1251("RUS\r\n"
                                                             "11 01 RUS 1           Суббота\r\n"
                                                             "04 30 ALL 1 2026 2027 Канун\r\n"
                                                             "04 30 ALL 1 2027      Потом\r\n"
                                                             "01 12 BLR 1           Чужой\r\n"
                                                             "01 13 RUS 0           Рабочий\r\n"));
    const std::vector<ReferenceYear> reference = {ReferenceOf(Fixture("ru2025.xml")),
                                                  ReferenceOf(Fixture("ru2026.xml"))};
    std::vector<std::tuple<std::size_t, int, int, int>> flagged;
    for (const DayOffDisagreement& found : CompareDaysOff(list, "RUS", reference)) {
        if (found.line != 0) {
            flagged.push_back({found.line, found.year, found.month, found.day});
        }
    }
    EXPECT_EQ(flagged, (std::vector<std::tuple<std::size_t, int, int, int>>{
                           {2, 2025, 11, 1}, // the working Saturday of 2025
                           {3, 2026, 4, 30}, // shortened, still a working day
                       }));
}

// Every kind of day against the source's: a working Saturday the list
// lacks or has extra, a day off on a working day, and a shortened day
// missing or extra (a warning). The list holds what the import of Russia's
// 2024 makes, by the markers' names.
TEST(CompareDaysOff, EveryKindOfDayOfRussia2024) {
    const std::vector<ReferenceYear> reference = {ReferenceOf(Fixture("ru2024.xml"))};
    EXPECT_EQ(reference[0].kinds.on(4, 27), DayKind::WorkingWeekend);
    EXPECT_EQ(reference[0].kinds.on(11, 2), DayKind::ShortenedWorkingWeekend);
    EXPECT_EQ(reference[0].kinds.on(2, 22), DayKind::ShortenedWorking);
    EXPECT_EQ(reference[0].kinds.workingDays(), 248);

    const std::string agreeing = "RUS\r\n"
                                 "01 01 RUS 1           Новогодние каникулы\r\n"
                                 "01 02 RUS 1           Новогодние каникулы\r\n"
                                 "01 03 RUS 1           Новогодние каникулы\r\n"
                                 "01 04 RUS 1           Новогодние каникулы\r\n"
                                 "01 05 RUS 1           Новогодние каникулы\r\n"
                                 "01 06 RUS 1           Новогодние каникулы\r\n"
                                 "01 07 RUS 1           Рождество Христово\r\n"
                                 "01 08 RUS 1           Новогодние каникулы\r\n"
                                 "02 22 RUS 0 2024 2025 Сокращённый день\r\n"
                                 "02 23 RUS 1           День защитника Отечества\r\n"
                                 "03 07 RUS 0 2024 2025 Сокращённый день\r\n"
                                 "03 08 RUS 1           Международный женский день\r\n"
                                 "04 27 RUS 0 2024 2025 Рабочая суббота\r\n"
                                 "04 29 RUS 1 2024 2025 Выходной (перенос с 27.04)\r\n"
                                 "04 30 RUS 1 2024 2025 Выходной (перенос с 02.11)\r\n"
                                 "05 01 RUS 1           Праздник Весны и Труда\r\n"
                                 "05 08 RUS 0 2024 2025 Сокращённый день\r\n"
                                 "05 09 RUS 1           День Победы\r\n"
                                 "05 10 RUS 1 2024 2025 Выходной (перенос с 06.01)\r\n"
                                 "06 11 RUS 0 2024 2025 Сокращённый день\r\n"
                                 "06 12 RUS 1           День России\r\n"
                                 "11 02 RUS 0 2024 2025 Сокращённая рабочая суббота\r\n"
                                 "11 04 RUS 1           День народного единства\r\n"
                                 "12 28 RUS 0 2024 2025 Рабочая суббота\r\n"
                                 "12 30 RUS 1 2024 2025 Выходной (перенос с 28.12)\r\n"
                                 "12 31 RUS 1 2024 2025 Выходной (перенос с 07.01)\r\n";
    EXPECT_EQ(CompareDaysOff(EventList::FromBytes(test::Cp1251(agreeing)), "RUS", reference),
              std::vector<DayOffDisagreement>{});

    const auto without = [&](std::string_view line) {
        std::string text = agreeing;
        text.erase(text.find(line), line.size() + 2);
        return text;
    };
    const struct {
        std::string list;
        std::size_t line; // of the finding, 0: the source's
        int month, day;
        bool warning;
        const char* says; // a part of it
    } cases[] = {
        {without("04 27 RUS 0 2024 2025 Рабочая суббота"), 0, 4, 27, false,
         "рабочий день по источнику («Рабочая суббота»), а в списке выходной"},
        {without("11 02 RUS 0 2024 2025 Сокращённая рабочая суббота"), 0, 11, 2, false,
         "«Сокращённая рабочая суббота»"},
        {without("02 22 RUS 0 2024 2025 Сокращённый день"), 0, 2, 22, true,
         "warning: сокращённый день по источнику, а в списке его нет"},
        {agreeing + "06 10 RUS 0 2024 2025 Сокращённый день\r\n", 28, 6, 10, true,
         "warning: сокращённый день в списке («Сокращённый день»), а по источнику нет"},
        {agreeing + "06 15 RUS 0 2024 2025 Рабочая суббота\r\n", 28, 6, 15, false,
         "рабочий день в списке («Рабочая суббота»), а по источнику выходной"},
        {agreeing + "04 27 RUS 1 2024 2025 Суббота\r\n", 28, 4, 27, false,
         "выходной в списке («Суббота»), а по источнику рабочий день"},
        // Another year's working Saturday is no marker of this one.
        {without("04 27 RUS 0 2024 2025 Рабочая суббота") +
             "04 27 RUS 0 2023 2024 Рабочая суббота\r\n",
         0, 4, 27, false, "а в списке выходной"},
    };
    for (const auto& c : cases) {
        const std::vector<DayOffDisagreement> found =
            CompareDaysOff(EventList::FromBytes(test::Cp1251(c.list)), "RUS", reference);
        ASSERT_EQ(found.size(), 1u) << c.says;
        EXPECT_EQ(found[0].line, c.line) << c.says;
        EXPECT_EQ(std::tuple(found[0].year, found[0].month, found[0].day),
                  std::tuple(2024, c.month, c.day))
            << c.says;
        EXPECT_EQ(found[0].warning, c.warning) << c.says;
        EXPECT_NE(found[0].message.find(c.says), std::string::npos) << found[0].message;
    }
}

// A holiday calendar tells the years its records have; its weekdays that
// are not its days off are working days.
TEST(DaysOffReference, ACalendarOfHolidaysCoversTheYearsOfItsRecords) {
    SourceRecords source;
    source.records = {{5, 9, "", true, std::nullopt, std::nullopt, "День Победы"},
                      {4, 29, "", true, 2025, 2026, "Радуница"},
                      {5, 14, "", true, 2024, 2025, "Радуница"},
                      {6, 1, "", false, 2024, 2025, "День защиты детей"}};
    const std::vector<ReferenceYear> years = ReferenceOf(source);
    ASSERT_EQ(years.size(), 2u);
    EXPECT_EQ(years[0].year, 2024);
    EXPECT_TRUE(years[0].daysOff.contains({5, 14}));
    EXPECT_TRUE(years[0].daysOff.contains({5, 9}));
    EXPECT_FALSE(years[0].daysOff.contains({6, 3}));
    EXPECT_TRUE(years[0].works({6, 3}));   // a Monday
    EXPECT_FALSE(years[0].works({5, 14})); // its day off
    EXPECT_TRUE(years[1].daysOff.contains({4, 29}));
    EXPECT_FALSE(years[1].daysOff.contains({5, 14}));

    source.records = {{5, 9, "", true, std::nullopt, std::nullopt, "День Победы"}};
    EXPECT_TRUE(ReferenceOf(source).empty()); // no year to compare
}

// A holiday library's calendar: a date held every year is one record of no
// years, so the years are its events'; and with no event marked as a day
// off, every event of a calendar of holidays is one (not so a table, whose
// column says it).
TEST(DaysOffReference, ACalendarOfHolidaysSpansItsEventsYears) {
    SourceRecords source;
    source.records = {{6, 12, "", true, std::nullopt, std::nullopt, "День России"},
                      {11, 4, "", true, std::nullopt, std::nullopt, "День народного единства"}};
    source.eventYears = {{2015, 2030}};
    std::vector<ReferenceYear> years = ReferenceOf(source);
    ASSERT_EQ(years.size(), 16u);
    EXPECT_EQ(years.front().year, 2015);
    EXPECT_EQ(years.back().year, 2030);
    EXPECT_TRUE(years.back().daysOff.contains({6, 12}));
    EXPECT_FALSE(MarksNoDayOff(source));

    for (Record& record : source.records) {
        record.dayOff = false;
    }
    EXPECT_TRUE(MarksNoDayOff(source));
    years = ReferenceOf(source);
    ASSERT_EQ(years.size(), 16u);
    EXPECT_EQ(years[1].daysOff.at({11, 4}), "День народного единства");
    EXPECT_FALSE(years[1].works({11, 4})); // a Friday in 2016

    source.asStored = true; // a table: its day-off column says it
    EXPECT_FALSE(MarksNoDayOff(source));
    EXPECT_TRUE(ReferenceOf(source)[1].works({11, 4}));
}

// A source of several countries speaks for each only by its records of it,
// of ALL and of none; its own country is the one its records name, if one.
TEST(DaysOffReference, ASourcesRecordsOfTheCountryComparedAndItsOwnCountry) {
    SourceRecords source;
    source.records = {{6, 12, "RUS", true, 2024, 2025, "День России"},
                      {7, 3, "BLR", true, 2024, 2025, "День Независимости"},
                      {1, 1, "ALL", true, 2024, 2025, "Новый год"},
                      {3, 8, "", true, 2024, 2025, "8 Марта"}};
    EXPECT_EQ(CountryOfRecords(source), std::nullopt); // two countries: none its own
    const std::vector<ReferenceYear> russia = ReferenceOf(source, "RUS");
    ASSERT_EQ(russia.size(), 1u);
    EXPECT_TRUE(russia[0].daysOff.contains({6, 12}));
    EXPECT_FALSE(russia[0].daysOff.contains({7, 3}));
    EXPECT_TRUE(russia[0].works({7, 3})); // a Wednesday
    EXPECT_TRUE(russia[0].daysOff.contains({1, 1}));
    EXPECT_TRUE(russia[0].daysOff.contains({3, 8}));
    EXPECT_EQ(ReferenceOf(source, "BLR")[0].daysOff.size(), 3u);

    source.records.erase(source.records.begin() + 1);
    EXPECT_EQ(CountryOfRecords(source), "RUS");
    source.records = {{3, 8, "", true, 2024, 2025, "8 Марта"}};
    EXPECT_EQ(CountryOfRecords(source), std::nullopt);
}

// A year whose decree date is known is held to that date; another to 1
// October of the year before, by when a decree has usually been signed.
TEST(PreliminaryWarning, AFileMadeBeforeTheDecreeOrWithNoDate) {
    const struct {
        const char* file;
        const char* country; // the root's, as written
        const char* madeOn;
        const char* warning; // a part of it; null: none
    } cases[] = {
        // Russia 2026: the decree of 24.09.2025.
        {"ru2026.xml", "ru", "2025.09.30", nullptr},
        {"ru2026.xml", "ru", "2025.09.24", nullptr},
        {"ru2026.xml", "ru", "2025.09.23", "от 24.09.2025"},
        {"ru2026.xml", "ru", "2025.08.15", "составлен 15.08.2025"},
        {"ru2026.xml", "ru", "2024.12.01", "составлен 01.12.2024"},
        // Russia 2025: its decree came late, on 04.10.2024.
        {"ru2025.xml", "ru", "2024.09.20", "от 04.10.2024"},
        {"ru2025.xml", "ru", "2024.10.04", nullptr},
        // No decree date known: 1 October of the year before.
        {"by2025.xml", "by", "2024.10.01", nullptr},
        {"by2025.xml", "by", "2024.09.30", "до 1 октября 2024 года"},
        {"ru2026.xml", "xx", "2025.09.23", "до 1 октября 2025 года"},
        {"ru2026.xml", "ru", "", "не указано, когда он составлен"},
        {"ru2026.xml", "ru", "30.09.2025", "не указано, когда он составлен"},
    };
    for (const auto& c : cases) {
        ProductionCalendar calendar = Fixture(c.file);
        calendar.country = c.country;
        calendar.madeOn = c.madeOn;
        const std::optional<std::string> warning = PreliminaryWarning(calendar);
        if (c.warning == nullptr) {
            EXPECT_EQ(warning, std::nullopt) << c.file << " " << c.madeOn;
        } else {
            ASSERT_TRUE(warning) << c.file << " " << c.madeOn;
            EXPECT_TRUE(warning->starts_with("warning: ")) << *warning;
            EXPECT_NE(warning->find(c.warning), std::string::npos) << *warning;
        }
    }
}

} // namespace
} // namespace tavorin
