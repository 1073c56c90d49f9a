#include "exchange/days_off_check.h"

#include "exchange/messages.h"
#include "model/base/cp1251.h"
#include "model/base/errors.h"
#include "model/calendar/event.h"
#include "model/view/year_view.h"

#include <algorithm>
#include <cstdio>

namespace tavorin {
namespace {

std::string WhatTheDayIs(const ProductionDay& day) {
    if (day.movedFrom) {
        return "выходной " + MovedFrom(day.movedFrom->first, day.movedFrom->second);
    }
    return day.holiday.empty() ? std::string("нерабочий день") : day.holiday;
}

// The list's day-off records of a country and ALL: each with its line.
struct ListDayOff {
    std::size_t line;
    Event event;
};

std::vector<ListDayOff> DaysOffOf(const EventList& list, const std::string& country) {
    const std::optional<std::string> code = Utf8ToCp1251(country);
    std::vector<ListDayOff> daysOff;
    const std::vector<LineRef> refs = list.refs();
    for (std::size_t i = 1; i < refs.size(); ++i) { // line 1 is the default country
        try {
            Event event = EventFromLine(list.line(refs[i]));
            if (event.dayOff && (event.country == kAllCountries || event.country == code)) {
                daysOff.push_back({refs[i] + std::size_t{1}, std::move(event)});
            }
        } catch (const ConversionError&) {
            // a line the load stops at is `check`'s own finding
        }
    }
    return daysOff;
}

} // namespace

ReferenceYear ReferenceOf(const ProductionCalendar& calendar) {
    ReferenceYear reference{calendar.year, {}, {}};
    std::set<MonthAndDay> listed;
    for (const ProductionDay& day : calendar.days) {
        listed.insert({day.month, day.day});
        if (day.kind == ProductionDay::Kind::DayOff) {
            reference.daysOff[{day.month, day.day}] = WhatTheDayIs(day);
        } else {
            reference.workingDays.insert({day.month, day.day});
        }
    }
    for (int month = 1; month <= kMonthsInYear; ++month) {
        for (int day = 1; day <= DaysInMonth(calendar.year, month); ++day) {
            if (!listed.contains({month, day}) && !IsWeekend(calendar.year, month, day)) {
                reference.workingDays.insert({month, day});
            }
        }
    }
    return reference;
}

std::vector<ReferenceYear> ReferenceOf(const SourceRecords& source) {
    std::optional<int> first, last;
    for (const Record& record : source.records) {
        if (record.introduced) {
            first = std::min(first.value_or(*record.introduced), *record.introduced);
            last = std::max(last.value_or(*record.introduced), *record.introduced);
        }
        if (record.withdrawn) {
            last = std::max(last.value_or(*record.withdrawn - 1), *record.withdrawn - 1);
            first = std::min(first.value_or(*record.withdrawn - 1), *record.withdrawn - 1);
        }
    }
    std::vector<ReferenceYear> years;
    if (!first) {
        return years;
    }
    for (int year = std::max(*first, 1); year <= std::min(*last, 9999); ++year) {
        ReferenceYear reference{year, {}, {}};
        for (const Record& record : source.records) {
            const Event event{record.month,      record.day,       "", record.dayOff,
                              record.introduced, record.withdrawn, ""};
            if (record.dayOff && OccursIn(event, year)) {
                reference.daysOff.emplace(MonthAndDay{record.month, record.day}, record.name);
            }
        }
        for (int month = 1; month <= kMonthsInYear; ++month) {
            for (int day = 1; day <= DaysInMonth(year, month); ++day) {
                if (!IsWeekend(year, month, day) && !reference.daysOff.contains({month, day})) {
                    reference.workingDays.insert({month, day});
                }
            }
        }
        years.push_back(std::move(reference));
    }
    return years;
}

std::optional<std::string> PreliminaryWarning(const ProductionCalendar& calendar) {
    int year = 0, month = 0, day = 0;
    char end = 0;
    if (std::sscanf(calendar.madeOn.c_str(), "%4d.%2d.%2d%c", &year, &month, &day, &end) != 3) {
        return "warning: у производственного календаря на " + std::to_string(calendar.year) +
               " год не указано, когда он составлен (date): возможно, это предварительный вариант";
    }
    if (year * 10000 + month * 100 + day >= (calendar.year - 1) * 10000 + 701) {
        return std::nullopt;
    }
    return "warning: производственный календарь на " + std::to_string(calendar.year) +
           " год составлен " + TwoDigits(day) + "." + TwoDigits(month) + "." +
           std::to_string(year) +
           ", до постановления о переносе выходных: возможно, это предварительный вариант";
}

std::vector<DayOffDisagreement> CompareDaysOff(const EventList& list, const std::string& country,
                                               const std::vector<ReferenceYear>& reference) {
    const std::vector<ListDayOff> listDaysOff = DaysOffOf(list, country);
    std::vector<DayOffDisagreement> found;
    for (const ReferenceYear& year : reference) {
        std::vector<DayOffDisagreement> ofYear;
        std::set<MonthAndDay> listed;
        for (const ListDayOff& record : listDaysOff) {
            const Event& event = record.event;
            if (!OccursIn(event, year.year)) {
                continue;
            }
            listed.insert({event.month, event.day});
            if (year.workingDays.contains({event.month, event.day})) {
                ofYear.push_back({record.line, year.year, event.month, event.day,
                                  "выходной в списке («" + Cp1251ToUtf8(event.name) +
                                      "»), а по источнику рабочий день"});
            }
        }
        for (const auto& [date, what] : year.daysOff) {
            if (!listed.contains(date)) {
                ofYear.push_back({0, year.year, date.first, date.second,
                                  "выходной по источнику (" + what + "), а в списке его нет"});
            }
        }
        std::ranges::stable_sort(
            ofYear, {}, [](const DayOffDisagreement& d) { return std::pair(d.month, d.day); });
        std::ranges::move(ofYear, std::back_inserter(found));
    }
    return found;
}

} // namespace tavorin
