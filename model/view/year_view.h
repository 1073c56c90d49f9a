#pragma once
// The year at a glance: on which days of a year the events the view shows
// fall, and the plain calendar arithmetic the month grids are drawn from.

#include "model/calendar/day_kinds.h"
#include "model/calendar/event.h"
#include "model/view/country_view.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

inline constexpr int kMonthsInYear = 12;
inline constexpr int kDaysInWeek = 7;

// The calendar's Russian names (UTF-8): the months as a heading names them,
// the weekdays from Monday in two letters.
inline constexpr std::array<std::string_view, kMonthsInYear> kMonthNames = {
    "Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
    "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
inline constexpr std::array<std::string_view, kDaysInWeek> kWeekdayNames = {"пн", "вт", "ср", "чт",
                                                                            "пт", "сб", "вс"};

// DayOfYear, WeekdayFromMonday and IsWeekend are in model/calendar/day_kinds.h,
// DaysInMonth in model/calendar/event.h.

// The events of one day: the positions of their rows in list order, and
// whether any of them is a day off.
struct DayMarks {
    std::vector<std::size_t> positions;
    bool dayOff = false;

    bool marked() const { return !positions.empty(); }
};

class YearMarks {
public:
    explicit YearMarks(int year) : year_(year), kinds_(year) {}

    int year() const { return year_; }
    // Unmarked for a date the year does not have.
    const DayMarks& on(int month, int day) const;
    // The day's kind as YearDayKinds decides it from the same rows.
    DayKind kindOf(int month, int day) const { return kinds_.on(month, day); }
    const YearDayKinds& kinds() const { return kinds_; }
    void add(int month, int day, std::size_t position, bool dayOff,
             DayMarker marker = DayMarker::None);

private:
    int year_;
    std::array<DayMarks, 366> days_{}; // by day of the year
    YearDayKinds kinds_;
};

// The shown rows of the view's country (its first) and of ALL, reduced to
// their dates and years, read once per change of the list: another year then
// costs a pass over plain numbers, no parsing. Rows of other countries, rows
// whose month or day do not convert, and dates no year has are left out.
class ShownDates {
public:
    explicit ShownDates(const CountryView& view);

    // The days of `year` on which a row occurs (see OccursIn).
    YearMarks marksOf(int year) const;

private:
    struct Dated {
        std::uint32_t position;
        std::uint8_t month;
        std::uint8_t day;
        bool dayOff;
        DayMarker marker;            // read from the name once, as the kinds need it
        std::int16_t yearIntroduced; // 0: none
        std::int16_t yearWithdrawn;  // 0: none
    };
    std::vector<Dated> rows_;
};

inline YearMarks MarksOfYear(const CountryView& view, int year) {
    return ShownDates(view).marksOf(year);
}

// One event of a year as the year's list shows it.
struct YearEvent {
    int month = 0;
    int day = 0;
    int weekday = 0;     // 0 Monday .. 6 Sunday
    std::string name;    // Windows-1251, as the main list shows it, trimmed
    std::string country; // Windows-1251: the view's country or ALL
    bool dayOff = false;

    bool operator==(const YearEvent&) const = default;
};

// The events behind `marks` (made from `view` as it is now), in date order,
// those of one day in list order: the same events the marks show, no other.
std::vector<YearEvent> EventsOfYear(const CountryView& view, const YearMarks& marks);

} // namespace tavorin
