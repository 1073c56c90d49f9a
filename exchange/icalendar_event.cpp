/*
 * Reads one VEVENT through libical and turns it into a label, a start, a number of days and the
 * few other properties a record takes. StartOf gives the start as written, SpanDays measures the
 * end against it, and AllDayStart rounds it to a whole day. SpanDays needs the start before that
 * rounding, since a rounded one counts as a date and misses the branch for flagged events.
 * CheckNoDateLost belongs ahead of them, because a DTEND that libical dropped looks just like one
 * never written.
 */
#include "exchange/icalendar_event.h"

#include "exchange/errors.h"
#include "exchange/icalendar_own.h"
#include "model/file/event_line.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace tavorin::ical {
namespace {

// The fields are widened to 64 bits before they are multiplied, so a huge count of weeks or days
// cannot wrap around in unsigned int. P1DT12H gives 86400 + 43200 = 129600; is_neg turns the sign
// of the whole sum.
std::int64_t DurationSeconds(const icaldurationtype& duration) {
    const auto count = [](unsigned int value) { return static_cast<std::int64_t>(value); };
    const std::int64_t seconds = (count(duration.weeks) * 7 + count(duration.days)) * kDaySeconds +
                                 count(duration.hours) * 3600 + count(duration.minutes) * 60 +
                                 count(duration.seconds);
    return duration.is_neg ? -seconds : seconds;
}

// The exclusive end, in the frame of the start: DTEND (moved to the start's
// zone), else DTSTART plus DURATION, else the start itself.
std::int64_t EndOf(icalcomponent* vevent, const WrittenTime& start, const CalendarZones& zones,
                   const std::string& label) {
    if (icalproperty* property = icalcomponent_get_first_property(vevent, ICAL_DTEND_PROPERTY)) {
        const icaltimetype time = icalproperty_get_dtend(property);
        const auto written = TimeOf(time, TzidOf(property), zones);
        // Start and end must be counted in one zone, or their difference would be off by the gap
        // between the zones. A DTEND that is present but unreadable throws instead of falling
        // through to DURATION.
        const auto end = written ? MovedTo(*written, start.zone) : std::nullopt;
        if (!end) {
            throw SourceError(label + ": неверная дата окончания (DTEND " + ShownTime(time) + ")");
        }
        return end->total();
    }
    if (icalproperty* property = icalcomponent_get_first_property(vevent, ICAL_DURATION_PROPERTY)) {
        // A negative duration lands before the start, which SpanDays rejects.
        return start.total() + DurationSeconds(icalproperty_get_duration(property));
    }
    return start.total();
}

// Outlook and others mark an all-day event written with times of day.
bool IsFlaggedAllDay(icalcomponent* vevent) {
    for (const std::string_view name :
         {"X-MICROSOFT-CDO-ALLDAYEVENT", "X-MICROSOFT-MSNCALENDAR-ALLDAYEVENT"}) {
        if (std::ranges::any_of(XValues(vevent, name), [](std::string_view value) {
                return EqualsIgnoringCase(value, "TRUE");
            })) {
            return true;
        }
    }
    return false;
}

} // namespace

EventLabel LabelOf(icalcomponent* vevent, int number) {
    EventLabel result;
    icalproperty* summary = icalcomponent_get_first_property(vevent, ICAL_SUMMARY_PROPERTY);
    const char* name = summary != nullptr ? icalproperty_get_summary(summary) : nullptr;
    const char* uid = icalcomponent_get_uid(vevent);
    if (name != nullptr && !Trim(name).empty()) {
        // The name stays as written, untrimmed; only the label for messages goes through
        // Displayable.
        result.name = name;
        result.label = "событие «" + Displayable(*result.name) + "»";
    } else if (uid != nullptr && *uid != '\0') {
        result.label = "событие с UID " + Displayable(uid);
    } else {
        result.label = "событие №" + std::to_string(number);
    }
    return result;
}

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
        // Only the words before the phrase are searched, since what follows may quote the lost
        // value, and a property name inside it would match falsely. The space in front of the name
        // keeps a longer one such as X-DTEND from passing for DTEND.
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

std::int64_t SpanDays(icalcomponent* vevent, const WrittenTime& start, const CalendarZones& zones,
                      const std::string& label) {
    const std::int64_t end = EndOf(vevent, start, zones, label);
    if (end < start.total()) {
        throw SourceError(label + ": окончание раньше начала");
    }
    // This also takes in an event with neither DTEND nor DURATION, for which EndOf returns the
    // start.
    if (end == start.total()) {
        return 1;
    }
    if (!start.isDate && IsFlaggedAllDay(vevent)) {
        // Rounds to the nearest whole day, so 23 hours still make one: (82800 + 43200) / 86400 =
        // 1. Less than half a day would round to 0, hence the lower bound of 1.
        return std::max<std::int64_t>(1, (end - start.total() + kDaySeconds / 2) / kDaySeconds);
    }
    // The end is exclusive, so the second before it decides the last day. From 22:00 on one day to
    // the next midnight gives 1, to 00:30 after it gives 2. FloorDiv keeps this right before 1970,
    // where plain division would round towards zero.
    return FloorDiv(end - 1, kDaySeconds) - start.day.time_since_epoch().count() + 1;
}

WrittenTime AllDayStart(icalcomponent* vevent, const WrittenTime& start) {
    if (start.isDate || !IsFlaggedAllDay(vevent)) {
        return start;
    }
    WrittenTime day = start;
    // From noon on the following midnight counts as the nearer one: 21:00 on 30 April becomes 1
    // May, while 03:00 on 1 May stays on 1 May.
    day.day = start.day + std::chrono::days{start.secondOfDay >= kDaySeconds / 2 ? 1 : 0};
    day.secondOfDay = 0;
    day.isDate = true;
    return day;
}

bool IsDayOff(icalcomponent* vevent) {
    for (icalproperty* property : Properties(vevent, ICAL_CATEGORIES_PROPERTY)) {
        const char* value = icalproperty_get_categories(property);
        std::string_view rest = value != nullptr ? value : "";
        while (true) {
            const std::size_t comma = rest.find(',');
            // Without a comma left, substr(0, npos) is the whole remainder, so the last piece is
            // tested before the loop ends.
            if (EqualsIgnoringCase(Trim(rest.substr(0, comma)), "HOLIDAY")) {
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

// DTSTART's year, unless our own export kept the true one aside.
std::optional<int> IntroducedYear(icalcomponent* vevent, int startYear) {
    for (const std::string_view text : XValues(vevent, kIntroducedProperty)) {
        if (EqualsIgnoringCase(text, kNoYear)) {
            return std::nullopt;
        }
        // Four digits other than 0000 keep the year within 1 to 9999, and stoi cannot throw on
        // them. A value of any other form is passed over, and DTSTART's year stands when none
        // fits.
        if (text.size() == 4 && text.find_first_not_of("0123456789") == std::string_view::npos &&
            text != "0000") {
            return std::stoi(std::string(text));
        }
    }
    return startYear;
}

// The country our own export wrote; empty for others.
std::string CountryWritten(icalcomponent* vevent) {
    const std::vector<std::string_view> countries = XValues(vevent, kCountryProperty);
    return countries.empty() ? std::string() : std::string(countries.front());
}

} // namespace tavorin::ical
