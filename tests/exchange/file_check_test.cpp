#include "exchange/file_check.h"
#include "tests/exchange/exchange_support.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tavorin {

void PrintTo(const Finding& finding, std::ostream* out) {
    *out << "{" << finding.line << ", \"" << finding.message << "\""
         << (finding.warning ? ", warning" : "") << "}";
}

namespace test {
namespace {

using Findings = std::vector<Finding>;

// The findings for a file written here in UTF-8, held in Windows-1251.
Findings Check(const std::string& utf8) {
    return CheckList(EventList::FromBytes(Cp1251(utf8)));
}

Finding Fault(std::size_t line, std::string message) {
    return {line, std::move(message), false};
}

Finding Warning(std::size_t line, std::string message) {
    return {line, std::move(message), true};
}

TEST(CheckList, EachKindOfRecordLine) {
    const std::string name31(31, 'n');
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
         {Fault(2, "Год ввода указан не верно")}},
        {"short year of withdrawal",
         "05 09 RUS 1      20   x",
         {Fault(2, "Год вывода указан не верно")}},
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
                            Warning(6, "warning: повторяет строку 5, но не в те же годы"),
                            Fault(7, "повторяет строку 5"),
                            Fault(8, "повторяет строку 6"),
                            Warning(9, "warning: повторяет строку 5, но не в те же годы"),
                            Fault(10, "'5 ' is not a valid integer value"),
                            Fault(11, "'5 ' is not a valid integer value"),
                        }));
}

TEST(CheckList, LinesCountedAsTheListSplitsThemAndTheFirstNeverChecked) {
    const std::string bad = "05 09 RU  1           ";
    const std::string message = "Название страны должно состоять из 3 символов";
    EXPECT_EQ(Check("5 garbage\n" + bad + "a\r" + bad + "b\n\r" + bad + "c"),
              (Findings{Fault(2, message), Fault(3, message),
                        Warning(4, "warning: пустая строка; редактор удалит её при загрузке"),
                        Fault(5, message)}));
    EXPECT_EQ(Check(""), Findings{});
    EXPECT_EQ(Check("ALL\r\n"), Findings{});
}

} // namespace
} // namespace test
} // namespace tavorin
