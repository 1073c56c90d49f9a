/*
 * Exercises WriteICalendar and ReadICalendar in both directions. Export tests turn Events into
 * text and look at its lines, or hand it to libical as an independent reader; import tests wrap
 * VEVENTs written with LF into a calendar and compare records, skipped events and notes; the round
 * trip joins the two. Years are half-open throughout: a record's withdrawal is the first year
 * without the event, so a rule whose last occurrence is in 2030 gives 2031. Helpers build the
 * events, the expected records and the calendar text, and a fixed time stamp keeps the output
 * repeatable.
 */
#include "exchange/errors.h"
#include "exchange/icalendar.h"
#include "exchange/import.h"
#include "model/base/cp1251.h"
#include "model/calendar/moving_feasts.h"

#include <algorithm>
#include <ctime>
#include <gtest/gtest.h>
#include <iterator>
#include <libical/ical.h>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace tavorin {

// Failure messages show the fields.
static void PrintTo(const Record& r, std::ostream* out) {
    // A dash stands for no year, which keeps an absent year apart from any number in the output.
    const auto year = [](const std::optional<int>& y) { return y ? std::to_string(*y) : "-"; };
    *out << r.month << '/' << r.day << " '" << r.country << "' " << r.dayOff << ' '
         << year(r.introduced) << ' ' << year(r.withdrawn) << " \"" << r.name << '"';
}
// Static gives both printers internal linkage. The shared test header defines inline ones for the
// same types with another format, and the two sets must not meet in one translation unit.
static void PrintTo(const Note& n, std::ostream* out) {
    *out << '{' << n.subject << ": " << n.reason << '}';
}

namespace {

// Passed to the exporter instead of the clock, so that DTSTAMP is a known text.
constexpr std::time_t kStamp = 1700000000; // 2023-11-14 22:13:20 UTC
// No year given: as an introduction it means no known start, as a withdrawal no end.
constexpr std::optional<int> kNone;
constexpr const char* kMoves = "дата меняется от года к году";
constexpr const char* kNotYearly = "повторяется не раз в год";
// A std::string, unlike its neighbours, because the tests append the span of years to it.
const std::string kMovesByYear = "дата меняется от года к году, записи по годам";

// The country is fixed to RUS, which is why the exported events below carry that code. A name that
// has no Windows-1251 form makes value() throw, so a bad literal fails the test at once.
Event Make(int month, int day, bool dayOff, std::optional<int> introduced,
           std::optional<int> withdrawn, std::u16string_view name) {
    return {month, day, "RUS", dayOff, introduced, withdrawn, Utf16ToCp1251(name).value()};
}

// What an import gives back for an exported event: all of it, the country
// from X-TAVORIN-COUNTRY.
Record Imported(const Event& event) {
    // The expected record comes from the project's own conversion rather than being written out,
    // so a round trip holds when the importer and RecordFromEvent agree.
    return RecordFromEvent(event);
}

// The record expected of a calendar that names no country of ours, hence the empty one. The name
// is given in UTF-8, as ReadICalendar returns it.
Record R(int month, int day, bool dayOff, std::optional<int> introduced,
         std::optional<int> withdrawn, const std::string& name) {
    return {month, day, "", dayOff, introduced, withdrawn, name};
}

// The lines of a text that must end every line with CR LF.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    // Each pass cuts one line at CR LF and moves past both characters, so begin ends up just after
    // the last line end found.
    for (std::size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
        lines.push_back(text.substr(begin, end - begin));
    }
    // Anything left after the last CR LF is an unfinished line. Empty text passes and gives no
    // lines.
    EXPECT_EQ(begin, text.size()) << "the text does not end with CR LF";
    for (const std::string& line : lines) {
        // Splitting at the pair leaves a lone CR or LF inside a line, where this catches it.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a bare line break: " << line;
    }
    return lines;
}

// The lines of each VEVENT, without BEGIN and END; before them, the calendar's.
struct Blocks {
    std::vector<std::string> calendar;
    // One entry for each VEVENT, in the order of the text. Folded lines are not joined, so a
    // continuation is an entry of its own.
    std::vector<std::vector<std::string>> events;
};

Blocks Split(const std::string& text) {
    Blocks blocks;
    // Points at the list that takes the next line: the calendar's own, or the newest event's.
    std::vector<std::string>* current = &blocks.calendar;
    for (const std::string& line : Lines(text)) {
        if (line == "BEGIN:VEVENT") {
            // Growing the outer vector may move the events already there, but by then the pointer
            // is set anew to the element just added, so no old address is used.
            current = &blocks.events.emplace_back();
        } else if (line == "END:VEVENT") {
            // Back to the calendar's lines, so that properties after an event, and END:VCALENDAR,
            // land there.
            current = &blocks.calendar;
        } else {
            current->push_back(line);
        }
    }
    return blocks;
}

// Gives the text after "UID:", or an empty string for an event without one. That empty string
// would show up in the tests on the form of a UID.
std::string UidOf(const std::vector<std::string>& event) {
    const auto line =
        std::ranges::find_if(event, [](const auto& l) { return l.starts_with("UID:"); });
    return line == event.end() ? std::string() : line->substr(4);
}

// A calendar around VEVENTs written with LF; iCalendar lines end with CR LF.
std::string Calendar(std::string_view body) {
    // The minimum around the events: a version and a product name, and no time zone, so a test
    // that needs one puts it into the body.
    std::string text = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Test//Test//EN\n";
    text += body;
    text += "END:VCALENDAR\n";
    std::string crlf;
    for (const char c : text) {
        // Turns each LF into CR LF. A body must therefore be written with LF alone, since an
        // existing CR LF would become CR CR LF. Other bytes pass unchanged, which lets a test put
        // Windows-1251 text in.
        crlf += c == '\n' ? "\r\n" : std::string(1, c);
    }
    return crlf;
}

// The lines must end with LF, or END:VEVENT would be joined to the last property.
std::string VEvent(std::string_view lines) {
    return "BEGIN:VEVENT\n" + std::string(lines) + "END:VEVENT\n";
}

// A calendar's body and what the import makes of it.
struct ReadCase {
    const char* what;
    std::string body;
    std::vector<Record> records;
    // Events that gave no record of their own, each with its reason.
    std::vector<Note> skipped;
    // Remarks that come with events that were taken, such as a rule written out by years.
    std::vector<Note> notes;
};

void ExpectRead(std::span<const ReadCase> cases) {
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // No last year is passed, so cases of an endless weekday rule belong in the test that
        // gives one.
        const SourceRecords source = ReadICalendar(Calendar(c.body));
        EXPECT_EQ(source.records, c.records);
        EXPECT_EQ(source.skipped, c.skipped);
        EXPECT_EQ(source.notes, c.notes);
    }
}

// ---- export ----

TEST(ICalendarExport, CalendarPropertiesAndLineEnds) {
    const std::string text =
        WriteICalendar({Make(1, 1, true, kNone, kNone, u"Новый год")}, "Праздники", kStamp).text;
    const Blocks blocks = Split(text);
    // The title appears under two properties, X-WR-CALNAME and NAME. The comparison takes in the
    // order of the lines, and END:VCALENDAR shows that nothing follows the event but the end.
    EXPECT_EQ(blocks.calendar, (std::vector<std::string>{
                                   "BEGIN:VCALENDAR", "VERSION:2.0",
                                   "PRODID:-//Tavorin//Tavorin 0.1//RU", "CALSCALE:GREGORIAN",
                                   "X-WR-CALNAME:Праздники", "NAME:Праздники", "END:VCALENDAR"}));
    EXPECT_EQ(blocks.events.size(), 1u);
}

TEST(ICalendarExport, EventProperties) {
    const std::string stamp = "DTSTAMP:20231114T221320Z";
    const std::string yearly = "RRULE:FREQ=YEARLY;";
    const std::string notBusy = "X-MICROSOFT-CDO-BUSYSTATUS:FREE";
    // UNTIL is the last day of the year before the withdrawal: 2005 gives 20041231.
    // X-TAVORIN-INTRODUCED is there when DTSTART does not tell the introduction: 1971 for a 29
    // February that first falls in 1972, 1918 for a series started in 1970, NONE for no year. For
    // 1897 to 1905 the start is 1904, because 1900 was no leap year. CATEGORIES:HOLIDAY goes with
    // days off alone.
    const struct {
        const char* what;
        Event event;
        std::vector<std::string> lines; // all but UID
    } cases[] = {
        {"day off from 1991",
         Make(1, 7, true, 1991, kNone, u"Рождество"),
         {stamp, "DTSTART;VALUE=DATE:19910107", "DTEND;VALUE=DATE:19910108",
          yearly + "BYMONTHDAY=7;BYMONTH=1", "SUMMARY:Рождество", "CATEGORIES:HOLIDAY",
          "TRANSP:TRANSPARENT", notBusy, "X-TAVORIN-COUNTRY:RUS"}},
        {"working day with both years",
         Make(11, 7, false, 1996, 2005, u"Согласие"),
         {stamp, "DTSTART;VALUE=DATE:19961107", "DTEND;VALUE=DATE:19961108",
          yearly + "UNTIL=20041231;BYMONTHDAY=7;BYMONTH=11", "SUMMARY:Согласие",
          "TRANSP:TRANSPARENT", notBusy, "X-TAVORIN-COUNTRY:RUS"}},
        {"29 February from 1971 starts in the first leap year",
         Make(2, 29, false, 1971, 2023, u"Leap"),
         {stamp, "DTSTART;VALUE=DATE:19720229", "DTEND;VALUE=DATE:19720301",
          yearly + "UNTIL=20221231;BYMONTHDAY=29;BYMONTH=2", "SUMMARY:Leap", "TRANSP:TRANSPARENT",
          notBusy, "X-TAVORIN-COUNTRY:RUS", "X-TAVORIN-INTRODUCED:1971"}},
        {"introduced before 1970 starts in 1970",
         Make(11, 7, true, 1918, 1992, u"Revolution"),
         {stamp, "DTSTART;VALUE=DATE:19701107", "DTEND;VALUE=DATE:19701108",
          yearly + "UNTIL=19911231;BYMONTHDAY=7;BYMONTH=11", "SUMMARY:Revolution",
          "CATEGORIES:HOLIDAY", "TRANSP:TRANSPARENT", notBusy, "X-TAVORIN-COUNTRY:RUS",
          "X-TAVORIN-INTRODUCED:1918"}},
        {"no years starts in 1970",
         Make(12, 31, false, kNone, kNone, u"Eve"),
         {stamp, "DTSTART;VALUE=DATE:19701231", "DTEND;VALUE=DATE:19710101",
          yearly + "BYMONTHDAY=31;BYMONTH=12", "SUMMARY:Eve", "TRANSP:TRANSPARENT", notBusy,
          "X-TAVORIN-COUNTRY:RUS", "X-TAVORIN-INTRODUCED:NONE"}},
        {"over before 1970 without introduction starts in 1900",
         Make(3, 8, false, kNone, 1966, u"Old"),
         {stamp, "DTSTART;VALUE=DATE:19000308", "DTEND;VALUE=DATE:19000309",
          yearly + "UNTIL=19651231;BYMONTHDAY=8;BYMONTH=3", "SUMMARY:Old", "TRANSP:TRANSPARENT",
          notBusy, "X-TAVORIN-COUNTRY:RUS", "X-TAVORIN-INTRODUCED:NONE"}},
        {"over before 1970 with introduction starts at its first occurrence",
         Make(2, 29, false, 1897, 1905, u"Old leap"),
         {stamp, "DTSTART;VALUE=DATE:19040229", "DTEND;VALUE=DATE:19040301",
          yearly + "UNTIL=19041231;BYMONTHDAY=29;BYMONTH=2", "SUMMARY:Old leap",
          "TRANSP:TRANSPARENT", notBusy, "X-TAVORIN-COUNTRY:RUS", "X-TAVORIN-INTRODUCED:1897"}},
        {"the last day a client expands ends on the last date",
         Make(12, 30, false, 9999, kNone, u"Last"),
         {stamp, "DTSTART;VALUE=DATE:99991230", "DTEND;VALUE=DATE:99991231",
          yearly + "BYMONTHDAY=30;BYMONTH=12", "SUMMARY:Last", "TRANSP:TRANSPARENT", notBusy,
          "X-TAVORIN-COUNTRY:RUS"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One event to a calendar, so the single block examined below can belong to no other case.
        const CalendarExport exported = WriteICalendar({c.event}, "", kStamp);
        EXPECT_TRUE(exported.leftOut.empty());
        const Blocks blocks = Split(exported.text);
        ASSERT_EQ(blocks.events.size(), 1u);
        std::vector<std::string> lines = blocks.events[0];
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines[0].starts_with("UID:")) << lines[0];
        // The UID is a generated value, so it is tested for its presence and taken out before the
        // other lines are compared in order.
        lines.erase(lines.begin());
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(ICalendarExport, RecordsThatNeverOccurAreLeftOut) {
    // The first five are left out but for the two good ones among them and after. A withdrawal in
    // 2020 comes before the introduction in 2030; 2001 to 2004 covers 2001, 2002 and 2003, none of
    // them leap. 31 December 9999 would need an end in the year 10000, while 30 December still
    // ends on the last date.
    const std::vector<Event> events = {
        Make(4, 31, false, kNone, kNone, u"Тридцать первое апреля"),
        Make(5, 1, true, kNone, kNone, u"Первомай"),
        Make(10, 5, false, 2030, 2020, u"Отменено до введения"),
        Make(2, 29, false, 2001, 2004, u"Нет високосного года"),
        Make(13, 1, false, kNone, kNone, u"Тринадцатый месяц"),
        Make(12, 31, false, 2000, 2001, u"Один раз"),
        Make(12, 31, false, 9999, kNone, u"Последний день"),
        Make(12, 30, false, 9999, kNone, u"Предпоследний день"),
    };
    const CalendarExport exported = WriteICalendar(events, "", kStamp);
    const std::string never = "не наступает ни в одном году";
    // The record does occur, once, so it gets a reason of its own instead of being said not to
    // occur.
    const std::string pastClients =
        "наступает только 31.12.9999, а такое событие программы календаря не разворачивают";
    EXPECT_EQ(exported.leftOut, (std::vector<Note>{{"Тридцать первое апреля", never},
                                                   {"Отменено до введения", never},
                                                   {"Нет високосного года", never},
                                                   {"Тринадцатый месяц", never},
                                                   {"Последний день", pastClients}}));
    std::vector<std::string> summaries;
    for (const auto& event : Split(exported.text).events) {
        // Picks out the names alone, to show which events were written and that they keep their
        // order.
        std::ranges::copy_if(event, std::back_inserter(summaries),
                             [](const std::string& l) { return l.starts_with("SUMMARY:"); });
    }
    EXPECT_EQ(summaries, (std::vector<std::string>{"SUMMARY:Первомай", "SUMMARY:Один раз",
                                                   "SUMMARY:Предпоследний день"}));
}

// A calendar without events is no calendar (RFC 5545 wants a component, and
// our own import refuses one): an export with nothing to hold writes nothing.
TEST(ICalendarExport, NothingToHoldWritesNothing) {
    // No events at all, a date that does not exist, and a date too late to be written: three ways
    // to end up with an empty calendar.
    const std::vector<std::vector<Event>> cases = {
        {},
        {Make(2, 30, false, kNone, kNone, u"Тридцатое февраля")},
        {Make(12, 31, false, 9999, kNone, u"Последний день")}};
    for (const auto& events : cases) {
        std::string written;
        // This overload hands its text to a callback. The exception must come before the first
        // call, or a caller writing to a file would be left with part of a calendar.
        EXPECT_THROW(WriteICalendar(events, "", kStamp,
                                    [&written](std::string_view text) { written += text; }),
                     std::runtime_error);
        EXPECT_EQ(written, "");
    }
    const std::string empty = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//RU\r\n"
                              "END:VCALENDAR\r\n";
    EXPECT_THROW(ReadICalendar(empty), SourceError);
}

TEST(ICalendarExport, UidsAreStableAndDistinct) {
    const Event base = Make(5, 9, true, 1945, 2100, u"Победа");
    // Seven copies, of which the first stays as it is. Each of the next six differs from it in one
    // field, so a shared UID would point to a field that does not enter it.
    std::vector<Event> variants(7, base);
    variants[1].month = 6;
    variants[2].day = 10;
    variants[3].country = "BLR";
    variants[4].dayOff = false;
    variants[5].yearIntroduced = 1946;
    variants[6].name = "Pobeda";
    // Two more, for a later withdrawal and for no introduction at all, which makes nine variants
    // with one change or none.
    std::vector<Event> changedYears = {base, base};
    changedYears[0].yearWithdrawn = 2101;
    changedYears[1].yearIntroduced.reset();
    variants.insert(variants.end(), changedYears.begin(), changedYears.end());

    // Exports the events and collects their UIDs in the order of the text. The stamp is a
    // parameter so that a later export can be compared with this one.
    const auto uids = [](const std::vector<Event>& events, std::time_t stamp) {
        std::vector<std::string> found;
        for (const auto& event : Split(WriteICalendar(events, "", stamp).text).events) {
            found.push_back(UidOf(event));
        }
        return found;
    };
    const std::vector<std::string> first = uids(variants, kStamp);
    // A record left out would shift the UIDs against the variants and spoil the comparisons by
    // index further down.
    ASSERT_EQ(first.size(), variants.size());
    std::vector<std::string> sorted = first;
    std::ranges::sort(sorted);
    // Sorting puts equal UIDs side by side, so looking at neighbours is enough to find a
    // duplicate.
    EXPECT_EQ(std::ranges::adjacent_find(sorted), sorted.end()) << "two records share a UID";
    for (const std::string& uid : first) {
        // Sixteen lower-case hexadecimal digits and the eight characters of "@tavorin" make 24, so
        // the first character that is no such digit is the @ at index 16.
        EXPECT_TRUE(uid.size() == 24 && uid.ends_with("@tavorin") &&
                    uid.find_first_not_of("0123456789abcdef") == 16)
            << uid;
    }

    // Another export, later and in another order: each record keeps its UID.
    std::vector<Event> reversed(variants.rbegin(), variants.rend());
    // A day later and back to front. Reversing the result lines it up with the first export again,
    // so neither the stamp nor the position may enter a UID.
    std::vector<std::string> again = uids(reversed, kStamp + 86400);
    std::ranges::reverse(again);
    EXPECT_EQ(again, first);

    // Identical records: numbered in the order they come.
    const std::string& uid = first[0];
    const std::string hex = uid.substr(0, 16);
    // The number counts identical records, not positions: the different record in second place
    // takes none, so the copies after it get 2 and 3, and the first keeps the plain UID.
    EXPECT_EQ(uids({base, variants[1], base, base}, kStamp),
              (std::vector<std::string>{uid, first[1], hex + "-2@tavorin", hex + "-3@tavorin"}));
}

// Every X-LIC-ERROR libical put into a component or the ones inside it.
std::vector<std::string> LibicalErrors(icalcomponent* component) {
    // libical keeps reading past many errors and records them as X-LIC-ERROR properties, so a
    // parse that succeeds proves little until these have been collected.
    std::vector<std::string> errors;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
        errors.push_back(icalproperty_get_xlicerror(p));
    }
    for (icalcomponent* c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        // Goes down into each inner component, so errors inside events are found as well as those
        // of the calendar.
        const std::vector<std::string> inner = LibicalErrors(c);
        errors.insert(errors.end(), inner.begin(), inner.end());
    }
    return errors;
}

TEST(ICalendarExport, PassesLibicalRestrictionCheck) {
    // Chosen for what is hard to write: a comma, a semicolon and a backslash in a name, an empty
    // name, two identical records that need distinct UIDs, a start moved to a leap year, and a
    // series on the last dates.
    const std::vector<Event> events = {
        Make(1, 1, true, kNone, kNone, u"Новый год"),
        Make(2, 29, false, 1971, 2023, u"Високосный день"),
        Make(3, 8, false, kNone, 1966, u"Женский день; до 1966, \\ с запятой"),
        Make(12, 30, false, 9999, kNone, u"Предпоследний"),
        Make(6, 12, true, 1992, kNone, u"День России"),
        Make(6, 12, true, 1992, kNone, u"День России"),
        Make(7, 7, false, kNone, kNone, u""),
    };
    const std::string text = WriteICalendar(events, "Календарь, с ; и \\", kStamp).text;
    icalcomponent* parsed = icalparser_parse_string(text.c_str());
    // The parser returns null for text it can make nothing of, and the calls below need a
    // component.
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(icalcomponent_isa(parsed), ICAL_VCALENDAR_COMPONENT);
    EXPECT_EQ(icalcomponent_count_components(parsed, ICAL_VEVENT_COMPONENT), 7);
    EXPECT_EQ(icalrestriction_check(parsed), 1);
    // Read after the restriction check, since that check, like the parser, reports by adding
    // X-LIC-ERROR properties.
    EXPECT_EQ(LibicalErrors(parsed), std::vector<std::string>{});
    // The parsed tree belongs to the caller. The expectations above do not return early, so this
    // line is reached even when one of them fails.
    icalcomponent_free(parsed);
}

// Long names of every length from 1 to 200 characters, Cyrillic (two octets
// each), ASCII and mixed, so that a fold falls on every octet of a line, the
// CR LF included: each physical line ends in CR LF, holds at most 75 octets
// and starts on a whole UTF-8 character, and libical reads every name back.
TEST(ICalendarExport, FoldsLongLinesWithoutSplittingCharactersOrLineEnds) {
    // Letters of two octets move the fold in even steps and ASCII in single ones; the mixed set
    // also brings in commas, semicolons and backslashes, which grow when escaped.
    const std::u16string alphabets[] = {u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя",
                                        u"abcdefghijklmnopqrstuvwxyz0123456789",
                                        u"аbвgдеЁ ;,\\ жzи"};
    // A fixed seed and hand-written arithmetic give the same names on each run and platform, so a
    // failure can be repeated.
    std::uint64_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat after short periods, so the upper ones are used.
        return seed >> 33;
    };
    std::vector<Event> events;
    for (const std::u16string& alphabet : alphabets) {
        for (std::size_t length = 1; length <= 200; ++length) {
            std::u16string name;
            for (std::size_t i = 0; i < length; ++i) {
                name += alphabet[next() % alphabet.size()];
            }
            // With one character, front and back are the same one, and the assignment below still
            // holds.
            if (name.front() == u' ' || name.back() == u' ') {
                name.front() = name.back() = u'x'; // a name is kept trimmed
            }
            // The length picks a month from 1 to 12 and the day is the first, so the date is valid
            // in any year and no record is left out.
            events.push_back(Make(1 + static_cast<int>(length % 12), 1, false, kNone, kNone, name));
        }
    }
    const std::string text = WriteICalendar(events, "", kStamp).text;
    // Lines also fails on a lone CR or LF, which covers a line end cut by a fold.
    for (const std::string& line : Lines(text)) {
        EXPECT_LE(line.size(), 75u) << line;
        // The next statement reads the first character, which an empty line does not have.
        ASSERT_FALSE(line.empty());
        EXPECT_NE(static_cast<unsigned char>(line[0]) & 0xC0, 0x80) << "split character: " << line;
    }
    icalcomponent* parsed = icalparser_parse_string(text.c_str());
    ASSERT_NE(parsed, nullptr);
    std::vector<std::string> names;
    for (icalcomponent* c = icalcomponent_get_first_component(parsed, ICAL_VEVENT_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(parsed, ICAL_VEVENT_COMPONENT)) {
        // Copies the text libical has unfolded and unescaped, because its own string goes away
        // with the tree.
        names.emplace_back(icalcomponent_get_summary(c));
    }
    // Released before the next assertion, which may leave the test early; the copied names do not
    // depend on it.
    icalcomponent_free(parsed);
    ASSERT_EQ(names.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        // The events hold Windows-1251 and libical returns UTF-8, so the source name is converted
        // before comparing.
        EXPECT_EQ(names[i], Cp1251ToUtf8(events[i].name));
    }
}

// ---- round trip ----

TEST(ICalendarRoundTrip, ImportGivesTheExportedRecords) {
    // Covers each way the years can travel. An introduction in 1918 comes back from
    // X-TAVORIN-INTRODUCED while DTSTART says 1970; a withdrawal in 1992 comes back from UNTIL in
    // 1991; a series over by 1800 has no introduction to start from. The two identical records
    // must come back as two.
    const std::vector<Event> events = {
        Make(1, 1, true, kNone, kNone, u"Новый год"),
        Make(1, 7, true, 1991, kNone, u"Рождество Христово"),
        Make(11, 7, true, 1918, 1992, u"Годовщина революции"),
        Make(11, 7, true, 1996, 2005, u"День согласия и примирения"),
        Make(5, 9, true, 1945, kNone, u"День Победы"),
        Make(3, 8, false, kNone, 1966, u"Женский день до 1966"),
        Make(3, 8, false, 1966, 1970, u"Женский день 1966–1969"),
        Make(3, 8, false, 1969, 1971, u"Женский день 1969–1970"),
        Make(2, 29, false, kNone, kNone, u"Високосный день"),
        Make(2, 29, false, 1897, 1905, u"Високосный день 1897–1904"),
        Make(2, 29, false, 1971, 2023, u"Високосный день 1971–2022"),
        Make(12, 31, false, 2000, 2001, u"Один раз в 2000"),
        Make(12, 30, false, 9999, kNone, u"С 9999"),
        Make(7, 14, false, kNone, 1800, u"Только до 1800"),
        Make(4, 1, false, 1970, kNone, u"ЁЖИК; запятая, \\ и \"кавычки\""),
        Make(5, 1, false, kNone, kNone, u"Международный день солидарности трудящихся"),
        Make(6, 12, true, 1992, kNone, u"День России"),
        Make(6, 12, true, 1992, kNone, u"День России"),
    };
    const CalendarExport exported = WriteICalendar(events, "Праздники", kStamp);
    // Had a record been left out, the lists below would differ for that reason and not for a fault
    // of the import.
    ASSERT_TRUE(exported.leftOut.empty());
    const SourceRecords source = ReadICalendar(exported.text);
    std::vector<Record> expected;
    std::ranges::transform(events, std::back_inserter(expected), Imported);
    EXPECT_EQ(source.records, expected);
    EXPECT_EQ(source.skipped, std::vector<Note>{});
    EXPECT_EQ(source.notes, std::vector<Note>{});
}

// ---- import ----

TEST(ICalendarImport, DatesSpansAndRules) {
    // DTEND is exclusive, so 1 to 4 January gives three records, and an end equal to the start
    // still gives one day. Over New Year each day carries its own years: from 31 December 2021,
    // twice, the second day holds 2022 to 2024. COUNT counts real occurrences: three of 29
    // February from 2000 are 2000, 2004 and 2008, so the withdrawal is 2009.
    const struct {
        const char* what;
        std::string body;
        std::vector<Record> records;
    } cases[] = {
        {"DTEND equal to DTSTART is one day",
         VEvent("DTSTART;VALUE=DATE:20210822\nDTEND;VALUE=DATE:20210822\nRRULE:FREQ=YEARLY\n"
                "SUMMARY:A\n"),
         {R(8, 22, false, 2021, kNone, "A")}},
        {"a bare date",
         VEvent("DTSTART:20210822\nDTEND:20210823\nRRULE:FREQ=YEARLY\nSUMMARY:A\n"),
         {R(8, 22, false, 2021, kNone, "A")}},
        {"a date start with a date-time end",
         VEvent("DTSTART;VALUE=DATE:20210822\nDTEND:20210822T100000\nRRULE:FREQ=YEARLY\n"
                "SUMMARY:A\n"),
         {R(8, 22, false, 2021, kNone, "A")}},
        {"midnight to midnight in its own zone",
         "BEGIN:VTIMEZONE\nTZID:Asia/Tokyo\nBEGIN:STANDARD\nDTSTART:19700101T000000\n"
         "TZOFFSETFROM:+0900\nTZOFFSETTO:+0900\nEND:STANDARD\nEND:VTIMEZONE\n" +
             VEvent("DTSTART;TZID=Asia/Tokyo:20210822T000000\n"
                    "DTEND;TZID=Asia/Tokyo:20210823T000000\nRRULE:FREQ=YEARLY\nSUMMARY:A\n"),
         {R(8, 22, false, 2021, kNone, "A")}},
        {"an end after midnight keeps that day",
         VEvent("DTSTART:20211231T220000\nDTEND:20220101T020000\nRRULE:FREQ=YEARLY\n"
                "SUMMARY:A\n"),
         {R(12, 31, false, 2021, kNone, "A"), R(1, 1, false, 2022, kNone, "A")}},
        {"several days",
         VEvent("DTSTART;VALUE=DATE:20210101\nDTEND;VALUE=DATE:20210104\n"
                "RRULE:FREQ=YEARLY;UNTIL=20301231\nSUMMARY:A\n"),
         {R(1, 1, false, 2021, 2031, "A"), R(1, 2, false, 2021, 2031, "A"),
          R(1, 3, false, 2021, 2031, "A")}},
        {"several days over New Year move the later years",
         VEvent("DTSTART;VALUE=DATE:20211231\nDURATION:P2D\nRRULE:FREQ=YEARLY;COUNT=2\n"
                "SUMMARY:A\n"),
         {R(12, 31, false, 2021, 2023, "A"), R(1, 1, false, 2022, 2024, "A")}},
        {"no day after the last year",
         VEvent("DTSTART;VALUE=DATE:99991231\nDURATION:P2D\nRRULE:FREQ=YEARLY\nSUMMARY:A\n"),
         {R(12, 31, false, 9999, kNone, "A")}},
        {"folded lines, one inside a two-byte letter",
         VEvent("DTSTART;VALUE=DA\n TE:20210822\nRRULE:FREQ=YEARLY\nSUMMARY:\xD0\x94\xD0\n"
                " \xB5\xD0\xBD\xD1\x8C\n"),
         {R(8, 22, false, 2021, kNone, "День")}},
        {"UNTIL in UTC the evening before keeps the last date",
         VEvent("DTSTART;VALUE=DATE:20150101\nRRULE:FREQ=YEARLY;UNTIL=20181231T210000Z\n"
                "SUMMARY:A\n"),
         {R(1, 1, false, 2015, 2020, "A")}},
        {"UNTIL in UTC more than 14 hours before does not",
         VEvent("DTSTART;VALUE=DATE:20150101\nRRULE:FREQ=YEARLY;UNTIL=20181231T095959Z\n"
                "SUMMARY:A\n"),
         {R(1, 1, false, 2015, 2019, "A")}},
        {"UNTIL as a date includes that date",
         VEvent("DTSTART;VALUE=DATE:20100509\nRRULE:FREQ=YEARLY;UNTIL=20200509\nSUMMARY:A\n") +
             VEvent("DTSTART;VALUE=DATE:20100509\nRRULE:FREQ=YEARLY;UNTIL=20200508\nSUMMARY:B\n"),
         {R(5, 9, false, 2010, 2021, "A"), R(5, 9, false, 2010, 2020, "B")}},
        {"a floating UNTIL counts the time of day",
         VEvent("DTSTART:20100509T100000\nRRULE:FREQ=YEARLY;UNTIL=20200509T095959\n"
                "SUMMARY:A\n"),
         {R(5, 9, false, 2010, 2020, "A")}},
        {"UNTIL before DTSTART still has DTSTART",
         VEvent("DTSTART;VALUE=DATE:20100509\nRRULE:FREQ=YEARLY;UNTIL=20000101\nSUMMARY:A\n"),
         {R(5, 9, false, 2010, 2011, "A")}},
        {"COUNT",
         VEvent("DTSTART;VALUE=DATE:20200101\nRRULE:FREQ=YEARLY;COUNT=3\nSUMMARY:A\n"),
         {R(1, 1, false, 2020, 2023, "A")}},
        {"COUNT on 29 February counts leap years",
         VEvent("DTSTART;VALUE=DATE:20000229\nRRULE:FREQ=YEARLY;COUNT=3\nSUMMARY:A\n"),
         {R(2, 29, false, 2000, 2009, "A")}},
        {"COUNT past the last year leaves no withdrawal",
         VEvent("DTSTART;VALUE=DATE:20000101\nRRULE:FREQ=YEARLY;COUNT=100000\nSUMMARY:A\n"),
         {R(1, 1, false, 2000, kNone, "A")}},
        {"BYMONTH and BYMONTHDAY of the start date, BYHOUR",
         VEvent("DTSTART:20200509T100000\nRRULE:FREQ=YEARLY;INTERVAL=1;BYMONTH=5;BYMONTHDAY=9;"
                "BYHOUR=10,12\nSUMMARY:A\n"),
         {R(5, 9, false, 2020, kNone, "A")}},
        {"our year of introduction kept aside",
         VEvent("DTSTART;VALUE=DATE:19700101\nRRULE:FREQ=YEARLY\nX-TAVORIN-INTRODUCED:1950\n"
                "SUMMARY:A\n") +
             VEvent("DTSTART;VALUE=DATE:19700101\nRRULE:FREQ=YEARLY\nX-TAVORIN-INTRODUCED:none\n"
                    "SUMMARY:B\n"),
         {R(1, 1, false, 1950, kNone, "A"), R(1, 1, false, kNone, kNone, "B")}},
        {"HOLIDAY in any case, among other categories",
         VEvent("DTSTART;VALUE=DATE:20200101\nRRULE:FREQ=YEARLY\nSUMMARY:A\n"
                "CATEGORIES:Work,hOlIdAy\n") +
             VEvent("DTSTART;VALUE=DATE:20200101\nRRULE:FREQ=YEARLY\nSUMMARY:B\n"
                    "CATEGORIES:Work\nCATEGORIES:Holiday\n") +
             VEvent("DTSTART;VALUE=DATE:20200101\nRRULE:FREQ=YEARLY\nSUMMARY:C\n"
                    "CATEGORIES:a\\,b, Holiday\n") +
             VEvent("DTSTART;VALUE=DATE:20200101\nRRULE:FREQ=YEARLY\nSUMMARY:D\n"
                    "CATEGORIES:Holidays,Work\n"),
         {R(1, 1, true, 2020, kNone, "A"), R(1, 1, true, 2020, kNone, "B"),
          R(1, 1, true, 2020, kNone, "C"), R(1, 1, false, 2020, kNone, "D")}},
        {"other components are not events",
         "BEGIN:VTODO\nDTSTART;VALUE=DATE:20200101\nSUMMARY:Todo\nEND:VTODO\n" +
             VEvent("DTSTART;VALUE=DATE:20200101\nRRULE:FREQ=YEARLY\nSUMMARY:A\n"),
         {R(1, 1, false, 2020, kNone, "A")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // On a UTC UNTIL in a calendar without a zone: 21:00 on 31 December is 3 hours before the
        // date of 1 January and keeps it, giving 2020, while 09:59:59 is a second more than 14
        // hours before and does not, giving 2019.
        const SourceRecords source = ReadICalendar(Calendar(c.body));
        EXPECT_EQ(source.records, c.records);
        // Empty lists are part of each case: these forms come in without a remark.
        EXPECT_EQ(source.skipped, std::vector<Note>{});
        EXPECT_EQ(source.notes, std::vector<Note>{});
    }
}

// Times in UTC or floating are the calendar's own wall time: X-WR-TIMEZONE,
// else its only VTIMEZONE. Without any zone a UTC time is taken as written,
// with a note. An UNTIL in UTC is compared with each start as an instant.
TEST(ICalendarImport, TimesInTheCalendarsZone) {
    const std::string moscow = "X-WR-TIMEZONE:Europe/Moscow\n";
    const std::string pacific = "X-WR-TIMEZONE:America/Los_Angeles\n";
    // Carries its zone as a VTIMEZONE and sets no X-WR-TIMEZONE, which tests the second source of
    // the calendar's zone.
    const std::string tokyo = "BEGIN:VTIMEZONE\nTZID:Asia/Tokyo\nBEGIN:STANDARD\n"
                              "DTSTART:19700101T000000\nTZOFFSETFROM:+0900\nTZOFFSETTO:+0900\n"
                              "END:STANDARD\nEND:VTIMEZONE\n";
    const std::string asWritten = "время в UTC взято как записано: в календаре не указан "
                                  "часовой пояс";
    // Moscow is three hours ahead, so 21:00 UTC on 7 March is midnight on the 8th; Vladivostok is
    // ten ahead, so 23:00 UTC on 6 January is 09:00 on the 7th. In the all-day cases the date
    // expected, 8 March, is that of the midnight nearest to the start, whether 00:00 UTC is 03:00
    // in Moscow or 16:00 the day before in Los Angeles.
    const struct {
        const char* what;
        std::string body;
        std::vector<Record> records;
        std::vector<Note> notes;
    } cases[] = {
        {"Outlook's all-day event in UTC is the one date it starts on in the zone",
         moscow + VEvent("DTSTART:20240307T210000Z\nDTEND:20240308T210000Z\n"
                         "X-MICROSOFT-CDO-ALLDAYEVENT:TRUE\nRRULE:FREQ=YEARLY\nSUMMARY:A\n"),
         {R(3, 8, false, 2024, kNone, "A")},
         {}},
        {"a morning event written in UTC the evening before",
         "X-WR-TIMEZONE:Asia/Vladivostok\n" +
             VEvent("DTSTART:20240106T230000Z\nDTEND:20240107T000000Z\nRRULE:FREQ=YEARLY\n"
                    "SUMMARY:A\n"),
         {R(1, 7, false, 2024, kNone, "A")},
         {}},
        {"the calendar's only VTIMEZONE",
         tokyo + VEvent("DTSTART:20210821T150000Z\nDTEND:20210822T150000Z\nRRULE:FREQ=YEARLY\n"
                        "SUMMARY:A\n"),
         {R(8, 22, false, 2021, kNone, "A")},
         {}},
        {"a floating time is the zone's wall time",
         moscow + VEvent("DTSTART:20210822T000000\nDTEND:20210823T000000\nRRULE:FREQ=YEARLY\n"
                         "SUMMARY:A\n"),
         {R(8, 22, false, 2021, kNone, "A")},
         {}},
        {"UTC without a zone is taken as written",
         VEvent("DTSTART:20210822T000000Z\nDTEND:20210823T000000Z\nRRULE:FREQ=YEARLY\n"
                "SUMMARY:A\n"),
         {R(8, 22, false, 2021, kNone, "A")},
         {{"A", asWritten}}},
        {"Outlook's all-day event at UTC midnight in a zone behind UTC",
         pacific + VEvent("DTSTART:20240308T000000Z\nDTEND:20240309T000000Z\n"
                          "X-MICROSOFT-CDO-ALLDAYEVENT:TRUE\nRRULE:FREQ=YEARLY\nSUMMARY:A\n"),
         {R(3, 8, false, 2024, kNone, "A")},
         {}},
        {"Outlook's all-day event at the local midnight in a zone behind UTC",
         pacific + VEvent("DTSTART:20240308T080000Z\nDTEND:20240309T080000Z\n"
                          "X-MICROSOFT-CDO-ALLDAYEVENT:TRUE\nRRULE:FREQ=YEARLY\nSUMMARY:A\n"),
         {R(3, 8, false, 2024, kNone, "A")},
         {}},
        {"Outlook's all-day event at UTC midnight in a zone ahead of UTC",
         moscow + VEvent("DTSTART:20240308T000000Z\nDTEND:20240309T000000Z\n"
                         "X-MICROSOFT-CDO-ALLDAYEVENT:TRUE\nRRULE:FREQ=YEARLY\nSUMMARY:A\n"),
         {R(3, 8, false, 2024, kNone, "A")},
         {}},
        {"an all-day flag without a zone takes the nearest midnight, one day",
         VEvent("DTSTART:20240307T210000Z\nDTEND:20240308T210000Z\n"
                "X-MICROSOFT-CDO-ALLDAYEVENT:TRUE\nRRULE:FREQ=YEARLY\nSUMMARY:A\n"),
         {R(3, 8, false, 2024, kNone, "A")},
         {{"A", asWritten}}},
        {"an all-day yearly rule ends by UTC UNTIL read in the calendar's zone",
         moscow + VEvent("DTSTART;VALUE=DATE:20190612\nRRULE:FREQ=YEARLY;UNTIL=20230611T120000Z\n"
                         "SUMMARY:A\n"),
         {R(6, 12, false, 2019, 2023, "A")},
         {}},
        {"the same in a zone behind UTC, a second before the local midnight",
         pacific + VEvent("DTSTART;VALUE=DATE:20190612\n"
                          "RRULE:FREQ=YEARLY;UNTIL=20230612T065959Z\nSUMMARY:A\n"),
         {R(6, 12, false, 2019, 2023, "A")},
         {}},
        {"and at the local midnight itself",
         pacific + VEvent("DTSTART;VALUE=DATE:20190612\n"
                          "RRULE:FREQ=YEARLY;UNTIL=20230612T070000Z\nSUMMARY:A\n"),
         {R(6, 12, false, 2019, 2024, "A")},
         {}},
        {"a calendar without a zone keeps the 14 hours' slack",
         VEvent("DTSTART;VALUE=DATE:20190612\nRRULE:FREQ=YEARLY;UNTIL=20230611T120000Z\n"
                "SUMMARY:A\n"),
         {R(6, 12, false, 2019, 2024, "A")},
         {}},
        {"a weekday rule ends by UTC UNTIL in the calendar's zone",
         moscow + VEvent("DTSTART;VALUE=DATE:20190602\n"
                         "RRULE:FREQ=YEARLY;BYMONTH=6;BYDAY=1SU;UNTIL=20230603T205959Z\n"
                         "SUMMARY:A\n"),
         {R(6, 2, false, 2019, 2020, "A"), R(6, 7, false, 2020, 2021, "A"),
          R(6, 6, false, 2021, 2022, "A"), R(6, 5, false, 2022, 2023, "A")},
         {{"A", "1SU/06, 2019-2022"}}},
        {"a UTC UNTIL before the start's instant ends the year before",
         VEvent("DTSTART;TZID=Europe/Moscow:20200315T180000\n"
                "RRULE:FREQ=YEARLY;UNTIL=20220314T205959Z\nSUMMARY:A\n"),
         {R(3, 15, false, 2020, 2022, "A")},
         {}},
        {"a UTC UNTIL at the start's very instant keeps that year",
         VEvent("DTSTART;TZID=Europe/Moscow:20200315T180000\n"
                "RRULE:FREQ=YEARLY;UNTIL=20220315T150000Z\nSUMMARY:A\n"),
         {R(3, 15, false, 2020, 2023, "A")},
         {}},
        {"a UTC UNTIL one second early in a zone behind UTC",
         VEvent("DTSTART;TZID=America/New_York:20200110T200000\n"
                "RRULE:FREQ=YEARLY;UNTIL=20230111T005959Z\nSUMMARY:A\n"),
         {R(1, 10, false, 2020, 2023, "A")},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The UNTIL cases turn on one second. In Los Angeles 12 June begins at 07:00 UTC: 06:59:59
        // ends the series with 2022, 07:00:00 keeps 2023. In New York a start at 20:00 on 10
        // January is 01:00 UTC on the 11th, so 00:59:59 drops that year. Without a zone, 12 hours
        // before midnight is within the 14 allowed.
        const SourceRecords source = ReadICalendar(Calendar(c.body));
        EXPECT_EQ(source.records, c.records);
        EXPECT_EQ(source.skipped, std::vector<Note>{});
        EXPECT_EQ(source.notes, c.notes);
    }
}

// One VEVENT a year, as public-holiday calendars publish them.
std::string Single(const char* name, const char* start, const char* end = nullptr) {
    // No RRULE is written, so these events reach the import as separate dates that it has to group
    // by name.
    std::string lines = "SUMMARY:" + std::string(name) + "\nDTSTART;VALUE=DATE:" + start + "\n";
    // Without an end the event lasts one day; with one, the date given is the first day no longer
    // covered.
    if (end != nullptr) {
        lines += "DTEND;VALUE=DATE:" + std::string(end) + "\n";
    }
    // The category makes the record a day off, which is why the expected records below have that
    // flag set.
    return VEvent(lines + "CATEGORIES:Holiday\n");
}

TEST(ICalendarImport, SingleEventsGroupedByName) {
    // Events of one name, trailing blanks aside, are joined by date, and years that follow each
    // other become one span: 2019, 2020 and 2021 give 2019 to 2022. A gap starts a new record: 2
    // May in 2015, 2016, 2018 and 2019 gives two. A 29 February seen in 2020 alone is not
    // stretched over common years. Names keep the order in which they first appear, so Easter
    // comes before Christmas.
    const struct {
        const char* what;
        std::string body;
        std::vector<Record> records;
        std::vector<Note> notes;
    } cases[] = {
        {"the same date every year",
         Single("Новый год", "20190101") + Single("Новый год ", "20200101") +
             Single("Новый год", "20210101"),
         {R(1, 1, true, 2019, 2022, "Новый год")},
         {}},
        {"one event a day, every year",
         Single("Каникулы", "20200101") + Single("Каникулы", "20200102") +
             Single("Каникулы", "20210102") + Single("Каникулы", "20210101"),
         {R(1, 1, true, 2020, 2022, "Каникулы"), R(1, 2, true, 2020, 2022, "Каникулы")},
         {}},
        {"one event over New Year, every year: each day in its own year",
         Single("Каникулы", "20201231", "20210102") + Single("Каникулы", "20211231", "20220102"),
         {R(12, 31, true, 2020, 2022, "Каникулы"), R(1, 1, true, 2021, 2023, "Каникулы")},
         {}},
        {"one event over New Year: 31 December of the one year, January of the next",
         Single("Каникулы", "20201231", "20210103"),
         {R(12, 31, true, 2020, 2021, "Каникулы"), R(1, 1, true, 2021, 2022, "Каникулы"),
          R(1, 2, true, 2021, 2022, "Каникулы")},
         {}},
        {"29 February only in its leap years",
         Single("Конец февраля", "20190228") + Single("Конец февраля", "20200228") +
             Single("Конец февраля", "20200229") + Single("Конец февраля", "20210228"),
         {R(2, 28, true, 2019, 2022, "Конец февраля"), R(2, 29, true, 2020, 2021, "Конец февраля")},
         {}},
        {"a date that moves: a record a year, and the rule named from three years",
         Single("Пасха", "20190428") + Single("Рождество", "20190107") +
             Single("Пасха", "20200419") + Single("Рождество", "20200107") +
             Single("Пасха", "20210502"),
         {R(4, 28, true, 2019, 2020, "Пасха"), R(4, 19, true, 2020, 2021, "Пасха"),
          R(5, 2, true, 2021, 2022, "Пасха"), R(1, 7, true, 2019, 2021, "Рождество")},
         {{"Пасха", "pascha, 2019-2021"}}},
        {"two years name no rule",
         Single("Радуница", "20240514") + Single("Радуница", "20250429"),
         {R(5, 14, true, 2024, 2025, "Радуница"), R(4, 29, true, 2025, 2026, "Радуница")},
         {{"Радуница", kMovesByYear + ", 2024-2025"}}},
        {"one year: that year's records only",
         Single("Пасха", "20240505"),
         {R(5, 5, true, 2024, 2025, "Пасха")},
         {}},
        {"a day added in the last year only: that year's record",
         Single("Новый год", "20190101") + Single("Новый год", "20200101") +
             Single("Новый год", "20200102"),
         {R(1, 1, true, 2019, 2021, "Новый год"), R(1, 2, true, 2020, 2021, "Новый год")},
         {{"Новый год", kMovesByYear + ", 2019-2020"}}},
        {"a day added: exactly the years the source holds it",
         Single("Новый год", "20190101") + Single("Новый год", "20200101") +
             Single("Новый год", "20200102") + Single("Новый год", "20210101") +
             Single("Новый год", "20210102"),
         {R(1, 1, true, 2019, 2022, "Новый год"), R(1, 2, true, 2020, 2022, "Новый год")},
         {}},
        {"a day dropped: exactly the years the source holds it",
         Single("Каникулы", "20190101") + Single("Каникулы", "20190102") +
             Single("Каникулы", "20200101") + Single("Каникулы", "20200102") +
             Single("Каникулы", "20210101"),
         {R(1, 1, true, 2019, 2022, "Каникулы"), R(1, 2, true, 2019, 2021, "Каникулы")},
         {}},
        {"a holiday of some years of the source's span has those years",
         Single("A", "20190101") + Single("A", "20200101") + Single("A", "20210101") +
             Single("A", "20220101") + Single("B", "20200301") + Single("B", "20210301"),
         {R(1, 1, true, 2019, 2023, "A"), R(3, 1, true, 2020, 2022, "B")},
         {}},
        {"a holiday of a single year of the span has that year",
         Single("A", "20190101") + Single("A", "20200101") + Single("A", "20210101") +
             Single("Выборы", "20200913"),
         {R(1, 1, true, 2019, 2022, "A"), R(9, 13, true, 2020, 2021, "Выборы")},
         {}},
        {"two runs of years, two records",
         Single("A", "20150501") + Single("A", "20160501") + Single("A", "20170501") +
             Single("A", "20180501") + Single("A", "20190501") + Single("A", "20150502") +
             Single("A", "20160502") + Single("A", "20180502") + Single("A", "20190502"),
         {R(5, 1, true, 2015, 2020, "A"), R(5, 2, true, 2015, 2017, "A"),
          R(5, 2, true, 2018, 2020, "A")},
         {}},
        {"a day missing in a year between: the records of its years",
         Single("A", "20190501") + Single("A", "20190502") + Single("A", "20200501") +
             Single("A", "20210501") + Single("A", "20210502"),
         {R(5, 1, true, 2019, 2022, "A"), R(5, 2, true, 2019, 2020, "A"),
          R(5, 2, true, 2021, 2022, "A")},
         {{"A", kMovesByYear + ", 2019-2021"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SourceRecords source = ReadICalendar(Calendar(c.body));
        EXPECT_EQ(source.records, c.records);
        EXPECT_EQ(source.skipped, std::vector<Note>{});
        // The moving rule is named from three years of dates on; two years give the general remark
        // with their span, and a single year gives none.
        EXPECT_EQ(source.notes, c.notes);
    }
}

// A yearly rule on the n-th weekday of a month: a record a year (the years
// a run of one), from DTSTART to UNTIL or COUNT, else to the year given.
TEST(ICalendarImport, WeekdayRulesBecomeARecordAYear) {
    // Takes the part of the rule after FREQ=YEARLY. Further properties go after SUMMARY and must
    // end with LF.
    const auto weekday = [](const std::string& start, const std::string& rule,
                            const std::string& more = "") {
        return VEvent("DTSTART;VALUE=DATE:" + start + "\nRRULE:FREQ=YEARLY;" + rule +
                      "\nSUMMARY:A\n" + more);
    };
    // The start counts towards COUNT even off the rule: 1 January and the first Sunday of October
    // use up a COUNT of 2, and the note's years cover the rule's own date alone. A February with
    // five Sundays needs a leap year that has the 1st on a Sunday, which 2032 and 2060 do. With
    // two days a year, 6 October falls in 2024 and again in 2025, so those join into one record.
    const struct {
        const char* what;
        std::string body;
        std::vector<Record> records;
        // The whole text of the one note expected: the rule in the model's notation, the years it
        // gave, and any limit that cut it.
        std::string note;
    } cases[] = {
        {"the first Sunday of October, COUNT",
         weekday("20241006", "BYMONTH=10;BYDAY=1SU;COUNT=3"),
         {R(10, 6, false, 2024, 2025, "A"), R(10, 5, false, 2025, 2026, "A"),
          R(10, 4, false, 2026, 2027, "A")},
         "1SU/10, 2024-2026"},
        {"UNTIL",
         weekday("20241006", "BYMONTH=10;BYDAY=1SU;UNTIL=20251231"),
         {R(10, 6, false, 2024, 2025, "A"), R(10, 5, false, 2025, 2026, "A")},
         "1SU/10, 2024-2025"},
        {"UNTIL the day before the last date",
         weekday("20241006", "BYMONTH=10;BYDAY=1SU;UNTIL=20251004"),
         {R(10, 6, false, 2024, 2025, "A")},
         "1SU/10, 2024-2024"},
        {"no end: to the year given, said in the report",
         weekday("20241006", "BYMONTH=10;BYDAY=1SU"),
         {R(10, 6, false, 2024, 2025, "A"), R(10, 5, false, 2025, 2026, "A"),
          R(10, 4, false, 2026, 2027, "A"), R(10, 3, false, 2027, 2028, "A")},
         "1SU/10, 2024-2027 (у правила нет конца: записи по 2027 год)"},
        {"the last Sunday of August",
         weekday("20240825", "BYMONTH=8;BYDAY=-1SU;COUNT=2"),
         {R(8, 25, false, 2024, 2025, "A"), R(8, 31, false, 2025, 2026, "A")},
         "-1SU/08, 2024-2025"},
        {"the second Sunday of May by BYSETPOS",
         weekday("20240512", "BYMONTH=5;BYDAY=SU;BYSETPOS=2;COUNT=2"),
         {R(5, 12, false, 2024, 2025, "A"), R(5, 11, false, 2025, 2026, "A")},
         "2SU/05, 2024-2025"},
        {"DTSTART off the rule counts as the first",
         weekday("20240101", "BYMONTH=10;BYDAY=1SU;COUNT=2"),
         {R(1, 1, false, 2024, 2025, "A"), R(10, 6, false, 2024, 2025, "A")},
         "1SU/10, 2024-2024"},
        {"a fifth Sunday of February: only the years that have one",
         weekday("20200101", "BYMONTH=2;BYDAY=5SU;COUNT=3"),
         {R(1, 1, false, 2020, 2021, "A"), R(2, 29, false, 2032, 2033, "A"),
          R(2, 29, false, 2060, 2061, "A")},
         "5SU/02, 2020-2060"},
        {"two days a year, a day off",
         weekday("20241006", "BYMONTH=10;BYDAY=1SU;COUNT=2",
                 "DTEND;VALUE=DATE:20241008\nCATEGORIES:HOLIDAY\n"),
         {R(10, 6, true, 2024, 2026, "A"), // 6 October in both years: one record
          R(10, 7, true, 2024, 2025, "A"), R(10, 5, true, 2025, 2026, "A")},
         "1SU/10, 2024-2025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second argument is the last year for a rule without an end. Rules with COUNT or
        // UNTIL go past it where they have to, as the case that reaches 2060 shows.
        const SourceRecords source = ReadICalendar(Calendar(c.body), 2027);
        EXPECT_EQ(source.records, c.records);
        EXPECT_EQ(source.skipped, std::vector<Note>{});
        EXPECT_EQ(source.notes, (std::vector<Note>{{"A", c.note}}));
    }
}

// At most 1,000 years of records, told; every date the model's rule gives.
TEST(ICalendarImport, AWeekdayRuleAsFarAsUntilGoesIsCut) {
    const SourceRecords source = ReadICalendar(
        Calendar(VEvent("DTSTART;VALUE=DATE:20241006\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=1SU;"
                        "UNTIL=99991231\nSUMMARY:A\n")));
    // 2024 to 3023 is 1,000 years with both ends counted. The expected dates come from the model's
    // own expansion, so the import has to agree with it year by year.
    const FeastExpansion expected = ExpandMovingRule(ParseMovingRule("1SU/10"), 2024, 3023);
    // The loop below indexes both lists by the expected size, so a difference in length must stop
    // the test here.
    ASSERT_EQ(source.records.size(), expected.records.size());
    for (std::size_t i = 0; i < expected.records.size(); ++i) {
        const FeastYears& years = expected.records[i];
        EXPECT_EQ(source.records[i],
                  R(years.month, years.day, false, years.introduced, years.withdrawn, "A"));
    }
    EXPECT_EQ(source.notes,
              (std::vector<Note>{{"A", "1SU/10, 2024-3023 (записи не больше чем на 1000 лет)"}}));
}

// Rules of a month's days over 1,000 years each: past a million days from
// rules, the next is skipped rather than the memory taken.
TEST(ICalendarImport, WeekdayRulesGiveAtMostAMillionRecords) {
    std::string events;
    // From 6 October up to 6 November is 31 days, and over 1,000 years that is 31,000 for each
    // event. Thirty-two events make 992,000; the thirty-third would make 1,023,000 and pass the
    // million. Distinct names keep them apart and show which one was refused.
    for (int i = 0; i < 33; ++i) {
        events += VEvent("DTSTART;VALUE=DATE:20241006\nDTEND;VALUE=DATE:20241106\n"
                         "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=1SU;UNTIL=99991231\nSUMMARY:A" +
                         std::to_string(i) + "\n");
    }
    const SourceRecords source = ReadICalendar(Calendar(events));
    EXPECT_EQ(
        source.skipped,
        (std::vector<Note>{{"A32", "правила по дням недели дали бы больше миллиона записей"}}));
    // One note for each rule that was taken; the refused one appears among the skipped instead.
    EXPECT_EQ(source.notes.size(), 32u);
}

TEST(ICalendarImport, EventsARecordCannotHold) {
    // Holds the start alone, in spite of its name: each case adds its own rule. The date is the
    // second Sunday of May 2020, so the weekday cases fail for their rule and not for their start.
    const std::string yearly = "DTSTART;VALUE=DATE:20200510\n";
    // The two reasons part here: a rule whose date moves, and one that does not come exactly once
    // a year. The length limit counts days with the end left out: 10 May to 11 June is 32 and
    // refused, 10 May to 10 June is 31 and kept.
    const ReadCase cases[] = {
        {"every Sunday of a month",
         VEvent(yearly + "RRULE:FREQ=YEARLY;BYMONTH=5;BYDAY=SU\nSUMMARY:A\n"),
         {},
         {{"A", kMoves}},
         {}},
        {"a weekday of every month",
         VEvent(yearly + "RRULE:FREQ=YEARLY;BYDAY=2SU\nSUMMARY:A\n"),
         {},
         {{"A", kMoves}},
         {}},
        {"a rule on another date",
         VEvent(yearly + "RRULE:FREQ=YEARLY;BYMONTH=6\nSUMMARY:A\n"),
         {},
         {{"A", kMoves}},
         {}},
        {"a rule on the last day of the month",
         VEvent(yearly + "RRULE:FREQ=YEARLY;BYMONTH=5;BYMONTHDAY=-1\nSUMMARY:A\n"),
         {},
         {{"A", kMoves}},
         {}},
        {"monthly",
         VEvent(yearly + "RRULE:FREQ=MONTHLY\nSUMMARY:A\n"),
         {},
         {{"A", kNotYearly}},
         {}},
        {"every other year",
         VEvent(yearly + "RRULE:FREQ=YEARLY;INTERVAL=2\nSUMMARY:A\n"),
         {},
         {{"A", kNotYearly}},
         {}},
        {"BYMONTHDAY alone falls every month",
         VEvent(yearly + "RRULE:FREQ=YEARLY;BYMONTHDAY=10\nSUMMARY:A\n"),
         {},
         {{"A", kNotYearly}},
         {}},
        {"two months",
         VEvent(yearly + "RRULE:FREQ=YEARLY;BYMONTH=5,11\nSUMMARY:A\n"),
         {},
         {{"A", kNotYearly}},
         {}},
        {"another calendar scale",
         VEvent(yearly + "RRULE:RSCALE=HEBREW;FREQ=YEARLY\nSUMMARY:A\n"),
         {},
         {{"A", kMoves}},
         {}},
        {"no SUMMARY",
         VEvent(yearly + "RRULE:FREQ=YEARLY\n"),
         {},
         {{"(без названия)", "нет названия"}},
         {}},
        {"longer than a month",
         VEvent(yearly + "DTEND;VALUE=DATE:20200611\nRRULE:FREQ=YEARLY\nSUMMARY:A\n"),
         {},
         {{"A", "длится больше 31 дня"}},
         {}},
        {"a year-long single event",
         VEvent("DTSTART;VALUE=DATE:20240101\nDTEND;VALUE=DATE:20250101\nSUMMARY:Год семьи\n"),
         {},
         {{"Год семьи", "длится больше 31 дня"}},
         {}},
        {"a whole month is kept",
         VEvent(yearly + "DTEND;VALUE=DATE:20200610\nRRULE:FREQ=YEARLY\nSUMMARY:A\n"),
         [] {
             // Written out by loops and called on the spot: 22 days of May and 9 of June make the
             // 31 that are still allowed.
             std::vector<Record> days;
             for (int day = 10; day <= 31; ++day) {
                 days.push_back(R(5, day, false, 2020, kNone, "A"));
             }
             for (int day = 1; day <= 9; ++day) {
                 days.push_back(R(6, day, false, 2020, kNone, "A"));
             }
             return days;
         }(),
         {},
         {}},
        {"cancelled",
         VEvent(yearly + "STATUS:CANCELLED\nRRULE:FREQ=YEARLY\nSUMMARY:A\n"),
         {},
         {{"A", "событие отменено (STATUS:CANCELLED)"}},
         {}},
        {"the same UID twice: both kept",
         VEvent("UID:same\n" + yearly + "RRULE:FREQ=YEARLY\nSUMMARY:A\n") +
             VEvent("UID:same\nDTSTART;VALUE=DATE:20200601\nRRULE:FREQ=YEARLY\nSUMMARY:B\n"),
         {R(5, 10, false, 2020, kNone, "A"), R(6, 1, false, 2020, kNone, "B")},
         {},
         {{"B", "UID same повторяется в источнике"}}},
    };
    ExpectRead(cases);
}

// EXDATE, RDATE and an override of one occurrence (RECURRENCE-ID, the same
// UID) change the series' years: the records are split around a year left
// out, and an occurrence added or moved is a record of its own year.
TEST(ICalendarImport, ExceptionsAndMovedOccurrencesSplitTheYears) {
    // Start and name under a fixed UID, without a rule. Overrides in the cases refer to their
    // series by this UID, and a case about a foreign override uses another.
    const std::string yearly = "UID:s1\nDTSTART;VALUE=DATE:20200510\nSUMMARY:A\n";
    const std::string alone = "меняет повторение события, которого в календаре нет "
                              "(RECURRENCE-ID без события с тем же UID)";
    // Leaving out 2023 ends one record with withdrawal 2023 and starts the next in 2024. Excluded
    // occurrences still use up COUNT: four from 2020 without the first and last leave 2021 and
    // 2022. For a span over New Year, excluding 31 December 2022 takes 1 January 2023 with it. In
    // the weekday case 2025 is excluded and 2026 moved to 3 October, yet the note gives the rule's
    // full span.
    const ReadCase cases[] = {
        {"EXDATE splits an endless rule",
         VEvent(yearly + "RRULE:FREQ=YEARLY\nEXDATE;VALUE=DATE:20230510\n"),
         {R(5, 10, false, 2020, 2023, "A"), R(5, 10, false, 2024, kNone, "A")},
         {},
         {}},
        {"EXDATE of the first and of the last year, two in one property",
         VEvent(yearly + "RRULE:FREQ=YEARLY;COUNT=4\nEXDATE;VALUE=DATE:20200510,20230510\n"),
         {R(5, 10, false, 2021, 2023, "A")},
         {},
         {}},
        {"EXDATE on a day the rule does not fall on changes nothing",
         VEvent(yearly + "RRULE:FREQ=YEARLY\nEXDATE;VALUE=DATE:20230511\n"),
         {R(5, 10, false, 2020, kNone, "A")},
         {},
         {}},
        {"EXDATE in UTC, the calendar's zone ahead of UTC",
         "X-WR-TIMEZONE:Europe/Moscow\n" +
             VEvent("DTSTART:20200509T210000Z\nDTEND:20200510T210000Z\n"
                    "X-MICROSOFT-CDO-ALLDAYEVENT:TRUE\nRRULE:FREQ=YEARLY\n"
                    "EXDATE:20220509T210000Z\nSUMMARY:A\n"),
         {R(5, 10, false, 2020, 2022, "A"), R(5, 10, false, 2023, kNone, "A")},
         {},
         {}},
        {"a span over New Year loses each day's own year",
         VEvent("DTSTART;VALUE=DATE:20211231\nDURATION:P2D\nRRULE:FREQ=YEARLY;COUNT=3\n"
                "EXDATE;VALUE=DATE:20221231\nSUMMARY:A\n"),
         {R(12, 31, false, 2021, 2022, "A"), R(12, 31, false, 2023, 2024, "A"),
          R(1, 1, false, 2022, 2023, "A"), R(1, 1, false, 2024, 2025, "A")},
         {},
         {}},
        {"RDATE adds a record of its year; one on an occurrence adds nothing",
         VEvent(yearly + "RRULE:FREQ=YEARLY;UNTIL=20251231\n"
                         "RDATE;VALUE=DATE:20210601,20220510\n"),
         {R(5, 10, false, 2020, 2026, "A"), R(6, 1, false, 2021, 2022, "A")},
         {},
         {}},
        {"an override moves one year to its new date, its own name and flag",
         VEvent("UID:s1\nRECURRENCE-ID;VALUE=DATE:20210510\nDTSTART;VALUE=DATE:20210511\n"
                "SUMMARY:A moved\nCATEGORIES:HOLIDAY\n") +
             VEvent(yearly + "RRULE:FREQ=YEARLY\n"),
         {R(5, 10, false, 2020, 2021, "A"), R(5, 10, false, 2022, kNone, "A"),
          R(5, 11, true, 2021, 2022, "A moved")},
         {},
         {}},
        {"an override without a name keeps the series' name",
         VEvent(yearly + "RRULE:FREQ=YEARLY;COUNT=3\n") +
             VEvent("UID:s1\nRECURRENCE-ID;VALUE=DATE:20210510\n"
                    "DTSTART;VALUE=DATE:20210512\n"),
         {R(5, 10, false, 2020, 2021, "A"), R(5, 10, false, 2022, 2023, "A"),
          R(5, 12, false, 2021, 2022, "A")},
         {},
         {}},
        {"a cancelled occurrence is left out",
         VEvent(yearly + "RRULE:FREQ=YEARLY\n") +
             VEvent("UID:s1\nRECURRENCE-ID;VALUE=DATE:20210510\nDTSTART;VALUE=DATE:20210510\n"
                    "STATUS:CANCELLED\nSUMMARY:A\n"),
         {R(5, 10, false, 2020, 2021, "A"), R(5, 10, false, 2022, kNone, "A")},
         {},
         {}},
        {"an override of no series in the calendar",
         VEvent(yearly + "RRULE:FREQ=YEARLY\n") +
             VEvent("UID:other\nRECURRENCE-ID;VALUE=DATE:20210510\n"
                    "DTSTART;VALUE=DATE:20210511\nSUMMARY:B\n"),
         {R(5, 10, false, 2020, kNone, "A")},
         {{"B", alone}},
         {}},
        {"an override in lower case, its name folded, before its series",
         VEvent("UID:s1\nrecurrence-i\n d;VALUE=DATE:20210510\nDTSTART;VALUE=DATE:20210511\n"
                "SUMMARY:A\n") +
             VEvent(yearly + "RRULE:FREQ=YEARLY;COUNT=3\n"),
         {R(5, 10, false, 2020, 2021, "A"), R(5, 10, false, 2022, 2023, "A"),
          R(5, 11, false, 2021, 2022, "A")},
         {},
         {}},
        {"the same after its series is told, not lost",
         VEvent(yearly + "RRULE:FREQ=YEARLY;COUNT=3\n") +
             VEvent("UID:s1\nrecurrence-i\n d;VALUE=DATE:20210510\n"
                    "DTSTART;VALUE=DATE:20210511\nSUMMARY:B\n"),
         {R(5, 10, false, 2020, 2023, "A")},
         {{"B", alone}},
         {}},
        {"an override of this and the following occurrences is not held",
         VEvent(yearly + "RRULE:FREQ=YEARLY\n") +
             VEvent("UID:s1\nRECURRENCE-ID;RANGE=THISANDFUTURE;VALUE=DATE:20210510\n"
                    "DTSTART;VALUE=DATE:20210511\nSUMMARY:B\n"),
         {R(5, 10, false, 2020, kNone, "A")},
         {{"B", "изменение этого и следующих повторений (RANGE=THISANDFUTURE) не переносится"}},
         {}},
        {"a weekday rule: EXDATE still counts, an override moves",
         VEvent("UID:w\nDTSTART;VALUE=DATE:20241006\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=1SU;"
                "COUNT=3\nEXDATE;VALUE=DATE:20251005\nSUMMARY:A\n") +
             VEvent("UID:w\nRECURRENCE-ID;VALUE=DATE:20261004\nDTSTART;VALUE=DATE:20261003\n"
                    "SUMMARY:A\n"),
         {R(10, 6, false, 2024, 2025, "A"), R(10, 3, false, 2026, 2027, "A")},
         {},
         {{"A", "1SU/10, 2024-2026"}}},
        {"EXRULE is still only told",
         VEvent(yearly + "RRULE:FREQ=YEARLY\nEXRULE:FREQ=YEARLY;COUNT=1\n"),
         {R(5, 10, false, 2020, kNone, "A")},
         {},
         {{"A", "исключающее правило (EXRULE) не переносится: взято правило без него"}}},
    };
    ExpectRead(cases);
}

// A single event's RDATE is another date of its name, and an EXDATE of its
// start leaves that date out: which years they get is the grouping's.
TEST(ICalendarImport, ASingleEventsExtraDatesAreItsOwn) {
    const SourceRecords source = ReadICalendar(
        Calendar(VEvent("UID:a\nDTSTART;VALUE=DATE:20240308\nRDATE;VALUE=DATE:20240309\n"
                        "SUMMARY:A\n") +
                 VEvent("UID:b\nDTSTART;VALUE=DATE:20240401\nEXDATE;VALUE=DATE:20240401\n"
                        "RDATE;VALUE=DATE:20240402\nSUMMARY:B\n")));
    // Years are left out of the comparison on purpose, as they depend on the grouping; name, month
    // and day show which dates came in.
    std::vector<std::tuple<std::string, int, int>> dates;
    for (const Record& record : source.records) {
        dates.emplace_back(record.name, record.month, record.day);
    }
    // The extra date joins A's own start, while B loses its start to the exclusion and keeps the
    // extra date alone.
    EXPECT_EQ(dates, (std::vector<std::tuple<std::string, int, int>>{
                         {"A", 3, 8}, {"A", 3, 9}, {"B", 4, 2}}));
    EXPECT_EQ(source.notes, std::vector<Note>{});
}

// A finite rule that is once a year or one run of days, however it is
// written, comes in as its dates; an endless one only when it is yearly.
TEST(ICalendarImport, FiniteRulesThatAreYearlyOrSingleBecomeTheirDates) {
    // Takes the complete rule, FREQ included, because the frequency is what these cases vary.
    const auto rule = [](const std::string& start, const std::string& rrule,
                         const std::string& more = "") {
        return VEvent("DTSTART;VALUE=DATE:" + start + "\nRRULE:" + rrule + "\nSUMMARY:A\n" + more);
    };
    // The beginning of the note for a rule turned into dates; the span of years follows. Rules
    // recognised as plainly yearly get no such note.
    const std::string expanded = "правило развёрнуто по датам, ";
    // Eight days from 28 December run to 4 January, so each record has the year its own day falls
    // in. The UTC end at 12:00 on 3 January is 15:00 in Moscow, after that day began, so the 3rd
    // stays. Forty days running pass the month allowed, and the first of three months in a row is
    // neither yearly nor one run.
    const ReadCase cases[] = {
        {"every twelfth month, endless, is yearly",
         rule("20200510", "FREQ=MONTHLY;INTERVAL=12"),
         {R(5, 10, false, 2020, kNone, "A")},
         {},
         {}},
        {"every twelfth month, COUNT",
         rule("20200510", "FREQ=MONTHLY;INTERVAL=12;COUNT=3"),
         {R(5, 10, false, 2020, 2023, "A")},
         {},
         {}},
        {"the last day of December is 31 December",
         rule("20231231", "FREQ=YEARLY;BYMONTH=12;BYMONTHDAY=-1"),
         {R(12, 31, false, 2023, kNone, "A")},
         {},
         {}},
        {"the last day of February, COUNT: its dates",
         rule("20230228", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1;COUNT=3"),
         {R(2, 28, false, 2023, 2024, "A"), R(2, 29, false, 2024, 2025, "A"),
          R(2, 28, false, 2025, 2026, "A")},
         {},
         {{"A", expanded + "2023-2025"}}},
        {"eight days running over New Year",
         rule("20241228", "FREQ=DAILY;COUNT=8"),
         {R(12, 28, false, 2024, 2025, "A"), R(12, 29, false, 2024, 2025, "A"),
          R(12, 30, false, 2024, 2025, "A"), R(12, 31, false, 2024, 2025, "A"),
          R(1, 1, false, 2025, 2026, "A"), R(1, 2, false, 2025, 2026, "A"),
          R(1, 3, false, 2025, 2026, "A"), R(1, 4, false, 2025, 2026, "A")},
         {},
         {{"A", expanded + "2024-2025"}}},
        {"one week",
         rule("20240308", "FREQ=WEEKLY;COUNT=1"),
         {R(3, 8, false, 2024, 2025, "A")},
         {},
         {{"A", expanded + "2024-2024"}}},
        {"every twelfth month on the second Sunday",
         rule("20240512", "FREQ=MONTHLY;INTERVAL=12;BYDAY=2SU;COUNT=2"),
         {R(5, 12, false, 2024, 2025, "A"), R(5, 11, false, 2025, 2026, "A")},
         {},
         {{"A", expanded + "2024-2025"}}},
        {"daily to a UTC UNTIL read in the calendar's zone, an EXDATE inside",
         "X-WR-TIMEZONE:Europe/Moscow\n" +
             rule("20240101", "FREQ=DAILY;UNTIL=20240103T120000Z", "EXDATE;VALUE=DATE:20240102\n"),
         {R(1, 1, false, 2024, 2025, "A"), R(1, 3, false, 2024, 2025, "A")},
         {},
         {{"A", expanded + "2024-2024"}}},
        {"daily for longer than a month is still refused",
         rule("20240101", "FREQ=DAILY;COUNT=40"),
         {},
         {{"A", kNotYearly}},
         {}},
        {"three months in a year are still refused",
         rule("20240101", "FREQ=MONTHLY;COUNT=3"),
         {},
         {{"A", kNotYearly}},
         {}},
        {"an endless daily rule is still refused",
         rule("20240101", "FREQ=DAILY"),
         {},
         {{"A", kNotYearly}},
         {}},
    };
    ExpectRead(cases);
}

TEST(ICalendarImport, EveryCalendarOfTheText) {
    // Two complete calendars one after the other in a single text; stopping after the first
    // END:VCALENDAR would lose B.
    const std::string text =
        Calendar(VEvent("DTSTART;VALUE=DATE:20200101\nRRULE:FREQ=YEARLY\nSUMMARY:A\n")) +
        Calendar(VEvent("DTSTART;VALUE=DATE:20200102\nRRULE:FREQ=YEARLY\nSUMMARY:B\n"));
    EXPECT_EQ(ReadICalendar(text).records, (std::vector<Record>{R(1, 1, false, 2020, kNone, "A"),
                                                                R(1, 2, false, 2020, kNone, "B")}));
}

TEST(ICalendarImport, BadSourcesFailTheWholeImport) {
    // A real export, so that the cases cut short start from text known to be readable whole.
    const std::string exported = WriteICalendar({Make(1, 1, true, kNone, kNone, u"Новый год"),
                                                 Make(1, 7, true, kNone, kNone, u"Рождество")},
                                                "", kStamp)
                                     .text;
    const std::string notCalendar = "не календарь iCalendar";
    // Cutting 15 octets removes exactly END:VCALENDAR and its CR LF. The image header is given
    // with its length of 16, because a plain literal would end at the first zero byte. When no
    // event can be read, the import fails as a whole with the first event's fault, named by its
    // title or else by its UID.
    const struct {
        const char* what;
        std::string text;
        std::string message; // a part of it
    } cases[] = {
        {"empty", "", notCalendar},
        {"plain text", "Новый год, 1 января\n", notCalendar},
        {"cut off", exported.substr(0, exported.size() / 2), notCalendar},
        {"cut off before END:VCALENDAR", exported.substr(0, exported.size() - 15), notCalendar},
        {"binary", std::string("\x89PNG\r\n\x1A\n\x00\x00\x00\rIHDR", 16), "нулевые байты"},
        {"binary without NUL", "\xFF\xD8\xFF\xE0\x10JFIF\x01\x02\xFE\xFF\xC0", notCalendar},
        {"an event outside a calendar", "BEGIN:VEVENT\r\nDTSTART:20200101\r\nEND:VEVENT\r\n",
         notCalendar},
        {"no events", Calendar("BEGIN:VTODO\nSUMMARY:x\nEND:VTODO\n"), "в календаре нет событий"},
        {"no event readable, named by its UID", Calendar(VEvent("UID:x-1\n")),
         "событие с UID x-1: нет даты начала"},
        {"no event readable, the first one's fault",
         Calendar(VEvent("DTSTART:20211301\nSUMMARY:A\n") + VEvent("SUMMARY:B\n")),
         "событие «A»: неверная дата начала"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const SourceRecords source = ReadICalendar(c.text);
            // Reached when nothing was thrown; the number of records helps to see what was made of
            // the text.
            ADD_FAILURE() << "no error; " << source.records.size() << " records";
        } catch (const SourceError& error) {
            // Looks for a part of the message, so the wording around it may differ. An exception
            // of another type is not caught here and fails the test.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// A calendar in Windows-1251 is refused at once, naming the first line that
// is not UTF-8, rather than read event by event into wrong names; read as
// Windows-1251 it gives its names.
TEST(ICalendarImport, ACalendarNotInUtf8IsRefusedUnlessReadAsWindows1251) {
    const std::string text = Calendar(VEvent("DTSTART;VALUE=DATE:19920612\nRRULE:FREQ=YEARLY\n") +
                                      VEvent("DTSTART;VALUE=DATE:20200101\nRRULE:FREQ=YEARLY\n"
                                             "SUMMARY:" +
                                             Utf16ToCp1251(u"Новый год").value() + "\n"));
    try {
        ReadICalendar(text);
        // Without this the test would pass silently if the text were accepted.
        ADD_FAILURE() << "read";
    } catch (const SourceError& error) {
        EXPECT_STREQ(error.what(), "текст не в кодировке UTF-8 (строка 11)");
    }
    // The same bytes with the encoding stated: the name must now come back in UTF-8.
    const SourceRecords source = ReadSource(text, SourceFormat::ICalendar, SourceEncoding::Cp1251);
    ASSERT_EQ(source.records.size(), 1u); // the first has no name
    EXPECT_EQ(source.records[0].name, "Новый год");
}

// libical takes a long line in many pieces: the name comes back whole, a
// character split between pieces included.
TEST(ICalendarImport, AVeryLongLineComesBackWhole) {
    std::string name;
    for (int i = 0; i < 40000; ++i) {
        // Both pieces take two octets, so the name is 80,000 octets on one line that is not
        // folded, with two-octet letters spread along it.
        name += i % 3 == 0 ? "ж" : "ab";
    }
    const SourceRecords source = ReadICalendar(
        Calendar(VEvent("DTSTART;VALUE=DATE:20200101\nRRULE:FREQ=YEARLY\nSUMMARY:" + name + "\n")));
    ASSERT_EQ(source.records.size(), 1u);
    // Comparing the whole text shows a lost, repeated or broken character at any place, which its
    // length alone would not.
    EXPECT_EQ(source.records[0].name, name);
}

// An event that cannot be read is skipped with what is wrong with it; the
// rest of the calendar comes in.
TEST(ICalendarImport, AnOddEventIsSkippedWithItsReason) {
    // Placed before and after the odd event, so that the test shows reading goes on past it as
    // well as up to it.
    const std::string good = VEvent("DTSTART;VALUE=DATE:20200101\nRRULE:FREQ=YEARLY\nSUMMARY:A\n");
    const struct {
        const char* what;
        std::string lines;
        std::string reason; // its start
    } cases[] = {
        {"no DTSTART", "", "нет даты начала"},
        {"30 February", "DTSTART;VALUE=DATE:20210230\n", "неверная дата начала"},
        {"month 13", "DTSTART:20211301\n", "неверная дата начала"},
        {"hour 25", "DTSTART:20210822T250000\n", "неверная дата начала"},
        {"year 0", "DTSTART;VALUE=DATE:00000101\n", "неверная дата начала"},
        {"DTSTART libical cannot read", "DTSTART:20210822T1000\n", "не читается DTSTART"},
        {"DTEND libical cannot read", "DTSTART;VALUE=DATE:20210822\nDTEND;VALUE=DATE:soon\n",
         "не читается DTEND"},
        {"COUNT=0", "DTSTART;VALUE=DATE:20210822\nRRULE:FREQ=YEARLY;COUNT=0\n",
         "не читается RRULE"},
        {"BYEASTER", "DTSTART;VALUE=DATE:20210404\nRRULE:FREQ=YEARLY;BYEASTER=0\n",
         "не читается RRULE"},
        {"bad DTEND", "DTSTART;VALUE=DATE:20210822\nDTEND;VALUE=DATE:20210231\n",
         "неверная дата окончания"},
        {"end before start", "DTSTART;VALUE=DATE:20210822\nDTEND;VALUE=DATE:20210821\n",
         "окончание раньше начала"},
        {"negative DURATION", "DTSTART;VALUE=DATE:20210822\nDURATION:-P1D\n",
         "окончание раньше начала"},
        {"bad UNTIL", "DTSTART;VALUE=DATE:20210822\nRRULE:FREQ=YEARLY;UNTIL=20211301\n",
         "неверная дата в UNTIL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SourceRecords source =
            ReadICalendar(Calendar(good + VEvent(c.lines + "SUMMARY:Плохое\n") + good));
        // Both good events come back as records of their own, although they are identical; nothing
        // is merged.
        EXPECT_EQ(source.records, (std::vector<Record>{R(1, 1, false, 2020, kNone, "A"),
                                                       R(1, 1, false, 2020, kNone, "A")}));
        // The lines below read the first entry, so there has to be exactly one.
        ASSERT_EQ(source.skipped.size(), 1u);
        EXPECT_EQ(source.skipped[0].subject, "Плохое");
        // Only the beginning is compared, because further detail may follow the reason.
        EXPECT_TRUE(source.skipped[0].reason.starts_with(c.reason)) << source.skipped[0].reason;
    }
}

} // namespace
} // namespace tavorin
