#include "exchange/file_check.h"
#include "tests/exchange/exchange_support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <ostream>

namespace tavorin {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Finding. The flag is printed too, so that a fault reported as a warning shows in the failure
// output.
void PrintTo(const Finding& finding, std::ostream* out) {
    *out << "{" << finding.line << ", \"" << finding.message << "\""
         << (finding.warning ? ", warning" : "") << "}";
}

namespace test {
namespace {

using Findings = std::vector<Finding>;

// The findings for a file written here in UTF-8, held in Windows-1251.
Findings Check(const std::string& utf8) {
    // Cp1251 throws when a character has no Windows-1251 byte, so a mistyped literal fails the
    // test instead of feeding CheckList altered text.
    return CheckList(EventList::FromBytes(Cp1251(utf8)));
}

// An expected finding with the warning flag off. The line counts from 1, with the country line as
// 1.
Finding Fault(std::size_t line, std::string message) {
    return {line, std::move(message), false};
}

// The same with the flag on. The message has to include its "warning: " prefix, since nothing is
// added to it here.
Finding Warning(std::size_t line, std::string message) {
    return {line, std::move(message), true};
}

TEST(CheckList, EachKindOfRecordLine) {
    // One character past the 30 that the neighbouring good case shows to be accepted.
    const std::string name31(31, 'n');
    // One past 50. Such a name is past 30 as well, yet the expected list holds the 50-character
    // warning alone, so the two length warnings exclude each other.
    const std::string name51(51, 'n');
    const struct {
        const char* name;
        std::string line; // line 2, after "RUS"
        Findings findings;
    } cases[] = {
        {"a good record", "05 09 RUS 1 1945      День Победы", {}},
        {"years of 0000 are none", "05 09 RUS 1 0000 0000 x", {}},
        {"a day with a trailing blank opens", "05 9  RUS 1           x", {}},
        {"30 characters", "05 09 RUS 1           " + std::string(30, 'n'), {}},
        {"empty", "", {Warning(2, "warning: пустая строка; редактор удалит её при загрузке")}},
        {"blanks only",
         "  \t ",
         {Warning(2, "warning: пустая строка; редактор удалит её при загрузке")}},
        {"month that stops the load",
         "5  09 RUS 1           x",
         {Fault(2, "'5 ' is not a valid integer value")}},
        {"control bytes that stop the load",
         "0\x1B 09 RUS 1           x",
         {Fault(2, "'0\\x1B' is not a valid integer value")}},
        {"day that stops the load",
         "05 y9 RUS 1           x",
         {Fault(2, "'y9' is not a valid integer value")}},
        {"country of two",
         "05 09 RU  1           x",
         {Fault(2, "Название страны должно состоять из 3 символов")}},
        {"no name", "05 09 RUS 1", {Fault(2, "Введите название события")}},
        {"month 13", "13 09 RUS 1           x", {Fault(2, "Укажите месяц")}},
        {"month 00", "00 09 RUS 1           x", {Fault(2, "Укажите месяц")}},
        {"day 32", "05 32 RUS 1           x", {Fault(2, "Укажите день")}},
        {"31 April",
         "04 31 RUS 1           x",
         {Fault(2, "Для выбранного месяца максимальное количество дней=30")}},
        {"short year of introduction",
         "05 09 RUS 1 194       x",
         {Fault(2, "год ввода «194 »: не четыре цифры и не четыре пробела")}},
        {"short year of withdrawal",
         "05 09 RUS 1      20   x",
         {Fault(2, "год вывода «20  »: не четыре цифры и не четыре пробела")}},
        {"withdrawn when introduced",
         "05 09 RUS 1 2000 2000 x",
         {Warning(2, "warning: событие не наступает ни в одном году")}},
        {"29 February in no leap year",
         "02 29 RUS 1 2097 2100 x",
         {Warning(2, "warning: событие не наступает ни в одном году")}},
        {"31 characters",
         "05 09 RUS 1           " + name31,
         {Warning(2,
                  "warning: название длиннее 30 символов (31); в окне события такое не набрать")}},
        {"51 characters",
         "05 09 RUS 1           " + name51,
         {Warning(2, "warning: название длиннее 50 символов (51); редактор покажет только "
                     "первые 50")}},
        {"a fault and a warning on one line",
         "13 09 RUS 1           " + name31,
         {Fault(2, "Укажите месяц"),
          Warning(2,
                  "warning: название длиннее 30 символов (31); в окне события такое не набрать")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Check("RUS\r\n" + c.line + "\r\n"), c.findings) << c.name;
    }
}

// A year the calendar cannot read is read as none: a withdrawn holiday would
// seem permanent, so each such field is a fault, named with its text.
TEST(CheckList, YearsThatAreNeitherFourDigitsNorFourBlanks) {
    // Shared by the messages about either year; what differs between them is the field's label and
    // the quoted text.
    const std::string_view tail = ": не четыре цифры и не четыре пробела";
    // Each value is exactly four characters long, so it fills its year field and leaves the name
    // in its own column. Signs, a hexadecimal form and an inner blank are included because a
    // lenient number parser could take part of them.
    for (const std::string field : {"2OO5", "19a5", "abcd", "-100", "+100", "12 4", "0x10"}) {
        SCOPED_TRACE(field);
        // The month starts in column 1, introduction takes columns 13 to 16, withdrawal 18 to 21,
        // and the name starts in column 23. Here the odd value stands in the withdrawal field
        // after a good 1996.
        EXPECT_EQ(Check("RUS\r\n11 07 RUS 1 1996 " + field + " x\r\n"),
                  Findings{Fault(2, "год вывода «" + field + "»" + std::string(tail))});
        // The same value moves to the introduction field. The six blanks after it are a separator,
        // four blanks for no withdrawal, and another separator, which keeps x in the name's
        // column.
        EXPECT_EQ(Check("RUS\r\n11 07 RUS 1 " + field + "      x\r\n"),
                  Findings{Fault(2, "год ввода «" + field + "»" + std::string(tail))});
    }
    // Both named; a record with unknown years is not said never to occur.
    EXPECT_EQ(Check("RUS\r\n11 07 RUS 1 2О05 19 5 x\r\n"),
              Findings{Fault(2, "год ввода «2О05», год вывода «19 5»" + std::string(tail))});
    // The line's end cuts a field short; trailing blanks are no year at all.
    EXPECT_EQ(Check("RUS\r\n11 07 RUS 1 1996 20\r\n"),
              (Findings{Fault(2, "год вывода «20»" + std::string(tail)),
                        Fault(2, "Введите название события")}));
    // Blanks after the name are no finding either, and the four blank columns after 1996 read as
    // no withdrawal.
    EXPECT_EQ(Check("RUS\r\n11 07 RUS 1 1996      x   \r\n"), Findings{});
}

// The load trims a line first: one that starts with a blank is read shifted,
// and the field that fails is named as the file holds it.
TEST(CheckList, ALineStartingWithABlankNamesTheFieldAsTheFileHoldsIt) {
    // Without its first blank the line begins "1 01", so the two month columns hold "1 ", which is
    // no number. The message quotes that shifted value first and then " 1", the month columns as
    // they stand in the file.
    EXPECT_EQ(Check("RUS\r\n 1 01 RUS 0           x\r\n"),
              Findings{Fault(2, "'1 ' is not a valid integer value: строка начинается с пробела, "
                                "и редактор читает её поля со сдвигом; месяц в файле — « 1»")});
    // After the trim the month reads 01 and the day columns hold "1x". The value fails for its
    // letter, so the message mentions the shift but adds no quotation of the month.
    EXPECT_EQ(Check("RUS\r\n 01 1x RUS 0           x\r\n"),
              Findings{Fault(2, "'1x' is not a valid integer value: строка начинается с "
                                "пробела, и редактор читает её поля со сдвигом")});
    // Shifted by a whole field, the line loads.
    EXPECT_EQ(Check("RUS\r\n   05 09 RUS 1           x\r\n"), Findings{});
}

TEST(FirstLoadFault, TheFirstRecordLineThatStopsTheLoad) {
    // Goes straight to FirstLoadFault, which gives one optional finding where CheckList gives a
    // list.
    const auto fault = [](const std::string& utf8) {
        return FirstLoadFault(EventList::FromBytes(Cp1251(utf8)));
    };
    EXPECT_EQ(fault("RUS\r\n05 09 RUS 1           a\r\n\r\n1x 01 RUS 0 b\r\n 1 01 RUS 0 c\r\n"),
              Fault(4, "'1x' is not a valid integer value"));
    // Stopping the load is narrower than being at fault: an odd first line, month 13, an
    // unreadable year and an empty line all load, so the result is empty.
    EXPECT_EQ(fault("5 garbage\r\n13 01 RUS 0 x\r\n05 09 RUS 1 2OO5 y\r\n\r\n"), std::nullopt);
    EXPECT_EQ(fault(""), std::nullopt);
}

TEST(CheckList, RepeatsAreFaultsOnlyWhenTheirYearsMeet) {
    const Findings findings = Check("RUS\r\n"
                                    "05 09 RUS 1 1945      День Победы\r\n"      // 2
                                    "05 09 rus 0           ДЕНЬ ПОБЕДЫ \r\n"     // 3
                                    "05 09 BLR 1 1945      День Победы\r\n"      // 4
                                    "12 12 RUS 1 1994 2005 День Конституции\r\n" // 5
                                    "12 12 RUS 0 2005      День Конституции\r\n" // 6
                                    "12 12 RUS 0 2000 2001 День Конституции\r\n" // 7
                                    "12 12 RUS 0 2010 2011 День Конституции\r\n" // 8
                                    "12 12 RUS 0 1990 1994 День Конституции\r\n" // 9
                                    "5  01 RUS 0           x\r\n"                // 10
                                    "5  01 RUS 0           x\r\n");              // 11
    EXPECT_EQ(findings, (Findings{
                            Fault(3, "повторяет строку 2"),
                            Fault(7, "повторяет строку 5"),
                            Fault(8, "повторяет строку 6"),
                            Fault(10, "'5 ' is not a valid integer value"),
                            Fault(11, "'5 ' is not a valid integer value"),
                        }));
}

// A day off and a working-day marker on one date in a year they share: the
// day counts as a day off, which one of the two lines did not mean. Told at
// the marker's line; other countries, other years and a weekday's plain
// event are no such thing.
TEST(CheckList, ADayOffAndAWorkingDayMarkerOnOneDate) {
    // The common end of both messages, whether the day off comes from another line or from the
    // marker's own flag.
    const std::string conflict = "; день считается выходным";
    const Findings findings =
        Check("RUS\r\n"
              "11 04 ALL 1           День народного единства\r\n"     // 2
              "11 04 RUS 0 2024 2025 Рабочая суббота\r\n"             // 3: ALL's day off
              "04 27 RUS 1 2024 2025 Рабочая суббота\r\n"             // 4: its own flag
              "12 28 RUS 0 2024 2025 Рабочая суббота\r\n"             // 5
              "12 28 RUS 1 2025 2026 Выходной (перенос с 28.12)\r\n"  // 6: another year
              "11 02 BLR 0 2024 2025 Сокращённая рабочая суббота\r\n" // 7
              "11 02 KAZ 1 2024 2025 Выходной\r\n"                    // 8: another country
              "05 08 RUS 1 2024 2025 Выходной\r\n"                    // 9
              "05 08 RUS 0 2020      Сокращённый день\r\n"            // 10
              "03 08 RUS 1           Женский день\r\n"                // 11
              "03 08 RUS 0           Праздничный концерт\r\n");       // 12: no marker
    EXPECT_EQ(findings,
              (Findings{
                  Fault(3, "рабочий день, а строка 2 в тот же день — выходной" + conflict),
                  Fault(4, "рабочий день по названию, а отмечен выходным" + conflict),
                  Fault(10, "рабочий день, а строка 9 в тот же день — выходной" + conflict),
              }));
}

TEST(CheckList, LinesCountedAsTheListSplitsThemAndTheFirstNeverChecked) {
    // The country field holds "RU", one character short, which gives one predictable fault
    // wherever the line is counted.
    const std::string bad = "05 09 RU  1           ";
    const std::string message = "Название страны должно состоять из 3 символов";
    EXPECT_EQ(Check("5 garbage\n" + bad + "a\r" + bad + "b\n\r" + bad + "c"),
              (Findings{Fault(2, message), Fault(3, message),
                        Warning(4, "warning: пустая строка; редактор удалит её при загрузке"),
                        Fault(5, message)}));
    // An empty list and one with a country line alone have no records, so there is nothing to
    // find.
    EXPECT_EQ(Check(""), Findings{});
    EXPECT_EQ(Check("ALL\r\n"), Findings{});
}

// ---- The file as a whole ----------------------------------------------------

// The findings for a file given as its bytes.
Findings CheckBytes(const std::string& bytes) {
    // Takes the bytes as they are: passing them through Cp1251 would re-encode the UTF-8 cases and
    // reject stray bytes.
    return CheckFile(bytes);
}

// What the editor would show as something else than the file means: faults.
TEST(CheckFile, EncodingsAndFirstLinesTheEditorShowsWrongly) {
    // A good record already in Windows-1251, so that any finding comes from the lines around it.
    const std::string record = Cp1251("05 09 RUS 1 1945      День Победы\r\n");
    std::string thirtyYu; // what a message quotes of a line of "ю" (0xFE)
    for (int i = 0; i < 30; ++i) {
        thirtyYu += "ю";
    }
    // Follows the quoted first line. Quotations stop at 30 characters with an ellipsis: 22 columns
    // of fields and the first 8 characters of the name in the case that has no country line.
    const std::string notACode = " — не код страны из 3 символов: редактор возьмёт её за страну по "
                                 "умолчанию";
    const struct {
        const char* name;
        std::string bytes;
        Findings findings;
    } cases[] = {
        {"Windows-1251", "RUS\r\n" + record, {}},
        {"empty", "", {}},
        {"UTF-8 instead of Windows-1251",
         "RUS\r\n05 09 RUS 1 1945      День Победы\r\n" + record +
             "01 07 RUS 1           Рождество\r\n",
         {Fault(2, "текст в UTF-8, а не в Windows-1251: редактор покажет «05 09 RUS 1 1945      "
                   "Р”РµРЅСЊ…» (таких строк: 2)")}},
        {"Windows-1251 names whose bytes are UTF-8 too",
         "RUS\r\n05 09 BLR 1           \xD1\xB3\r\n" + // Сі, or U+0473
             Cp1251("01 07 RUS 1           Рё Сё\r\n"),
         {}},
        {"a UTF-8 byte-order mark",
         "\xEF\xBB\xBFRUS\r\n" + record,
         {Fault(1, "файл начинается с метки порядка байтов UTF-8: редактор покажет её в первой "
                   "строке как «п»ї»")}},
        {"no first line",
         record + record,
         {Fault(1, "первая строка «05 09 RUS 1 1945      День Поб…»" + notACode)}},
        {"an empty first line",
         "\r\n" + record,
         {Fault(1, "первая строка пуста, а в ней код страны по умолчанию (RUS, ALL…)")}},
        {"a country name",
         Cp1251("Россия\r\n") + record,
         {Fault(1, "первая строка «Россия»" + notACode)}},
        {"control bytes on the first line",
         "R\x1B[2J\x98\r\n" + record,
         {Fault(1, "первая строка «R\\x1B[2J\\x98»" + notACode),
          Fault(1, "байт 0x1B в позиции 2 — не печатный символ Windows-1251: редактор покажет "
                   "его не так, как он записан")}},
        {"a blank after the code",
         "RUS \r\n" + record,
         {Fault(1, "первая строка «RUS »" + notACode)}},
        {"control bytes in a name",
         "RUS\r\n" + Cp1251("05 09 RUS 1 1945      День\x01Победы\r\n") +
             Cp1251("05 10 RUS 1 1945      Tab\tand ") + "\x98\r\n",
         {Fault(2, "байт 0x01 в позиции 27 — не печатный символ Windows-1251: редактор покажет "
                   "его не так, как он записан"),
          Fault(3, "байт 0x98 в позиции 31 — не печатный символ Windows-1251: редактор покажет "
                   "его не так, как он записан")}},
        {"a megabyte of garbage on one line",
         std::string(1 << 20, '\xFE'),
         {Fault(1, "первая строка «" + thirtyYu + "…»" + notACode)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // UTF-8 text gives one finding at its first line with a count, 2 in the mixed case, where
        // the Windows-1251 record between is not counted. Control bytes are told by position from
        // 1: the name starts at 23, so a byte after four letters is at 27. On the first line both
        // odd bytes are quoted, but the position named is that of the first.
        EXPECT_EQ(CheckBytes(c.bytes), c.findings);
    }
}

// The names of a generated list whose bytes are UTF-8 as well (see
// tests/fixtures/names/README.md) are Windows-1251 to the check.
TEST(CheckFile, GeneratedNamesThatAreUtf8TooAreWindows1251) {
    // Binary mode keeps the bytes unchanged. TAVORIN_NAMES must be a string literal, because it is
    // joined to the file name at compile time.
    std::ifstream names(TAVORIN_NAMES "/generated_utf8_valid.txt", std::ios::binary);
    ASSERT_TRUE(names) << TAVORIN_NAMES;
    std::string bytes = "RUS\r\n";
    std::size_t count = 0;
    for (std::string name; std::getline(names, name); ++count) {
        bytes += "01 07 RUS 0           " + name + "\r\n";
    }
    // Without this an empty or shortened fixture would let the loop below pass with little or
    // nothing examined.
    ASSERT_GT(count, 300U);
    // Other findings are allowed, since the names come from a list and all share one date; what
    // must not appear is a message that mentions UTF-8.
    for (const Finding& finding : CheckBytes(bytes)) {
        EXPECT_EQ(finding.message.find("UTF-8"), std::string::npos) << finding.message;
    }
}

// Line ends other than CR LF load as they are, and a save normalises them.
TEST(CheckFile, LineEndsASaveWouldChangeAreAWarning) {
    const std::string tail = ", а не на CR LF; сохранение запишет CR LF";
    EXPECT_EQ(CheckBytes("RUS\n05 09 RUS 1           a\n05 10 RUS 1           b"),
              Findings{Warning(1, "warning: строка кончается на LF" + tail + " (таких строк: 2)")});
    EXPECT_EQ(CheckBytes("RUS\r\n05 09 RUS 1           a\r05 10 RUS 1           b\r\n"),
              Findings{Warning(2, "warning: строка кончается на CR" + tail)});
    // A last line without any end brings no warning.
    EXPECT_EQ(CheckBytes("RUS\r\n05 09 RUS 1           a"), Findings{});
}

} // namespace
} // namespace test
} // namespace tavorin
