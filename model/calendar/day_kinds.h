#pragma once
// The kind of every day of a year for one country, as the list says it: a
// day off, a working day, a weekend day the decree makes working, a
// shortened working day. The year window, the printed page,
// `tavorin-cli calendar`, `check` and `check --against` all ask here, so a
// day is of one kind wherever it is shown.
//
// The list knows a day off by its flag. The other kinds are records of the
// names below, none of them a day off: a production calendar's import writes
// them, and a user may type them. A weekend day is a day off unless such a
// record makes it working.

#include "model/calendar/event.h"
#include "model/file/event_list.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

// Gregorian dates, weeks from Monday. The year may be 1..9999.
int DayOfYear(int year, int month, int day);         // 1 for 1 January .. 366
int WeekdayFromMonday(int year, int month, int day); // 0 Monday .. 6 Sunday
bool IsWeekend(int year, int month, int day);

// The names (UTF-8) that mark a working weekend day and a shortened working
// day, each within the list's 30 characters. A name matches trimmed, exactly.
inline constexpr std::string_view kWorkingSaturdayName = "Рабочая суббота";
inline constexpr std::string_view kWorkingSundayName = "Рабочее воскресенье";
inline constexpr std::string_view kShortenedDayName = "Сокращённый день";
inline constexpr std::string_view kShortenedSaturdayName = "Сокращённая рабочая суббота";
inline constexpr std::string_view kShortenedSundayName = "Сокращённое рабочее воскр.";

enum class DayMarker : std::uint8_t {
    None,      // any other name
    Working,   // a working Saturday or Sunday
    Shortened, // a shortened working day, on a weekday or a weekend day alike
};
// What a record's name (Windows-1251, as the list holds it) marks.
DayMarker MarkerOfName(std::string_view name);

// The name (UTF-8) a production calendar's record gets for a day of `year`:
// a working weekend day ("Рабочая суббота", "Рабочее воскресенье") or a
// shortened day ("Сокращённый день", or on a weekend the shortened working
// Saturday's or Sunday's name). `shortened` false on a weekday is no marker
// and gives an empty name.
std::string_view MarkerName(int year, int month, int day, bool shortened);

enum class DayKind : std::uint8_t {
    DayOff,
    Working,
    WorkingWeekend,
    ShortenedWorking,
    ShortenedWorkingWeekend,
};
bool IsWorking(DayKind kind);
bool IsShortened(DayKind kind);

// A date of the year with both a day-off record and a working-day marker:
// the day stays a day off (the flag says so outright), and `check` tells it.
struct DayConflict {
    int month = 0;
    int day = 0;
    std::string dayOffName; // Windows-1251, trimmed: the first day-off record's
    std::string markerName; // the first marker's
    bool operator==(const DayConflict&) const = default;
};

// The kinds of one year's days. Records are added one by one (those of
// other years are passed over); the kinds are then read by date.
class YearDayKinds {
public:
    explicit YearDayKinds(int year);

    int year() const { return year_; }
    // Adds a record of the country asked for or of ALL (the caller chooses
    // them); one that does not occur in the year is passed over.
    void add(const Event& event);
    // The same for a record already read down to its date, flag and marker;
    // `name` is read only for a conflict.
    void add(int month, int day, bool dayOff, DayMarker marker, std::string_view name);

    // A date the year does not have is a day off.
    DayKind on(int month, int day) const;
    // In date order, each date once.
    std::vector<DayConflict> conflicts() const;
    // The working days of the year, shortened ones included.
    int workingDays() const;

private:
    struct Day {
        bool dayOff = false;
        bool working = false;
        bool shortened = false;
        std::string dayOffName;
        std::string markerName;
    };
    const Day* dayOf(int month, int day) const;

    int year_;
    std::array<Day, 366> days_{}; // by day of the year
};

// The kinds of `year` for `country` (Windows-1251, the list's code) from the
// list's records of that country and of ALL. The first line (the default
// country) is no record, and a line whose month or day is no number is
// passed over, as the load passes it.
YearDayKinds DayKindsOf(const EventList& list, std::string_view country, int year);
YearDayKinds DayKindsOf(std::span<const Event> events, std::string_view country, int year);

// Over every year at once: the records of one country or ALL with a day off
// and a marker on one date in a year they share, as `check` reports them.
struct RecordConflict {
    LineRef dayOff = 0; // the day-off record's line
    LineRef marker = 0; // the marker's line
};
std::vector<RecordConflict> DayKindConflicts(const EventList& list);

} // namespace tavorin
