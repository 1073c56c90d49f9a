// The iCalendar export: every record one VEVENT of a yearly rule on its
// date, written as text (libical is for reading only).

#include "exchange/icalendar.h"
#include "exchange/icalendar_dates.h"
#include "exchange/icalendar_own.h"
#include "exchange/messages.h"
#include "model/base/cp1251.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavorin {
namespace {

using namespace ical;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr int kClientEpoch = 1970;      // many clients mishandle series that start earlier
constexpr int kEarlySeriesStart = 1900; // for a record without a year that is over by 1970

constexpr std::string_view kNoEventToWrite =
    "календарь не записан: в нём не было бы ни одного события (нет записей, которые наступают "
    "хотя бы в одном году)";

// The calendar is written one event at a time as text: a tree of a million
// libical components costs gigabytes, and libical's own folding can split a
// line's CR from its LF.

std::string YearText(int year) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", year);
    return text;
}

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

// All-day: DTEND the next day. A series starting on 31 December 9999, which
// has no next day a DATE can hold, is not written (WrittenStartYear).
std::string EndLine(const year_month_day& start) {
    const year_month_day next{sys_days{start} + std::chrono::days{1}};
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
    const year_month_day start = CivilDate(startYear, event.month, event.day);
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
        AppendLine(out,
                   std::string(kCountryProperty) + ":" + EscapedText(Cp1251ToUtf8(event.country)));
    }
    if (event.yearIntroduced != startYear) {
        const std::optional<int>& introduced = event.yearIntroduced;
        const bool writable = introduced && *introduced >= 1 && *introduced <= kLastYear;
        AppendLine(out, std::string(kIntroducedProperty) + ":" +
                            (writable ? YearText(*introduced) : std::string(kNoYear)));
    }
    AppendLine(out, "END:VEVENT");
}

// A series whose one day is 31 December 9999 ends past the last date a
// client can hold: python3-recurring-ical-events then fails on the whole
// calendar, not on that event alone.
constexpr std::string_view kPastClients =
    "наступает только 31.12.9999, а такое событие программы календаря не разворачивают";

// The year the series starts; none, with why, for a record left out.
std::optional<int> WrittenStartYear(const Event& event, std::string_view& why) {
    const std::optional<int> year = SeriesStartYear(event);
    if (!year) {
        why = kNeverOccurs;
    } else if (*year == kLastYear && event.month == 12 && event.day == 31) {
        why = kPastClients;
        return std::nullopt;
    }
    return year;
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

} // namespace

std::vector<Note> WriteICalendar(const std::vector<Event>& events, std::string_view calendarName,
                                 std::time_t stamp, const TextSink& write) {
    // A calendar must hold a component (RFC 5545), and our import refuses one
    // without events: none is written rather than one no reader agrees on.
    std::string_view why;
    if (std::ranges::none_of(
            events, [&why](const Event& e) { return WrittenStartYear(e, why).has_value(); })) {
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
        const std::optional<int> startYear = WrittenStartYear(event, why);
        if (!startYear) {
            leftOut.push_back({Cp1251ToUtf8(event.name), std::string(why)});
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

} // namespace tavorin
