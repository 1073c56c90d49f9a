#pragma once
// How a day of the year calendar looks, on the screen and on paper alike:
// the colours of its cell and number, and whether the number is bold.

#include "model/view/year_view.h"

#include <QColor>
#include <QString>

namespace tavorin::print {

inline constexpr QColor kPlainBackground{255, 255, 255};
inline constexpr QColor kPlainNumber{0, 0, 0};
inline constexpr QColor kWeekendNumber{170, 90, 90}; // muted: not a day off's red
// A day off as the main list shows its rows: a pale yellow ground, the flag red.
inline constexpr QColor kDayOffBackground{255, 245, 190};
inline constexpr QColor kDayOffNumber{255, 0, 0};

struct DayLook {
    QColor background;
    QColor number;
    bool bold = false;
    bool shortened = false; // the number underlined: a working day, an hour shorter

    bool operator==(const DayLook&) const = default;
};

// The names a month's grid shows: "Январь", and "Пн" .. "Вс" over its columns.
QString MonthName(int month);        // 1 .. 12
QString WeekdayHeading(int weekday); // 0 Monday .. 6 Sunday

// A day off on the pale yellow ground with a red number, any other event in
// bold. A weekend's number keeps its own tint, a day off's included, so both
// still show; a weekend day the list makes working (YearMarks::kindOf) is
// drawn as a working day, and a shortened day is underlined.
DayLook LookOfDay(const YearMarks& marks, int month, int day);

} // namespace tavorin::print
