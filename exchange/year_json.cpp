/*
 * Walks the year's days once, taking events with a single forward cursor, so the events must come
 * sorted by date: one out of order, or on 29 February of a common year, would hold the cursor and
 * drop itself and all after it.
 */
#include "exchange/year_json.h"

#include "model/base/cp1251.h"
#include "model/calendar/day_kinds.h"

#include <nlohmann/json.hpp>

namespace tavorin {

std::string WriteYearJson(const YearMarks& marks, const std::vector<YearEvent>& events) {
    const int year = marks.year();
    std::string out = "[\n";
    auto next = events.begin();
    for (int month = 1; month <= kMonthsInYear; ++month) {
        for (int day = 1; day <= DaysInMonth(year, month); ++day) {
            const DayKind kind = marks.kindOf(month, day);
            nlohmann::ordered_json object;
            std::string date = std::to_string(year);
            // Pads to four digits, 987 giving "0987"; the min keeps the unsigned subtraction from
            // wrapping on a longer year.
            date.insert(0, 4 - std::min<std::size_t>(4, date.size()), '0');
            object["date"] = date + "-" + TwoDigits(month) + "-" + TwoDigits(day);
            object["weekday"] = std::string(
                kWeekdayNames[static_cast<std::size_t>(WeekdayFromMonday(year, month, day))]);
            object["working"] = IsWorking(kind);
            object["shortened"] = IsShortened(kind);
            // Made an array explicitly, so a day without events gives [] and not null.
            nlohmann::ordered_json dayEvents = nlohmann::ordered_json::array();
            for (; next != events.end() && next->month == month && next->day == day; ++next) {
                nlohmann::ordered_json event;
                // dump() throws on text that is not UTF-8, hence the conversion first.
                event["name"] = Cp1251ToUtf8(next->name);
                event["country"] = Cp1251ToUtf8(next->country);
                event["day_off"] = next->dayOff;
                dayEvents.push_back(std::move(event));
            }
            object["events"] = std::move(dayEvents);
            out += "  " + object.dump();
            // JSON allows no comma after the last element, 31 December.
            out += month == kMonthsInYear && day == 31 ? "\n" : ",\n";
        }
    }
    out += "]\n";
    return out;
}

} // namespace tavorin
