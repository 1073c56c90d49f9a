#include "exchange/days_off_check.h"

#include "exchange/messages.h"
#include "model/base/cp1251.h"
#include "model/base/errors.h"
#include "model/calendar/event.h"
#include "model/view/year_view.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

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

// When a year's decree moving its days off was signed, where we know it
// for certain: a file made before it is the publisher's preliminary one,
// which may miss a moved day. The publishers' files appear from August.
struct DecreeDate {
    std::string_view country; // the list's code of the root's `country`
    int forYear;
    int year;
    int month;
    int day;
};
constexpr DecreeDate kDecrees[] = {
    {"RUS", 2024, 2023, 8, 10}, // Постановление Правительства РФ от 10.08.2023 № 1314
    {"RUS", 2025, 2024, 10, 4}, // от 04.10.2024 № 1335
    {"RUS", 2026, 2025, 9, 24}, // от 24.09.2025 № 1466
};
// Elsewhere, a decree is usually signed by October of the year before.
constexpr int kUsualDecreeMonth = 10;

std::optional<DecreeDate> DecreeOf(const ProductionCalendar& calendar) {
    const std::optional<std::string> country = CountryOfCalendar(calendar.country);
    for (const DecreeDate& decree : kDecrees) {
        if (decree.country == country && decree.forYear == calendar.year) {
            return decree;
        }
    }
    return std::nullopt;
}

constexpr int DateNumber(int year, int month, int day) {
    constexpr int kYear = 10000, kMonth = 100;
    return year * kYear + month * kMonth + day;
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

bool MarksNoDayOff(const SourceRecords& source) {
    return !source.asStored && !source.records.empty() &&
           std::ranges::none_of(source.records, &Record::dayOff);
}

std::vector<ReferenceYear> ReferenceOf(const SourceRecords& source) {
    std::optional<int> first, last;
    const auto cover = [&](int year) {
        first = std::min(first.value_or(year), year);
        last = std::max(last.value_or(year), year);
    };
    for (const Record& record : source.records) {
        if (record.introduced) {
            cover(*record.introduced);
        }
        if (record.withdrawn) {
            cover(*record.withdrawn - 1);
        }
    }
    if (source.eventYears) {
        cover(source.eventYears->first);
        cover(source.eventYears->second);
    }
    const bool everyDayOff = MarksNoDayOff(source);
    std::vector<ReferenceYear> years;
    if (!first) {
        return years;
    }
    for (int year = std::max(*first, 1); year <= std::min(*last, 9999); ++year) {
        ReferenceYear reference{year, {}, {}};
        for (const Record& record : source.records) {
            const Event event{record.month,      record.day,       "", record.dayOff,
                              record.introduced, record.withdrawn, ""};
            if ((record.dayOff || everyDayOff) && OccursIn(event, year)) {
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
    const std::optional<DecreeDate> decree = DecreeOf(calendar);
    const int madeOn = DateNumber(year, month, day);
    const int final = decree ? DateNumber(decree->year, decree->month, decree->day)
                             : DateNumber(calendar.year - 1, kUsualDecreeMonth, 1);
    if (madeOn >= final) {
        return std::nullopt;
    }
    const std::string before =
        decree ? "до постановления о переносе выходных от " + TwoDigits(decree->day) + "." +
                     TwoDigits(decree->month) + "." + std::to_string(decree->year)
               : "до 1 октября " + std::to_string(calendar.year - 1) +
                     " года, к которому обычно принято постановление о переносе выходных";
    return "warning: производственный календарь на " + std::to_string(calendar.year) +
           " год составлен " + TwoDigits(day) + "." + TwoDigits(month) + "." +
           std::to_string(year) + ", " + before + ": возможно, это предварительный вариант";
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
