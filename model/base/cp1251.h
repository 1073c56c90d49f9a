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

} // namespace tavorin
