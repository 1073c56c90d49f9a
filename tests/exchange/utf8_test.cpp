#include "exchange/utf8.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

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

} // namespace
} // namespace tavorin::test
