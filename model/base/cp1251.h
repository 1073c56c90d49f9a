#pragma once
// The data file is single-byte Windows-1251. The model keeps its bytes as they
// are; these helpers convert at the edges (messages, display, collation).

#include <optional>
#include <string>
#include <string_view>

namespace tavorin {

// Every byte maps to one UTF-16 unit (the one unassigned byte, 0x98, maps to U+0098).
std::u16string Cp1251ToUtf16(std::string_view bytes);
// The same into `out`, reusing its storage (for loops over many lines).
void Cp1251ToUtf16(std::string_view bytes, std::u16string& out);
std::string Cp1251ToUtf8(std::string_view bytes);

// std::nullopt when a character has no Windows-1251 byte: nothing is ever substituted.
std::optional<std::string> Utf16ToCp1251(std::u16string_view text);
bool IsCp1251Encodable(char16_t unit);

// The Windows-1251 character that stands for a common look-alike it lacks:
// the modifier letters and primes written for an apostrophe (Uzbek
// "koʻchirilgan": ʻ ʼ ʹ ʾ ʿ ˈ ′ ‛) as ', the hyphens, dashes and minus it lacks
// (‐ ‑ ‒ ― −) as -, the double prime and reversed quote (″ ‟) as ", the
// fixed-width spaces as a space; 0 for any other character. What
// Windows-1251 holds itself (’ ‘ « » – —) has no look-alike: it stays.
char16_t Cp1251LookAlike(char16_t unit);

} // namespace tavorin
