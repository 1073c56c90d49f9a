#include "exchange/listing.h"
#include "model/errors.h"
#include "tests/exchange/exchange_support.h"
#include "tests/model/test_files.h"

#include <gtest/gtest.h>

namespace tavorin::test {
namespace {

const std::string kLongName(60, 'L');

// Out of order, other countries, a blank line and a name the rows cut.
const std::string kFile = "RUS\r\n"
                          "05 09 RUS 1 1945      Победа\r\n"
                          "01 07 BLR 1           Рождество\r\n"
                          "\r\n"
                          "03 08 ALL 0           Женский день\r\n"
                          "01 01 ALL 1      2100 " +
                          kLongName + "\r\n";

TEST(ShownEvents, TheViewsRowsInTheirOrderWithWholeNames) {
    TempFolder folder;
    WriteBytes(folder / "Tavorin.txt", Cp1251(kFile));
    Document document(folder / "Tavorin.txt");
    CountryView view(document);
    const struct {
        const char* country;
        std::vector<Event> events;
    } cases[] = {
        {"RUS",
         {MakeEvent(1, 1, "ALL", true, {}, 2100, kLongName),
          MakeEvent(3, 8, "ALL", false, {}, {}, "Женский день"),
          MakeEvent(5, 9, "RUS", true, 1945, {}, "Победа")}},
        {"BLR",
         {MakeEvent(1, 1, "ALL", true, {}, 2100, kLongName),
          MakeEvent(1, 7, "BLR", true, {}, {}, "Рождество"),
          MakeEvent(3, 8, "ALL", false, {}, {}, "Женский день")}},
        {"UKR",
         {MakeEvent(1, 1, "ALL", true, {}, 2100, kLongName),
          MakeEvent(3, 8, "ALL", false, {}, {}, "Женский день")}},
    };
    for (const auto& c : cases) {
        view.LoadEvents(c.country, 0);
        EXPECT_EQ(ShownEvents(view), c.events) << c.country;
    }
}

TEST(AllEvents, EveryRecordInFileOrder) {
    EXPECT_EQ(AllEvents(EventList::FromBytes(Cp1251(kFile))),
              (std::vector<Event>{MakeEvent(5, 9, "RUS", true, 1945, {}, "Победа"),
                                  MakeEvent(1, 7, "BLR", true, {}, {}, "Рождество"),
                                  MakeEvent(3, 8, "ALL", false, {}, {}, "Женский день"),
                                  MakeEvent(1, 1, "ALL", true, {}, 2100, kLongName)}));
    EXPECT_EQ(AllEvents(EventList::FromBytes("ALL\r\n")), std::vector<Event>{});
}

TEST(AllEvents, ALineThatWouldStopTheLoadStopsIt) {
    try {
        AllEvents(EventList::FromBytes("ALL\r\n01 01 ALL 1           a\r\n5  01 ALL 1 b\r\n"));
        ADD_FAILURE() << "no ConversionError";
    } catch (const ConversionError& error) {
        EXPECT_STREQ(error.what(), "'5 ' is not a valid integer value");
    }
}

} // namespace
} // namespace tavorin::test
