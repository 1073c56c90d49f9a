/*
 * Turns a production calendar or an import source into one reference per year, then walks each
 * year day by day beside the list and collects the differences. Both ReferenceOf overloads fill a
 * ReferenceYear: daysOff holds the days that need a record of their own, kinds answers for each
 * date. CompareDaysOff gathers the list's marking records once and hands them to a YearComparison
 * per year, which builds the list's kinds in the same YearDayKinds type. References hold UTF-8 and
 * the list's events Windows-1251, so names and countries are converted on the way.
 * PreliminaryWarning stands apart and judges only a calendar's date.
 */
#include "exchange/days_off_check.h"

#include "exchange/messages.h"
#include "model/base/cp1251.h"
#include "model/base/errors.h"
#include "model/calendar/event.h"
#include "model/file/event_line.h"
#include "model/view/year_view.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <string_view>

namespace tavorin {
namespace {

std::string WhatTheDayIs(const ProductionDay& day) {
    // A move is told ahead of a holiday name; a day with neither gets the general text.
    if (day.movedFrom) {
        return "выходной " + MovedFrom(day.movedFrom->first, day.movedFrom->second);
    }
    return day.holiday.empty() ? std::string("нерабочий день") : day.holiday;
}

// The list's records of a country and ALL that make a day what it is (a
// day off, a working weekend day, a shortened day): each with its line.
struct ListRecord {
    std::size_t line;
    Event event;
    DayMarker marker;
};

std::vector<ListRecord> MarkingRecordsOf(const EventList& list, const std::string& country) {
    // A country that has no Windows-1251 form leaves this empty; it then equals no record's
    // country, and only the ALL records are gathered.
    const std::optional<std::string> code = Utf8ToCp1251(country);
    std::vector<ListRecord> records;
    const std::vector<LineRef> refs = list.refs();
    for (std::size_t i = 1; i < refs.size(); ++i) { // line 1 is the default country
        try {
            Event event = EventFromLine(list.line(refs[i]));
            const DayMarker marker = MarkerOfName(event.name);
            if ((event.dayOff || marker != DayMarker::None) &&
                (event.country == kAllCountries || event.country == code)) {
                records.push_back({refs[i] + std::size_t{1}, std::move(event), marker});
            }
        } catch (const ConversionError&) {
            // a line the load stops at is `check`'s own finding
        }
    }
    return records;
}

// The first record of a date that is a day off, and the first marker.
struct DateRecords {
    const ListRecord* dayOff = nullptr;
    const ListRecord* marker = nullptr;
};

// One year of the list against the reference's, day by day.
class YearComparison {
public:
    YearComparison(const ReferenceYear& reference, const std::vector<ListRecord>& records)
        : reference_(reference), kinds_(reference.year) {
        for (const ListRecord& record : records) {
            const Event& event = record.event;
            if (!OccursIn(event, reference.year)) {
                continue;
            }
            // Each record that occurs this year counts towards the day's kind, while dates_ keeps
            // only the first of each sort, to have a line to report.
            kinds_.add(event);
            DateRecords& date = dates_[{event.month, event.day}];
            // A record that is both a day off and a marker is filed as a day off only.
            const ListRecord*& first = event.dayOff ? date.dayOff : date.marker;
            first = first != nullptr ? first : &record;
        }
    }

    std::vector<DayOffDisagreement> run() {
        for (int month = 1; month <= kMonthsInYear; ++month) {
            for (int day = 1; day <= DaysInMonth(reference_.year, month); ++day) {
                compare(month, day);
            }
        }
        return std::move(found_);
    }

private:
    // Adds at most one finding for a date: each test that applies returns, so a later one may rely
    // on the earlier ones having found nothing. Days off are matched by record first, then working
    // against not working, and last the shortened days.
    void compare(int month, int day) {
        const MonthAndDay date{month, day};
        const DayKind theirs = reference_.kinds.on(month, day);
        const DayKind ours = kinds_.on(month, day);
        const auto place = dates_.find(date);
        const DateRecords records = place == dates_.end() ? DateRecords{} : place->second;
        // Asks for a record, not just for the day to be free: a listed day off that falls on a
        // weekend is reported too when the list has no day-off record of it.
        if (const auto listed = reference_.daysOff.find(date);
            listed != reference_.daysOff.end() && records.dayOff == nullptr) {
            add(0, date, "выходной по источнику (" + listed->second + "), а в списке его нет");
            return;
        }
        if (records.dayOff != nullptr && IsWorking(theirs)) {
            add(records.dayOff->line, date,
                "выходной в списке («" + nameOf(*records.dayOff) +
                    "»), а по источнику рабочий день");
            return;
        }
        if (IsWorking(theirs) != IsWorking(ours)) {
            if (IsWorking(theirs)) { // a weekend day the list has no marker of
                add(0, date,
                    "рабочий день по источнику («" +
                        std::string(MarkerName(reference_.year, month, day, IsShortened(theirs))) +
                        "»), а в списке выходной");
            } else if (records.marker != nullptr) {
                // The list works on a day the reference has off, so the marker record is the one
                // to name; without one nothing is added.
                add(records.marker->line, date,
                    "рабочий день в списке («" + nameOf(*records.marker) +
                        "»), а по источнику выходной");
            }
            return;
        }
        // Both sides agree by now on whether the day is worked, so testing the reference's side is
        // enough.
        if (IsWorking(theirs) && IsShortened(theirs) != IsShortened(ours)) {
            if (IsShortened(theirs)) {
                add(0, date, "warning: сокращённый день по источнику, а в списке его нет", true);
            } else if (records.marker != nullptr) {
                add(records.marker->line, date,
                    "warning: сокращённый день в списке («" + nameOf(*records.marker) +
                        "»), а по источнику нет",
                    true);
            }
        }
    }

    static std::string nameOf(const ListRecord& record) {
        return Cp1251ToUtf8(Trim(record.event.name));
    }

    void add(std::size_t line, MonthAndDay date, std::string message, bool warning = false) {
        found_.push_back(
            {line, reference_.year, date.first, date.second, std::move(message), warning});
    }

    // Held by reference, while dates_ points into the caller's records: both must outlive the
    // comparison, and the records must not be moved meanwhile.
    const ReferenceYear& reference_;
    YearDayKinds kinds_;
    std::map<MonthAndDay, DateRecords> dates_;
    std::vector<DayOffDisagreement> found_;
};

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
    // A calendar whose country gives no code matches no row, and PreliminaryWarning then uses its
    // October date.
    const std::optional<std::string> country = CountryOfCalendar(calendar.country);
    for (const DecreeDate& decree : kDecrees) {
        if (decree.country == country && decree.forYear == calendar.year) {
            return decree;
        }
    }
    return std::nullopt;
}

// Puts a date into one number that sorts as dates do: 10 August 2023 becomes 20230810. Month and
// day each have two digits to themselves.
constexpr int DateNumber(int year, int month, int day) {
    constexpr int kYear = 10000, kMonth = 100;
    return year * kYear + month * kMonth + day;
}

} // namespace

ReferenceYear ReferenceOf(const ProductionCalendar& calendar) {
    ReferenceYear reference(calendar.year);
    for (const ProductionDay& day : calendar.days) {
        switch (day.kind) {
        case ProductionDay::Kind::DayOff:
            // A date listed twice keeps its last text here; the emplace in the other overload
            // keeps the first.
            reference.daysOff[{day.month, day.day}] = WhatTheDayIs(day);
            reference.kinds.add(day.month, day.day, true, DayMarker::None, {});
            break;
        case ProductionDay::Kind::Shortened:
            reference.kinds.add(day.month, day.day, false, DayMarker::Shortened, {});
            break;
        case ProductionDay::Kind::WorkingWeekend:
            reference.kinds.add(day.month, day.day, false, DayMarker::Working, {});
            break;
        }
    }
    return reference;
}

bool MarksNoDayOff(const SourceRecords& source) {
    // The test for an empty source is needed because none_of is true of an empty range.
    return !source.asStored && !source.records.empty() &&
           std::ranges::none_of(source.records, &Record::dayOff);
}

std::optional<std::string> CountryOfRecords(const SourceRecords& source) {
    std::optional<std::string_view> own;
    for (const Record& record : source.records) {
        const std::string_view country = Trim(record.country);
        if (country.empty() || country == kAllCountries) {
            continue;
        }
        // Repeats of one country are fine, a second country ends the search: RUS, ALL, RUS gives
        // RUS, but RUS, KAZ gives none.
        if (own && *own != country) {
            return std::nullopt;
        }
        own = country;
    }
    return own ? std::optional<std::string>(*own) : std::nullopt;
}

std::vector<ReferenceYear> ReferenceOf(const SourceRecords& source, std::string_view country) {
    // A record of no country, or of ALL, speaks for every country.
    const auto speaksFor = [country](const Record& record) {
        const std::string_view own = Trim(record.country);
        return country.empty() || own.empty() || own == kAllCountries || own == country;
    };
    std::optional<int> first, last;
    const auto cover = [&](int year) {
        // On the first call value_or supplies the year itself, so both ends start there; `first`
        // and `last` are thus set together, and testing one of them later is enough.
        first = std::min(first.value_or(year), year);
        last = std::max(last.value_or(year), year);
    };
    // Records of every country widen the range, even those speaksFor leaves out below.
    for (const Record& record : source.records) {
        if (record.introduced) {
            cover(*record.introduced);
        }
        if (record.withdrawn) {
            // The year of withdrawal is not covered itself: a record introduced in 2020 and
            // withdrawn in 2024 covers 2020 to 2023.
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
    // Clamped to years 1 to 9999, so an extreme year in a record cannot make the loop run on
    // without a sensible end.
    for (int year = std::max(*first, 1); year <= std::min(*last, 9999); ++year) {
        ReferenceYear reference(year);
        for (const Record& record : source.records) {
            // Built only to ask OccursIn, so its two texts stay empty.
            const Event event{record.month,      record.day,       "", record.dayOff,
                              record.introduced, record.withdrawn, ""};
            if (!speaksFor(record) || !OccursIn(event, year)) {
                continue;
            }
            const bool dayOff = record.dayOff || everyDayOff;
            if (dayOff) {
                reference.daysOff.emplace(MonthAndDay{record.month, record.day}, record.name);
            }
            // MarkerOfName is given Windows-1251, as for the list's own events. A name that cannot
            // be converted counts as empty here, while daysOff keeps it in UTF-8.
            const std::string name = Utf8ToCp1251(record.name).value_or(std::string());
            reference.kinds.add(record.month, record.day, dayOff, MarkerOfName(name), name);
        }
        years.push_back(std::move(reference));
    }
    return years;
}

std::optional<std::string> PreliminaryWarning(const ProductionCalendar& calendar) {
    int year = 0, month = 0, day = 0;
    char end = 0;
    // The final %c catches anything after the date: "2024.10.04" gives 3, "2024.10.04x" gives 4
    // and "2024.10" gives 2, so only a date with nothing after it passes.
    if (std::sscanf(calendar.madeOn.c_str(), "%4d.%2d.%2d%c", &year, &month, &day, &end) != 3) {
        return "warning: у производственного календаря на " + std::to_string(calendar.year) +
               " год не указано, когда он составлен (date): возможно, это предварительный вариант";
    }
    const std::optional<DecreeDate> decree = DecreeOf(calendar);
    const int madeOn = DateNumber(year, month, day);
    // Without a known decree, a calendar for 2027 is measured against 20261001.
    const int final = decree ? DateNumber(decree->year, decree->month, decree->day)
                             : DateNumber(calendar.year - 1, kUsualDecreeMonth, 1);
    // The day of the decree itself is late enough. With the 2025 row, a calendar made on
    // 2024.10.04 passes, and one made on 2024.09.30 (20240930 against 20241004) gets the warning.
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
    // Read once for all the years, and kept alive through the loop because each comparison points
    // into it.
    const std::vector<ListRecord> records = MarkingRecordsOf(list, country);
    std::vector<DayOffDisagreement> found;
    for (const ReferenceYear& year : reference) {
        std::ranges::move(YearComparison(year, records).run(), std::back_inserter(found));
    }
    return found;
}

} // namespace tavorin
