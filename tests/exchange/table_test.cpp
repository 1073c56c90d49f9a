#include "exchange/errors.h"
#include "exchange/table.h"
#include "tests/exchange/exchange_support.h"

#include <gtest/gtest.h>

namespace tavorin::test {
namespace {

constexpr std::string_view kHeader = "month,day,country,day_off,introduced,withdrawn,name\r\n";

// ---- WriteCsv ----------------------------------------------------------------

TEST(WriteCsv, HeaderThenOneRowPerEventWithCrLf) {
    const std::vector<Event> events = {
        MakeEvent(5, 9, "RUS", true, 1945, std::nullopt, "День Победы"),
        MakeEvent(11, 7, "RUS", false, 1996, 2005, "День согласия"),
        MakeEvent(1, 1, "ALL", true, std::nullopt, std::nullopt, "New Year"),
    };
    EXPECT_EQ(WriteCsv(events), std::string(kHeader) + "5,9,RUS,1,1945,,День Победы\r\n"
                                                       "11,7,RUS,0,1996,2005,День согласия\r\n"
                                                       "1,1,ALL,1,,,New Year\r\n");
    EXPECT_EQ(WriteCsv({}), kHeader);
}

TEST(WriteCsv, QuotesOnlyTheFieldsThatNeedIt) {
    const struct {
        std::string name;
        std::string field;
    } cases[] = {
        {"plain words", "plain words"},       {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""}, {"two\r\nlines", "\"two\r\nlines\""},
        {"line\nfeed", "\"line\nfeed\""},     {" leading", "\" leading\""},
        {"trailing\t", "\"trailing\t\""},     {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Event event{1, 2, "A,B", false, std::nullopt, std::nullopt, c.name};
        EXPECT_EQ(WriteCsv({event}), std::string(kHeader) + "1,2,\"A,B\",0,,," + c.field + "\r\n");
    }
}

TEST(Csv, WhatIsWrittenReadsBackAsTheSameRecords) {
    const std::vector<Event> events = {
        MakeEvent(5, 9, "RUS", true, 1945, std::nullopt, "День Победы"),
        MakeEvent(2, 29, "KAZ", false, 1, 9999, "a, \"b\"\r\nc"),
        MakeEvent(0, -1, "Ёжи", false, std::nullopt, 2024, "  inner  blanks  "),
    };
    SourceRecords read = ReadCsv(WriteCsv(events));
    std::vector<Record> expected;
    for (const Event& event : events) {
        expected.push_back(RecordFromEvent(event));
    }
    EXPECT_EQ(read.records, expected);
    EXPECT_TRUE(read.skipped.empty());
    EXPECT_TRUE(read.notes.empty());
}

// ---- ReadCsv: what it accepts --------------------------------------------------

Record MakeRecord(int month, int day, std::string country, bool dayOff,
                  std::optional<int> introduced, std::optional<int> withdrawn, std::string name) {
    return {month, day, std::move(country), dayOff, introduced, withdrawn, std::move(name)};
}

TEST(ReadCsv, ReadsTheTablesOtherProgramsWrite) {
    const struct {
        const char* name;
        std::string text;
        std::vector<Record> records;
    } cases[] = {
        {"columns in another order, names in any case and padded",
         " NAME ,Day,country,Month\n"
         "Победа,9,RUS,5\n",
         {MakeRecord(5, 9, "RUS", false, {}, {}, "Победа")}},
        {"byte-order mark, LF, empty lines and rows of empty fields",
         "\xEF\xBB\xBF\nmonth,day,country,name\n\n1,7,BLR,x\n,,,\n   \n2,1,ALL,y",
         {MakeRecord(1, 7, "BLR", false, {}, {}, "x"),
          MakeRecord(2, 1, "ALL", false, {}, {}, "y")}},
        {"quoted commas, doubled quotes, line breaks; blanks kept only inside quotes",
         "month,day,country,name\r\n"
         " 3 , 8 , ALL ,\"  a, \"\"b\"\"\r\nc  \"\r\n"
         "4,1,ALL, \"x\" \r\n",
         {MakeRecord(3, 8, "ALL", false, {}, {}, "  a, \"b\"\r\nc  "),
          MakeRecord(4, 1, "ALL", false, {}, {}, "x")}},
        {"a lone CR ends a row too",
         "month,day,country,name\r1,1,ALL,x\r",
         {MakeRecord(1, 1, "ALL", false, {}, {}, "x")}},
        {"years, and an empty month and day left to the import's checks",
         std::string(kHeader) + "12,12,RUS,1,1993,,c\r\n,,RUS,0,,,d\r\n",
         {MakeRecord(12, 12, "RUS", true, 1993, {}, "c"),
          MakeRecord(0, 0, "RUS", false, {}, {}, "d")}},
        {"an empty country stays empty",
         "month,day,country,name\r\n1,1,,x\r\n",
         {MakeRecord(1, 1, "", false, {}, {}, "x")}},
        {"only the header", "month,day,country,name\r\n", {}},
        {"characters of two, three and four bytes",
         "month,day,country,name\r\n1,1,ÀЖ€,x😀\r\n",
         {MakeRecord(1, 1, "ÀЖ€", false, {}, {}, "x😀")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SourceRecords read = ReadCsv(c.text);
        EXPECT_EQ(read.records, c.records);
        EXPECT_TRUE(read.notes.empty());
    }
}

TEST(ReadCsv, DayOffWordsAndEmpty) {
    const struct {
        const char* field;
        bool dayOff;
    } cases[] = {{"1", true},   {"0", false},    {"true", true}, {"FALSE", false},
                 {"Yes", true}, {" no ", false}, {"", false},    {"\"1\"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const SourceRecords read =
            ReadCsv("month,day,country,day_off,name\r\n1,1,ALL," + std::string(c.field) + ",x\r\n");
        ASSERT_EQ(read.records.size(), 1u);
        EXPECT_EQ(read.records[0].dayOff, c.dayOff);
    }
}

TEST(ReadCsv, UnknownColumnsAreReadPastAndNoted) {
    const SourceRecords read = ReadCsv("month,comment,day,country,name,\r\n5,hello,9,RUS,x,\r\n");
    EXPECT_EQ(read.records, std::vector<Record>{MakeRecord(5, 9, "RUS", false, {}, {}, "x")});
    EXPECT_EQ(read.notes,
              (std::vector<Note>{{"столбец «comment»", "неизвестный столбец не прочитан"},
                                 {"столбец «»", "неизвестный столбец не прочитан"}}));
}

// ---- ReadCsv: what it refuses ---------------------------------------------------

TEST(ReadCsv, RefusesWithTheRowAndTheReason) {
    const std::string header = "month,day,country,name\r\n";
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"nothing", "", "в CSV нет строки заголовка"},
        {"only a byte-order mark and blank rows", "\xEF\xBB\xBF\r\n,,\r\n",
         "в CSV нет строки заголовка"},
        {"no month column", "day,country,name\r\n", "в CSV нет столбца «month»"},
        {"no country column", "month,day,name,day_off\r\n", "в CSV нет столбца «country»"},
        {"no name column", "month,day,country\r\n", "в CSV нет столбца «name»"},
        {"a column twice", "month,day,country,name,Month\r\n",
         "CSV, строка 1: столбец «month» указан дважды"},
        {"a quote never closed", header + "5,9,RUS,\"Победа\r\n6,1,RUS,x\r\n",
         "CSV, строка 2: кавычка не закрыта"},
        {"text after a closing quote", header + "5,9,RUS,\"a\"b\r\n",
         "CSV, строка 2: после закрывающей кавычки лишние символы"},
        {"a quote inside an unquoted field", header + "5,9,RUS,a\"b\r\n",
         "CSV, строка 2: кавычка внутри поля без кавычек"},
        {"a month in words", header + "май,9,RUS,x\r\n",
         "CSV, строка 2, столбец «month»: «май» — не целое число"},
        {"a day beyond int", header + "5,99999999999,RUS,x\r\n",
         "CSV, строка 2, столбец «day»: «99999999999» — не целое число"},
        {"a year with a letter", "month,day,country,introduced,name\r\n5,9,RUS,19x5,x\r\n",
         "CSV, строка 2, столбец «introduced»: «19x5» — не целое число"},
        {"a withdrawal with a sign", "month,day,country,withdrawn,name\r\n5,9,RUS,+2000,x\r\n",
         "CSV, строка 2, столбец «withdrawn»: «+2000» — не целое число"},
        {"a day-off word it does not know", "month,day,country,day_off,name\r\n5,9,RUS,maybe,x\r\n",
         "CSV, строка 2, столбец «day_off»: «maybe» — ожидается 1 или 0"},
        {"too few fields", header + "5,9,RUS\r\n", "CSV, строка 2: полей 3, а в заголовке 4"},
        {"too many fields", header + "5,9,RUS,x,y\r\n", "CSV, строка 2: полей 5, а в заголовке 4"},
        {"rows counted as lines past a quoted line break",
         header + "5,9,RUS,\"a\r\nb\"\n\n5,x,RUS,c\r\n",
         "CSV, строка 5, столбец «day»: «x» — не целое число"},
        {"Windows-1251 rather than UTF-8", header + "5,9,RUS,\xC4\xE5\xED\xFC\r\n",
         "CSV, строка 2: текст не в кодировке UTF-8"},
        {"an overlong sequence", header + "5,9,RUS,\xC0\xAF\r\n",
         "CSV, строка 2: текст не в кодировке UTF-8"},
        {"a surrogate", header + "5,9,RUS,\xED\xA0\x80\r\n",
         "CSV, строка 2: текст не в кодировке UTF-8"},
        {"a sequence cut at the end", header + "5,9,RUS,x\r\n\xE2\x82",
         "CSV, строка 3: текст не в кодировке UTF-8"},
        {"a long value is cut in the message", header + std::string(100, '7') + "x,9,RUS,x\r\n",
         "CSV, строка 2, столбец «month»: «" + std::string(40, '7') + "…» — не целое число"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadCsv(c.text);
            ADD_FAILURE() << "no SourceError";
        } catch (const SourceError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

// ---- WriteJson ----------------------------------------------------------------

TEST(WriteJson, AnArrayOfObjectsInFieldOrder) {
    const std::vector<Event> events = {
        MakeEvent(5, 9, "RUS", true, 1945, std::nullopt, "День \"Победы\""),
        MakeEvent(11, 7, "ALL", false, std::nullopt, 2005, "x"),
    };
    EXPECT_EQ(WriteJson(events), "[\n"
                                 "  {\n"
                                 "    \"month\": 5,\n"
                                 "    \"day\": 9,\n"
                                 "    \"country\": \"RUS\",\n"
                                 "    \"day_off\": true,\n"
                                 "    \"introduced\": 1945,\n"
                                 "    \"withdrawn\": null,\n"
                                 "    \"name\": \"День \\\"Победы\\\"\"\n"
                                 "  },\n"
                                 "  {\n"
                                 "    \"month\": 11,\n"
                                 "    \"day\": 7,\n"
                                 "    \"country\": \"ALL\",\n"
                                 "    \"day_off\": false,\n"
                                 "    \"introduced\": null,\n"
                                 "    \"withdrawn\": 2005,\n"
                                 "    \"name\": \"x\"\n"
                                 "  }\n"
                                 "]\n");
    EXPECT_EQ(WriteJson({}), "[]\n");
}

} // namespace
} // namespace tavorin::test
