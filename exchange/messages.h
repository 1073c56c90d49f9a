#pragma once
// The exchange's texts for the user that more than one place says (UTF-8):
// the readers, the import, the writers and the checks word them alike.

#include <string>
#include <string_view>

namespace tavorin {

// How a text that is no iCalendar calendar at all begins its error.
inline constexpr std::string_view kNotCalendar = "не календарь iCalendar: ";
// A text in another encoding than the formats' UTF-8.
inline constexpr std::string_view kNotUtf8 = "текст не в кодировке UTF-8";
// A record that is withdrawn before it first occurs.
inline constexpr std::string_view kNeverOccurs = "не наступает ни в одном году";
// Sources read together are production calendars only.
inline constexpr std::string_view kSeveralSources =
    "несколько источников читаются только как производственные календари";
// Who a note is about when the event has no name.
inline constexpr std::string_view kNoNameSubject = "(без названия)";

// "(перенос с DD.MM)": a day off moved from `month`, `day`, as a production
// calendar's record is named and as the check tells what the decree's day is.
std::string MovedFrom(int month, int day);

} // namespace tavorin
