// The iCalendar import: each VEVENT of a calendar read into the records it
// holds, or skipped saying why.

#include "exchange/errors.h"
#include "exchange/icalendar.h"
#include "exchange/icalendar_event.h"
#include "exchange/icalendar_libical.h"
#include "exchange/icalendar_parse.h"
#include "exchange/icalendar_rules.h"
#include "exchange/icalendar_singles.h"
#include "exchange/icalendar_zones.h"
#include "exchange/messages.h"
#include "model/calendar/moving_feasts.h"
#include "model/file/event_line.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavorin {
namespace {

using namespace ical;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr std::int64_t kMaxSpanDays = 31; // longer is a season, not a feast
constexpr std::string_view kMoves = "дата меняется от года к году";
constexpr std::string_view kNotYearly = "повторяется не раз в год";
constexpr int kMaxSeriesYears = 1000; // of a weekday rule's records, as the series command allows
constexpr std::size_t kMaxRuleDays = 1'000'000; // from all weekday rules of one source, as many
                                                // as the largest list has lines
constexpr std::string_view kTooManyRuleDays =
    "правила по дням недели дали бы больше миллиона записей";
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
        const WrittenTime written = StartOf(vevent, zones, label.label);
        const std::int64_t days = SpanDays(vevent, written, zones, label.label);
        const WrittenTime start = AllDayStart(vevent, written);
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
        const Span span{start, static_cast<int>(days), IsDayOff(vevent), zones.own};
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
        std::set<int> covered; // the span every name's dates are measured against
        for (int year = firstYear_; year <= lastYear_ && !groups_.empty(); ++year) {
            covered.insert(year);
        }
        for (Slot& slot : slots_) {
            if (!slot.group) {
                std::ranges::move(slot.records, std::back_inserter(result_.records));
                continue;
            }
            const SingleGroup& group = groups_[*slot.group];
            bool moves = false;
            for (const MonthDay& date : group.dates) {
                std::ranges::move(group.recordsOf(date, covered, moves),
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
        icaltimezone* calendarZone = nullptr; // where the calendar's dates are days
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
        const std::optional<int> withdrawn =
            WithdrawnYear(rule, span.start, span.calendarZone, label);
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
            until = BoundOf(rule, span.start, span.calendarZone, label);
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
            const std::optional<CalendarDate> date = DateOf(weekday, year);
            if (!date) {
                continue; // no fifth Sunday this year
            }
            const year_month_day ymd = CivilDate(date->year, date->month, date->day);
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
        const auto [place, added] = groupOf_.try_emplace(std::string(Trim(name)), groups_.size());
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
            group.add(year, {MonthOf(date), DayOf(date)});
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
    // The years the source's single events start in, first to last.
    int firstYear_ = kLastYear;
    int lastYear_ = 1;
};

} // namespace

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
        throw SourceError(std::string(kNotCalendar) + "в тексте есть нулевые байты",
                          SourceErrorKind::NotCalendar);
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
