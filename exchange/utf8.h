#pragma once
// Whether a text is UTF-8, asked in one place: a calendar, a table and the
// fields taken from them all refuse the same sequences.

#include <cstddef>
#include <optional>
#include <string_view>

namespace tavorin {

// Where the first byte that starts no well-formed UTF-8 character stands (a
// stray continuation byte, an overlong or cut sequence, a surrogate, a code
// past U+10FFFF); none when the whole text is UTF-8.
std::optional<std::size_t> FirstNonUtf8(std::string_view text);

// Whether bytes meant as Windows-1251 are rather UTF-8 text: well-formed
// UTF-8 whose reading gives letters or a typed text's punctuation, with no
// control or unassigned character, while the Windows-1251 reading is no
// text (a symbol amid letters, a capital inside a lower-case word, two of
// the rarer letters in one word, as UTF-8's lead bytes read "Рё", "СЃ").
// Short Windows-1251 words such as "Сі" are well-formed UTF-8 too, and stay
// Windows-1251.
bool LooksLikeUtf8Text(std::string_view bytes);

} // namespace tavorin
