#pragma once
// Dates as the iCalendar reader and writer count them: the civil dates of
// std::chrono, the years a record can hold and the seconds of a day.
// Private to exchange/.

#include "model/calendar/event.h" // CivilDate

#include <chrono>
#include <cstdint>

namespace tavorin::ical {

inline constexpr int kLastYear = 9999; // the last a year field can hold
inline constexpr std::int64_t kDaySeconds = 86400;

inline int YearOf(const std::chrono::year_month_day& date) {
    return static_cast<int>(date.year());
}
inline int MonthOf(const std::chrono::year_month_day& date) {
    return static_cast<int>(static_cast<unsigned>(date.month()));
}
inline int DayOf(const std::chrono::year_month_day& date) {
    return static_cast<int>(static_cast<unsigned>(date.day()));
}

inline std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

} // namespace tavorin::ical
