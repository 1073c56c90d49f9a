/*
 * Checks how a list file turns into plain events, by two routes. One writes the bytes to a
 * temporary folder, opens them as a Document and reads the rows a CountryView holds after
 * LoadEvents; the other parses the bytes with EventList::FromBytes and takes the records in file
 * order. The export forms of both routes also return notes on the records they leave out. Texts
 * are written here in UTF-8 and pass through Cp1251 before they are parsed.
 */
#include "exchange/listing.h"
#include "model/base/errors.h"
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
    // The folder is declared before the document and the view, so it is destroyed after them.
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
    // One view is loaded again for each country, so rows of the previous country must not linger.
    // UKR has no record of its own in the file and gets the two ALL records alone.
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
    // A file with nothing but its country line is valid and gives no events.
    EXPECT_EQ(AllEvents(EventList::FromBytes("ALL\r\n")), std::vector<Event>{});
}

TEST(AllEvents, ALineThatWouldStopTheLoadStopsIt) {
    try {
        // The second line is well formed, so the error has to come from the third, whose month
        // field is '5 ' where two digits belong.
        AllEvents(EventList::FromBytes("ALL\r\n01 01 ALL 1           a\r\n5  01 ALL 1 b\r\n"));
        ADD_FAILURE() << "no ConversionError";
    } catch (const ConversionError& error) {
        EXPECT_STREQ(error.what(), "'5 ' is not a valid integer value");
    }
}

// A year read as none would make a withdrawn record permanent: an export
// leaves such a record out and says why, in both of its forms.
TEST(EventsToExport, RecordsWithYearsThatCannotBeReadStayOut) {
    // 2OO5 is spelled with letters O, and -100 fills the four columns without being four digits.
    // 0000 does count as no year, so Рождество is exported with neither year set.
    const std::string file = "RUS\r\n"
                             "11 07 RUS 1 1996 2OO5 Согласие\r\n"
                             "05 09 RUS 1 1945      Победа\r\n"
                             "\r\n"
                             "03 08 ALL 0 19a5 -100 Женский день\r\n"
                             "01 07 BLR 1 0000      Рождество\r\n";
    // A record gets one note however many of its years are bad: both are named and the reason is
    // given once at the end.
    const std::vector<Note> leftOut = {
        {"Согласие", "год вывода «2OO5»: не четыре цифры и не четыре пробела"},
        {"Женский день",
         "год ввода «19a5», год вывода «-100»: не четыре цифры и не четыре пробела"},
    };
    const ExportedEvents all = AllEventsToExport(EventList::FromBytes(Cp1251(file)));
    EXPECT_EQ(all.events, (std::vector<Event>{MakeEvent(5, 9, "RUS", true, 1945, {}, "Победа"),
                                              MakeEvent(1, 7, "BLR", true, {}, {}, "Рождество")}));
    EXPECT_EQ(all.leftOut, leftOut);

    TempFolder folder;
    WriteBytes(folder / "Tavorin.txt", Cp1251(file));
    Document document(folder / "Tavorin.txt");
    CountryView view(document);
    view.LoadEvents("RUS", 0);
    const ExportedEvents shown = ShownEventsToExport(view);
    EXPECT_EQ(shown.events, std::vector<Event>{MakeEvent(5, 9, "RUS", true, 1945, {}, "Победа")});
    // 8 March comes before 7 November in the view, while the file has them the other way round.
    // The BLR record is missing from the events because it isn't a row of the RUS view.
    EXPECT_EQ(shown.leftOut, (std::vector<Note>{leftOut[1], leftOut[0]})); // the rows' order
}

} // namespace
} // namespace tavorin::test
