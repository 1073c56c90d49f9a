/*
 * Recognises a production calendar by its root element, reads its XML into checked days, and turns
 * the calendars of several years into records for an event list. Reading stops with SourceError at
 * the first bad value, so the later steps work on valid, unrepeated dates. RecordsBuilder sorts
 * the days into named holidays, joined across years by name, and days set by one year's decree;
 * both groups wait until finish(), because a record's span of years is known only after the last
 * calendar is added. What cannot become a record is told in the skipped notes. DecreeDaysOf takes
 * the same parsed calendar another way, to the plain set of the year's days off.
 */
#include "exchange/prodcal.h"

#include "exchange/errors.h"
#include "exchange/import.h"
#include "exchange/messages.h"
#include "model/calendar/day_kinds.h"
#include "model/calendar/event.h"
#include "model/calendar/held_years.h"
#include "model/calendar/moving_feasts.h"
#include "model/file/event_line.h"
#include "model/view/year_view.h"

#include <algorithm>
#include <array>
#include <map>
#include <pugixml.hpp>

namespace tavorin {
namespace {

constexpr std::string_view kRoot = "calendar";
// Ends in a space because MovedName puts the bracketed text straight after it.
constexpr std::string_view kMovedDayOff = "Выходной ";
constexpr std::string_view kFreeDay = "Нерабочий день";
constexpr std::string_view kAlreadyOff = "в списке уже есть выходной в этот день";

// "09.01.2026", as people write a date.
std::string ShownDate(int year, int month, int day) {
    std::string date = TwoDigits(day);
    date.append(".").append(TwoDigits(month)).append(".").append(std::to_string(year));
    return date;
}

// ---- reading ----

std::size_t LineAt(std::string_view bytes, std::ptrdiff_t offset) {
    const auto end = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(bytes.size())));
    return 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + end, '\n'));
}

// A missing attribute reads as an empty string, the same as a blank one, so callers need to test
// for emptiness only.
std::string Attribute(const pugi::xml_node& node, const char* name) {
    return std::string(Trim(node.attribute(name).value()));
}

// Takes one to four ASCII digits and nothing else, no sign or inner space. The length limit keeps
// the value at 9999 or below, so the sum cannot overflow: "2026" runs 2, 20, 202, 2026. Leading
// zeros pass, "09" giving 9.
std::optional<int> Digits(std::string_view text) {
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        value = value * 10 + (c - '0');
    }
    return value;
}

// "MM.DD" of a date `year` has; `what` names the attribute in the message.
std::pair<int, int> MonthDayOf(const std::string& text, int year, const std::string& what) {
    const std::size_t dot = text.find('.');
    const auto month = dot == std::string::npos ? std::nullopt : Digits(text.substr(0, dot));
    const auto day = dot == std::string::npos ? std::nullopt : Digits(text.substr(dot + 1));
    // Digits alone would take shorter numbers; the dot's place and the length demand two digits on
    // both sides. "1.09" fails with its dot at 1, "01.9" with its length of 4.
    if (!month || !day || dot != 2 || text.size() != 5) {
        throw SourceError(what + " «" + text + "»: дата должна быть в виде ММ.ДД");
    }
    // The month is checked before DaysInMonth is asked about it. The year matters for February:
    // "02.29" passes in 2024 and is refused in 2026.
    if (*month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(year, *month)) {
        throw SourceError(what + " «" + text + "»: такой даты в " + std::to_string(year) +
                          " году нет");
    }
    return {*month, *day};
}

// Titles by id, for DayOf to look up. A repeated id keeps its last title, and a file without
// <holidays> gives an empty map, which is an error only once a day refers to a holiday.
std::map<std::string, std::string> HolidaysOf(const pugi::xml_node& root) {
    std::map<std::string, std::string> titles;
    for (const pugi::xml_node& holiday : root.child("holidays").children("holiday")) {
        titles[Attribute(holiday, "id")] = Attribute(holiday, "title");
    }
    return titles;
}

// Needs the calendar's year and its holiday titles read beforehand: the year checks both dates of
// the day, the titles resolve `h`. The attributes `h` and `f` may be absent, `d` and `t` may not.
ProductionDay DayOf(const pugi::xml_node& node, int year,
                    const std::map<std::string, std::string>& holidays) {
    ProductionDay day;
    const std::string date = Attribute(node, "d");
    std::tie(day.month, day.day) = MonthDayOf(date, year, "день");
    const std::string type = Attribute(node, "t");
    if (type != "1" && type != "2" && type != "3") {
        throw SourceError("день «" + date + "»: неизвестный тип t=\"" + type +
                          "\" (1 — выходной, 2 — сокращённый, 3 — рабочий выходной)");
    }
    // The check above leaves exactly one character from 1 to 3, so "3" becomes 3. The values of
    // Kind must therefore stay equal to the file's type numbers.
    day.kind = static_cast<ProductionDay::Kind>(type[0] - '0');
    if (const std::string id = Attribute(node, "h"); !id.empty()) {
        const auto holiday = holidays.find(id);
        if (holiday == holidays.end()) {
            throw SourceError("день «" + date + "»: праздник h=\"" + id +
                              "\" не описан в <holidays>");
        }
        // An empty title leaves the day without a holiday name, and RecordsBuilder::add then files
        // it as a plain free day.
        day.holiday = holiday->second;
    }
    if (const std::string from = Attribute(node, "f"); !from.empty()) {
        // The attribute carries no year, so the origin is checked as a date of the calendar's own
        // year.
        day.movedFrom = MonthDayOf(from, year, "день «" + date + "»: перенос с");
    }
    return day;
}

} // namespace

// Looks at the opening bytes without parsing the XML. A true answer speaks for the root element's
// name alone; ReadProductionCalendar may still refuse the text.
bool IsProductionCalendar(std::string_view bytes) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.starts_with(kByteOrderMark)) {
        bytes.remove_prefix(kByteOrderMark.size());
    }
    // Past the declaration, comments and a doctype to the first element.
    for (;;) {
        const std::size_t start = bytes.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) {
            return false;
        }
        bytes.remove_prefix(start);
        if (bytes.starts_with("<?") || bytes.starts_with("<!")) {
            // A comment may hold ">" in its text, as in "<!-- a > b -->", so it is closed by its
            // full mark and not by the first bracket.
            const std::string_view close = bytes.starts_with("<!--") ? "-->" : ">";
            const std::size_t end = bytes.find(close);
            if (end == std::string_view::npos) {
                return false;
            }
            bytes.remove_prefix(end + close.size());
            continue;
        }
        if (!bytes.starts_with("<") || !bytes.substr(1).starts_with(kRoot)) {
            return false;
        }
        const std::string_view after = bytes.substr(1 + kRoot.size());
        // The name has to end here: "<calendar year=" and "<calendar/>" pass, "<calendars>" does
        // not, nor does a text cut off right after the name.
        return !after.empty() &&
               std::string_view(" \t\r\n>/").find(after[0]) != std::string_view::npos;
    }
}

ProductionCalendar ReadProductionCalendar(std::string_view bytes) {
    // Checked before parsing, so no document tree is built for an oversized text. The shift by 20
    // turns bytes into whole mebibytes, rounded down.
    if (bytes.size() > kMaxProductionCalendarBytes) {
        throw SourceError("файл слишком велик для производственного календаря (" +
                          std::to_string(bytes.size() >> 20) + " МБ, а не больше " +
                          std::to_string(kMaxProductionCalendarBytes >> 20) + ")");
    }
    pugi::xml_document document;
    // The encoding is named outright, so pugixml does not guess it from the bytes. The values used
    // below are copied into strings, which lets the result outlive the document.
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        throw SourceError("не XML: " + std::string(parsed.description()) + " (строка " +
                          std::to_string(LineAt(bytes, parsed.offset)) + ")");
    }
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != kRoot) {
        throw SourceError("не производственный календарь: корневой элемент <" +
                          std::string(root.name()) + ">, а не <calendar>");
    }
    ProductionCalendar calendar;
    const std::string year = Attribute(root, "year");
    const std::optional<int> number = Digits(year);
    // The year has to be settled before the days are read, since their dates are checked against
    // it.
    if (!number || *number < 1 || *number > 9999) {
        throw SourceError("год календаря year=\"" + year + "\" не от 1 до 9999");
    }
    calendar.year = *number;
    calendar.madeOn = Attribute(root, "date");
    calendar.country = Attribute(root, "country");
    const std::map<std::string, std::string> holidays = HolidaysOf(root);
    std::set<std::pair<int, int>> listed;
    for (const pugi::xml_node& node : root.child("days").children("day")) {
        ProductionDay day = DayOf(node, calendar.year, holidays);
        // One date listed twice could claim two kinds, so it is refused. Later steps may rely on a
        // date standing once in a calendar. A missing <days> is no error and gives a calendar
        // without days.
        if (!listed.insert({day.month, day.day}).second) {
            throw SourceError("день «" + Attribute(node, "d") + "» указан дважды");
        }
        calendar.days.push_back(std::move(day));
    }
    return calendar;
}

// Matches the code exactly, letter case included: "ru" gives "RUS", "RU" gives nothing. An unknown
// code is left for RecordsCountry to settle.
std::optional<std::string> CountryOfCalendar(std::string_view code) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kCodes = {
        {{"ru", "RUS"}, {"by", "BLR"}, {"kz", "KAZ"}, {"ua", "UKR"}, {"uz", "UZB"}}};
    for (const auto& [calendar, list] : kCodes) {
        if (code == calendar) {
            return std::string(list);
        }
    }
    return std::nullopt;
}

DecreeDays DecreeDaysOf(const ProductionCalendar& calendar) {
    DecreeDays days{calendar.year, {}};
    std::set<std::pair<int, int>> listed;
    for (const ProductionDay& day : calendar.days) {
        // Days of every kind are noted here, not just days off, because a listed weekend must not
        // be added again below.
        listed.insert({day.month, day.day});
        if (day.kind == ProductionDay::Kind::DayOff) {
            days.daysOff.insert({day.month, day.day});
        }
    }
    for (int month = 1; month <= kMonthsInYear; ++month) {
        for (int day = 1; day <= DaysInMonth(calendar.year, month); ++day) {
            // Calendars need not list ordinary weekends, so an unlisted Saturday or Sunday is a
            // day off. A Saturday listed as shortened or working is in `listed` and stays out of
            // the set.
            if (IsWeekend(calendar.year, month, day) && !listed.contains({month, day})) {
                days.daysOff.insert({month, day});
            }
        }
    }
    return days;
}

namespace {

// The list's day-off records of one country and of ALL.
class ListDaysOff {
public:
    ListDaysOff(const EventList& list, const std::string& country) {
        // The list's texts are compared in CP1251. A country that cannot be written in it gives no
        // code, which equals no event's country, so just the records of ALL are kept.
        const std::optional<std::string> code = Utf8ToCp1251(country);
        for (LineRef ref = 0; ref < list.endRef(); ++ref) {
            if (ref == list.first() || !list.contains(ref)) {
                continue; // the default country's line is no record
            }
            try {
                Event event = EventFromLine(list.line(ref));
                if (event.dayOff && (event.country == kAllCountries || event.country == code)) {
                    events_.push_back(std::move(event));
                }
            } catch (const ConversionError&) {
                // a line the load stops at is not read as a day off
            }
        }
    }

    // The date has to match and the year has to be one the event occurs in: a record withdrawn
    // before `year` does not hold the day.
    bool occurs(int year, int month, int day) const {
        return std::ranges::any_of(events_, [&](const Event& event) {
            return event.month == month && event.day == day && OccursIn(event, year);
        });
    }

private:
    std::vector<Event> events_;
};

using MonthDay = std::pair<int, int>;

// The days off of one holiday over the calendars' years, by date.
struct HolidayDates {
    std::string country;
    // The wording first met for this holiday. Later years' variants with the same key are filed
    // under it without changing it, so its records share one name.
    std::string title;
    std::vector<MonthDay> order;                 // as first listed
    std::map<MonthDay, std::set<int>> yearsHeld; // the years it holds each date
};

// What makes two holidays of the calendars one: the name the list stores
// (cut as the import cuts it), letter case aside, as an import continues a
// list's record. A year's title with the law's reference added is still
// "Новогодние каникулы", and "Праздник Труда" still "Праздник труда", so
// their years run on as one record, as they do when the files come a year
// at a time.
std::string HolidayKey(const std::string& country, const std::string& title) {
    // Country and name are the only fields set; the rest keep their defaults, so neither a date
    // nor a year can part two days of one holiday.
    Event named;
    named.country = country;
    const std::optional<std::string> cp1251 = Utf8ToCp1251(title);
    // A title that has no CP1251 form is keyed as it stands, uncut, so grouping goes on without an
    // error here.
    named.name = cp1251 ? CutName(*cp1251) : title;
    return DuplicateKey(named);
}

// Records of a holiday over the years its calendars hold it in, as
// HeldYearRuns gives them: a calendar speaks for its own year only, so the
// records never have blank years, however many years hold the date.
void AddHolidayRecords(const HolidayDates& holiday, std::vector<Record>& records) {
    // Dates keep the order they were first listed in, and at() finds its entry because holiday()
    // fills `order` and `yearsHeld` together. A date held in 2024, 2025 and 2027 cannot be one
    // record, as 2026 would stand blank in it.
    for (const MonthDay& date : holiday.order) {
        for (const HeldYears& run :
             HeldYearRuns(date.first, date.second, holiday.yearsHeld.at(date))) {
            records.push_back({date.first, date.second, holiday.country, true, run.introduced,
                               run.withdrawn, holiday.title});
        }
    }
}

// The days one year's decree alone decides, by country, name and flag.
struct DecreeDates {
    std::string country;
    std::string name;
    // Set by the first date filed under the country and name, and not part of the index key, so
    // one name must go with one flag.
    bool dayOff = false;
    std::vector<CalendarDate> dates;
};

// Month 1, day 4 gives "Выходной (перенос с 04.01)". The name carries no year, so moves from the
// same date in different years gather in one group.
std::string MovedName(const std::pair<int, int>& from) {
    return std::string(kMovedDayOff) + MovedFrom(from.first, from.second);
}

// Call add() for the calendars, then finish() once, which moves the result out. The list and the
// options are held by reference and must outlive the builder.
class RecordsBuilder {
public:
    RecordsBuilder(const EventList& list, const ProductionImportOptions& options)
        : list_(list), options_(options) {}

    void add(const ProductionCalendar& calendar) {
        // May throw when the country cannot be told, before any day of this calendar is filed.
        const std::string country = RecordsCountry(calendar, options_);
        const ListDaysOff& listDaysOff = daysOff(country);
        for (const ProductionDay& day : calendar.days) {
            const CalendarDate date{calendar.year, day.month, day.day};
            switch (day.kind) {
            case ProductionDay::Kind::DayOff:
                // The order of these tests decides the name. A day with both a moved-from date and
                // a holiday is named by the move, one with neither is a plain free day, and just a
                // named holiday is compared with the list's own days off.
                if (day.movedFrom) {
                    decree(country, MovedName(*day.movedFrom), true, date);
                } else if (day.holiday.empty()) {
                    decree(country, std::string(kFreeDay), true, date);
                } else if (listDaysOff.occurs(date.year, date.month, date.day)) {
                    // The list's own record, of this country or of ALL, already gives the day off,
                    // so a second one is not made; the note tells the user which date was left
                    // out.
                    source_.skipped.push_back(
                        {day.holiday, ShownDate(date.year, date.month, date.day) + ": " +
                                          std::string(kAlreadyOff)});
                } else {
                    holiday(country, day.holiday, date);
                }
                break;
            case ProductionDay::Kind::WorkingWeekend:
                // A working weekend on a weekday contradicts itself. It is left out with a note
                // and the rest of the calendar is still read.
                if (!IsWeekend(date.year, date.month, date.day)) {
                    source_.skipped.push_back(
                        {"Рабочий выходной", ShownDate(date.year, date.month, date.day) +
                                                 ": не суббота и не воскресенье"});
                    break;
                }
                // MarkerName's last argument tells whether the day is shortened; the `false` after
                // it is the record's day-off flag.
                decree(country, std::string(MarkerName(date.year, date.month, date.day, false)),
                       false, date);
                break;
            case ProductionDay::Kind::Shortened:
                // A shortened Saturday is a working one too: its record says both, so
                // the day is neither lost as a weekend nor shown as a full day.
                decree(country, std::string(MarkerName(date.year, date.month, date.day, true)),
                       false, date);
                break;
            }
        }
    }

    // Holidays come first, then decree days, both in the order their groups were first met. The
    // skipped notes were already gathered by add().
    SourceRecords finish() {
        for (const HolidayDates& holiday : holidays_) {
            AddHolidayRecords(holiday, source_.records);
        }
        for (const DecreeDates& decree : decrees_) {
            for (const FeastYears& years : RecordsOfDates(decree.dates)) {
                source_.records.push_back({years.month, years.day, decree.country, decree.dayOff,
                                           years.introduced, years.withdrawn, decree.name});
            }
        }
        return std::move(source_);
    }

private:
    // Reading the list takes a pass over its lines, so the result is kept by country and calendars
    // of one country share it. A std::map does not move its entries when it grows, so the returned
    // reference stays valid.
    const ListDaysOff& daysOff(const std::string& country) {
        auto found = daysOff_.find(country);
        if (found == daysOff_.end()) {
            found = daysOff_.emplace(country, ListDaysOff(list_, country)).first;
        }
        return found->second;
    }

    void holiday(const std::string& country, const std::string& title, const CalendarDate& date) {
        // The current size is the place a new holiday will take: with two stored, the third gets
        // index 2 and is then pushed there. An index is kept because growth of the vector would
        // leave pointers dangling.
        auto [place, added] =
            holidayIndex_.try_emplace(HolidayKey(country, title), holidays_.size());
        if (added) {
            holidays_.push_back({country, title, {}, {}});
        }
        HolidayDates& dates = holidays_[place->second];
        const MonthDay monthDay{date.month, date.day};
        // Has to be tested before the insertion below, which creates the entry; the other way
        // round no date would reach `order`, and no record would be made.
        if (!dates.yearsHeld.contains(monthDay)) {
            dates.order.push_back(monthDay);
        }
        // A set, so two calendars of the same year count that year once.
        dates.yearsHeld[monthDay].insert(date.year);
    }

    void decree(const std::string& country, const std::string& name, bool dayOff,
                const CalendarDate& date) {
        // Indexed as in holiday(), but by the exact name: these names are made by the code here
        // and need no matching of wording or letter case.
        auto [place, added] = decreeIndex_.try_emplace({country, name}, decrees_.size());
        if (added) {
            decrees_.push_back({country, name, dayOff, {}});
        }
        decrees_[place->second].dates.push_back(date);
    }

    const EventList& list_;
    const ProductionImportOptions& options_;
    SourceRecords source_;
    std::map<std::string, ListDaysOff> daysOff_;
    // The vector keeps the order for finish(), while the map beside it just finds a place in it;
    // the same holds for the decree pair below.
    std::vector<HolidayDates> holidays_;
    std::map<std::string, std::size_t> holidayIndex_; // by HolidayKey
    std::vector<DecreeDates> decrees_;
    std::map<std::pair<std::string, std::string>, std::size_t> decreeIndex_;
};

} // namespace

// A country given in the options overrides the calendar's own, while `otherwiseCountry` serves
// when the calendar's code is unknown. With neither, the error carries the Country kind, which
// sets it apart from a fault in the file's contents.
std::string RecordsCountry(const ProductionCalendar& calendar,
                           const ProductionImportOptions& options) {
    if (options.country) {
        return *options.country;
    }
    if (auto code = CountryOfCalendar(calendar.country)) {
        return *code;
    }
    if (options.otherwiseCountry) {
        return *options.otherwiseCountry;
    }
    throw SourceError("страна календаря country=\"" + calendar.country +
                          "\" неизвестна (ru, by, kz, ua, uz): укажите код страны",
                      SourceErrorKind::Country);
}

SourceRecords ProductionCalendarRecords(const std::vector<ProductionCalendar>& calendars,
                                        const EventList& list,
                                        const ProductionImportOptions& options) {
    // One builder takes the calendars together, so a holiday's years can join into one record; a
    // builder for each file would give a separate record a year. If one calendar throws, nothing
    // is returned for the others either.
    RecordsBuilder builder(list, options);
    for (const ProductionCalendar& calendar : calendars) {
        builder.add(calendar);
    }
    return builder.finish();
}

} // namespace tavorin
