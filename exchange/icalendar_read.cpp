// The iCalendar import: each VEVENT of a calendar read into the records it
// holds, or skipped saying why.

#include "exchange/errors.h"
#include "exchange/icalendar.h"
#include "exchange/icalendar_event.h"
#include "exchange/icalendar_instances.h"
#include "exchange/icalendar_libical.h"
#include "exchange/icalendar_parse.h"
#include "exchange/icalendar_rules.h"
#include "exchange/icalendar_singles.h"
#include "exchange/icalendar_zones.h"
#include "exchange/messages.h"
#include "model/calendar/moving_feasts.h"
#include "model/file/event_line.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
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

constexpr std::string_view kMoves = "дата меняется от года к году";
constexpr std::string_view kNotYearly = "повторяется не раз в год";
constexpr int kMaxSeriesYears = 1000; // of a weekday rule's records, as the series command allows
constexpr std::size_t kMaxRuleDays = 1'000'000; // from all weekday rules of one source, as many
                                                // as the largest list has lines
constexpr std::string_view kTooManyRuleDays =
    "правила по дням недели дали бы больше миллиона записей";
constexpr std::string_view kNoName = "нет названия";
constexpr std::string_view kExpanded = "правило развёрнуто по датам";
// Of one finite rule; a rule once a year up to 9999 from 1970 has some 8,000.
constexpr int kMaxExpandedOccurrences = 20'000;
constexpr std::string_view kUtcAsWritten =
    "время в UTC взято как записано: в календаре не указан часовой пояс";
constexpr std::string_view kOverrideAlone =
    "меняет повторение события, которого в календаре нет (RECURRENCE-ID без события с тем же UID)";
constexpr std::string_view kCancelled = "событие отменено (STATUS:CANCELLED)";
constexpr std::string_view kExceptionRule =
    "исключающее правило (EXRULE) не переносится: взято правило без него";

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

    // A VEVENT that overrides one occurrence of the series of its UID: read
    // with that series, whichever comes first in the text.
    void addOverride(Component override, const CalendarZones& zones) {
        const char* uid = icalcomponent_get_uid(override.get());
        overrides_[{zones.calendar, uid != nullptr ? uid : ""}].push_back(std::move(override));
    }

    int count() const { return count_; }
    // Every event failed to read: the source has nothing to offer.
    bool nothingReadable() const { return count_ > 0 && unreadable_ == count_; }
    const std::string& firstError() const { return firstError_; }

private:
    void readEvent(icalcomponent* vevent, const CalendarZones& zones, const EventLabel& label,
                   const std::string& subject) {
        if (icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY) != nullptr) {
            return; // read with its series (addOverride)
        }
        CheckNoDateLost(vevent, label.label);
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
        const Span span{start, static_cast<int>(days), IsDayOff(vevent), zones};
        SeriesChanges changes = ChangesOf(vevent, overridesOf(vevent, zones), start, span.days,
                                          span.dayOff, *label.name, zones, label.label);
        std::ranges::move(changes.skipped, std::back_inserter(result_.skipped));
        if (rules.empty()) {
            if (!changes.excluded.contains(start.day)) {
                addSingle(*label.name, span);
            }
            for (const AddedOccurrence& added : changes.added) {
                if (added.start.day != start.day) {
                    addSingle(added.name, {added.start, added.days, added.dayOff, zones});
                }
            }
        } else {
            addRecurring(vevent, icalproperty_get_rrule(rules.front()), *label.name, subject, span,
                         changes, label.label);
        }
    }

    // The overrides of this event's series, taken: those left at the end
    // have no series.
    std::vector<Component> overridesOf(icalcomponent* vevent, const CalendarZones& zones) {
        std::vector<Component> found;
        const char* uid = overrides_.empty() ? nullptr : icalcomponent_get_uid(vevent);
        if (uid == nullptr || *uid == '\0') {
            return found;
        }
        const auto place = overrides_.find({zones.calendar, uid});
        if (place != overrides_.end()) {
            found = std::move(place->second);
            overrides_.erase(place);
        }
        return found;
    }

public:
    SourceRecords finish() {
        for (const auto& [key, overrides] : overrides_) {
            for (const Component& override : overrides) {
                const EventLabel label = LabelOf(override.get(), 0);
                skip(label.name ? Displayable(*label.name) : std::string(kNoNameSubject),
                     kOverrideAlone);
            }
        }
        if (!groups_.empty()) {
            result_.eventYears = {firstYear_, lastYear_};
        }
        for (Slot& slot : slots_) {
            if (!slot.group) {
                std::ranges::move(slot.records, std::back_inserter(result_.records));
                continue;
            }
            const SingleGroup& group = groups_[*slot.group];
            bool moves = false;
            for (const MonthDay& date : group.dates) {
                std::ranges::move(group.recordsOf(date, moves),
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
        CalendarZones zones; // where the calendar's dates are days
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
        if (icalcomponent_get_first_property(vevent, ICAL_EXRULE_PROPERTY) != nullptr) {
            note(subject, kExceptionRule);
        }
    }

    // One record for each day covered, its years moved with the day's year;
    // none for a day that would start after the last year a record holds.
    void addRecurring(icalcomponent* vevent, const icalrecurrencetype& rule,
                      const std::string& name, const std::string& subject, const Span& span,
                      const SeriesChanges& changes, const std::string& label) {
        if (const std::optional<MovingRule> weekday = WeekdayRuleOf(rule)) {
            addWeekdaySeries(vevent, rule, *weekday, name, subject, span, changes, label);
            return;
        }
        const year_month_day startDate = span.start.date();
        const Repeat repeat = Classify(rule, startDate);
        if (repeat != Repeat::Yearly) {
            const bool finite = icaltime_is_null_time(rule.until) == 0 || rule.count > 0;
            if (!finite || !addExpandedSeries(vevent, rule, name, subject, span, changes, label)) {
                skip(subject, repeat == Repeat::Moves ? kMoves : kNotYearly);
            }
            return;
        }
        const std::optional<int> introduced = IntroducedYear(vevent, YearOf(startDate));
        const std::string country = CountryWritten(vevent);
        const std::optional<int> withdrawn = WithdrawnYear(rule, span.start, span.zones.own, label);
        noteDatesLeftOut(vevent, subject);
        // The years whose occurrence does not take place; each day of the
        // span then loses its own year of that occurrence.
        std::set<int> excluded;
        const auto occurs = [&](sys_days day) {
            const year_month_day date{day};
            const bool years =
                YearOf(date) >= YearOf(startDate) && (!withdrawn || YearOf(date) < *withdrawn);
            return MonthOf(date) == MonthOf(startDate) && DayOf(date) == DayOf(startDate) && years;
        };
        for (const sys_days day : changes.excluded) {
            if (occurs(day)) {
                excluded.insert(YearOf(year_month_day{day}));
            }
        }
        Slot& slot = slots_.emplace_back();
        for (int offset = 0; offset < span.days; ++offset) {
            const year_month_day date{span.start.day + std::chrono::days{offset}};
            const int shift = YearOf(date) - YearOf(startDate);
            if (YearOf(date) > kLastYear || (introduced && *introduced + shift > kLastYear)) {
                break;
            }
            Record record{MonthOf(date), DayOf(date), country, span.dayOff,
                          introduced,    withdrawn,   name};
            ShiftYears(record, shift);
            std::set<int> shifted;
            for (const int year : excluded) {
                shifted.insert(year + shift);
            }
            if (excluded.empty()) {
                slot.records.push_back(std::move(record));
            } else {
                std::ranges::move(WithoutYears(record, shifted), std::back_inserter(slot.records));
            }
        }
        for (const AddedOccurrence& added : changes.added) {
            if (!occurs(added.start.day) || excluded.contains(YearOf(added.start.date()))) {
                addYearOf(slot, added, country);
            }
        }
    }

    // The records of the days a rule's occurrences `starts` cover, `days`,
    // with the occurrences added besides the rule: of the same name and flag
    // among them, else records of their own year. False, told, for more days
    // than the source's rules may give.
    bool addDatedRecords(icalcomponent* vevent, const std::string& name, const std::string& subject,
                         const Span& span, const SeriesChanges& changes,
                         const std::set<sys_days>& starts, std::vector<CalendarDate>& days) {
        std::vector<const AddedOccurrence*> apart;
        for (const AddedOccurrence& added : changes.added) {
            if (starts.contains(added.start.day)) {
                continue; // an RDATE of an occurrence the rule has
            }
            if (added.name == name && added.dayOff == span.dayOff) {
                for (int offset = 0; offset < added.days; ++offset) {
                    const year_month_day day{added.start.day + std::chrono::days{offset}};
                    if (YearOf(day) <= kLastYear) {
                        days.push_back({YearOf(day), MonthOf(day), DayOf(day)});
                    }
                }
            } else {
                apart.push_back(&added);
            }
        }
        // A calendar of many long rules would otherwise grow without bound.
        if (days.size() > kMaxRuleDays - ruleDays_) {
            skip(subject, kTooManyRuleDays);
            return false;
        }
        ruleDays_ += days.size();
        noteDatesLeftOut(vevent, subject);
        Slot& slot = slots_.emplace_back();
        const std::string country = CountryWritten(vevent);
        for (const FeastYears& years : RecordsOfDates(days)) {
            slot.records.push_back({years.month, years.day, country, span.dayOff, years.introduced,
                                    years.withdrawn, name});
        }
        for (const AddedOccurrence* added : apart) {
            addYearOf(slot, *added, country);
        }
        return true;
    }

    // A finite rule a record cannot hold as it stands (every twelfth month
    // with BYDAY, eight days running, one week) whose occurrences cover, in
    // each year, one unbroken run of at most 31 days: the records of those
    // days, each run of years on one date one record. False when it is no
    // such rule; the caller says why.
    bool addExpandedSeries(icalcomponent* vevent, const icalrecurrencetype& rule,
                           const std::string& name, const std::string& subject, const Span& span,
                           const SeriesChanges& changes, const std::string& label) {
        icalproperty* property = icalcomponent_get_first_property(vevent, ICAL_DTSTART_PROPERTY);
        std::optional<UntilBound> until;
        if (icaltime_is_null_time(rule.until) == 0) {
            until = BoundOf(rule, span.start, span.zones.own, label);
        }
        // UNTIL is ours to apply, in the calendar's zone as for any rule.
        icalrecurrencetype unbounded = rule;
        unbounded.until = icaltime_null_time();
        const std::unique_ptr<icalrecur_iterator, decltype(&icalrecur_iterator_free)> iterator(
            icalrecur_iterator_new(unbounded, icalproperty_get_dtstart(property)),
            &icalrecur_iterator_free);
        if (!iterator) {
            return false;
        }
        std::vector<CalendarDate> days;
        std::set<sys_days> starts;
        YearRun run;
        // An excluded occurrence still belongs to the rule's run of the year.
        const auto occur = [&](const WrittenTime& start) {
            const bool excluded = changes.excluded.contains(start.day);
            if (!excluded && !starts.insert(start.day).second) {
                return true;
            }
            for (int offset = 0; offset < span.days; ++offset) {
                const sys_days day = start.day + std::chrono::days{offset};
                if (!run.take(day)) {
                    return false;
                }
                if (!excluded && YearOf(year_month_day{day}) <= kLastYear) {
                    const year_month_day date{day};
                    days.push_back({YearOf(date), MonthOf(date), DayOf(date)});
                }
            }
            return true;
        };
        if (!occur(span.start)) {
            return false; // DTSTART always counts
        }
        int firstYear = YearOf(span.start.date());
        int lastYear = firstYear;
        for (int taken = 0;; ++taken) {
            const icaltimetype next = icalrecur_iterator_next(iterator.get());
            if (icaltime_is_null_time(next) != 0) {
                break;
            }
            const auto written = TimeOf(next, TzidOf(property), span.zones);
            if (!written || taken >= kMaxExpandedOccurrences) {
                return false;
            }
            const WrittenTime start = AllDayStart(vevent, *written);
            if ((until && !until->allows(start.date())) || YearOf(start.date()) > kLastYear) {
                break;
            }
            if (!occur(start)) {
                return false;
            }
            firstYear = std::min(firstYear, YearOf(start.date()));
            lastYear = std::max(lastYear, YearOf(start.date()));
        }
        if (!addDatedRecords(vevent, name, subject, span, changes, starts, days)) {
            return true; // told
        }
        note(subject, std::string(kExpanded)
                          .append(", ")
                          .append(std::to_string(firstYear))
                          .append("-")
                          .append(std::to_string(lastYear)));
        return true;
    }

    // The days one year's occurrences cover, while they are one unbroken
    // run of at most kMaxSpanDays days; they come in order.
    struct YearRun {
        int year = 0;
        sys_days first;
        sys_days last;

        bool take(sys_days day) {
            const int dayYear = YearOf(year_month_day{day});
            if (dayYear != year) {
                year = dayYear;
                first = last = day;
                return true;
            }
            if (day < first || day > last + std::chrono::days{1}) {
                return false;
            }
            last = std::max(last, day);
            return (last - first).count() < kMaxSpanDays;
        }
    };

    // An occurrence outside the rule: the records of its year on its days.
    static void addYearOf(Slot& slot, const AddedOccurrence& added, const std::string& country) {
        for (int offset = 0; offset < added.days; ++offset) {
            const year_month_day date{added.start.day + std::chrono::days{offset}};
            if (YearOf(date) > kLastYear) {
                break;
            }
            slot.records.push_back({MonthOf(date), DayOf(date), country, added.dayOff, YearOf(date),
                                    WithinYears(YearOf(date) + 1), added.name});
        }
    }

    // One record a year (consecutive years on one date share one) from
    // DTSTART, which always counts, to UNTIL or COUNT, else to untilYear_.
    void addWeekdaySeries(icalcomponent* vevent, const icalrecurrencetype& rule,
                          const MovingRule& weekday, const std::string& name,
                          const std::string& subject, const Span& span,
                          const SeriesChanges& changes, const std::string& label) {
        const year_month_day startDate = span.start.date();
        const int firstYear = YearOf(startDate);
        std::optional<UntilBound> until;
        if (icaltime_is_null_time(rule.until) == 0) {
            until = BoundOf(rule, span.start, span.zones.own, label);
        }
        const bool endless = !until && rule.count <= 0;
        int lastYear = until ? until->year() : endless ? untilYear_ : kLastYear;
        const int capped = std::min(firstYear + kMaxSeriesYears - 1, kLastYear);
        const int intended = lastYear;
        lastYear = std::max(firstYear, std::min(lastYear, capped));
        bool ended = false; // by UNTIL or COUNT before lastYear

        std::vector<CalendarDate> days;
        std::set<sys_days> starts; // of the rule's occurrences that take place
        int occurrences = 0;
        int lastOccurrence = firstYear;
        const auto take = [&days](sys_days start, int length) {
            for (int offset = 0; offset < length; ++offset) {
                const year_month_day day{start + std::chrono::days{offset}};
                if (YearOf(day) <= kLastYear) {
                    days.push_back({YearOf(day), MonthOf(day), DayOf(day)});
                }
            }
        };
        // An excluded occurrence still counts towards COUNT.
        const auto occur = [&](const year_month_day& date) {
            ++occurrences;
            lastOccurrence = YearOf(date);
            if (!changes.excluded.contains(sys_days{date})) {
                starts.insert(sys_days{date});
                take(sys_days{date}, span.days);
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
        if (!addDatedRecords(vevent, name, subject, span, changes, starts, days)) {
            return;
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
            groups_.push_back({name, false, {}, {}, {}});
            slots_.push_back({{}, place->second});
        }
        SingleGroup& group = groups_[place->second];
        group.dayOff = group.dayOff || span.dayOff;
        // Each day in its own year: an event over New Year holds 31 December
        // in the year it starts and 1 January in the next.
        const int year = YearOf(span.start.date());
        firstYear_ = std::min(firstYear_, year);
        for (int offset = 0; offset < span.days; ++offset) {
            const year_month_day date{span.start.day + std::chrono::days{offset}};
            group.add(year, YearOf(date), {MonthOf(date), DayOf(date)});
            lastYear_ = std::max(lastYear_, YearOf(date));
        }
    }

    SourceRecords result_;
    std::vector<Slot> slots_;
    std::vector<SingleGroup> groups_;
    std::map<std::string, std::size_t> groupOf_;
    std::set<std::string> uids_;
    // The overrides not yet met by their series, by calendar and UID.
    std::map<std::pair<icalcomponent*, std::string>, std::vector<Component>> overrides_;
    int untilYear_;
    std::size_t ruleDays_ = 0; // the days all weekday rules have given
    int count_ = 0;
    int unreadable_ = 0;
    std::string firstError_;
    // The years the source's single events hold days in, first to last.
    int firstYear_ = kLastYear;
    int lastYear_ = 1;
};

// Whether an event's text may hold RECURRENCE-ID, in any letter case. A
// property name starts its line, so a fold (at 75 octets) splits it at most
// once and only where a writer folds very short lines: "ENCE-ID" or, in the
// upper case writers use, "RECURRE" stays whole. Each '-' is looked at, not
// every byte: a calendar of a million events pays little for this.
bool MayOverride(std::string_view text) {
    if (text.find("RECURRE") != std::string_view::npos) {
        return true;
    }
    const auto is = [text](std::size_t at, std::string_view upper) {
        for (std::size_t i = 0; i < upper.size(); ++i) {
            if (std::toupper(static_cast<unsigned char>(text[at + i])) != upper[i]) {
                return false;
            }
        }
        return true;
    };
    for (std::size_t dash = text.find('-', 4);
         dash != std::string_view::npos && dash + 2 < text.size();
         dash = text.find('-', dash + 1)) {
        if (is(dash - 4, "ENCE") && is(dash + 1, "ID")) {
            return true;
        }
    }
    return false;
}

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
    // The overrides first, so that each series meets its own wherever they stand.
    for (const EventText& event : parts.events) {
        if (event.calendar >= zones.size() || !MayOverride(event.text)) {
            continue;
        }
        Component parsed = ParseText(event.text);
        if (parsed != nullptr && icalcomponent_isa(parsed.get()) == ICAL_VEVENT_COMPONENT &&
            icalcomponent_get_first_property(parsed.get(), ICAL_RECURRENCEID_PROPERTY) != nullptr) {
            reader.addOverride(std::move(parsed), zones[event.calendar]);
        }
    }
    for (const EventText& event : parts.events) {
        if (event.calendar >= zones.size()) {
            continue; // in a calendar libical did not keep
        }
        Component parsed = ParseText(event.text);
        if (parsed == nullptr || icalcomponent_isa(parsed.get()) != ICAL_VEVENT_COMPONENT) {
            continue;
        }
        reader.read(parsed.get(), zones[event.calendar]);
        // An override the first pass could not see (its name folded oddly):
        // taken now, for a series still to come, else told at the end.
        if (!MayOverride(event.text) &&
            icalcomponent_get_first_property(parsed.get(), ICAL_RECURRENCEID_PROPERTY) != nullptr) {
            reader.addOverride(std::move(parsed), zones[event.calendar]);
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
