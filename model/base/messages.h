#pragma once
// The model's texts for the user that more than one place says (UTF-8), so
// that they read the same wherever they come from.

#include <string_view>

namespace tavorin {

// A country that is not three characters: the event dialog's check, and the
// reason an import gives for such a record.
inline constexpr std::string_view kCountryLength = "Название страны должно состоять из 3 символов";

} // namespace tavorin
