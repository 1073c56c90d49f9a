/*
 * Checks how events are written as CSV and JSON tables and how such tables, including those of
 * other programs, are read back into records. The writers' output is compared byte for byte, and
 * it is then fed to the readers, whose records must equal those that RecordFromEvent makes of the
 * same events. A reader returns its records together with their places in the text and notes on
 * what it passed over, and it gives up with a SourceError at a fault it cannot read past. The
 * refusal tables compare the full message, so a change of wording or of row counting in a reader
 * has to be made here too.
 */
#include "exchange/errors.h"
#include "exchange/table.h"
#include "tests/exchange/exchange_support.h"

#include <gtest/gtest.h>

namespace tavorin::test {
namespace {

// The columns in the order WriteCsv puts them, with its CR LF. Some reading cases use it as the
// start of their input too, so a change here alters what they feed to ReadCsv.
constexpr std::string_view kHeader = "month,day,country,day_off,introduced,withdrawn,name\r\n";

// ---- WriteCsv ----------------------------------------------------------------

TEST(WriteCsv, HeaderThenOneRowPerEventWithCrLf) {
    // The three events cover the ways years can be absent. A missing year leaves its field empty
    // but keeps the delimiter: 1945 without a withdrawal gives "1945,,", and no years at all give
    // ",,," between the day-off flag and the name.
    const std::vector<Event> events = {
        MakeEvent(5, 9, "RUS", true, 1945, std::nullopt, "День Победы"),
        MakeEvent(11, 7, "RUS", false, 1996, 2005, "День согласия"),
        MakeEvent(1, 1, "ALL", true, std::nullopt, std::nullopt, "New Year"),
    };
    EXPECT_EQ(WriteCsv(events), std::string(kHeader) + "5,9,RUS,1,1945,,День Победы\r\n"
                                                       "11,7,RUS,0,1996,2005,День согласия\r\n"
                                                       "1,1,ALL,1,,,New Year\r\n");
    // Without events the header is still written, and ReadCsv accepts such a table as one with no
    // records.
    EXPECT_EQ(WriteCsv({}), kHeader);
}

// A field is quoted when it holds the delimiter, a quote or a line break, or when it begins or
// ends with a blank. The last is needed because ReadCsv drops blanks around an unquoted field, so
// " leading" would otherwise come back changed. A quote inside is doubled, and an empty name stays
// empty without quotes.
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
        // The country holds a comma in every row, which shows that the quoting applies to it as
        // well and not only to the name.
        const Event event{1, 2, "A,B", false, std::nullopt, std::nullopt, c.name};
        EXPECT_EQ(WriteCsv({event}), std::string(kHeader) + "1,2,\"A,B\",0,,," + c.field + "\r\n");
    }
}

TEST(Csv, WhatIsWrittenReadsBackAsTheSameRecords) {
    // The third event has month 0 and day -1 on purpose: neither the writer nor the reader checks
    // ranges, so such values must survive the trip. The second puts a comma, quotes and a line
    // break into one name, and the inner double blanks of the third must not be collapsed.
    const std::vector<Event> events = {
        MakeEvent(5, 9, "RUS", true, 1945, std::nullopt, "День Победы"),
        MakeEvent(2, 29, "KAZ", false, 1, 9999, "a, \"b\"\r\nc"),
        MakeEvent(0, -1, "Ёжи", false, std::nullopt, 2024, "  inner  blanks  "),
    };
    SourceRecords read = ReadCsv(WriteCsv(events));
    std::vector<Record> expected;
    for (const Event& event : events) {
        // The events themselves cannot be compared with what is read, so each is first turned into
        // the record it stands for.
        expected.push_back(RecordFromEvent(event));
    }
    EXPECT_EQ(read.records, expected);
    // Nothing may be skipped or noted, since a table of our own making holds only known columns
    // and complete rows.
    EXPECT_TRUE(read.skipped.empty());
    EXPECT_TRUE(read.notes.empty());
}

TEST(WriteCsv, ForASpreadsheetSemicolonsAndAByteOrderMark) {
    // The first name holds both a semicolon and a comma, so it needs its quotes under either
    // delimiter.
    const std::vector<Event> events = {
        MakeEvent(5, 9, "RUS", true, 1945, std::nullopt, "Победа; салют, парад"),
        MakeEvent(1, 1, "ALL", true, std::nullopt, std::nullopt, "Новый год"),
    };
    const std::string semicolons = "month;day;country;day_off;introduced;withdrawn;name\r\n"
                                   "5;9;RUS;1;1945;;\"Победа; салют, парад\"\r\n"
                                   "1;1;ALL;1;;;Новый год\r\n";
    EXPECT_EQ(WriteCsv(events, {';', false}), semicolons);
    // The mark is the three bytes EF BB BF, put once before the header; the rest of the text is
    // the same as without it.
    EXPECT_EQ(WriteCsv(events, {';', true}), "\xEF\xBB\xBF" + semicolons);
    EXPECT_EQ(WriteCsv(events, {',', true}),
              "\xEF\xBB\xBF" + std::string(kHeader) +
                  "5,9,RUS,1,1945,,\"Победа; салют, парад\"\r\n1,1,ALL,1,,,Новый год\r\n");
    // ReadCsv is not told the layout. It has to find the delimiter from the header and step over
    // the mark by itself, so both kinds of export can be imported without any setting.
    for (const CsvLayout layout : {CsvLayout{',', false}, CsvLayout{';', true}}) {
        SCOPED_TRACE(layout.delimiter);
        EXPECT_EQ(ReadCsv(WriteCsv(events, layout)).records,
                  (std::vector<Record>{RecordFromEvent(events[0]), RecordFromEvent(events[1])}));
    }
}

// ---- ReadCsv: what it accepts --------------------------------------------------

Record MakeRecord(int month, int day, std::string country, bool dayOff,
                  std::optional<int> introduced, std::optional<int> withdrawn, std::string name) {
    // The values follow the order of the fields in Record. Month and day share a type, as do the
    // two years, so a swapped pair would still compile and only show as failing cases.
    return {month, day, std::move(country), dayOff, introduced, withdrawn, std::move(name)};
}

TEST(ReadCsv, ReadsTheTablesOtherProgramsWrite) {
    // The header is the first row with anything in it, and it alone settles the delimiter. In
    // "month,day,country,name" there are three commas and no semicolon, so the four semicolons in
    // the name below it stay part of that name. Rows of blanks or of empty fields are dropped
    // wherever they stand, before the header or after it.
    const struct {
        const char* name;
        std::string text;
        // A column left out gives its field's empty value: no day_off means false and no
        // introduced or withdrawn means no year. An empty month or day becomes 0 instead of a
        // fault, so ",,RUS,0,,,d" yields a record with 0 and 0.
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
        {"semicolons, as a Russian spreadsheet writes them, with a byte-order mark",
         "\xEF\xBB\xBFmonth;day;country;day_off;introduced;withdrawn;name\r\n"
         "5;9;RUS;1;1945;;Победа, салют\r\n"
         "11;7;RUS;1;1996;2005;\"a;b\"\r\n",
         {MakeRecord(5, 9, "RUS", true, 1945, {}, "Победа, салют"),
          MakeRecord(11, 7, "RUS", true, 1996, 2005, "a;b")}},
        {"semicolons after rows of empty fields; a quoted header name",
         ";;;\r\n\r\n\"month\";day;country;name\r\n1;7;BLR;x, y\r\n",
         {MakeRecord(1, 7, "BLR", false, {}, {}, "x, y")}},
        {"the header decides: commas, though a name holds more semicolons",
         "month,day,country,name\r\n1,7,BLR,x;y;z;w;v\r\n",
         {MakeRecord(1, 7, "BLR", false, {}, {}, "x;y;z;w;v")}},
        {"characters of two, three and four bytes",
         "month,day,country,name\r\n1,1,ÀЖ€,x😀\r\n",
         {MakeRecord(1, 1, "ÀЖ€", false, {}, {}, "x😀")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SourceRecords read = ReadCsv(c.text);
        EXPECT_EQ(read.records, c.records);
        // No notes are expected, as each column in these tables is a known one; dropped blank rows
        // leave no note either.
        EXPECT_TRUE(read.notes.empty());
    }
}

TEST(ReadCsv, DayOffWordsAndEmpty) {
    // The words are matched in any case and with outer blanks removed, and a quoted value counts
    // like a bare one. An empty field means false, the same as a table without the column.
    const struct {
        const char* field;
        bool dayOff;
    } cases[] = {{"1", true},   {"0", false},    {"true", true}, {"FALSE", false},
                 {"Yes", true}, {" no ", false}, {"", false},    {"\"1\"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const SourceRecords read =
            ReadCsv("month,day,country,day_off,name\r\n1,1,ALL," + std::string(c.field) + ",x\r\n");
        // This must stop the test when it fails, because the next line takes the first record
        // without a further check.
        ASSERT_EQ(read.records.size(), 1u);
        EXPECT_EQ(read.records[0].dayOff, c.dayOff);
    }
}

TEST(ReadCsv, UnknownColumnsAreReadPastAndNoted) {
    // The header ends in a comma, which makes a sixth column with an empty name. It is unknown
    // like "comment" and gets a note of its own, and the row needs its final comma too, or it
    // would have five fields against six.
    const SourceRecords read = ReadCsv("month,comment,day,country,name,\r\n5,hello,9,RUS,x,\r\n");
    // The day is 9 and not "hello", since fields are found by the name of their column and not by
    // their position.
    EXPECT_EQ(read.records, std::vector<Record>{MakeRecord(5, 9, "RUS", false, {}, {}, "x")});
    EXPECT_EQ(read.notes,
              (std::vector<Note>{{"столбец «comment»", "неизвестный столбец не прочитан"},
                                 {"столбец «»", "неизвестный столбец не прочитан"}}));

    // Semicolons inside a quoted column name do not make them the delimiter.
    const SourceRecords quoted = ReadCsv("month,day,\"a;b;c;d\",country,name\r\n5,9,;,RUS,x\r\n");
    // The third field of the row is a lone semicolon. It belongs to the unknown column and is read
    // past, so the record is the same as above.
    EXPECT_EQ(quoted.records, std::vector<Record>{MakeRecord(5, 9, "RUS", false, {}, {}, "x")});
    EXPECT_EQ(quoted.notes,
              (std::vector<Note>{{"столбец «a;b;c;d»", "неизвестный столбец не прочитан"}}));
}

// Each record's place is the line its row starts on, counted as a text
// editor counts them, so that a report can name it.
TEST(ReadCsv, EachRecordsPlaceIsItsRow) {
    const SourceRecords read = ReadCsv("\xEF\xBB\xBF\r\nmonth;day;country;name\r\n"
                                       "1;1;ALL;x\r\n"
                                       ";;;\r\n"
                                       "2;2;ALL;\"two\r\nlines\"\r\n"
                                       "3;3;ALL;y\r\n");
    EXPECT_EQ(read.places, (std::vector<std::string>{"строка 3", "строка 5", "строка 7"}));
    EXPECT_TRUE(read.asStored);
}

// What a spreadsheet writes for Cyrillic it could not encode is read as it
// stands, and told at its place; a question mark among letters is a name's own.
TEST(Table, ANameOfQuestionMarksOnlyIsNotedAtItsPlace) {
    // Both readers must give this same reason; they differ only in the place put before it, a line
    // for CSV and a record number for JSON.
    const std::string reason =
        "название из одних вопросительных знаков: так таблица записывает буквы, которых нет в "
        "кодировке, в какой её сохранили; сохраните таблицу в UTF-8";
    const SourceRecords csv = ReadCsv("month,day,country,name\r\n"
                                      "5,9,RUS,\"  ???? ??????\"\r\n"
                                      "5,10,RUS,Что?\r\n"
                                      "5,11,RUS,??? 2024\r\n"
                                      "5,12,RUS,?\r\n");
    EXPECT_EQ(csv.records.size(), 4u);
    // The record keeps the leading blanks, which were inside quotes, while the note below shows
    // the name without them.
    EXPECT_EQ(csv.records.front().name, "  ???? ??????");
    EXPECT_EQ(csv.notes, (std::vector<Note>{{"???? ??????", "строка 2: " + reason},
                                            {"?", "строка 5: " + reason}}));
    const SourceRecords json = ReadJson(R"([{"month":5,"day":9,"country":"RUS","name":"Что?"},
                                            {"month":5,"day":10,"country":"RUS","name":"??"}])");
    EXPECT_EQ(json.notes, (std::vector<Note>{{"??", "запись 2: " + reason}}));
}

// ---- ReadCsv: what it refuses ---------------------------------------------------

TEST(ReadCsv, RefusesWithTheRowAndTheReason) {
    const std::string header = "month,day,country,name\r\n";
    const struct {
        const char* name;
        // With two semicolons against three commas in the header "month;day;country,name,x,y", the
        // comma wins and the first column becomes "month;day;country", hence the message about a
        // missing month. The byte sequences C0 AF and ED A0 80 have the shape of UTF-8 but are not
        // valid in it: the first is an overlong form, the second a surrogate.
        std::string text;
        // A wrong value is quoted only up to 40 characters, followed by an ellipsis: of 100 sevens
        // and an x, 40 sevens remain. Plus signs and numbers beyond int get the same "not an
        // integer" wording as letters do.
        std::string message;
    } cases[] = {
        {"nothing", "", "в CSV нет строки заголовка"},
        {"only a byte-order mark and blank rows", "\xEF\xBB\xBF\r\n,,\r\n",
         "в CSV нет строки заголовка"},
        {"no month column", "day,country,name\r\n", "в CSV нет столбца «month»"},
        {"semicolons outnumbered by commas in the header", "month;day;country,name,x,y\r\n",
         "в CSV нет столбца «month»"},
        {"a semicolon row too short", "month;day;country;name\r\n5;9;RUS\r\n",
         "CSV, строка 2: полей 3, а в заголовке 4"},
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
            // The result is dropped because a return without an exception is itself the failure,
            // recorded on the next line; the loop then goes on with the other rows.
            ReadCsv(c.text);
            ADD_FAILURE() << "no SourceError";
        } catch (const SourceError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

// ---- WriteJson ----------------------------------------------------------------

TEST(WriteJson, AnArrayOfObjectsInFieldOrder) {
    // Between them the two events have each year both present and absent and day_off both true and
    // false, and the first name holds quotes that must be escaped.
    const std::vector<Event> events = {
        MakeEvent(5, 9, "RUS", true, 1945, std::nullopt, "День \"Победы\""),
        MakeEvent(11, 7, "ALL", false, std::nullopt, 2005, "x"),
    };
    // Unlike the CSV, the years that are absent are written as null, so each object has all seven
    // fields. day_off is a real boolean here and not 1 or 0, and the text ends in a line feed.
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
    // The empty array goes on one line, with the same final line feed.
    EXPECT_EQ(WriteJson({}), "[]\n");
}

// ---- ReadJson -----------------------------------------------------------------

TEST(Json, WhatIsWrittenReadsBackAsTheSameRecords) {
    // The second name holds a backslash, which JSON has to escape, where the CSV test has quotes
    // and a line break. Month 0 and day -1 must again pass through unchecked.
    const std::vector<Event> events = {
        MakeEvent(5, 9, "RUS", true, 1945, std::nullopt, "День \"Победы\""),
        MakeEvent(2, 29, "KAZ", false, 1, 9999, "a, b\\c"),
        MakeEvent(0, -1, "Ёжи", false, std::nullopt, 2024, "  inner  blanks  "),
    };
    const SourceRecords read = ReadJson(WriteJson(events));
    std::vector<Record> expected;
    for (const Event& event : events) {
        expected.push_back(RecordFromEvent(event));
    }
    EXPECT_EQ(read.records, expected);
    // A JSON record is placed by its number in the array, counted from 1, and not by a line, as
    // the whole array may stand on a single one.
    EXPECT_EQ(read.places, (std::vector<std::string>{"запись 1", "запись 2", "запись 3"}));
    EXPECT_TRUE(read.asStored);
    EXPECT_TRUE(read.skipped.empty());
    EXPECT_TRUE(read.notes.empty());
    // Reading back the empty array must give no records and must not be taken for a fault.
    EXPECT_TRUE(ReadJson(WriteJson({})).records.empty());
}

TEST(ReadJson, ReadsWhatOtherProgramsWrite) {
    // A field that is null and a field that is absent are different things for month, day, country
    // and name. Null is accepted and becomes 0 or an empty text, whereas an absent month or name
    // is refused in the test of refusals below. For the years null and absence come to the same.
    const struct {
        const char* name;
        std::string text;
        std::vector<Record> records;
    } cases[] = {
        {"fields in another order, on one line, with a byte-order mark",
         "\xEF\xBB\xBF[{\"name\":\"Победа\",\"country\":\"RUS\",\"day\":9,\"month\":5}]",
         {MakeRecord(5, 9, "RUS", false, {}, {}, "Победа")}},
        {"null for every optional field; day_off as 1 and 0",
         R"([{"month":1,"day":7,"country":"BLR","name":"x","day_off":1,"introduced":null,
              "withdrawn":null},
             {"month":2,"day":1,"country":"ALL","name":"y","day_off":0,"withdrawn":2000}])",
         {MakeRecord(1, 7, "BLR", true, {}, {}, "x"),
          MakeRecord(2, 1, "ALL", false, {}, 2000, "y")}},
        {"null month, day, country and name left to the import's checks",
         R"([{"month":null,"day":null,"country":null,"name":null}])",
         {MakeRecord(0, 0, "", false, {}, {}, "")}},
        {"escapes",
         R"([{"month":1,"day":1,"country":"\u0410BC","name":"a\"b\nc"}])",
         {MakeRecord(1, 1, "АBC", false, {}, {}, "a\"b\nc")}},
        {"an empty array", " [ ] ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SourceRecords read = ReadJson(c.text);
        EXPECT_EQ(read.records, c.records);
        EXPECT_TRUE(read.notes.empty());
    }
}

TEST(ReadJson, UnknownFieldsAreNotedOnce) {
    // "id" stands in both records but is noted once, so a long table with one foreign field does
    // not bring a note for each record. The value of an unknown field does not matter: the array
    // in "tags" is passed over like the number in "id".
    const SourceRecords read =
        ReadJson(R"([{"month":5,"day":9,"country":"RUS","name":"x","id":1,"tags":["a"]},
                     {"month":5,"day":10,"country":"RUS","name":"y","id":2}])");
    // An unknown field costs no record; both are still read.
    EXPECT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.notes, (std::vector<Note>{{"поле «id»", "неизвестное поле не прочитано"},
                                             {"поле «tags»", "неизвестное поле не прочитано"}}));
}

TEST(ReadJson, RefusesWithTheRecordAndTheReason) {
    // The refusals come in three layers. Text that does not parse is placed by its line, a whole
    // that is not an array has no place to name, and a fault inside an element is placed by the
    // number of the record. A lone 5 is valid JSON and so reaches the second layer.
    const struct {
        const char* name;
        // Values are not converted between types: the month "5" in quotes and the day 1.5 are both
        // refused. day_off takes the numbers 1 and 0 besides true and false, but not 2.
        // Windows-1251 bytes are told as a fault of encoding and not as broken JSON, which points
        // the user to the real cause.
        std::string text;
        // The wrong value is shown as JSON text, so a string keeps its quotes and an array its
        // brackets. The limit of 40 characters counts these too: the opening bracket and quote
        // take two, which leaves 38 of the 100 letters before the ellipsis.
        std::string message;
    } cases[] = {
        {"nothing", "", "JSON, строка 1: текст не разобрать как JSON"},
        {"a syntax error on line 3", "[\n{\"month\":1,\n\"day\":}]",
         "JSON, строка 3: текст не разобрать как JSON"},
        {"cut short", "[{\"month\":1", "JSON, строка 1: текст не разобрать как JSON"},
        {"a CSV", "month,day,country,name\r\n1,1,ALL,x\r\n",
         "JSON, строка 1: текст не разобрать как JSON"},
        {"Windows-1251 rather than UTF-8",
         "[{\"month\":1,\"day\":1,\"country\":\"ALL\",\"name\":\"\xC4\xE5\xED\xFC\"}]",
         "JSON, строка 1: текст не в кодировке UTF-8"},
        {"one object, not an array", R"({"month":1,"day":1,"country":"ALL","name":"x"})",
         "JSON: ожидается массив записей"},
        {"a number", "5", "JSON: ожидается массив записей"},
        {"an element not an object", R"([{"month":1,"day":1,"country":"ALL","name":"x"}, 7])",
         "JSON, запись 2: ожидается объект с полями записи"},
        {"an element an array", R"([[1, 1, "ALL", "x"]])",
         "JSON, запись 1: ожидается объект с полями записи"},
        {"no month", R"([{"day":1,"country":"ALL","name":"x"}])",
         "JSON, запись 1: нет поля «month»"},
        {"no name", R"([{"month":1,"day":1,"country":"ALL"}])", "JSON, запись 1: нет поля «name»"},
        {"a month as text", R"([{"month":"5","day":1,"country":"ALL","name":"x"}])",
         "JSON, запись 1: поле «month»: «\"5\"» — не целое число"},
        {"a day with a fraction", R"([{"month":5,"day":1.5,"country":"ALL","name":"x"}])",
         "JSON, запись 1: поле «day»: «1.5» — не целое число"},
        {"a year beyond int",
         R"([{"month":5,"day":1,"country":"ALL","name":"x","introduced":99999999999}])",
         "JSON, запись 1: поле «introduced»: «99999999999» — не целое число"},
        {"a name as a number", R"([{"month":5,"day":1,"country":"ALL","name":7}])",
         "JSON, запись 1: поле «name»: «7» — не строка"},
        {"a country as an array", R"([{"month":5,"day":1,"country":["RUS"],"name":"x"}])",
         "JSON, запись 1: поле «country»: «[\"RUS\"]» — не строка"},
        {"day_off as text", R"([{"month":5,"day":1,"country":"ALL","name":"x","day_off":"yes"}])",
         "JSON, запись 1: поле «day_off»: «\"yes\"» — ожидается true или false"},
        {"day_off as 2", R"([{"month":5,"day":1,"country":"ALL","name":"x","day_off":2}])",
         "JSON, запись 1: поле «day_off»: «2» — ожидается true или false"},
        {"a long wrong value is cut",
         R"([{"month":5,"day":1,"country":"ALL","name":[")" + std::string(100, 'x') + "\"]}]",
         "JSON, запись 1: поле «name»: «[\"" + std::string(38, 'x') + "…» — не строка"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Only the exception is of interest, so the records are dropped, and reaching the next
            // line means that a faulty text was accepted.
            ReadJson(c.text);
            ADD_FAILURE() << "no SourceError";
        } catch (const SourceError& error) {
            // The whole message is compared and not just a part, since the record number and the
            // field name in it are what let a user find the fault.
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

} // namespace
} // namespace tavorin::test
