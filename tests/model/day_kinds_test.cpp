// The kind of every day from the list: weekends off unless a marker makes
// them working, shortened days, a day off over a marker, and the conflicts
// `check` reports.

#include "model/base/cp1251.h"
#include "model/calendar/day_kinds.h"
#include "model/file/event_list.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tavorin {
namespace {

std::string Cp(std::u16string_view text) {
    return Utf16ToCp1251(text).value();
}

Event Record(int month, int day, std::u16string_view name, bool dayOff = false,
             std::string country = "RUS", std::optional<int> from = std::nullopt,
             std::optional<int> to = std::nullopt) {
    Event event;
    event.month = month;
    event.day = day;
    event.name = Cp(name);
    event.dayOff = dayOff;
    event.country = std::move(country);
    event.yearIntroduced = from;
    event.yearWithdrawn = to;
    return event;
}

EventList ListOf(const std::vector<Event>& events) {
    std::string bytes = "RUS\r\n";
    for (const Event& event : events) {
        bytes += LineFromEvent(event) + "\r\n";
    }
    return EventList::FromBytes(std::move(bytes));
}

TEST(DayKinds, EachDayOfTheYearHasItsKind) {
    // 2024: 27.04 a working Saturday, 02.11 a shortened working Saturday,
    // 07.05 a shortened weekday, 01.05 a day off, 09.11 a Saturday untouched,
    // 10.11 a Sunday made working by a record of ALL.
    const std::vector<Event> events = {
        Record(4, 27, u"Рабочая суббота"),
        Record(11, 2, u"Сокращённая рабочая суббота"),
        Record(5, 7, u"Сокращённый день"),
        Record(5, 1, u"Праздник Весны и Труда", true),
        Record(11, 10, u"Рабочее воскресенье", false, "ALL"),
        Record(12, 28, u"Рабочая суббота", false, "BLR"),     // another country's
        Record(6, 8, u"Рабочая суббота", false, "RUS", 2025), // not yet in 2024
        Record(5, 8, u"  Сокращённый день  "),                // trimmed
    };
    const EventList list = ListOf(events);
    const struct {
        int month, day;
        DayKind kind;
    } cases[] = {
        {4, 27, DayKind::WorkingWeekend},  {11, 2, DayKind::ShortenedWorkingWeekend},
        {5, 7, DayKind::ShortenedWorking}, {5, 8, DayKind::ShortenedWorking},
        {5, 1, DayKind::DayOff},           {11, 9, DayKind::DayOff},
        {11, 10, DayKind::WorkingWeekend}, {12, 28, DayKind::DayOff},
        {6, 8, DayKind::DayOff},           {6, 10, DayKind::Working},
        {2, 30, DayKind::DayOff}, // no such date
    };
    for (const YearDayKinds& kinds :
         {DayKindsOf(list, "RUS", 2024), DayKindsOf(std::span(events), "RUS", 2024)}) {
        for (const auto& c : cases) {
            EXPECT_EQ(kinds.on(c.month, c.day), c.kind) << c.month << "." << c.day;
        }
        // 366 days, 104 weekend days, one weekday off, three weekend days working.
        EXPECT_EQ(kinds.workingDays(), 366 - 104 - 1 + 3);
        EXPECT_TRUE(kinds.conflicts().empty());
    }
}

TEST(DayKinds, MarkerNamesFitTheListAndReadBack) {
    const struct {
        int year, month, day;
        bool shortened;
        std::string_view utf8;
        std::u16string_view name;
        DayMarker marker;
    } cases[] = {
        {2024, 4, 27, false, "Рабочая суббота", u"Рабочая суббота", DayMarker::Working},
        {2024, 4, 28, false, "Рабочее воскресенье", u"Рабочее воскресенье", DayMarker::Working},
        {2024, 11, 2, true, "Сокращённая рабочая суббота", u"Сокращённая рабочая суббота",
         DayMarker::Shortened},
        {2024, 11, 3, true, "Сокращённое рабочее воскр.", u"Сокращённое рабочее воскр.",
         DayMarker::Shortened},
        {2024, 5, 7, true, "Сокращённый день", u"Сокращённый день", DayMarker::Shortened},
        {2024, 5, 6, false, "", u"", DayMarker::None}, // a working weekday needs no marker
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.utf8));
        EXPECT_EQ(MarkerName(c.year, c.month, c.day, c.shortened), c.utf8);
        EXPECT_LE(c.name.size(), 30U);
        EXPECT_EQ(MarkerOfName(Cp(c.name)), c.marker);
    }
    EXPECT_EQ(MarkerOfName(Cp(u"Рабочая суббота (перенос)")), DayMarker::None);
    EXPECT_EQ(MarkerOfName(Cp(u"рабочая суббота")), DayMarker::None);
}

TEST(DayKinds, ADayOffAndAMarkerOnOneDateConflict) {
    const EventList list = ListOf({
        Record(11, 2, u"День народного единства", true, "ALL"),
        Record(11, 2, u"Сокращённая рабочая суббота", false, "RUS", 2024, 2025),
        Record(4, 27, u"Рабочая суббота", true), // the flag and the name disagree
        Record(6, 1, u"Рабочая суббота", false, "RUS", 2020, 2021),
        Record(6, 1, u"Выходной", true, "RUS", 2021), // years that do not meet
        Record(7, 6, u"Рабочая суббота", false, "BLR"),
        Record(7, 6, u"Выходной", true, "KAZ"), // countries that do not meet
    });
    const YearDayKinds kinds = DayKindsOf(list, "RUS", 2024);
    EXPECT_EQ(kinds.on(11, 2), DayKind::DayOff);
    EXPECT_EQ(kinds.conflicts(),
              (std::vector<DayConflict>{
                  {4, 27, Cp(u"Рабочая суббота"), Cp(u"Рабочая суббота")},
                  {11, 2, Cp(u"День народного единства"), Cp(u"Сокращённая рабочая суббота")}}));
    EXPECT_EQ(DayKindsOf(list, "RUS", 2023).conflicts().size(), 1U); // 27.04 only

    const std::vector<RecordConflict> records = DayKindConflicts(list);
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[0].dayOff, 1U);
    EXPECT_EQ(records[0].marker, 2U);
    EXPECT_EQ(records[1].dayOff, 3U);
    EXPECT_EQ(records[1].marker, 3U);
}

} // namespace
} // namespace tavorin
