/*
 * Turns month and weekday numbers into headings and a day's marks into its colours and flags,
 * starting from a plain look and overriding parts of it.
 */
#include "print/day_look.h"

namespace tavorin::print {

QString MonthName(int month) {
    // The index is not checked, so `month` must be 1 to 12.
    const std::string_view name = kMonthNames[static_cast<std::size_t>(month - 1)];
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString WeekdayHeading(int weekday) {
    const std::string_view name = kWeekdayNames[static_cast<std::size_t>(weekday)];
    QString heading = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    heading[0] = heading[0].toUpper();
    return heading;
}

DayLook LookOfDay(const YearMarks& marks, int month, int day) {
    const DayMarks& events = marks.on(month, day);
    const DayKind kind = marks.kindOf(month, day);
    DayLook look{kPlainBackground, kPlainNumber, events.marked(), IsShortened(kind)};
    if (events.dayOff) {
        look.background = kDayOffBackground;
        look.number = kDayOffNumber;
    }
    // Comes after the day-off colours on purpose: a Saturday off keeps the yellow ground but gets
    // the weekend number.
    if (IsWeekend(marks.year(), month, day) && !IsWorking(kind)) {
        look.number = kWeekendNumber;
    }
    return look;
}

} // namespace tavorin::print
