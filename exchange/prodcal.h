#pragma once
// Production calendars: the days off and working days of one country's year
// as its decree sets them (a holiday on a weekend moved to a weekday, working
// Saturdays, shortened days), in the XML published per country and year:
//
//   <calendar year="2026" lang="ru" date="2025.09.30" country="ru">
//     <holidays><holiday id="1" title="Новогодние каникулы"/>…</holidays>
//     <days><day d="01.09" t="1" f="01.03"/>…</days>
//   </calendar>
//
// `d` and `f` are MM.DD; `t` 1 a day off, 2 a shortened working day, 3 a
// working Saturday or Sunday; `h` the holiday, `f` the date a day off was
// moved from. A weekend day not listed is a day off, a weekday not listed a
// working day. Read with pugixml; texts are UTF-8.

#include "exchange/source.h"
#include "model/file/event_list.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavorin {

struct ProductionDay {
    enum class Kind { DayOff = 1, Shortened = 2, WorkingWeekend = 3 };
    int month = 0;
    int day = 0;
    Kind kind = Kind::DayOff;
    std::string holiday;                          // the title of `h`; empty without one
    std::optional<std::pair<int, int>> movedFrom; // `f`: month, day
};

struct ProductionCalendar {
    int year = 0;
    std::string madeOn;              // the root's `date` as written ("2025.09.30"); may be empty
    std::string country;             // the root's `country` ("ru")
    std::vector<ProductionDay> days; // as listed, each date once
};

// A larger file is no production calendar (one is a few kilobytes).
inline constexpr std::size_t kMaxProductionCalendarBytes = std::size_t{4} << 20;

// Whether the text's root element is <calendar>: how a production calendar
// is told from other sources whatever its file is called.
bool IsProductionCalendar(std::string_view bytes);

// Throws SourceError naming what is wrong: not XML (with its line), another
// root, a year, type, date or holiday that cannot be, a date listed twice,
// a file over kMaxProductionCalendarBytes.
ProductionCalendar ReadProductionCalendar(std::string_view bytes);

// The list's code of a calendar's country: RUS for ru, BLR by, KAZ kz, UKR
// ua, UZB uz; none for another.
std::optional<std::string> CountryOfCalendar(std::string_view code);

// The year's days off and working days by the decree: a listed day off, or
// a weekend day not listed, is off; every other day works.
struct DecreeDays {
    int year = 0;
    std::set<std::pair<int, int>> daysOff; // month, day
    bool isDayOff(int month, int day) const { return daysOff.contains({month, day}); }
};
DecreeDays DecreeDaysOf(const ProductionCalendar& calendar);

struct ProductionImportOptions {
    std::optional<std::string> country; // UTF-8; else each calendar's own (CountryOfCalendar)
    // UTF-8; for a calendar whose own country has no code, else it is refused.
    std::optional<std::string> otherwiseCountry = std::nullopt;
};

// The country (UTF-8) a calendar's records get: the option's, else the
// calendar's own code, else `otherwiseCountry`. Throws SourceError of kind
// Country when there is none.
std::string RecordsCountry(const ProductionCalendar& calendar,
                           const ProductionImportOptions& options);

// The records that calendars (of one country or several, any years) give
// `list`:
// - a holiday's day off, unless a day-off record of the country or ALL
//   already occurs on it that year (then skipped, told): a date the holiday
//   holds in every year of the calendars has blank years, else each run of
//   years it holds gives a record of those years;
// - a day off moved from another date, "Выходной (перенос с DD.MM)"; a day
//   off with no holiday, "Нерабочий день"; a working weekend day and a
//   shortened day (on a weekday or a weekend day alike), not days off, named
//   as model/calendar/day_kinds.h's MarkerName names them: each with its
//   years, consecutive years on one date sharing a record.
// Throws SourceError for a calendar whose country has no code and no option
// names one.
SourceRecords ProductionCalendarRecords(const std::vector<ProductionCalendar>& calendars,
                                        const EventList& list,
                                        const ProductionImportOptions& options);

} // namespace tavorin
