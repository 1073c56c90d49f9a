/*
 * Checks how an event line is written and read back as text in fixed columns, along with the
 * trimming, integer and Windows-1251 conversions around it. Compose joins seven fields with single
 * blanks; Parse cuts a line by position into the same seven fields, plus a key and the month as a
 * number. The tests are tables of input and expected result, and one case sends fields through
 * Compose and Parse in turn. Errors are compared by their full message, which is UTF-8 although
 * the lines are Windows-1251.
 */
#include "model/base/cp1251.h"
#include "model/base/errors.h"
#include "model/file/event_line.h"

#include <gtest/gtest.h>
#include <limits>

namespace tavorin {
namespace {

using namespace std::string_literals;

// The row with NUL bytes needs the s suffix: as a plain literal it would end at its first byte and
// test an empty string.
TEST(Trim, RemovesBlanksAndControlBytesOnlyAtTheEnds) {
    const struct {
        std::string text;
        std::string trimmed;
    } cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {" \x01 a b\x1f ", "a b"},
        {"\0x\0"s, "x"},
        {"\xA0name\xA0", "\xA0name\xA0"}, // 0xA0 is a character in Windows-1251
        {"\x98", "\x98"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trim(c.text), c.trimmed) << '"' << c.text << '"';
    }
}

struct IntCase {
    std::string text;
    std::int32_t value;
};

// Quotes and escapes the text, so that leading blanks and signs can be seen in a failure.
void PrintTo(const IntCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.text);
}

class StrToIntValid : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntValid, Converts) {
    EXPECT_EQ(StrToInt(GetParam().text), GetParam().value);
}

// Leading blanks come first, then one sign, then an optional hex prefix, so "-$10" is -16. The
// lowest value is reached only through the minus sign: "-$80000000" converts, while "$80000000" is
// refused below.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntValid,
    ::testing::Values(IntCase{"0", 0}, IntCase{"5", 5}, IntCase{" 5", 5}, IntCase{"   +7", 7},
                      IntCase{"-12", -12}, IntCase{"007", 7}, IntCase{"$1F", 31},
                      IntCase{"x1f", 31}, IntCase{"X10", 16}, IntCase{"0x10", 16},
                      IntCase{"0XfF", 255}, IntCase{"-$10", -16},
                      IntCase{"+0x7FFFFFFF", 2147483647}, IntCase{"2147483647", 2147483647},
                      IntCase{"-2147483648", std::numeric_limits<std::int32_t>::min()},
                      IntCase{"-$80000000", std::numeric_limits<std::int32_t>::min()},
                      IntCase{"0000000000012", 12}));

class StrToIntInvalid : public ::testing::TestWithParam<std::string> {};

// The message quotes the whole input, blanks included, so "5 " is reported with its trailing
// blank.
TEST_P(StrToIntInvalid, ThrowsWithTheTextAsGiven) {
    const std::string text = GetParam();
    try {
        StrToInt(text);
        FAIL() << "no error for '" << text << "'";
    } catch (const ConversionError& error) {
        EXPECT_EQ(error.what(), "'" + Cp1251ToUtf8(text) + "' is not a valid integer value");
    }
}

// Blanks are accepted only in front, and a tab not even there. Hex digits are a magnitude and not
// a bit pattern: "$FFFFFFFF" is out of range rather than -1.
INSTANTIATE_TEST_SUITE_P(Texts, StrToIntInvalid,
                         ::testing::Values("", " ", "+", "-", "5 ", "\t5", "1a", "$", "0x", "x",
                                           "$G", "--1", "+-1", "1 2", "0x-1", "1.0", "2147483648",
                                           "-2147483649", "$80000000", "$FFFFFFFF",
                                           "99999999999999999999", "\xC0\xC1"));

TEST(Compose, JoinsFieldsWithSingleSpaces) {
    const std::string line = Compose({"01", "07", "ALL", "1", "1991", "    ", "Name"});
    // The empty end year is passed as four blanks, which keeps the name at offset 22; an empty
    // string would pull it four columns to the left.
    EXPECT_EQ(line, "01 07 ALL 1 1991      Name");
    EXPECT_EQ(line.substr(12, 4), "1991");
    EXPECT_EQ(line.substr(16, 6), "      ");
    EXPECT_EQ(line.substr(22), "Name");
}

// Nothing is padded, yet every separator is written: the four empty fields after "ab" leave four
// blanks.
TEST(Compose, UsesFieldsAsGiven) {
    EXPECT_EQ(Compose({"1", "", "ab", "", "", "", ""}), "1  ab    ");
}

struct ParseCase {
    // Becomes part of the test's name, so it must be unique among the cases and hold only letters
    // and digits.
    std::string name;
    std::string line;
    EventFields fields;
    // Built from month, day and country as they stand in the line, not from the normalised fields:
    // "+0 -0 ALL" gives the fields "00" and "00" but the key "+0-0ALL".
    std::string key;
    std::int32_t monthNumber;
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.name;
}

class ParseLine : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseLine, GivesFieldsKeyAndMonth) {
    const ParseCase& c = GetParam();
    const ParsedLine parsed = Parse(c.line);
    EXPECT_EQ(parsed.fields, c.fields);
    EXPECT_EQ(parsed.key, c.key);
    EXPECT_EQ(parsed.monthNumber, c.monthNumber);
}

// Ten characters more than Parse keeps of a name.
const std::string kLongName(60, 'n');

// Blanks around the line go before the columns are cut, or a leading one would shift every field.
// Year "0000" reads as empty, while four blanks stay four blanks. Columns past the end of a short
// line give empty fields. A trailing blank is accepted in the day, though the month is refused
// with one.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseLine,
    ::testing::Values(
        ParseCase{"Plain",
                  "01 07 ALL 1 1991      Name",
                  {"01", "07", "ALL", "1", "1991", "    ", "Name"},
                  "0107ALL",
                  1},
        ParseCase{"BlanksAtTheEnds",
                  " \t05 09 RUS 0 1945 2000 \xCF\xF0\xE0\xE7\xE4\xED\xE8\xEA  \r",
                  {"05", "09", "RUS", "0", "1945", "2000", "\xCF\xF0\xE0\xE7\xE4\xED\xE8\xEA"},
                  "0509RUS",
                  5},
        ParseCase{"ZeroYearsReadEmpty",
                  "12 31 BLR 0 0000 0000 X",
                  {"12", "31", "BLR", "0", "", "", "X"},
                  "1231BLR",
                  12},
        ParseCase{"NineCharacters", "03 08 UKR", {"03", "08", "UKR", "", "", "", ""}, "0308UKR", 3},
        ParseCase{"ShortCountry", "03 08 UK", {"03", "08", "UK", "", "", "", ""}, "0308UK", 3},
        ParseCase{"ZeroMonthAndDay",
                  "+0 -0 ALL 0 1234 5678 Z",
                  {"00", "00", "ALL", "0", "1234", "5678", "Z"},
                  "+0-0ALL",
                  0},
        ParseCase{"HexMonth", "$5 01 ALL", {"$5", "01", "ALL", "", "", "", ""}, "$501ALL", 5},
        ParseCase{
            "DayWithTrailingBlank", "05 9  ALL", {"05", "9 ", "ALL", "", "", "", ""}, "059 ALL", 5},
        ParseCase{"NameCutAt50",
                  "01 01 ALL 0 1991 1992 " + kLongName,
                  {"01", "01", "ALL", "0", "1991", "1992", kLongName.substr(0, 50)},
                  "0101ALL",
                  1},
        ParseCase{"SeparatorsNotChecked",
                  "01x02yKAZz1a2000b2001cN",
                  {"01", "02", "KAZ", "1", "2000", "2001", "N"},
                  "0102KAZ",
                  1}),
    [](const auto& info) { return info.param.name; });

// In "12" the month converts and the missing day is what fails, hence the empty quotes in the
// message.
TEST(Parse, ConversionErrors) {
    const struct {
        std::string line;
        std::string message;
    } cases[] = {
        {"5  07 ALL", "'5 ' is not a valid integer value"},
        {"12", "'' is not a valid integer value"},
        {"1x 07 ALL", "'1x' is not a valid integer value"},
        {"05 y7 ALL", "'y7' is not a valid integer value"},
        {"5\xC0 07 ALL", "'5А' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        try {
            Parse(c.line);
            // Records the failure without leaving the loop, so the remaining lines are still
            // tried.
            ADD_FAILURE() << "no error for " << c.line;
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(Parse, ReadsWhatComposeWrote) {
    // The year "1 34" is no number and still comes back unchanged: years are carried as text.
    const EventFields fields = {"02", "29", "KAZ", "1", "1 34", "    ", "\xC4\xE5\xED\xFC x"};
    const ParsedLine parsed = Parse(Compose(fields));
    EXPECT_EQ(parsed.fields, fields);
    EXPECT_EQ(parsed.key, "0229KAZ");
}

TEST(CountryOf, TakesPositionsSevenToNine) {
    EXPECT_EQ(CountryOf("01 01 ALL 1"), "ALL");
    EXPECT_EQ(CountryOf("01 01 al"), "al");
    // A line that ends before the country column gives an empty string, not an exception.
    EXPECT_EQ(CountryOf("01 01"), "");
}

TEST(Cp1251, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    const std::u16string text = Cp1251ToUtf16(all);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(text[0xC0], u'\u0410');
    EXPECT_EQ(text[0xB8], u'\u0451');
    EXPECT_EQ(text[0x88], u'\u20AC');
    // Windows-1251 assigns no character to 0x98; mapping it to the control code of the same number
    // lets all 256 bytes come back.
    EXPECT_EQ(text[0x98], u'\u0098');
    EXPECT_EQ(Utf16ToCp1251(text), all);
}

TEST(Cp1251, UnencodableTextGivesNothing) {
    EXPECT_EQ(Utf16ToCp1251(u"\u041C\u0438\u0440"), "\xCC\xE8\xF0");
    // One character outside the code page voids the whole text; the "a" and "b" around it are not
    // returned.
    EXPECT_EQ(Utf16ToCp1251(u"a\u4E2Db"), std::nullopt);
    EXPECT_TRUE(IsCp1251Encodable(u'\u2116'));
    EXPECT_FALSE(IsCp1251Encodable(u'\u00E9'));
}

TEST(Cp1251, ToUtf8) {
    EXPECT_EQ(Cp1251ToUtf8("A\xCF\xF0\xE8\x88"), "AПри€");
}

} // namespace
} // namespace tavorin
