#pragma once
// What our own export writes beyond RFC 5545 so that a calendar read back
// gives the records it was written from. Private to exchange/.

#include <string_view>

namespace tavorin::ical {

inline constexpr std::string_view kUidDomain = "@tavorin";
// The true year of introduction when DTSTART cannot show it (a series a
// client would mishandle starts later): four digits, or kNoYear for none.
inline constexpr std::string_view kIntroducedProperty = "X-TAVORIN-INTRODUCED";
inline constexpr std::string_view kNoYear = "NONE";
inline constexpr std::string_view kCountryProperty = "X-TAVORIN-COUNTRY";

} // namespace tavorin::ical
