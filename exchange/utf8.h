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

} // namespace tavorin
