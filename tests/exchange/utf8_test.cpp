#include "exchange/utf8.h"
#include "model/base/cp1251.h"
#include "tests/exchange/exchange_support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tavorin::test {
namespace {

// A calendar and a table are refused at the first byte this finds; the
// readers' own tests show the messages, these the byte it points at.
TEST(FirstNonUtf8, PointsAtTheFirstByteThatStartsNoCharacter) {
    const struct {
        std::string text;
        std::optional<std::size_t> bad;
    } cases[] = {
        {"", std::nullopt},
        {"plain ASCII\r\n", std::nullopt},
        {"\xD0\x9F\xD1\x80\xD0\xB0\xD0\xB7\xD0\xB4\xD0\xBD\xD0\xB8\xD0\xBA",
         std::nullopt},                                                   // Праздник
        {"\xE2\x82\xAC \xF0\x9F\x8E\x89 \xF4\x8F\xBF\xBF", std::nullopt}, // 3 and 4 bytes, U+10FFFF
        {"ab\x80", 2},                           // a continuation byte with no lead
        {"\xCF\xF0\xE0\xE7\xE4\xED\xE8\xEA", 0}, // the same word in Windows-1251
        {"a\xC0\x80", 1},                        // an overlong NUL
        {"a\xE0\x80\xAF", 1},                    // an overlong '/'
        {"a\xF0\x8F\xBF\xBF", 1},                // an overlong U+FFFF
        {"x\xED\xA0\x80", 1},                    // a surrogate
        {"x\xF4\x90\x80\x80", 1},                // past U+10FFFF
        {"x\xF5\x80\x80\x80", 1},                // a lead byte no character has
        {"\xD0\x9F\xD0", 2},                     // cut at the end of the text
        {"\xE2\x82x", 0},                        // cut inside the text
        {"ok \xD0\x9F then \xFF and \x80", 11},  // the first of several
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(FirstNonUtf8(c.text), c.bad);
    }
}

// Names as a list holds them (written here in UTF-8) read both ways: their
// Windows-1251 bytes are no UTF-8 text, their UTF-8 bytes are.
TEST(LooksLikeUtf8Text, TellsANameFromItsOtherEncoding) {
    const char* const names[] = {
        "День Победы",
        "Рождество Христово",
        "Ұлттық мереке",
        "Дзень Волі",
        "Café de la Paix",
        "Noël",
        "Straße",
        "Πάσχα",
        "«Пасха» – праздник",
        "Рё",
        "Сё Лё",
        "ЗЁНЁ",
        "Новый год ★",
        "ср",
        "Купалле ў Мінску",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(LooksLikeUtf8Text(std::string("05 09 RUS 1 1945      ") + name));
        if (const auto cp1251 = Utf8ToCp1251(name)) { // not the Greek
            EXPECT_FALSE(LooksLikeUtf8Text("05 09 RUS 1 1945      " + *cp1251));
        }
    }
}

// Windows-1251 names that are well-formed UTF-8 too: the UTF-8 reading is
// an old letter or a sign, or the Windows-1251 one reads as well.
TEST(LooksLikeUtf8Text, KeepsWindows1251NamesThatAreUtf8Too) {
    const struct {
        const char* bytes;
        const char* asUtf8;
    } cases[] = {
        {"\xD1\xB3", "ѳ"},                  // Сі
        {"\xD1\xB3 2024", "ѳ 2024"},        // Сі 2024
        {"\xC2\xB2", "²"},                  // ВІ
        {"\xD0\xB8", "и"},                  // Рё: a word both ways
        {"\xD1\x81", "с"},                  // СЃ
        {"\xC3\xB8 \xCE\xB8", "ø θ"},       // Гё Оё
        {"\xC7\xA8\xCD\xA8", "Ǩͨ"},          // ЗЁНЁ
        {"Day \xD8\xB8", "Day ظ"},          // Day Шё
        {"\xCD\xB8", "an unassigned code"}, // Нё
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asUtf8);
        ASSERT_EQ(FirstNonUtf8(c.bytes), std::nullopt);
        EXPECT_FALSE(LooksLikeUtf8Text(c.bytes));
    }
    EXPECT_FALSE(LooksLikeUtf8Text(""));
    EXPECT_FALSE(LooksLikeUtf8Text("plain ASCII"));
}

// Every name of a generated million-record list whose bytes happen to be
// UTF-8 (see tests/fixtures/names/README.md): Windows-1251, and their UTF-8
// forms UTF-8.
TEST(LooksLikeUtf8Text, GeneratedNamesThatAreUtf8Too) {
    std::ifstream file(TAVORIN_NAMES "/generated_utf8_valid.txt", std::ios::binary);
    ASSERT_TRUE(file) << TAVORIN_NAMES;
    std::vector<std::string> names;
    for (std::string name; std::getline(file, name);) {
        names.push_back(name);
    }
    ASSERT_EQ(names.size(), 361U);
    for (const std::string& name : names) {
        const std::string asUtf8 = Cp1251ToUtf8(name);
        SCOPED_TRACE(asUtf8);
        ASSERT_EQ(FirstNonUtf8(name), std::nullopt);
        EXPECT_FALSE(LooksLikeUtf8Text("01 07 RUS 0           " + name));
        EXPECT_TRUE(LooksLikeUtf8Text("01 07 RUS 0           " + asUtf8));
    }
}

} // namespace
} // namespace tavorin::test
