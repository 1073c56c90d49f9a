#include "model/view/year_view.h"

#include "model/base/errors.h"
#include "model/calendar/event.h"
#include "model/file/event_line.h"

namespace tavorin {
namespace {

constexpr int kLeapYear = 2000; // has every date any year has

bool AnyYearHas(int month, int day) {
    return month >= 1 && month <= kMonthsInYear && day >= 1 && day <= DaysInMonth(kLeapYear, month);
}

// A year field as EventFromLine reads it: exactly four digits; 0 for none,
// which "0000" is too.
std::int16_t YearOfField(std::string_view field) {
    if (field.size() != 4 || field.find_first_not_of("0123456789") != std::string_view::npos) {
        return 0;
    }
    int year = 0;
    for (const char digit : field) {
        year = year * 10 + (digit - '0');
    }
    return static_cast<std::int16_t>(year);
}

std::optional<int> YearStored(std::int16_t year) {
    return year == 0 ? std::nullopt : std::optional<int>(year);
}

} // namespace

const DayMarks& YearMarks::on(int month, int day) const {
    static const DayMarks kNone;
    if (month < 1 || month > kMonthsInYear || day < 1 || day > DaysInMonth(year_, month)) {
        return kNone;
    }
    return days_[static_cast<std::size_t>(DayOfYear(year_, month, day) - 1)];
}

void YearMarks::add(int month, int day, std::size_t position, bool dayOff, DayMarker marker) {
    DayMarks& marks = days_[static_cast<std::size_t>(DayOfYear(year_, month, day) - 1)];
    marks.positions.push_back(position);
    marks.dayOff = marks.dayOff || dayOff;
    kinds_.add(month, day, dayOff, marker, {});
}

// The row's fields are its line's as the load parsed them (see CountryView),
// converted as EventFromLine converts them; reading them spares a second
// parse of every line. A row of another country that an edit added stays in
// the list until the next load, but it is no event of the country shown.
ShownDates::ShownDates(const CountryView& view) {
    const std::string_view country = view.shownCountry();
    rows_.reserve(view.rowCount());
    view.forEachRow([this, country](std::size_t position, const EventRow& row) {
        const std::string_view code = row.field(Country);
        if (code != country && code != kAllCountries) {
            return;
        }
        int month = 0;
        int day = 0;
        try {
            month = StrToInt(row.field(Month));
            day = StrToInt(Trim(row.field(Day)));
        } catch (const ConversionError&) {
            return;
        }
        if (!AnyYearHas(month, day)) {
            return;
        }
        rows_.push_back({static_cast<std::uint32_t>(position), static_cast<std::uint8_t>(month),
                         static_cast<std::uint8_t>(day), row.field(NonWorking) == "1",
                         MarkerOfName(row.field(Name)), YearOfField(row.field(YearIntroduced)),
                         YearOfField(row.field(YearWithdrawn))});
    });
}

YearMarks ShownDates::marksOf(int year) const {
    YearMarks marks(year);
    Event event; // no texts: OccursIn reads only the date and the years
    for (const Dated& row : rows_) {
        event.month = row.month;
        event.day = row.day;
        event.yearIntroduced = YearStored(row.yearIntroduced);
        event.yearWithdrawn = YearStored(row.yearWithdrawn);
        if (OccursIn(event, year)) {
            marks.add(row.month, row.day, row.position, row.dayOff, row.marker);
        }
    }
    return marks;
}

std::vector<YearEvent> EventsOfYear(const CountryView& view, const YearMarks& marks) {
    const int year = marks.year();
    std::vector<YearEvent> events;
    for (int month = 1; month <= kMonthsInYear; ++month) {
        for (int day = 1; day <= DaysInMonth(year, month); ++day) {
            for (const std::size_t position : marks.on(month, day).positions) {
                const EventRow& row = view.row(position);
                events.push_back({month, day, WeekdayFromMonday(year, month, day),
                                  std::string(Trim(row.field(Name))),
                                  std::string(row.field(Country)), row.field(NonWorking) == "1"});
            }
        }
    }
    return events;
}

} // namespace tavorin
