/*
 * Works out what kind of day each date of one year is, and finds records that contradict each
 * other about a date. Records are narrowed to a date, a day-off flag and a marker and go into a
 * table with one entry per day of the year. The kinds, the conflicts and the count of working days
 * are read from that table, so they reflect only what was added before. DayKindConflicts does not
 * fix a year: it compares spans of years by date and country instead. Both ways skip the list's
 * first line and the lines that cannot be converted.
 */
#include "model/calendar/day_kinds.h"

#include "model/base/cp1251.h"
#include "model/base/errors.h"
#include "model/file/event_line.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <unicode/unistr.h>
#include <utility>

namespace tavorin {
namespace {

namespace chrono = std::chrono;

// The names are written in UTF-8 here; the list holds them in Windows-1251.
std::string Cp1251Of(std::string_view utf8) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    return Utf16ToCp1251(
               std::u16string_view(text.getBuffer(), static_cast<std::size_t>(text.length())))
        .value_or(std::string());
}

struct MarkerNames {
    std::string workingSaturday = Cp1251Of(kWorkingSaturdayName);
    std::string workingSunday = Cp1251Of(kWorkingSundayName);
    std::string shortenedDay = Cp1251Of(kShortenedDayName);
    std::string shortenedSaturday = Cp1251Of(kShortenedSaturdayName);
    std::string shortenedSunday = Cp1251Of(kShortenedSundayName);
};

// The names are converted on the first call and then kept, so a pass over a long list does not
// convert them again for each record.
const MarkerNames& Names() {
    static const MarkerNames kNames;
    return kNames;
}

bool Dated(int year, int month, int day) {
    // The month is tested before the day because DaysInMonth uses the month as a table index and
    // must not be called with 0 or 13.
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

} // namespace

int DayOfYear(int year, int month, int day) {
    const chrono::sys_days date{CivilDate(year, month, day)};
    const chrono::sys_days newYear{CivilDate(year, 1, 1)};
    // The difference counts whole days from 1 January, which is 0 days from itself, hence the
    // added one. 1 March gives 60 in 2023 and 61 in 2024.
    return static_cast<int>((date - newYear).count()) + 1;
}

int WeekdayFromMonday(int year, int month, int day) {
    const chrono::weekday weekday{chrono::sys_days{CivilDate(year, month, day)}};
    // The ISO encoding runs from 1 for Monday to 7 for Sunday, so taking one off gives 0..6, and
    // Saturday and Sunday are the values from 5 up.
    return static_cast<int>(weekday.iso_encoding()) - 1;
}

bool IsWeekend(int year, int month, int day) {
    return WeekdayFromMonday(year, month, day) >= 5;
}

DayMarker MarkerOfName(std::string_view name) {
    name = Trim(name);
    const MarkerNames& names = Names();
    // The comparison is by bytes in Windows-1251, so letter case counts, and a name passed in
    // UTF-8 would not match.
    if (name == names.workingSaturday || name == names.workingSunday) {
        return DayMarker::Working;
    }
    if (name == names.shortenedDay || name == names.shortenedSaturday ||
        name == names.shortenedSunday) {
        return DayMarker::Shortened;
    }
    return DayMarker::None;
}

std::string_view MarkerName(int year, int month, int day, bool shortened) {
    const int weekday = WeekdayFromMonday(year, month, day);
    // Below 5 is Monday to Friday, where a plain working day needs no record.
    if (weekday < 5) {
        return shortened ? kShortenedDayName : std::string_view();
    }
    if (weekday == 5) {
        return shortened ? kShortenedSaturdayName : kWorkingSaturdayName;
    }
    return shortened ? kShortenedSundayName : kWorkingSundayName;
}

bool IsWorking(DayKind kind) {
    return kind != DayKind::DayOff;
}

bool IsShortened(DayKind kind) {
    return kind == DayKind::ShortenedWorking || kind == DayKind::ShortenedWorkingWeekend;
}

YearDayKinds::YearDayKinds(int year) : year_(year) {}

void YearDayKinds::add(const Event& event) {
    // OccursIn also rejects a date that this year lacks, so 29 February is added for 2024 and
    // passed over for 2023.
    if (OccursIn(event, year_)) {
        add(event.month, event.day, event.dayOff, MarkerOfName(event.name), event.name);
    }
}

void YearDayKinds::add(int month, int day, bool dayOff, DayMarker marker, std::string_view name) {
    if (!Dated(year_, month, day)) {
        return;
    }
    // Dated has let through only real dates, so the index is 0..365. In a common year the last of
    // the 366 entries stays untouched.
    Day& entry = days_[static_cast<std::size_t>(DayOfYear(year_, month, day) - 1)];
    // The first day-off record gives the name; later ones for the same date change nothing.
    if (dayOff && !entry.dayOff) {
        entry.dayOff = true;
        entry.dayOffName = std::string(Trim(name));
    }
    // This is no alternative to the flag above: one record can set both and so conflict with
    // itself. The first marker keeps its name, but a shortened one takes effect in any order:
    // Working followed by Shortened leaves the day shortened.
    if (marker != DayMarker::None) {
        if (!entry.working) {
            entry.markerName = std::string(Trim(name));
        }
        entry.working = true;
        entry.shortened = entry.shortened || marker == DayMarker::Shortened;
    }
}

const YearDayKinds::Day* YearDayKinds::dayOf(int month, int day) const {
    if (!Dated(year_, month, day)) {
        return nullptr;
    }
    return &days_[static_cast<std::size_t>(DayOfYear(year_, month, day) - 1)];
}

// A day-off record wins over a marker: the flag says outright what the
// marker only implies, and `check` names the date either way.
DayKind YearDayKinds::on(int month, int day) const {
    const Day* entry = dayOf(month, day);
    if (entry == nullptr || entry->dayOff) {
        return DayKind::DayOff;
    }
    const bool weekend = IsWeekend(year_, month, day);
    // With no marker the weekday alone decides.
    if (!entry->working) {
        return weekend ? DayKind::DayOff : DayKind::Working;
    }
    if (entry->shortened) {
        return weekend ? DayKind::ShortenedWorkingWeekend : DayKind::ShortenedWorking;
    }
    // A working Saturday's name on a Tuesday changes nothing, since a weekday is Working with or
    // without it.
    return weekend ? DayKind::WorkingWeekend : DayKind::Working;
}

std::vector<DayConflict> YearDayKinds::conflicts() const {
    std::vector<DayConflict> found;
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= DaysInMonth(year_, month); ++day) {
            // The loops go only over dates the year has, so dayOf returns no null here.
            const Day& entry = *dayOf(month, day);
            if (entry.dayOff && entry.working) {
                found.push_back({month, day, entry.dayOffName, entry.markerName});
            }
        }
    }
    return found;
}

int YearDayKinds::workingDays() const {
    int count = 0;
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= DaysInMonth(year_, month); ++day) {
            // Counting through `on` keeps the total in step with the kinds shown: a date with both
            // a day off and a marker is not counted.
            count += IsWorking(on(month, day)) ? 1 : 0;
        }
    }
    return count;
}

YearDayKinds DayKindsOf(const EventList& list, std::string_view country, int year) {
    YearDayKinds kinds(year);
    for (LineRef ref = 0; ref < list.endRef(); ++ref) {
        // References up to endRef may include some the list no longer contains, so each is checked
        // before its line is read.
        if (ref == list.first() || !list.contains(ref)) {
            continue;
        }
        try {
            const Event event = EventFromLine(list.line(ref));
            if (event.country == country || event.country == kAllCountries) {
                kinds.add(event);
            }
        } catch (const ConversionError&) {
            // a line the load stops at marks no day
        }
    }
    return kinds;
}

YearDayKinds DayKindsOf(std::span<const Event> events, std::string_view country, int year) {
    YearDayKinds kinds(year);
    for (const Event& event : events) {
        if (event.country == country || event.country == kAllCountries) {
            kinds.add(event);
        }
    }
    return kinds;
}

namespace {

// One record's date and years, as the conflicts compare them.
struct Span {
    LineRef ref;
    std::string country;
    OccurrenceYears years;
};

// The day-off records of one date and country, by their first year, with
// the latest end among those up to each: whether one overlaps a span is then
// a binary search, not a pass over them all.
struct DaysOffOfDate {
    // Filled in any order; prepare must run after the last span is added and before meeting is
    // called.
    std::vector<Span> spans;
    std::vector<std::size_t> latestEnd; // index into spans of the largest end so far

    void prepare() {
        std::ranges::sort(spans, {}, [](const Span& span) { return span.years.first; });
        latestEnd.resize(spans.size());
        // Each entry extends the one before it. For the spans 2000-2010, 2003-2005 and 2008-2020,
        // ends not included, latestEnd becomes 0, 0, 2.
        for (std::size_t at = 0; at < spans.size(); ++at) {
            latestEnd[at] = at == 0 || spans[at].years.end > spans[latestEnd[at - 1]].years.end
                                ? at
                                : latestEnd[at - 1];
        }
    }

    // A day-off record whose years meet `years`; kNoLine for none.
    LineRef meeting(const OccurrenceYears& years) const {
        // Spans before `end` start early enough to meet `years`, so only their latest end has to
        // be tested. With the spans 2000-2010, 2003-2005 and 2008-2020, the years 2006-2008 leave
        // the first two. The nearest one ends in 2005, too early, but latestEnd points to the
        // first, whose 2010 is past 2006, and that record is returned.
        const auto end = std::ranges::lower_bound(
            spans, years.end, {}, [](const Span& span) { return span.years.first; });
        if (end == spans.begin()) {
            return kNoLine;
        }
        const Span& latest = spans[latestEnd[static_cast<std::size_t>(end - spans.begin()) - 1]];
        return latest.years.end > years.first ? latest.ref : kNoLine;
    }
};

} // namespace

std::vector<RecordConflict> DayKindConflicts(const EventList& list) {
    using DateKey = std::pair<int, int>;
    // All records are gathered before any are compared, because a marker may stand in the list
    // ahead of the day off it meets.
    std::map<std::pair<DateKey, std::string>, DaysOffOfDate> daysOff;
    std::vector<std::pair<DateKey, Span>> markers;
    for (LineRef ref = 0; ref < list.endRef(); ++ref) {
        if (ref == list.first() || !list.contains(ref)) {
            continue;
        }
        try {
            const Event event = EventFromLine(list.line(ref));
            const OccurrenceYears years = YearsOfOccurrence(event);
            // A record that never occurs, such as one for 31 April, cannot conflict with anything.
            if (years.empty()) {
                continue;
            }
            const DateKey date{event.month, event.day};
            if (event.dayOff) {
                daysOff[{date, event.country}].spans.push_back({ref, event.country, years});
            }
            if (MarkerOfName(event.name) != DayMarker::None) {
                markers.push_back({date, {ref, event.country, years}});
            }
        } catch (const ConversionError&) {
            // a line the load stops at marks no day
        }
    }
    for (auto& [key, spans] : daysOff) {
        spans.prepare();
    }
    std::vector<RecordConflict> found;
    for (const auto& [date, marker] : markers) {
        // A marker of ALL meets a day off of any country, one of a country
        // meets that country's and ALL's.
        auto from = daysOff.lower_bound({date, std::string()});
        // Keys sort by date and then country, so the entries of one date stand together and the
        // walk stops at the next date.
        for (; from != daysOff.end() && from->first.first == date; ++from) {
            const std::string& country = from->first.second;
            if (marker.country != kAllCountries && country != kAllCountries &&
                country != marker.country) {
                continue;
            }
            // Each marker is reported at most once, with the first day off found in the order of
            // countries.
            if (const LineRef dayOff = from->second.meeting(marker.years); dayOff != kNoLine) {
                found.push_back({dayOff, marker.ref});
                break;
            }
        }
    }
    std::ranges::sort(found, {}, [](const RecordConflict& conflict) { return conflict.marker; });
    return found;
}

} // namespace tavorin
