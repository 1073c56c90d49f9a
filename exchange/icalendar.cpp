#include "exchange/icalendar.h"

#include "exchange/errors.h"
#include "exchange/utf8.h"
#include "model/cp1251.h"
#include "model/moving_feasts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <libical/ical.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unicode/utf8.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavorin {
namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr int kLastYear = 9999;         // the last a year field can hold
constexpr int kClientEpoch = 1970;      // many clients mishandle series that start earlier
constexpr int kEarlySeriesStart = 1900; // for a record without a year that is over by 1970
constexpr std::int64_t kDaySeconds = 86400;
constexpr std::int64_t kMaxSpanDays = 31; // longer is a season, not a feast
// UNTIL in UTC is read as if written in the zone furthest ahead (UTC+14): some
// servers write the evening before the last date in UTC.
constexpr std::int64_t kUntilSlackSeconds = std::int64_t{14} * 3600;

constexpr std::string_view kUidDomain = "@tavorin";
constexpr std::string_view kIntroducedProperty = "X-TAVORIN-INTRODUCED";
constexpr std::string_view kNoYear = "NONE";

constexpr std::string_view kNotCalendar = "не календарь iCalendar: ";
constexpr std::string_view kNeverOccurs = "не наступает ни в одном году";
constexpr std::string_view kNoEventToWrite =
    "календарь не записан: в нём не было бы ни одного события (нет записей, которые наступают "
    "хотя бы в одном году)";
constexpr std::string_view kMoves = "дата меняется от года к году";
constexpr std::string_view kNotYearly = "повторяется не раз в год";
constexpr std::string_view kMovesByYear = "дата меняется от года к году, записи по годам";
constexpr int kMaxSeriesYears = 1000; // of a weekday rule's records, as the series command allows
constexpr std::size_t kMaxRuleDays = 1'000'000; // from all weekday rules of one source, as many
                                                // as the largest list has lines
constexpr std::string_view kTooManyRuleDays =
    "правила по дням недели дали бы больше миллиона записей";
constexpr std::string_view kNoNameSubject = "(без названия)";
constexpr std::string_view kNoName = "нет названия";
constexpr std::string_view kTooLong = "длится больше 31 дня";
constexpr std::string_view kUtcAsWritten =
    "время в UTC взято как записано: в календаре не указан часовой пояс";
constexpr std::string_view kOverride = "изменение одного повторения (RECURRENCE-ID) не переносится";
constexpr std::string_view kCancelled = "событие отменено (STATUS:CANCELLED)";
constexpr std::string_view kExceptions =
    "исключённые даты (EXDATE, EXRULE) не переносятся: взято правило без них";
constexpr std::string_view kExtraDates =
    "дополнительные даты (RDATE) не переносятся: взято событие без них";

// ---- libical helpers ----

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Collected first: libical's iteration state lives in the component.
std::vector<icalproperty*> Properties(icalcomponent* component, icalproperty_kind kind) {
    std::vector<icalproperty*> found;
    for (icalproperty* property = icalcomponent_get_first_property(component, kind);
         property != nullptr; property = icalcomponent_get_next_property(component, kind)) {
        found.push_back(property);
    }
    return found;
}

std::vector<icalcomponent*> Components(icalcomponent* component, icalcomponent_kind kind) {
    std::vector<icalcomponent*> found;
    for (icalcomponent* child = icalcomponent_get_first_component(component, kind);
         child != nullptr; child = icalcomponent_get_next_component(component, kind)) {
        found.push_back(child);
    }
    return found;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// Source text in a message or a note: libical passes any bytes through, the
// report is UTF-8, so a broken sequence shows as U+FFFD.
std::string Displayable(std::string_view text) {
    std::string shown;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t next = 0; next < length;) {
        const std::int32_t begin = next;
        UChar32 character = 0;
        U8_NEXT(bytes, next, length, character);
        if (character < 0) {
            shown += "\xEF\xBF\xBD";
        } else {
            shown.append(text.substr(static_cast<std::size_t>(begin),
                                     static_cast<std::size_t>(next - begin)));
        }
    }
    return shown;
}

year_month_day DateOf(int year, int month, int day) {
    return year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                          std::chrono::day{static_cast<unsigned>(day)}};
}

int YearOf(const year_month_day& date) {
    return static_cast<int>(date.year());
}
int MonthOf(const year_month_day& date) {
    return static_cast<int>(static_cast<unsigned>(date.month()));
}
int DayOf(const year_month_day& date) {
    return static_cast<int>(static_cast<unsigned>(date.day()));
}

// ---- export ----

std::string YearText(int year) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", year);
    return text;
}

// ---- export: content lines written as text ----
// The calendar is written one event at a time as text: a tree of a million
// libical components costs gigabytes, and libical's own folding can split a
// line's CR from its LF.

constexpr std::size_t kMaxLineOctets = 75; // a content line, without its CR LF

// TEXT values escape backslash, semicolon, comma and line breaks.
std::string EscapedText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size() + 8);
    for (const char c : text) {
        switch (c) {
        case '\\':
        case ';':
        case ',':
            escaped += '\\';
            escaped += c;
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// One content line, folded: no line over 75 octets, a fold never inside a
// UTF-8 character, CR LF after every line.
void AppendLine(std::string& out, std::string_view line) {
    std::size_t room = kMaxLineOctets;
    while (line.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) {
            --cut; // back to the start of the character
        }
        out.append(line.substr(0, cut));
        out.append("\r\n ");
        line.remove_prefix(cut);
        room = kMaxLineOctets - 1; // after the space that marks a continuation
    }
    out.append(line);
    out.append("\r\n");
}

std::string DateText(const year_month_day& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", YearOf(date), MonthOf(date), DayOf(date));
    return text;
}

std::string UtcStampText(std::time_t stamp) {
    std::tm utc{};
    gmtime_r(&stamp, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

// All-day: DTEND the next day. 31 December 9999 has no next day a DATE can
// hold, so that one lasts P1D instead.
std::string EndLine(const year_month_day& start) {
    const year_month_day next{sys_days{start} + std::chrono::days{1}};
    if (YearOf(next) > kLastYear) {
        return "DURATION:P1D";
    }
    return "DTEND;VALUE=DATE:" + DateText(next);
}

// Every year on the record's date; the last one in the year before withdrawal.
std::string RuleLine(const Event& event) {
    std::string rule = "RRULE:FREQ=YEARLY;";
    if (event.yearWithdrawn && *event.yearWithdrawn <= kLastYear + 1) {
        rule += "UNTIL=" + YearText(*event.yearWithdrawn - 1) + "1231;";
    }
    rule += "BYMONTHDAY=" + std::to_string(event.day) + ";BYMONTH=" + std::to_string(event.month);
    return rule;
}

// The first year the series shows: the year of introduction when it is 1970
// or later; else 1970 when the record occurs then or later; else its true
// start (1900 when it has no year of introduction, the very first year when
// it is over even by then). None when the record never occurs.
std::optional<int> SeriesStartYear(const Event& event) {
    if (event.yearIntroduced && *event.yearIntroduced >= kClientEpoch) {
        return FirstYearOccurring(event, *event.yearIntroduced);
    }
    if (const auto year = FirstYearOccurring(event, kClientEpoch)) {
        return year;
    }
    if (const auto year =
            FirstYearOccurring(event, event.yearIntroduced.value_or(kEarlySeriesStart))) {
        return year;
    }
    return FirstYearOccurring(event);
}

std::uint64_t Fnv1a(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string OptionalYearText(const std::optional<int>& year) {
    return year ? std::to_string(*year) : std::string();
}

// The same record gives the same UID in every export; any field changed, another.
std::string UidBase(const Event& event) {
    const std::array<std::string, 7> fields = {std::to_string(event.month),
                                               std::to_string(event.day),
                                               event.country,
                                               event.dayOff ? "1" : "0",
                                               OptionalYearText(event.yearIntroduced),
                                               OptionalYearText(event.yearWithdrawn),
                                               event.name};
    std::string key;
    for (const std::string& field : fields) {
        key += field;
        key += '\x1f'; // a separator no field holds
    }
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Fnv1a(key)));
    return text;
}

// Identical records get -2, -3... in the order they come.
class UidMaker {
public:
    std::string operator()(const Event& event) {
        const std::string base = UidBase(event);
        const int count = ++seen_[base];
        std::string uid = base;
        if (count > 1) {
            uid.append("-").append(std::to_string(count));
        }
        return uid.append(kUidDomain);
    }

private:
    std::unordered_map<std::string, int> seen_;
};

// One VEVENT, its lines folded.
void AppendEvent(std::string& out, const Event& event, int startYear, const std::string& uid,
                 std::string_view stamp) {
    const year_month_day start = DateOf(startYear, event.month, event.day);
    AppendLine(out, "BEGIN:VEVENT");
    AppendLine(out, "UID:" + EscapedText(uid));
    AppendLine(out, "DTSTAMP:" + std::string(stamp));
    AppendLine(out, "DTSTART;VALUE=DATE:" + DateText(start));
    AppendLine(out, EndLine(start));
    AppendLine(out, RuleLine(event));
    if (!event.name.empty()) { // an empty SUMMARY reads back as an error
        AppendLine(out, "SUMMARY:" + EscapedText(Cp1251ToUtf8(event.name)));
    }
    if (event.dayOff) {
        AppendLine(out, "CATEGORIES:HOLIDAY");
    }
    AppendLine(out, "TRANSP:TRANSPARENT");
    AppendLine(out, "X-MICROSOFT-CDO-BUSYSTATUS:FREE");
    if (!event.country.empty()) {
        AppendLine(out, "X-TAVORIN-COUNTRY:" + EscapedText(Cp1251ToUtf8(event.country)));
    }
    if (event.yearIntroduced != startYear) {
        const std::optional<int>& introduced = event.yearIntroduced;
        const bool writable = introduced && *introduced >= 1 && *introduced <= kLastYear;
        AppendLine(out, std::string(kIntroducedProperty) + ":" +
                            (writable ? YearText(*introduced) : std::string(kNoYear)));
    }
    AppendLine(out, "END:VEVENT");
}

void AppendCalendarStart(std::string& out, std::string_view calendarName) {
    AppendLine(out, "BEGIN:VCALENDAR");
    AppendLine(out, "VERSION:2.0");
    AppendLine(out, "PRODID:-//Tavorin//Tavorin 0.1//RU");
    AppendLine(out, "CALSCALE:GREGORIAN");
    if (!calendarName.empty()) {
        const std::string name = EscapedText(calendarName);
        AppendLine(out, "X-WR-CALNAME:" + name);
        AppendLine(out, "NAME:" + name);
    }
}

// ---- import: dates as written ----

// A DATE or DATE-TIME as written, in its own zone (TZID, floating or UTC):
// nothing is converted, so no date depends on the zone this process runs in.
struct WrittenTime {
    sys_days day;
    std::int64_t secondOfDay = 0;
    bool isDate = true;
    // The zone the wall time is in, when known; `utc` when it is UTC read as
    // written for want of a zone to read it in.
    icaltimezone* zone = nullptr;
    bool utc = false;

    std::int64_t total() const {
        return day.time_since_epoch().count() * kDaySeconds + secondOfDay;
    }
    year_month_day date() const { return year_month_day{day}; }
};

// libical takes 20210230, month 13 or hour 25 as they are; these are not dates.
std::optional<WrittenTime> WrittenTimeOf(const icaltimetype& time) {
    if (time.year < 1 || time.year > kLastYear || time.month < 1 || time.month > 12 ||
        time.day < 1 || time.day > 31) {
        return std::nullopt;
    }
    const year_month_day date = DateOf(time.year, time.month, time.day);
    if (!date.ok()) {
        return std::nullopt;
    }
    if (time.is_date) {
        return WrittenTime{sys_days{date}, 0, true};
    }
    if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 ||
        time.second > 60) {
        return std::nullopt;
    }
    return WrittenTime{sys_days{date}, time.hour * 3600 + time.minute * 60 + time.second, false};
}

std::string ShownTime(const icaltimetype& time) {
    char text[48];
    if (time.is_date) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year, time.month, time.day);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                      time.day, time.hour, time.minute, time.second);
    }
    return text;
}

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

std::int64_t DurationSeconds(const icaldurationtype& duration) {
    const auto count = [](unsigned int value) { return static_cast<std::int64_t>(value); };
    const std::int64_t seconds = (count(duration.weeks) * 7 + count(duration.days)) * kDaySeconds +
                                 count(duration.hours) * 3600 + count(duration.minutes) * 60 +
                                 count(duration.seconds);
    return duration.is_neg ? -seconds : seconds;
}

// ---- import: time zones ----

// Where the times of one VCALENDAR are read: the zones it defines, and the
// zone of its UTC and floating times (X-WR-TIMEZONE, else its only
// VTIMEZONE; none when it names none).
struct CalendarZones {
    icalcomponent* calendar = nullptr;
    icaltimezone* own = nullptr;
};

// A TZID: the calendar's VTIMEZONE of that id, else the system's zone of that name.
icaltimezone* ZoneNamed(icalcomponent* calendar, const char* tzid) {
    if (tzid == nullptr || *tzid == '\0') {
        return nullptr;
    }
    if (calendar != nullptr) {
        if (icaltimezone* defined = icalcomponent_get_timezone(calendar, tzid)) {
            return defined;
        }
    }
    return icaltimezone_get_builtin_timezone(tzid);
}

CalendarZones ZonesOf(icalcomponent* calendar) {
    CalendarZones zones{calendar, nullptr};
    for (icalproperty* property : Properties(calendar, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(property);
        const char* value = icalproperty_get_x(property);
        if (name != nullptr && value != nullptr && EqualsIgnoringCase(name, "X-WR-TIMEZONE")) {
            zones.own = ZoneNamed(calendar, std::string(Trimmed(value)).c_str());
            if (zones.own != nullptr) {
                return zones;
            }
        }
    }
    const std::vector<icalcomponent*> defined = Components(calendar, ICAL_VTIMEZONE_COMPONENT);
    if (defined.size() == 1) {
        icalproperty* tzid = icalcomponent_get_first_property(defined[0], ICAL_TZID_PROPERTY);
        zones.own = tzid != nullptr ? ZoneNamed(calendar, icalproperty_get_tzid(tzid)) : nullptr;
    }
    return zones;
}

const char* TzidOf(icalproperty* property) {
    icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return tzid != nullptr ? icalparameter_get_tzid(tzid) : nullptr;
}

// A written time in `zone`'s wall time; the time as written when it is not
// a date-time of a known instant.
icaltimetype InZone(icaltimetype time, icaltimezone* zone) {
    return icaltime_convert_to_zone(time, zone);
}

// A date-time as this calendar means it: a DATE as written; with a TZID, the
// wall time written there; a UTC time as the wall time of the calendar's
// zone (as written when it has none: `utc`); a floating time as written, in
// the calendar's zone.
std::optional<WrittenTime> TimeOf(icaltimetype time, const char* tzid, const CalendarZones& zones) {
    if (time.is_date) {
        return WrittenTimeOf(time);
    }
    if (icaltime_is_utc(time) != 0) {
        if (zones.own == nullptr) {
            auto written = WrittenTimeOf(time);
            if (written) {
                written->utc = true;
            }
            return written;
        }
        auto local = WrittenTimeOf(InZone(time, zones.own));
        if (local) {
            local->zone = zones.own;
        }
        return local;
    }
    auto written = WrittenTimeOf(time);
    if (written) {
        written->zone = tzid != nullptr ? ZoneNamed(zones.calendar, tzid) : zones.own;
    }
    return written;
}

// `time` (its zone as WrittenTime keeps it) as the wall time of `zone`.
std::optional<WrittenTime> MovedTo(const WrittenTime& time, icaltimezone* zone) {
    if (time.isDate || zone == nullptr || time.zone == nullptr || time.zone == zone) {
        return time;
    }
    const year_month_day date = time.date();
    icaltimetype value = icaltime_null_time();
    value.year = YearOf(date);
    value.month = MonthOf(date);
    value.day = DayOf(date);
    value.hour = static_cast<int>(time.secondOfDay / 3600);
    value.minute = static_cast<int>(time.secondOfDay / 60 % 60);
    value.second = static_cast<int>(time.secondOfDay % 60);
    value.zone = time.zone;
    auto moved = WrittenTimeOf(InZone(value, zone));
    if (moved) {
        moved->zone = zone;
    }
    return moved;
}

// ---- import: one VEVENT ----

// What a VEVENT is called: its name, and how a message names it.
struct EventLabel {
    std::optional<std::string> name; // SUMMARY as written, none when blank
    std::string label;
};

EventLabel LabelOf(icalcomponent* vevent, int number) {
    EventLabel result;
    icalproperty* summary = icalcomponent_get_first_property(vevent, ICAL_SUMMARY_PROPERTY);
    const char* name = summary != nullptr ? icalproperty_get_summary(summary) : nullptr;
    const char* uid = icalcomponent_get_uid(vevent);
    if (name != nullptr && !Trimmed(name).empty()) {
        result.name = name;
        result.label = "событие «" + Displayable(*result.name) + "»";
    } else if (uid != nullptr && *uid != '\0') {
        result.label = "событие с UID " + Displayable(uid);
    } else {
        result.label = "событие №" + std::to_string(number);
    }
    return result;
}

// libical drops a property whose value it cannot read and leaves an
// X-LIC-ERROR ("Can't parse as ... value in DTEND property. Removing entire
// property: ..."). A lost date would silently change the event, so it fails.
void CheckNoDateLost(icalcomponent* vevent, const std::string& label) {
    static constexpr std::array<std::string_view, 8> kDateProperties = {
        "DTSTART", "DTEND", "DURATION", "RRULE", "RDATE", "EXDATE", "EXRULE", "RECURRENCE-ID"};
    for (icalproperty* error : Properties(vevent, ICAL_XLICERROR_PROPERTY)) {
        const char* text = icalproperty_get_xlicerror(error);
        const std::string_view message = text != nullptr ? text : "";
        const std::size_t removed = message.find("Removing entire property");
        if (removed == std::string_view::npos) {
            continue;
        }
        const std::string_view what = message.substr(0, removed);
        for (const std::string_view name : kDateProperties) {
            // Built by appending: g++ 12 at -O3 warns falsely of overlapping copies (-Wrestrict,
            // GCC bug 105329) on " " + std::string(...).
            std::string property(" ");
            property.append(name).append(" property");
            if (what.find(property) != std::string_view::npos) {
                throw SourceError(label + ": не читается " + std::string(name) + " (" +
                                  Displayable(message) + ")");
            }
        }
    }
}

WrittenTime StartOf(icalcomponent* vevent, const CalendarZones& zones, const std::string& label) {
    icalproperty* property = icalcomponent_get_first_property(vevent, ICAL_DTSTART_PROPERTY);
    if (property == nullptr) {
        throw SourceError(label + ": нет даты начала (DTSTART)");
    }
    const icaltimetype time = icalproperty_get_dtstart(property);
    if (const auto start = TimeOf(time, TzidOf(property), zones)) {
        return *start;
    }
    throw SourceError(label + ": неверная дата начала (DTSTART " + ShownTime(time) + ")");
}

// The exclusive end, in the frame of the start: DTEND (moved to the start's
// zone), else DTSTART plus DURATION, else the start itself.
std::int64_t EndOf(icalcomponent* vevent, const WrittenTime& start, const CalendarZones& zones,
                   const std::string& label) {
    if (icalproperty* property = icalcomponent_get_first_property(vevent, ICAL_DTEND_PROPERTY)) {
        const icaltimetype time = icalproperty_get_dtend(property);
        const auto written = TimeOf(time, TzidOf(property), zones);
        const auto end = written ? MovedTo(*written, start.zone) : std::nullopt;
        if (!end) {
            throw SourceError(label + ": неверная дата окончания (DTEND " + ShownTime(time) + ")");
        }
        return end->total();
    }
    if (icalproperty* property = icalcomponent_get_first_property(vevent, ICAL_DURATION_PROPERTY)) {
        return start.total() + DurationSeconds(icalproperty_get_duration(property));
    }
    return start.total();
}

// Outlook and others mark an all-day event written with times of day.
bool IsFlaggedAllDay(icalcomponent* vevent) {
    for (icalproperty* property : Properties(vevent, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(property);
        const char* value = icalproperty_get_x(property);
        if (name != nullptr && value != nullptr &&
            (EqualsIgnoringCase(name, "X-MICROSOFT-CDO-ALLDAYEVENT") ||
             EqualsIgnoringCase(name, "X-MICROSOFT-MSNCALENDAR-ALLDAYEVENT")) &&
            EqualsIgnoringCase(Trimmed(value), "TRUE")) {
            return true;
        }
    }
    return false;
}

// The days the event covers: an end at midnight leaves that day out, a later
// end keeps it; an end equal to the start is one day. An event flagged all
// day covers whole days from the date it starts on, however its times fall.
std::int64_t SpanDays(icalcomponent* vevent, const WrittenTime& start, const CalendarZones& zones,
                      const std::string& label) {
    const std::int64_t end = EndOf(vevent, start, zones, label);
    if (end < start.total()) {
        throw SourceError(label + ": окончание раньше начала");
    }
    if (end == start.total()) {
        return 1;
    }
    if (!start.isDate && IsFlaggedAllDay(vevent)) {
        return std::max<std::int64_t>(1, (end - start.total() + kDaySeconds / 2) / kDaySeconds);
    }
    return FloorDiv(end - 1, kDaySeconds) - start.day.time_since_epoch().count() + 1;
}

// HOLIDAY among the categories, any letter case. libical splits a list at its
// commas but keeps the rest of it whole after an escaped comma ("a\,b,Holiday"
// is one value), so each value is split again.
bool IsDayOff(icalcomponent* vevent) {
    for (icalproperty* property : Properties(vevent, ICAL_CATEGORIES_PROPERTY)) {
        const char* value = icalproperty_get_categories(property);
        std::string_view rest = value != nullptr ? value : "";
        while (true) {
            const std::size_t comma = rest.find(',');
            if (EqualsIgnoringCase(Trimmed(rest.substr(0, comma)), "HOLIDAY")) {
                return true;
            }
            if (comma == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(comma + 1);
        }
    }
    return false;
}

bool IsCancelled(icalcomponent* vevent) {
    return icalcomponent_get_status(vevent) == ICAL_STATUS_CANCELLED;
}

// ---- import: yearly rules ----

enum class Repeat { Yearly, Moves, NotYearly };

template <std::size_t N> std::vector<short> Values(const short (&list)[N]) {
    std::vector<short> values;
    for (std::size_t i = 0; i < N && list[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        values.push_back(list[i]);
    }
    return values;
}

// A record holds a rule that falls once a year on DTSTART's month and day.
// BYHOUR, BYMINUTE and BYSECOND only set times within that day.
Repeat Classify(const icalrecurrencetype& rule, const year_month_day& start) {
    if (rule.freq != ICAL_YEARLY_RECURRENCE || rule.interval != 1) {
        return Repeat::NotYearly;
    }
    const bool gregorian = rule.rscale == nullptr || EqualsIgnoringCase(rule.rscale, "GREGORIAN");
    if (!Values(rule.by_day).empty() || !Values(rule.by_year_day).empty() ||
        !Values(rule.by_week_no).empty() || !Values(rule.by_set_pos).empty() || !gregorian) {
        return Repeat::Moves;
    }
    const std::vector<short> months = Values(rule.by_month);
    const std::vector<short> days = Values(rule.by_month_day);
    // BYMONTHDAY without BYMONTH falls in every month.
    if (months.size() > 1 || days.size() > 1 || (!days.empty() && months.empty())) {
        return Repeat::NotYearly;
    }
    if (!months.empty() && (icalrecurrencetype_month_is_leap(months[0]) != 0 ||
                            icalrecurrencetype_month_month(months[0]) != MonthOf(start))) {
        return Repeat::Moves;
    }
    if (!days.empty() && days[0] != DayOf(start)) {
        return Repeat::Moves;
    }
    // With RSCALE, SKIP=FORWARD or BACKWARD moves 29 February in common years.
    const bool leapDay = MonthOf(start) == 2 && DayOf(start) == 29;
    if (rule.rscale != nullptr && rule.skip != ICAL_SKIP_OMIT && leapDay) {
        return Repeat::Moves;
    }
    return Repeat::Yearly;
}

std::optional<int> WithinYears(std::int64_t year) {
    if (year > kLastYear) {
        return std::nullopt; // later than any year a record holds: never withdrawn
    }
    return static_cast<int>(year);
}

// The last instant UNTIL allows. An occurrence counts when its start is not
// after it: for a DATE start, its date, against a UTC UNTIL its midnight 14
// hours early (some servers write the evening before the last date in UTC);
// for a date-time, the instant in its own zone (a UTC UNTIL read in that
// zone), else its written time.
struct UntilBound {
    std::int64_t limit = 0;     // seconds, as WrittenTime::total
    std::int64_t timeOfDay = 0; // of each occurrence's start

    bool allows(const year_month_day& date) const {
        return WrittenTime{sys_days{date}, timeOfDay, false}.total() <= limit;
    }
    int year() const {
        return YearOf(year_month_day{
            sys_days{std::chrono::days{static_cast<int>(FloorDiv(limit, kDaySeconds))}}});
    }
};

UntilBound BoundOf(const icalrecurrencetype& rule, const WrittenTime& start,
                   const std::string& label) {
    auto until = WrittenTimeOf(rule.until);
    if (!until) {
        throw SourceError(label + ": неверная дата в UNTIL (" + ShownTime(rule.until) + ")");
    }
    const bool utc = !rule.until.is_date && icaltime_is_utc(rule.until) != 0;
    UntilBound bound{until->total(), until->isDate ? 0 : start.secondOfDay};
    if (start.isDate) {
        bound.limit += utc ? kUntilSlackSeconds : 0;
        bound.timeOfDay = 0;
    } else if (utc && start.zone != nullptr) {
        const auto local = WrittenTimeOf(InZone(rule.until, start.zone));
        bound.limit = local ? local->total() : bound.limit;
    }
    return bound;
}

// The first year after the last occurrence that UNTIL allows.
int WithdrawnByUntil(const icalrecurrencetype& rule, const WrittenTime& start,
                     const std::string& label) {
    const UntilBound bound = BoundOf(rule, start, label);
    const int limitYear = bound.year();
    const year_month_day date = start.date();
    // A date a year lacks (29 February) counts as the day after it: no date lies between.
    const int withdrawn =
        bound.allows(DateOf(limitYear, MonthOf(date), DayOf(date))) ? limitYear + 1 : limitYear;
    return std::max(withdrawn, YearOf(date) + 1); // DTSTART counts
}

// COUNT occurrences from DTSTART's year: every year, 29 February leap years only.
std::optional<int> WithdrawnByCount(int count, const year_month_day& start) {
    const bool leapDay = MonthOf(start) == 2 && DayOf(start) == 29;
    if (!leapDay) {
        return WithinYears(static_cast<std::int64_t>(YearOf(start)) + count);
    }
    int year = YearOf(start);
    for (int seen = 1; seen < count && year <= kLastYear;) {
        ++year;
        seen += IsLeapYear(year) ? 1 : 0;
    }
    return WithinYears(static_cast<std::int64_t>(year) + 1);
}

std::optional<int> WithdrawnYear(const icalrecurrencetype& rule, const WrittenTime& start,
                                 const std::string& label) {
    if (icaltime_is_null_time(rule.until) == 0) {
        return WithinYears(WithdrawnByUntil(rule, start, label));
    }
    if (rule.count > 0) {
        return WithdrawnByCount(rule.count, start.date());
    }
    return std::nullopt;
}

// DTSTART's year, unless our own export kept the true one aside.
std::optional<int> IntroducedYear(icalcomponent* vevent, int startYear) {
    for (icalproperty* property : Properties(vevent, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(property);
        const char* value = icalproperty_get_x(property);
        if (name == nullptr || value == nullptr || !EqualsIgnoringCase(name, kIntroducedProperty)) {
            continue;
        }
        const std::string_view text = Trimmed(value);
        if (EqualsIgnoringCase(text, kNoYear)) {
            return std::nullopt;
        }
        if (text.size() == 4 && text.find_first_not_of("0123456789") == std::string_view::npos &&
            text != "0000") {
            return std::stoi(std::string(text));
        }
    }
    return startYear;
}

// The country our own export wrote (X-TAVORIN-COUNTRY); empty for others.
std::string CountryWritten(icalcomponent* vevent) {
    for (icalproperty* property : Properties(vevent, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(property);
        const char* value = icalproperty_get_x(property);
        if (name != nullptr && value != nullptr && EqualsIgnoringCase(name, "X-TAVORIN-COUNTRY")) {
            return std::string(Trimmed(value));
        }
    }
    return {};
}

// The years of a day `shift` years after the start of its series.
void ShiftYears(Record& record, int shift) {
    if (record.introduced) {
        *record.introduced += shift;
    }
    if (record.withdrawn) {
        record.withdrawn = WithinYears(static_cast<std::int64_t>(*record.withdrawn) + shift);
    }
}

// ---- import: the whole calendar ----

struct MonthDay {
    int month = 0;
    int day = 0;
    auto operator<=>(const MonthDay&) const = default;
};

// The single events of one name: the dates of each year, by the year each
// event starts in.
struct SingleGroup {
    std::string name;
    bool dayOff = false;
    std::vector<MonthDay> dates; // in the order they first come
    std::map<int, std::set<MonthDay>> byYear;

    bool holds(int year, const MonthDay& date) const {
        const auto found = byYear.find(year);
        return found != byYear.end() && found->second.contains(date);
    }

    // The records of `date` over the source's years `first`..`last` (the
    // years in which the date exists): a date the name holds in every one of
    // them has blank years; otherwise each unbroken run of years it holds
    // gives a record of exactly those years. A run of a lone year while the
    // name has other years sets `moves`: the name moves from year to year
    // (Easter), and its records are one a year.
    std::vector<Record> recordsOf(const MonthDay& date, int first, int last, bool& moves) const {
        std::vector<int> years;
        for (int year = first; year <= last; ++year) {
            if (DateOf(year, date.month, date.day).ok()) {
                years.push_back(year);
            }
        }
        const Record blank{date.month, date.day, "", dayOff, std::nullopt, std::nullopt, name};
        if (std::ranges::all_of(years, [&](int year) { return holds(year, date); })) {
            return {blank};
        }
        std::vector<Record> records;
        for (std::size_t begin = 0; begin < years.size();) {
            if (!holds(years[begin], date)) {
                ++begin;
                continue;
            }
            std::size_t end = begin;
            while (end < years.size() && holds(years[end], date)) {
                ++end;
            }
            moves = moves || (end - begin == 1 && byYear.size() > 1);
            Record record = blank;
            record.introduced = years[begin];
            record.withdrawn = years[end - 1] + 1;
            records.push_back(std::move(record));
            begin = end;
        }
        return records;
    }

    // What the report says of a name whose dates move: the rule they follow
    // when there is one, and the years.
    std::string movingReason() const {
        std::string years = std::to_string(byYear.begin()->first);
        years.append("-").append(std::to_string(byYear.rbegin()->first));
        std::vector<CalendarDate> dates;
        for (const auto& [year, days] : byYear) {
            if (days.size() == 1) {
                dates.push_back({year, days.begin()->month, days.begin()->day});
            }
        }
        if (dates.size() == byYear.size()) {
            if (const std::optional<MovingRule> rule = RuleFollowedBy(dates)) {
                return rule->text() + ", " + years;
            }
        }
        return std::string(kMovesByYear) + ", " + years;
    }
};

// A yearly rule on the n-th weekday of one month (BYDAY=1SU, or BYDAY=SU with
// BYSETPOS=1), as a moving feast's rule; none for any other rule.
std::optional<MovingRule> WeekdayRuleOf(const icalrecurrencetype& rule) {
    const bool gregorian = rule.rscale == nullptr || EqualsIgnoringCase(rule.rscale, "GREGORIAN");
    const std::vector<short> days = Values(rule.by_day);
    const std::vector<short> months = Values(rule.by_month);
    const std::vector<short> positions = Values(rule.by_set_pos);
    if (rule.freq != ICAL_YEARLY_RECURRENCE || rule.interval != 1 || !gregorian ||
        days.size() != 1 || months.size() != 1 || positions.size() > 1 ||
        icalrecurrencetype_month_is_leap(months[0]) != 0 || !Values(rule.by_month_day).empty() ||
        !Values(rule.by_year_day).empty() || !Values(rule.by_week_no).empty()) {
        return std::nullopt;
    }
    int nth = icalrecurrencetype_day_position(days[0]);
    if (!positions.empty()) {
        if (nth != 0) {
            return std::nullopt;
        }
        nth = positions[0];
    }
    if (nth == 0 || nth < -5 || nth > 5) {
        return std::nullopt; // every Sunday of the month, or no such day
    }
    MovingRule weekday;
    weekday.kind = MovingRule::Kind::Weekday;
    weekday.nth = nth;
    // libical counts Sunday 1 .. Saturday 7; the rule Monday 0 .. Sunday 6.
    weekday.weekday = (static_cast<int>(icalrecurrencetype_day_day_of_week(days[0])) + 5) % 7;
    weekday.month = icalrecurrencetype_month_month(months[0]);
    return weekday;
}

class CalendarReader {
public:
    // `untilYear`: the last year a weekday rule without an end gives records for.
    explicit CalendarReader(int untilYear) : untilYear_(untilYear) {}

    // One event; one that cannot be read is skipped with what is wrong, so
    // that one odd event does not cost the rest of the calendar.
    void read(icalcomponent* vevent, const CalendarZones& zones) {
        const EventLabel label = LabelOf(vevent, ++count_);
        const std::string subject =
            label.name ? Displayable(*label.name) : std::string(kNoNameSubject);
        try {
            readEvent(vevent, zones, label, subject);
        } catch (const SourceError& error) {
            std::string_view reason = error.what();
            if (reason.starts_with(label.label + ": ")) {
                reason.remove_prefix(label.label.size() + 2);
            }
            skip(subject, reason);
            if (unreadable_++ == 0) {
                firstError_ = error.what();
            }
        }
    }

    int count() const { return count_; }
    // Every event failed to read: the source has nothing to offer.
    bool nothingReadable() const { return count_ > 0 && unreadable_ == count_; }
    const std::string& firstError() const { return firstError_; }

private:
    void readEvent(icalcomponent* vevent, const CalendarZones& zones, const EventLabel& label,
                   const std::string& subject) {
        CheckNoDateLost(vevent, label.label);
        if (icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY) != nullptr) {
            skip(subject, kOverride);
            return;
        }
        noteRepeatedUid(vevent, subject);
        if (IsCancelled(vevent)) {
            skip(subject, kCancelled);
            return;
        }
        WrittenTime start = StartOf(vevent, zones, label.label);
        const std::int64_t days = SpanDays(vevent, start, zones, label.label);
        if (start.utc) {
            note(subject, kUtcAsWritten);
        }
        if (!label.name) {
            skip(subject, kNoName);
            return;
        }
        if (days > kMaxSpanDays) {
            skip(subject, kTooLong);
            return;
        }
        const std::vector<icalproperty*> rules = Properties(vevent, ICAL_RRULE_PROPERTY);
        if (rules.size() > 1) {
            skip(subject, kNotYearly);
            return;
        }
        const Span span{start, static_cast<int>(days), IsDayOff(vevent)};
        if (rules.empty()) {
            noteDatesLeftOut(vevent, subject);
            addSingle(*label.name, span);
        } else {
            addRecurring(vevent, icalproperty_get_rrule(rules.front()), *label.name, subject, span,
                         label.label);
        }
    }

public:
    SourceRecords finish() {
        for (Slot& slot : slots_) {
            if (!slot.group) {
                std::ranges::move(slot.records, std::back_inserter(result_.records));
                continue;
            }
            const SingleGroup& group = groups_[*slot.group];
            bool moves = false;
            for (const MonthDay& date : group.dates) {
                std::ranges::move(group.recordsOf(date, firstYear_, lastYear_, moves),
                                  std::back_inserter(result_.records));
            }
            if (moves) {
                note(Displayable(group.name), group.movingReason());
            }
        }
        return std::move(result_);
    }

private:
    struct Span {
        WrittenTime start;
        int days = 1;
        bool dayOff = false;
    };
    // The records of one VEVENT, or the place of a group of single events.
    struct Slot {
        std::vector<Record> records;
        std::optional<std::size_t> group;
    };

    void skip(const std::string& subject, std::string_view reason) {
        result_.skipped.push_back({subject, std::string(reason)});
    }
    void note(const std::string& subject, std::string_view reason) {
        result_.notes.push_back({subject, std::string(reason)});
    }

    void noteRepeatedUid(icalcomponent* vevent, const std::string& subject) {
        const char* uid = icalcomponent_get_uid(vevent);
        if (uid != nullptr && *uid != '\0' && !uids_.insert(uid).second) {
            note(subject, "UID " + Displayable(uid) + " повторяется в источнике");
        }
    }

    void noteDatesLeftOut(icalcomponent* vevent, const std::string& subject) {
        if (icalcomponent_get_first_property(vevent, ICAL_EXDATE_PROPERTY) != nullptr ||
            icalcomponent_get_first_property(vevent, ICAL_EXRULE_PROPERTY) != nullptr) {
            note(subject, kExceptions);
        }
        if (icalcomponent_get_first_property(vevent, ICAL_RDATE_PROPERTY) != nullptr) {
            note(subject, kExtraDates);
        }
    }

    // One record for each day covered, its years moved with the day's year;
    // none for a day that would start after the last year a record holds.
    void addRecurring(icalcomponent* vevent, const icalrecurrencetype& rule,
                      const std::string& name, const std::string& subject, const Span& span,
                      const std::string& label) {
        if (const std::optional<MovingRule> weekday = WeekdayRuleOf(rule)) {
            addWeekdaySeries(vevent, rule, *weekday, name, subject, span, label);
            return;
        }
        const year_month_day startDate = span.start.date();
        const Repeat repeat = Classify(rule, startDate);
        if (repeat != Repeat::Yearly) {
            skip(subject, repeat == Repeat::Moves ? kMoves : kNotYearly);
            return;
        }
        const std::optional<int> introduced = IntroducedYear(vevent, YearOf(startDate));
        const std::string country = CountryWritten(vevent);
        const std::optional<int> withdrawn = WithdrawnYear(rule, span.start, label);
        noteDatesLeftOut(vevent, subject);
        Slot& slot = slots_.emplace_back();
        for (int offset = 0; offset < span.days; ++offset) {
            const year_month_day date{span.start.day + std::chrono::days{offset}};
            const int shift = YearOf(date) - YearOf(startDate);
            if (YearOf(date) > kLastYear || (introduced && *introduced + shift > kLastYear)) {
                break;
            }
            Record& record = slot.records.emplace_back(Record{
                MonthOf(date), DayOf(date), country, span.dayOff, introduced, withdrawn, name});
            ShiftYears(record, shift);
        }
    }

    // One record a year (consecutive years on one date share one) from
    // DTSTART, which always counts, to UNTIL or COUNT, else to untilYear_.
    void addWeekdaySeries(icalcomponent* vevent, const icalrecurrencetype& rule,
                          const MovingRule& weekday, const std::string& name,
                          const std::string& subject, const Span& span, const std::string& label) {
        const year_month_day startDate = span.start.date();
        const int firstYear = YearOf(startDate);
        std::optional<UntilBound> until;
        if (icaltime_is_null_time(rule.until) == 0) {
            until = BoundOf(rule, span.start, label);
        }
        const bool endless = !until && rule.count <= 0;
        int lastYear = until ? until->year() : endless ? untilYear_ : kLastYear;
        const int capped = std::min(firstYear + kMaxSeriesYears - 1, kLastYear);
        const int intended = lastYear;
        lastYear = std::max(firstYear, std::min(lastYear, capped));
        bool ended = false; // by UNTIL or COUNT before lastYear

        std::vector<CalendarDate> days;
        int occurrences = 0;
        int lastOccurrence = firstYear;
        const auto occur = [&](const year_month_day& date) {
            ++occurrences;
            lastOccurrence = YearOf(date);
            for (int offset = 0; offset < span.days; ++offset) {
                const year_month_day day{sys_days{date} + std::chrono::days{offset}};
                if (YearOf(day) <= kLastYear) {
                    days.push_back({YearOf(day), MonthOf(day), DayOf(day)});
                }
            }
        };
        occur(startDate);
        for (int year = firstYear; year <= lastYear; ++year) {
            const std::optional<CalendarDate> date = tavorin::DateOf(weekday, year);
            if (!date) {
                continue; // no fifth Sunday this year
            }
            const year_month_day ymd = DateOf(date->year, date->month, date->day);
            if (ymd <= startDate) {
                continue;
            }
            if ((until && !until->allows(ymd)) || (rule.count > 0 && occurrences >= rule.count)) {
                ended = true;
                break;
            }
            occur(ymd);
        }
        // A calendar of many long rules would otherwise grow without bound.
        if (days.size() > kMaxRuleDays - ruleDays_) {
            skip(subject, kTooManyRuleDays);
            return;
        }
        ruleDays_ += days.size();
        noteDatesLeftOut(vevent, subject);
        Slot& slot = slots_.emplace_back();
        const std::string country = CountryWritten(vevent);
        for (const FeastYears& years : RecordsOfDates(days)) {
            slot.records.push_back({years.month, years.day, country, span.dayOff, years.introduced,
                                    years.withdrawn, name});
        }
        std::string reason = weekday.text();
        reason.append(", ")
            .append(std::to_string(firstYear))
            .append("-")
            .append(std::to_string(lastOccurrence));
        if (endless) {
            reason.append(" (у правила нет конца: записи по ")
                .append(std::to_string(lastYear))
                .append(" год)");
        } else if (!ended && intended > capped) {
            reason.append(" (записи не больше чем на ")
                .append(std::to_string(kMaxSeriesYears))
                .append(" лет)");
        }
        note(subject, reason);
    }

    void addSingle(const std::string& name, const Span& span) {
        const auto [place, added] =
            groupOf_.try_emplace(std::string(Trimmed(name)), groups_.size());
        if (added) {
            groups_.push_back({name, false, {}, {}});
            slots_.push_back({{}, place->second});
        }
        SingleGroup& group = groups_[place->second];
        group.dayOff = group.dayOff || span.dayOff;
        const int year = YearOf(span.start.date());
        firstYear_ = std::min(firstYear_, year);
        lastYear_ = std::max(lastYear_, year);
        for (int offset = 0; offset < span.days; ++offset) {
            const year_month_day date{span.start.day + std::chrono::days{offset}};
            const MonthDay monthDay{MonthOf(date), DayOf(date)};
            if (std::ranges::find(group.dates, monthDay) == group.dates.end()) {
                group.dates.push_back(monthDay);
            }
            group.byYear[year].insert(monthDay);
        }
    }

    SourceRecords result_;
    std::vector<Slot> slots_;
    std::vector<SingleGroup> groups_;
    std::map<std::string, std::size_t> groupOf_;
    std::set<std::string> uids_;
    int untilYear_;
    std::size_t ruleDays_ = 0; // the days all weekday rules have given
    int count_ = 0;
    int unreadable_ = 0;
    std::string firstError_;
    // The years the source's single events cover: the span every name's
    // dates are measured against.
    int firstYear_ = kLastYear;
    int lastYear_ = 1;
};

// The VCALENDARs of the text; libical puts several under an XROOT.
std::vector<icalcomponent*> Calendars(icalcomponent* root) {
    switch (icalcomponent_isa(root)) {
    case ICAL_VCALENDAR_COMPONENT:
        return {root};
    case ICAL_XROOT_COMPONENT:
        return Components(root, ICAL_VCALENDAR_COMPONENT);
    default:
        return {};
    }
}

// The length of a fold (a line break and the blank that continues the
// line) at `at`, 0 when none is there.
std::size_t FoldAt(std::string_view text, std::size_t at) {
    const std::size_t breakLength = text.substr(at).starts_with("\r\n") ? 2
                                    : text.substr(at).starts_with("\n") ? 1
                                                                        : 0;
    const std::size_t blank = at + breakLength;
    if (breakLength == 0 || blank >= text.size() || (text[blank] != ' ' && text[blank] != '\t')) {
        return 0;
    }
    return breakLength + 1;
}

// A calendar is UTF-8 (RFC 5545). Another encoding (a Windows-1251 export)
// would give wrong names and false reasons event after event: refused at once.
// A fold may fall inside a character, so only a text that is not UTF-8 as it
// stands is unfolded and checked again before it is refused.
void RequireUtf8(std::string_view text) {
    if (!FirstNonUtf8(text)) {
        return;
    }
    std::string unfolded;
    unfolded.reserve(text.size());
    std::vector<std::size_t> lineStarts; // in `unfolded`, of each line of `text` after the first
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t fold = FoldAt(text, at)) {
            at += fold;
            lineStarts.push_back(unfolded.size());
            continue;
        }
        if (text[at] == '\n') {
            lineStarts.push_back(unfolded.size() + 1);
        }
        unfolded += text[at++];
    }
    if (const auto bad = FirstNonUtf8(unfolded)) {
        const auto line =
            1 + (std::upper_bound(lineStarts.begin(), lineStarts.end(), *bad) - lineStarts.begin());
        throw SourceError("текст не в кодировке UTF-8 (строка " + std::to_string(line) + ")");
    }
}

// Feeds libical a text a piece at a time. libical's own string reader
// looks for the end of the line again for every piece of a long line, which
// makes an 8 MB line cost the square of its length; here each line end is
// found once.
class LineFeed {
public:
    explicit LineFeed(std::string_view text) : text_(text) {}

    static char* Next(char* buffer, std::size_t size, void* feed) {
        return static_cast<LineFeed*>(feed)->next(buffer, size);
    }

private:
    char* next(char* buffer, std::size_t size) {
        if (at_ >= text_.size() || size < 2) {
            return nullptr;
        }
        if (lineEnd_ == std::string_view::npos || lineEnd_ < at_) {
            const std::size_t found = text_.find('\n', at_);
            lineEnd_ = found == std::string_view::npos ? text_.size() - 1 : found;
        }
        const std::size_t count = std::min(lineEnd_ + 1 - at_, size - 1);
        text_.copy(buffer, count, at_);
        buffer[count] = '\0';
        at_ += count;
        return buffer;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t lineEnd_ = std::string_view::npos; // of the line at at_, once found
};

// libical's tree of a text (no NUL in it), in linear time.
Component ParseText(std::string_view text) {
    LineFeed feed(text);
    icalparser* parser = icalparser_new();
    icalparser_set_gen_data(parser, &feed);
    Component root{icalparser_parse(parser, &LineFeed::Next)};
    icalparser_free(parser);
    return root;
}

// A calendar's text with its top-level VEVENTs cut out, and the events:
// each with the number of the VCALENDAR it stood in.
struct EventText {
    std::string_view text;
    std::size_t calendar;
};
struct CalendarParts {
    std::string skeleton;
    std::vector<EventText> events;
};

// One physical line: `text` from `at` to its line break, the break included.
std::string_view LineAt(std::string_view text, std::size_t at) {
    const std::size_t end = text.find('\n', at);
    return text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at + 1);
}

bool IsContentLine(std::string_view line, std::string_view content) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    return EqualsIgnoringCase(Trimmed(line), content);
}

// Cuts each VEVENT that stands directly in a VCALENDAR out of the text. An
// event left open (a text cut off) stays in the skeleton, where libical
// finds the calendar incomplete.
CalendarParts SplitEvents(std::string_view text) {
    CalendarParts parts;
    parts.skeleton.reserve(std::min<std::size_t>(text.size(), 1 << 20));
    std::size_t calendars = 0;
    int calendarDepth = 0;
    std::size_t copied = 0; // text before this is in the skeleton or an event
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view line = LineAt(text, at);
        if (IsContentLine(line, "BEGIN:VCALENDAR")) {
            ++calendarDepth;
            ++calendars;
        } else if (IsContentLine(line, "END:VCALENDAR")) {
            --calendarDepth;
        } else if (calendarDepth > 0 && IsContentLine(line, "BEGIN:VEVENT")) {
            std::size_t end = at + line.size();
            int depth = 1;
            while (end < text.size() && depth > 0) {
                const std::string_view inner = LineAt(text, end);
                if (IsContentLine(inner, "END:VEVENT")) {
                    --depth;
                } else if (IsContentLine(inner, "BEGIN:VEVENT")) {
                    ++depth;
                }
                end += inner.size();
            }
            if (depth == 0) {
                parts.skeleton.append(text.substr(copied, at - copied));
                parts.events.push_back({text.substr(at, end - at), calendars - 1});
                copied = end;
                at = end;
                continue;
            }
        }
        at += line.size();
    }
    parts.skeleton.append(text.substr(copied));
    return parts;
}

Component ParseCalendar(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        throw SourceError(std::string(kNotCalendar) + "в тексте есть нулевые байты");
    }
    Component root = ParseText(text);
    // libical gives nothing for a text cut off before END:VCALENDAR.
    if (root == nullptr || Calendars(root.get()).empty()) {
        throw SourceError(std::string(kNotCalendar) +
                          "нет полного блока BEGIN:VCALENDAR … END:VCALENDAR (файл пуст, обрезан "
                          "или в другом формате)");
    }
    return root;
}

} // namespace

std::vector<Note> WriteICalendar(const std::vector<Event>& events, std::string_view calendarName,
                                 std::time_t stamp, const TextSink& write) {
    // A calendar must hold a component (RFC 5545), and our import refuses one
    // without events: none is written rather than one no reader agrees on.
    if (std::ranges::none_of(events,
                             [](const Event& e) { return SeriesStartYear(e).has_value(); })) {
        throw std::runtime_error(std::string(kNoEventToWrite));
    }
    constexpr std::size_t kFlushAt = std::size_t{64} << 10;
    const std::string stampText = UtcStampText(stamp);
    std::vector<Note> leftOut;
    std::string chunk;
    chunk.reserve(kFlushAt + 4096);
    AppendCalendarStart(chunk, calendarName);
    UidMaker uids;
    for (const Event& event : events) {
        const std::optional<int> startYear = SeriesStartYear(event);
        if (!startYear) {
            leftOut.push_back({Cp1251ToUtf8(event.name), std::string(kNeverOccurs)});
            continue;
        }
        AppendEvent(chunk, event, *startYear, uids(event), stampText);
        if (chunk.size() >= kFlushAt) {
            write(chunk);
            chunk.clear();
        }
    }
    AppendLine(chunk, "END:VCALENDAR");
    write(chunk);
    return leftOut;
}

CalendarExport WriteICalendar(const std::vector<Event>& events, std::string_view calendarName,
                              std::time_t stamp) {
    CalendarExport result;
    result.text.reserve(events.size() * 320); // about one event's text each
    result.leftOut = WriteICalendar(events, calendarName, stamp,
                                    [&result](std::string_view text) { result.text += text; });
    return result;
}

int DefaultUntilYear() {
    const year_month_day today{
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    return YearOf(today) + 10;
}

SourceRecords ReadICalendar(std::string_view text, std::optional<int> untilYear) {
    // The events are cut out and parsed one at a time, so that a calendar of
    // a million events never stands whole as libical's tree: the rest (the
    // calendars, their zones) is parsed once.
    if (text.find('\0') != std::string_view::npos) {
        throw SourceError(std::string(kNotCalendar) + "в тексте есть нулевые байты");
    }
    const CalendarParts parts = SplitEvents(text);
    const Component root = ParseCalendar(parts.skeleton);
    RequireUtf8(text);
    const std::vector<icalcomponent*> calendars = Calendars(root.get());
    std::vector<CalendarZones> zones;
    zones.reserve(calendars.size());
    for (icalcomponent* calendar : calendars) {
        zones.push_back(ZonesOf(calendar));
    }
    CalendarReader reader(untilYear.value_or(DefaultUntilYear()));
    for (const EventText& event : parts.events) {
        if (event.calendar >= zones.size()) {
            continue; // in a calendar libical did not keep
        }
        Component parsed = ParseText(event.text);
        if (parsed != nullptr && icalcomponent_isa(parsed.get()) == ICAL_VEVENT_COMPONENT) {
            reader.read(parsed.get(), zones[event.calendar]);
        }
    }
    if (reader.count() == 0) {
        throw SourceError("в календаре нет событий (VEVENT)");
    }
    if (reader.nothingReadable()) {
        throw SourceError(reader.firstError());
    }
    return reader.finish();
}

} // namespace tavorin
