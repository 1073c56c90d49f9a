#include "exchange/import.h"

#include "exchange/messages.h"
#include "exchange/repeats.h"
#include "model/base/cp1251.h"
#include "model/base/errors.h"
#include "model/base/messages.h"
#include "model/calendar/validation.h"
#include "model/file/event_line.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unicode/utf8.h>
#include <unordered_map>
#include <unordered_set>

namespace tavorin {
namespace {

// The reasons are the same texts the editor shows for its own import.
constexpr std::string_view kCountryOutside = "в коде страны есть символы вне Windows-1251";
constexpr std::string_view kCountryControl = "в коде страны есть управляющие символы";
constexpr std::string_view kNameOutside = "в названии есть символы вне Windows-1251";
constexpr std::string_view kNameControl = "в названии есть управляющие символы";
constexpr std::string_view kNameCut = "название сокращено до 30 символов";
constexpr std::string_view kNameLong =
    "название длиннее 30 символов; в окне события такое не набрать";
constexpr std::string_view kYearOutside = "год вне 1..9999";
constexpr std::string_view kRepeatsSource = "повторяет событие источника";
constexpr std::string_view kWithdrawnInList = "в списке отменён с ";
constexpr std::string_view kLookAlikes = "в названии знаки вне Windows-1251 заменены похожими: ";

constexpr std::size_t kCountryCharacters = 3;

// Characters, not bytes: continuation bytes are not counted.
std::size_t Utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) {
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

// A control character in a line would break the file's layout: C0, DEL, and
// U+0098 (the one C1 control Windows-1251 holds).
bool HasControl(std::string_view cp1251) {
    for (const char byte : cp1251) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x20 || code == 0x7F || code == 0x98) {
            return true;
        }
    }
    return false;
}

// Calls `visit(character, written)` for each character of `utf8`: its code
// point (negative where the text is not UTF-8) and its bytes. False when the
// text is longer than ICU's offsets reach.
template <typename Visit> bool ForEachCharacter(std::string_view utf8, Visit visit) {
    if (utf8.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    for (std::int32_t at = 0; at < length;) {
        const std::int32_t begin = at;
        UChar32 character = 0;
        U8_NEXT(bytes, at, length, character);
        visit(character, utf8.substr(begin, at - begin));
    }
    return true;
}

// Whether Windows-1251 holds the character.
bool Held(UChar32 character) {
    return character >= 0 && character <= 0xFFFF &&
           IsCp1251Encodable(static_cast<char16_t>(character));
}

// `utf8` with each character Windows-1251 lacks but a look-alike of it
// holds (Cp1251LookAlike) replaced by that look-alike; `replaced` tells
// which ("ʻ → '"), each once. Text that is not UTF-8 keeps its bytes, for the
// conversion to refuse.
std::string WithLookAlikes(std::string_view utf8, std::string& replaced) {
    std::string text;
    text.reserve(utf8.size());
    const bool whole = ForEachCharacter(utf8, [&](UChar32 character, std::string_view written) {
        const bool single = character >= 0 && character <= 0xFFFF;
        const char16_t lookAlike = single && !Held(character)
                                       ? Cp1251LookAlike(static_cast<char16_t>(character))
                                       : char16_t{0};
        if (lookAlike == 0) {
            text.append(written);
            return;
        }
        text.push_back(static_cast<char>(lookAlike)); // every look-alike is ASCII
        std::string pair(written);
        pair.append(" → ").push_back(static_cast<char>(lookAlike));
        if (replaced.find(pair) == std::string::npos) {
            replaced.append(replaced.empty() ? "" : ", ").append(pair);
        }
    });
    return whole ? text : std::string(utf8);
}

// The characters of `utf8` Windows-1251 has no byte for, each once.
std::string CharactersOutside(std::string_view utf8) {
    std::string outside;
    ForEachCharacter(utf8, [&outside](UChar32 character, std::string_view written) {
        if (character >= 0 && !Held(character) && outside.find(written) == std::string::npos) {
            outside.append(outside.empty() ? "" : " ").append(written);
        }
    });
    return outside;
}

// A record's date for a report: 09.05.2024 for one year, else 09.05 and its years.
// A source's month and day are any numbers until the entry checks refuse
// them, so one that two digits cannot hold is shown as it is.
std::string ShownDate(const Record& record) {
    const auto part = [](int number) {
        return number >= 0 && number <= 99 ? TwoDigits(number) : std::to_string(number);
    };
    std::string date = part(record.day) + "." + part(record.month);
    const std::optional<int>& introduced = record.introduced;
    const std::optional<int>& withdrawn = record.withdrawn;
    if (introduced && withdrawn && *withdrawn == *introduced + 1) {
        return date + "." + std::to_string(*introduced);
    }
    if (introduced && withdrawn) {
        return date + ", " + std::to_string(*introduced) + "-" + std::to_string(*withdrawn - 1);
    }
    if (introduced) {
        return date + ", с " + std::to_string(*introduced);
    }
    if (withdrawn) {
        return date + ", по " + std::to_string(*withdrawn - 1);
    }
    return date;
}

bool YearFits(const std::optional<int>& year) {
    return !year || (*year >= 1 && *year <= 9999);
}

using OutcomeKind = RecordOutcome::Kind;

// A record on its way to the list: the event, or why it cannot be one.
struct Candidate {
    Event event;
    std::string refusal; // empty while the record may still be added
    OutcomeKind outcome = OutcomeKind::Added;
    bool nameLong = false; // longer than the dialog types, cut unless kept as stored
    bool neverOccurs = false;
    std::string lookAlikes; // what the name's look-alikes replaced, for the note

    // Refuses the record for `reason`, of `kind`, unless the reason is empty;
    // true when it did.
    bool refuse(OutcomeKind kind, std::string_view reason) {
        if (reason.empty()) {
            return false;
        }
        refusal = reason;
        outcome = kind;
        return true;
    }
};

std::string CountryRefusal(std::string_view utf8, std::string& country) {
    const std::string_view trimmed = Trim(utf8);
    if (Utf8Length(trimmed) != kCountryCharacters) {
        return std::string(kCountryLength);
    }
    const std::optional<std::string> converted = Utf8ToCp1251(trimmed);
    if (!converted) {
        return std::string(kCountryOutside);
    }
    if (HasControl(*converted)) {
        return std::string(kCountryControl);
    }
    country = *converted;
    return {};
}

// `whole`: a long name is kept as it stands rather than cut to what the dialog types.
std::string NameRefusal(std::string_view utf8, bool whole, std::string& name, bool& isLong) {
    const std::optional<std::string> converted = Utf8ToCp1251(Trim(utf8));
    if (!converted) {
        return std::string(kNameOutside);
    }
    if (HasControl(*converted)) {
        return std::string(kNameControl);
    }
    isLong = converted->size() > kMaxTypedName;
    name = whole ? std::string(Trim(*converted)) : CutName(*converted);
    return {};
}

// What a cut leaves at the end of a name that would end it oddly: blanks,
// and a comma, colon or dash (Windows-1251's en and em dashes too).
std::string_view WithoutTrailingSeparators(std::string_view name) {
    constexpr std::string_view kSeparators = " \t,;:-\x96\x97";
    const std::size_t last = name.find_last_not_of(kSeparators);
    return last == std::string_view::npos ? std::string_view() : name.substr(0, last + 1);
}

// The dialog's checks; the years are checked after them (YearRefusal).
std::string EntryRefusal(const Event& event) {
    Event checked = event;
    if (!YearFits(checked.yearIntroduced)) {
        checked.yearIntroduced.reset();
    }
    if (!YearFits(checked.yearWithdrawn)) {
        checked.yearWithdrawn.reset();
    }
    if (const auto failure = ValidateEvent(EntryFromEvent(checked))) {
        return failure->message;
    }
    return {};
}

// The years the layout can hold.
std::string_view YearRefusal(const Event& event) {
    return YearFits(event.yearIntroduced) && YearFits(event.yearWithdrawn) ? std::string_view()
                                                                           : kYearOutside;
}

// `country`: the options' country, checked and converted; none for the record's own.
// `asStored`: the record as a data file held it (see SourceRecords).
Candidate CandidateOf(const Record& record, const std::optional<std::string>& country, bool dayOff,
                      bool asStored) {
    Candidate candidate;
    Event& event = candidate.event;
    event.month = record.month;
    event.day = record.day;
    event.dayOff = record.dayOff || dayOff;
    event.yearIntroduced = record.introduced;
    event.yearWithdrawn = record.withdrawn;
    if (country) {
        event.country = *country;
    } else if (candidate.refuse(OutcomeKind::CountryRefused,
                                CountryRefusal(record.country, event.country))) {
        return candidate;
    }
    std::string refusal = NameRefusal(record.name, asStored, event.name, candidate.nameLong);
    std::string name;
    // Look-alikes only where the name as written cannot be held: the common
    // name pays nothing for them.
    if (refusal == kNameOutside) {
        name = WithLookAlikes(record.name, candidate.lookAlikes);
        refusal = NameRefusal(name, asStored, event.name, candidate.nameLong);
    }
    if (candidate.refuse(OutcomeKind::NameRefused, refusal)) {
        if (candidate.refusal == kNameOutside) {
            // Which characters, and on which day, so the user can find the event.
            const std::string outside = CharactersOutside(name);
            candidate.refusal.append(outside.empty() ? "" : ": ")
                .append(outside)
                .append(" (")
                .append(ShownDate(record))
                .append(")");
        }
        return candidate;
    }
    if (candidate.refuse(OutcomeKind::EntryRefused, EntryRefusal(event)) ||
        candidate.refuse(OutcomeKind::YearOutside, YearRefusal(event))) {
        return candidate;
    }
    if (!FirstYearOccurring(event)) {
        // The dialog stores such a record, so a list may hold it.
        candidate.neverOccurs = true;
        if (!asStored) {
            candidate.refuse(OutcomeKind::NeverOccurs, kNeverOccurs);
        }
    }
    return candidate;
}

// The events seen so far: the list's records, then those the import adds.
// One hash lookup per record keeps a large import linear.
class SeenEvents {
public:
    // `records`: the source's; only the list's records of their dates can
    // be continued or ended before one, so only those are indexed for it
    // (folding every line's key again would triple a large list's plan).
    SeenEvents(const EventList& list, const std::vector<Record>& records) {
        for (const Record& record : records) {
            sourceDates_.insert(dateCode(record.month, record.day));
        }
        seen_.reserve(list.size());
        for (LineRef ref = 0; ref < list.endRef(); ++ref) {
            if (ref != list.first() && list.contains(ref)) { // the first is the default country
                addListLine(ref, list.line(ref));
            }
        }
    }

    // Whether `event` repeats one seen before in a year they share, or (when
    // it never occurs) a record of the list with its years: AlreadyInList or
    // RepeatsSource, and then `repeated` is the source's record it repeats.
    // Added as the source's record `index` when it does not, and then it
    // counts as seen from now on.
    OutcomeKind admit(const Event& event, std::size_t index, std::size_t& repeated) {
        if (listNever_.contains(NeverKey(event))) {
            return OutcomeKind::AlreadyInList;
        }
        if (const auto earlier = seen_.find(event); earlier && earlier->sameYears) {
            if (earlier->tag == kFromList) {
                return OutcomeKind::AlreadyInList;
            }
            repeated = earlier->tag - kFirstFromSource;
            return OutcomeKind::RepeatsSource;
        }
        // The country's view shows the list's ALL records too.
        if (event.country != kAllCountries) {
            Event forAll = event;
            forAll.country = kAllCountries;
            if (const auto all = seen_.find(forAll);
                all && all->sameYears && all->tag == kFromList) {
                return OutcomeKind::AlreadyInList;
            }
        }
        seen_.add(event, kFirstFromSource + index);
        return OutcomeKind::Added;
    }

    // The list's record that `event`, once admitted, continues: one of the
    // same event and day-off flag withdrawn in the year `event` begins. It
    // then ends where `event` ends, and a later record may continue it.
    std::optional<LineRef> continued(const Event& event) {
        if (!event.yearIntroduced) {
            return std::nullopt;
        }
        const auto found = endingIn_.find(endKey(event, *event.yearIntroduced));
        if (found == endingIn_.end()) {
            return std::nullopt;
        }
        const LineRef line = found->second;
        endingIn_.erase(found);
        if (event.yearWithdrawn) {
            endingIn_.emplace(endKey(event, *event.yearWithdrawn), line);
        }
        return line;
    }

    // The year the list's last record of `event` (of its country or ALL) was
    // withdrawn in, when that is before `event` begins.
    std::optional<int> withdrawnBefore(const Event& event) const {
        std::optional<int> latest;
        for (const std::string& key : {DuplicateKey(event), allKey(event)}) {
            if (const auto found = lastWithdrawn_.find(key); found != lastWithdrawn_.end()) {
                latest = std::max(latest.value_or(found->second), found->second);
            }
        }
        if (latest && event.yearIntroduced && *latest < *event.yearIntroduced) {
            return latest;
        }
        return std::nullopt;
    }

private:
    // The tags: the list's records, then the source's by their index.
    static constexpr std::size_t kFromList = 0;
    static constexpr std::size_t kFirstFromSource = 1;

    // A record that occurs in no year shares none with another: it equals
    // one of the same event with the same years.
    static std::string NeverKey(const Event& event) {
        if (FirstYearOccurring(event)) {
            return {};
        }
        const auto year = [](const std::optional<int>& y) { return y ? std::to_string(*y) : ""; };
        return DuplicateKey(event) + '\n' + year(event.yearIntroduced) + '\n' +
               year(event.yearWithdrawn);
    }

    // The record's event and flag with the year it ends in.
    static std::string endKey(const Event& event, int year) {
        return endKey(DuplicateKey(event), event.dayOff, year);
    }
    // `key`: the event's DuplicateKey, folded once for both uses of it.
    static std::string endKey(std::string key, bool dayOff, int year) {
        return key.append(dayOff ? "\n1\n" : "\n0\n").append(std::to_string(year));
    }

    // A source's month and day are any numbers until the entry checks refuse
    // them, so the code is wide enough for any pair of ints.
    static std::int64_t dateCode(int month, int day) {
        constexpr std::int64_t kDays = 32;
        return month * kDays + day;
    }

    static std::string allKey(const Event& event) {
        Event forAll = event;
        forAll.country = kAllCountries;
        return DuplicateKey(forAll);
    }

    void addListLine(LineRef ref, std::string_view line) {
        if (Trim(line).empty()) {
            return;
        }
        try {
            const Event event = EventFromLine(line);
            seen_.add(event, kFromList);
            if (std::string key = NeverKey(event); !key.empty()) {
                listNever_.insert(std::move(key));
            } else if (event.yearWithdrawn &&
                       sourceDates_.contains(dateCode(event.month, event.day))) {
                std::string folded = DuplicateKey(event);
                endingIn_.emplace(endKey(folded, event.dayOff, *event.yearWithdrawn), ref);
                const auto [last, added] =
                    lastWithdrawn_.emplace(std::move(folded), *event.yearWithdrawn);
                last->second = std::max(last->second, *event.yearWithdrawn);
            }
        } catch (const ConversionError&) {
            // A line the editor cannot load equals no record.
        }
    }

    RepeatIndex seen_;
    std::unordered_set<std::string> listNever_;
    std::unordered_set<std::int64_t> sourceDates_;       // by dateCode
    std::unordered_map<std::string, LineRef> endingIn_;  // by endKey
    std::unordered_map<std::string, int> lastWithdrawn_; // by DuplicateKey
};

// Why a record that repeats another is skipped; empty for one that does not.
std::string_view RepeatReason(OutcomeKind kind) {
    switch (kind) {
    case OutcomeKind::AlreadyInList:
        return kAlreadyInList;
    case OutcomeKind::RepeatsSource:
        return kRepeatsSource;
    default:
        return {};
    }
}

// The plan's changes of the list's lines, one for each line however many
// records continue it.
class Extensions {
public:
    Extensions(ImportPlan& plan, const EventList& list) : plan_(plan), list_(list) {}

    // The list's record `line` withdrawn in `withdrawn` from now on; where
    // its change stands in the plan.
    std::size_t extend(LineRef line, const std::optional<int>& withdrawn) {
        const auto [place, added] = at_.try_emplace(line, plan_.extended.size());
        if (added) {
            plan_.extended.push_back({line, std::string(list_.line(line))});
        }
        LineChange& change = plan_.extended[place->second];
        Event event = EventFromLine(change.text);
        event.yearWithdrawn = withdrawn;
        change.text = LineFromEvent(event);
        return place->second;
    }

private:
    ImportPlan& plan_;
    const EventList& list_;
    std::unordered_map<LineRef, std::size_t> at_;
};

} // namespace

std::optional<std::string> ImportCountryRefusal(std::string_view country) {
    std::string converted;
    std::string refusal = CountryRefusal(country, converted);
    return refusal.empty() ? std::nullopt : std::optional<std::string>(std::move(refusal));
}

std::string CutName(std::string_view cp1251) {
    const std::string_view name = Trim(cp1251);
    if (name.size() <= kMaxTypedName) { // Windows-1251: a byte a character
        return std::string(name);
    }
    const std::string_view kept = name.substr(0, kMaxTypedName);
    // An aside in parentheses that does not fit goes whole.
    if (const std::size_t open = kept.rfind('(');
        open != std::string_view::npos && kept.find(')', open) == std::string_view::npos) {
        const std::string_view before = WithoutTrailingSeparators(kept.substr(0, open));
        if (!before.empty()) {
            return std::string(before);
        }
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (!blank(name[kMaxTypedName])) { // the limit falls inside a word
        const std::size_t wordStart = kept.find_last_of(" \t");
        const std::string_view words = wordStart == std::string_view::npos
                                           ? std::string_view()
                                           : WithoutTrailingSeparators(kept.substr(0, wordStart));
        if (!words.empty()) {
            return std::string(words);
        }
    }
    const std::string_view whole = WithoutTrailingSeparators(kept);
    return std::string(whole.empty() ? kept : whole);
}

std::optional<std::string> Utf8ToCp1251(std::string_view utf8) {
    std::u16string units;
    units.reserve(utf8.size());
    bool single = true; // every character UTF-8 and within what Windows-1251 could hold
    // Past what ICU's offsets reach, no code or name is near it.
    const bool whole = ForEachCharacter(utf8, [&](UChar32 character, std::string_view) {
        single = single && character >= 0 && character <= 0xFFFF;
        units.push_back(static_cast<char16_t>(character));
    });
    if (!whole || !single) {
        return std::nullopt;
    }
    return Utf16ToCp1251(units);
}

ImportPlan PlanImport(const EventList& list, const SourceRecords& source,
                      const ImportOptions& options) {
    ImportPlan plan;
    plan.skipped = source.skipped;
    plan.notes = source.notes;
    // One country for every record is checked once: when it is refused, the
    // report says so once, not once per record.
    std::optional<std::string> country;
    if (options.country) {
        plan.countryRefusal = CountryRefusal(*options.country, country.emplace());
        if (!plan.countryRefusal.empty()) {
            return plan;
        }
    }
    // Records that name no country take the fallback, checked once too; it
    // matters only when such a record is there.
    std::optional<std::string> otherwise;
    if (!country && options.otherwiseCountry &&
        std::ranges::any_of(source.records,
                            [](const Record& record) { return Trim(record.country).empty(); })) {
        plan.countryRefusal = CountryRefusal(*options.otherwiseCountry, otherwise.emplace());
        if (!plan.countryRefusal.empty()) {
            return plan;
        }
    }
    SeenEvents seen(list, source.records);
    Extensions extensions(plan, list);
    plan.outcomes.reserve(source.records.size());
    const auto placeOf = [&](std::size_t index) {
        return index < source.places.size() ? source.places[index] : std::string();
    };
    for (std::size_t i = 0; i < source.records.size(); ++i) {
        const Record& record = source.records[i];
        const bool named = !Trim(record.country).empty();
        Candidate candidate = CandidateOf(record, country || named ? country : otherwise,
                                          options.dayOff, source.asStored);
        if (candidate.refusal.empty()) {
            std::size_t earlier = 0;
            const OutcomeKind repeated = seen.admit(candidate.event, i, earlier);
            std::string reason(RepeatReason(repeated));
            // A table's repeat names the row it repeats, an exact copy of a
            // line above as much as the same event written otherwise.
            if (repeated == OutcomeKind::RepeatsSource && !placeOf(earlier).empty()) {
                reason += " (" + placeOf(earlier) + ")";
            }
            candidate.refuse(repeated, reason);
        }
        const std::string subject(Trim(record.name));
        const auto about = [&](std::string_view reason) {
            return i < source.places.size() ? source.places[i] + ": " + std::string(reason)
                                            : std::string(reason);
        };
        if (!candidate.refusal.empty()) {
            plan.outcomes.push_back({candidate.outcome, plan.skipped.size()});
            plan.skipped.push_back({subject, about(candidate.refusal)});
            continue;
        }
        if (candidate.nameLong) {
            plan.notes.push_back({subject, about(source.asStored ? kNameLong : kNameCut)});
        }
        if (candidate.neverOccurs) {
            plan.notes.push_back({subject, about(kNeverOccurs)});
        }
        if (!candidate.lookAlikes.empty()) {
            plan.notes.push_back({subject, about(std::string(kLookAlikes) + candidate.lookAlikes)});
        }
        if (const std::optional<LineRef> line = seen.continued(candidate.event)) {
            plan.outcomes.push_back(
                {OutcomeKind::Extended, extensions.extend(*line, candidate.event.yearWithdrawn)});
            continue;
        }
        if (const std::optional<int> withdrawn = seen.withdrawnBefore(candidate.event)) {
            plan.notes.push_back(
                {subject, about(std::string(kWithdrawnInList) + std::to_string(*withdrawn))});
        }
        plan.outcomes.push_back({OutcomeKind::Added, plan.added.size()});
        plan.added.push_back(std::move(candidate.event));
    }
    return plan;
}

} // namespace tavorin
