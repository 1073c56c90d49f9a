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
        EXPECT_TRUE(year2026.workingDays.contains(working))
            << working.first << "." << working.second;
    }
    EXPECT_FALSE(year2026.workingDays.contains({1, 10}));
    EXPECT_FALSE(year2026.workingDays.contains({1, 9}));
    EXPECT_TRUE(ReferenceOf(Fixture("ru2025.xml")).workingDays.contains({11, 1})); // a Saturday
    EXPECT_EQ(ReferenceOf(Fixture("ru2020.xml")).daysOff.at({6, 24}), "нерабочий день");
}

// Before the import the list lacks the moved days off and the rest of the
// New Year holidays; after it, nothing disagrees.
TEST(CompareDaysOff, TheSampleBeforeAndAfterImportingTheYear) {
    EventList list = SampleList();
    const ProductionCalendar calendar = Fixture("ru2026.xml");
    const std::vector<ReferenceYear> reference = {ReferenceOf(calendar)};
    std::vector<std::pair<int, int>> missing;
    for (const DayOffDisagreement& found : CompareDaysOff(list, "RUS", reference)) {
        EXPECT_EQ(found.line, 0u) << found.message;
        EXPECT_EQ(found.year, 2026);
        missing.push_back({found.month, found.day});
    }
    EXPECT_EQ(missing,
              (std::vector<std::pair<int, int>>{
                  {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 8}, {1, 9}, {3, 9}, {5, 11}, {12, 31}}));
    ImportOptions options;
    options.country = "RUS";
    const ImportPlan plan =
        PlanImport(list, ProductionCalendarRecords({calendar}, list, {}), options);
    for (const Event& event : plan.added) {
        list.append(LineFromEvent(event));
    }
    EXPECT_EQ(CompareDaysOff(list, "RUS", reference), std::vector<DayOffDisagreement>{});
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
    EXPECT_TRUE(years[0].workingDays.contains({6, 3}));   // a Monday
    EXPECT_FALSE(years[0].workingDays.contains({5, 14})); // its day off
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
    EXPECT_FALSE(years[1].workingDays.contains({11, 4})); // a Friday in 2016

    source.asStored = true; // a table: its day-off column says it
    EXPECT_FALSE(MarksNoDayOff(source));
    EXPECT_TRUE(ReferenceOf(source)[1].workingDays.contains({11, 4}));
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
