// The duplicate guard's lookup: which record lines count as the same event,
// which are passed over, and when an edit counts as making a duplicate.

#include "model/base/cp1251.h"
#include "model/calendar/duplicates.h"

#include <gtest/gtest.h>
#include <string>

namespace tavorin {
namespace {

// Record lines are held as Cp1251 bytes, so the expected texts go through the same conversion
// before they are compared. A text that gave no result would throw at value() and fail the test.
std::string Cp1251(std::u16string_view text) {
    return Utf16ToCp1251(text).value();
}

EventList List() {
    return EventList::FromBytes("RUS\r\n" +                                               // 0
                                Cp1251(u"05 09 RUS 1 1945      Победа\r\n") +             // 1
                                "xx 08 ALL 0           broken\r\n"                        // 2
                                "03 08 ALL 0           women\r\n"                         // 3
                                "03 8  KAZ 0           Spring\r\n" +                      // 4
                                Cp1251(u"08 24 УКР 1 1991      День Независимости\r\n")); // 5
}

// The day-off flag and both years keep the defaults of Event; a case that depends on them sets
// them afterwards.
Event Make(int month, int day, std::string country, std::string name) {
    Event event;
    event.month = month;
    event.day = day;
    event.country = std::move(country);
    event.name = std::move(name);
    return event;
}

// In each case except is the line the search must pass over, kNoLine for none, and found is the
// line expected back.
TEST(FindEqualRecord, SameMonthDayCountryAndNameIgnoringCase) {
    const EventList list = List();
    const struct {
        const char* name;
        Event event;
        LineRef except;
        std::optional<LineRef> found;
    } cases[] = {
        {"the same", Make(5, 9, "RUS", Cp1251(u"Победа")), kNoLine, 1},
        {"Cyrillic letter case, blanks around the name", Make(5, 9, "rus", Cp1251(u"  пОБЕДА ")),
         kNoLine, 1},
        {"Cyrillic country in the other case",
         Make(8, 24, Cp1251(u"укр"), Cp1251(u"день независимости")), kNoLine, 5},
        {"flag and years do not count",
         [] {
             // The record has the flag set and runs from 1945 with no end. 2000 to 2001 lies
             // inside that period, so the different flag and years still leave the two equal.
             Event event = Make(5, 9, "RUS", Cp1251(u"Победа"));
             event.dayOff = false;
             event.yearIntroduced = 2000;
             event.yearWithdrawn = 2001;
             return event;
         }(),
         kNoLine, 1},
        {"years before the record's first",
         [] {
             // The periods touch but do not overlap: this event is withdrawn in 1945, the year the
             // record begins. The year of withdrawal therefore does not count as a year in force,
             // and nothing is found.
             Event event = Make(5, 9, "RUS", Cp1251(u"Победа"));
             event.yearIntroduced = 1930;
             event.yearWithdrawn = 1945;
             return event;
         }(),
         kNoLine, std::nullopt},
        {"another day", Make(5, 10, "RUS", Cp1251(u"Победа")), kNoLine, std::nullopt},
        {"another month", Make(6, 9, "RUS", Cp1251(u"Победа")), kNoLine, std::nullopt},
        {"another country: ALL is a country of its own", Make(5, 9, "ALL", Cp1251(u"Победа")),
         kNoLine, std::nullopt},
        {"another name", Make(5, 9, "RUS", Cp1251(u"Победы")), kNoLine, std::nullopt},
        {"the line passed over", Make(5, 9, "RUS", Cp1251(u"Победа")), 1, std::nullopt},
        {"a line whose month is no number is passed over", Make(3, 8, "ALL", "WOMEN"), kNoLine, 3},
        {"the day read trimmed, as the load reads it", Make(3, 8, "kaz", "spring"), kNoLine, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindEqualRecord(list, c.event, c.except), c.found);
    }
}

// A removed line keeps its LineRef, so restore(1) brings back the same record under the same
// number and the search finds it again.
TEST(FindEqualRecord, RemovedLinesAreNoRecords) {
    EventList list = List();
    list.remove(1);
    EXPECT_EQ(FindEqualRecord(list, Make(5, 9, "RUS", Cp1251(u"Победа"))), std::nullopt);
    list.restore(1);
    EXPECT_EQ(FindEqualRecord(list, Make(5, 9, "RUS", Cp1251(u"Победа"))), 1u);
}

// The line being edited decides the answer. If its own month, day, country and name stay equal to
// the new ones, the edit makes no new duplicate, even when another record matches.
TEST(WouldDuplicate, AnEditKeepingItsOwnFieldsAsksNothing) {
    EventList list = List();
    const LineRef copy = list.append(Cp1251(u"05 09 RUS 0           победа")); // equal to line 1
    Event victory = Make(5, 9, "RUS", Cp1251(u"Победа"));
    victory.dayOff = false;
    const struct {
        const char* name;
        Event event;
        LineRef edited;
        bool duplicate;
    } cases[] = {
        {"an add equal to a record", victory, kNoLine, true},
        {"an edit of the flag only, though another record is equal", victory, copy, false},
        {"an edit into another record's fields", Make(3, 8, "all", "Women"), 1, true},
        {"an edit into fields no record has", Make(3, 9, "ALL", "women"), 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WouldDuplicate(list, c.event, c.edited), c.duplicate);
    }
}

} // namespace
} // namespace tavorin
