/*
 * Checks the path from source text to planned list changes: a path's extension picks a format, a
 * reader turns text into records, and PlanImport compares those records with an EventList. The
 * resulting plan holds events to add, lines to extend, skips, notes and, per record, an outcome
 * whose index points into one of those vectors. Small builders supply records, sources and
 * Windows-1251 lists, so most tests feed PlanImport directly and bypass the readers. Expected
 * texts are matched in full, which makes the Russian messages part of the tested behaviour.
 * PlanImport leaves the list alone; a test that needs the result stored appends the planned events
 * itself.
 */
#include "exchange/errors.h"
#include "exchange/import.h"
#include "exchange/table.h"
#include "model/base/cp1251.h"
#include "model/file/event_line.h"
#include "tests/exchange/exchange_support.h"

#include <gtest/gtest.h>

namespace tavorin::test {
namespace {

// The last extension alone decides, whatever its case: "h.csv.bak" ends in .bak and gives nothing.
// A bare "csv" has no dot, and ".csv" has nothing before its dot, so neither counts as a table.
TEST(SourceFormatOf, ByExtensionInAnyCase) {
    const struct {
        const char* path;
        std::optional<SourceFormat> format;
    } cases[] = {
        {"a.ics", SourceFormat::ICalendar},
        {"dir/b.ICS", SourceFormat::ICalendar},
        {"c.ical", SourceFormat::ICalendar},
        {"d.Ifb", SourceFormat::ICalendar},
        {"e.csv", SourceFormat::Csv},
        {"f.CsV", SourceFormat::Csv},
        {"all.json", SourceFormat::Json},
        {"ALL.JSON", SourceFormat::Json},
        {"g.txt", std::nullopt},
        {"csv", std::nullopt},
        {"h.csv.bak", std::nullopt},
        {".csv", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SourceFormatOf(c.path), c.format) << c.path;
    }
}

// Conversion is all or nothing: "a😀" gives no result at all, although its first character would
// fit. Malformed UTF-8 fails the same way as a character the code page lacks, so a caller can't
// tell the two apart from the result.
TEST(Utf8ToCp1251, ConvertsWhatWindows1251HoldsOnly) {
    const struct {
        const char* name;
        // The two malformed rows fail differently. In C4 E5 the lead byte is followed by E5, which
        // is outside the continuation range 80 to BF; D0 alone promises a second byte that never
        // comes.
        std::string utf8;
        std::optional<std::string> cp1251;
    } cases[] = {
        {"ASCII", "RUS", "RUS"},
        {"Cyrillic", "Ёж", std::string("\xA8\xE6")},
        {"euro sign", "€", std::string("\x88")},
        {"empty", "", ""},
        {"CJK", "日本", std::nullopt},
        {"beyond the BMP", "a😀", std::nullopt},
        {"not UTF-8", "\xC4\xE5", std::nullopt},
        {"cut sequence", "\xD0", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251) << c.name;
    }
}

// ReadSource has to hand the text to the reader of the stated format and let its SourceError
// through. The format is not guessed from the content: the same CSV text that reads well as Csv
// throws when passed as Json.
TEST(ReadSource, TablesGoToTheirReaders) {
    const std::string text = "month,day,country,name\r\n5,9,RUS,x\r\n";
    // Comparing with the direct reader's records keeps this test about the dispatch; what ReadCsv
    // makes of the text is not judged here.
    EXPECT_EQ(ReadSource(text, SourceFormat::Csv).records, ReadCsv(text).records);
    EXPECT_THROW(ReadSource("no header here", SourceFormat::Csv), SourceError);
    const std::string json = R"([{"month":5,"day":9,"country":"RUS","name":"x"}])";
    EXPECT_EQ(ReadSource(json, SourceFormat::Json).records, ReadJson(json).records);
    EXPECT_THROW(ReadSource(text, SourceFormat::Json), SourceError);
}

// Builds a record that is not a day off. The introduced year is the first one the event occurs in,
// while the withdrawn year is the first one it no longer does: 2024 and 2027 mean 2024 to 2026. A
// missing year leaves that end open.
Record Rec(int month, int day, std::string country, std::string name,
           std::optional<int> introduced = std::nullopt,
           std::optional<int> withdrawn = std::nullopt) {
    // The initialisation is positional, with the day-off flag between country and introduced, and
    // the name last although the parameters have it fourth. Reordering Record's fields would have
    // to be followed here.
    return {month, day, std::move(country), false, introduced, withdrawn, std::move(name)};
}

// The two empty lists are what the source itself skipped and noted, in that order. With no places
// set either, the reasons in the plan come without a "строка N: " prefix.
SourceRecords SourceOf(std::vector<Record> records) {
    return {std::move(records), {}, {}};
}

EventList ListOf(const std::string& utf8Lines) {
    return EventList::FromBytes(Cp1251(utf8Lines));
}

using Kind = RecordOutcome::Kind;

// What PlanImport makes of `record` alone: the reason it gives for skipping
// it ("" when it adds it), and the outcome it tells.
struct Alone {
    std::string reason;
    // Stays empty unless the plan holds exactly one outcome, so a missing or doubled outcome fails
    // the comparison instead of passing unnoticed.
    std::optional<RecordOutcome> outcome;
    bool operator==(const Alone&) const = default;
};

// The list has no records and the options are defaults, so neither a duplicate nor an overriding
// country can affect the answer: the result depends on the record's own fields.
Alone PlanAlone(const Record& record) {
    const ImportPlan plan = PlanImport(ListOf("ALL\r\n"), SourceOf({record}), {});
    // The reason is taken from the first skip, if there is one; an added record leaves the vector
    // empty, and front() on that would be undefined.
    Alone alone{plan.skipped.empty() ? std::string() : plan.skipped.front().reason, {}};
    if (plan.outcomes.size() == 1) {
        alone.outcome = plan.outcomes.front();
    }
    return alone;
}

// GoogleTest finds this overload by argument-dependent lookup and uses it in failure messages, so
// a mismatch shows the reason and the outcome instead of raw bytes. It must stay in the namespace
// of Alone to be found.
void PrintTo(const Alone& alone, std::ostream* out) {
    *out << '"' << alone.reason << "\" ";
    if (alone.outcome) {
        PrintTo(*alone.outcome, out);
    } else {
        *out << "no single outcome";
    }
}

// The rows fix the order of the checks as well as their wording: country, then the characters of
// the name, then blank name, month and day, then the year range, and last whether the event occurs
// at all. A record with several faults reports the first one only, so moving a check changes the
// messages of the combined rows at the end.
TEST(PlanImport, SkipsWhatTheDialogWouldRefuseWithItsOwnWords) {
    const struct {
        const char* name;
        // For 29 February, 2097 and 2100 leave the years 2097, 2098 and 2099, none of them a leap
        // year, so the record never occurs. Without years the same date is accepted, and 30
        // February is refused against a maximum of 29.
        Record record;
        // A name's refusal lists each missing character once, in order of appearance: "Tag 日本 日"
        // gives "日 本". The date follows as day.month, padded to two digits but not cut: 123 and
        // 1333333333 print whole. Years are shown inclusively, so withdrawn 2027 reads
        // "2024-2026", withdrawn 2024 alone reads "по 2023", and a single year joins the date as
        // "09.05.2024".
        std::string reason;
        // The kind is coarser than the reason: blank name, bad month and bad day share
        // EntryRefused, while wrong length, foreign characters and control characters in the
        // country share CountryRefused.
        Kind kind;
    } cases[] = {
        {"a fine record", Rec(5, 9, "RUS", "День Победы"), "", Kind::Added},
        {"29 February", Rec(2, 29, "RUS", "x"), "", Kind::Added},
        {"country of two", Rec(5, 9, "RU", "x"), "Название страны должно состоять из 3 символов",
         Kind::CountryRefused},
        {"country of four", Rec(5, 9, "RUSS", "x"), "Название страны должно состоять из 3 символов",
         Kind::CountryRefused},
        {"no country", Rec(5, 9, "", "x"), "Название страны должно состоять из 3 символов",
         Kind::CountryRefused},
        {"country blanks trimmed first", Rec(5, 9, " RU ", "x"),
         "Название страны должно состоять из 3 символов", Kind::CountryRefused},
        {"country outside Windows-1251", Rec(5, 9, "日本国", "x"),
         "в коде страны есть символы вне Windows-1251", Kind::CountryRefused},
        {"country with a line break", Rec(5, 9, "R\nS", "x"),
         "в коде страны есть управляющие символы", Kind::CountryRefused},
        {"name outside Windows-1251: the characters and the date", Rec(5, 9, "RUS", "Tag 日本 日"),
         "в названии есть символы вне Windows-1251: 日 本 (09.05)", Kind::NameRefused},
        {"a lone year's date", Rec(5, 9, "RUS", "Tag 日", 2024, 2025),
         "в названии есть символы вне Windows-1251: 日 (09.05.2024)", Kind::NameRefused},
        {"a run of years", Rec(5, 9, "RUS", "Tag 日", 2024, 2027),
         "в названии есть символы вне Windows-1251: 日 (09.05, 2024-2026)", Kind::NameRefused},
        {"from a year on", Rec(5, 9, "RUS", "Tag 日", 2024),
         "в названии есть символы вне Windows-1251: 日 (09.05, с 2024)", Kind::NameRefused},
        {"up to a year", Rec(5, 9, "RUS", "Tag 日", std::nullopt, 2024),
         "в названии есть символы вне Windows-1251: 日 (09.05, по 2023)", Kind::NameRefused},
        {"a refused name's date that two digits cannot hold", Rec(1333333333, 123, "RUS", "Tag 日"),
         "в названии есть символы вне Windows-1251: 日 (123.1333333333)", Kind::NameRefused},
        {"a look-alike does not save the rest", Rec(5, 9, "RUS", "oʻ 日"),
         "в названии есть символы вне Windows-1251: 日 (09.05)", Kind::NameRefused},
        {"name with a line break", Rec(5, 9, "RUS", "two\nlines"),
         "в названии есть управляющие символы", Kind::NameRefused},
        {"name with a tab", Rec(5, 9, "RUS", "a\tb"), "в названии есть управляющие символы",
         Kind::NameRefused},
        {"blank name", Rec(5, 9, "RUS", "  "), "Введите название события", Kind::EntryRefused},
        {"no month", Rec(0, 9, "RUS", "x"), "Укажите месяц", Kind::EntryRefused},
        {"month 13", Rec(13, 9, "RUS", "x"), "Укажите месяц", Kind::EntryRefused},
        // Near the int's end: refused like 13, read without overflow first.
        {"a month no int arithmetic holds", Rec(1333333333, 9, "RUS", "x"), "Укажите месяц",
         Kind::EntryRefused},
        {"no day", Rec(5, 0, "RUS", "x"), "Укажите день", Kind::EntryRefused},
        {"day 32", Rec(5, 32, "RUS", "x"), "Укажите день", Kind::EntryRefused},
        {"31 April", Rec(4, 31, "RUS", "x"),
         "Для выбранного месяца максимальное количество дней=30", Kind::EntryRefused},
        {"30 February", Rec(2, 30, "RUS", "x"),
         "Для выбранного месяца максимальное количество дней=29", Kind::EntryRefused},
        {"year 0", Rec(5, 9, "RUS", "x", 0), "год вне 1..9999", Kind::YearOutside},
        {"year 10000", Rec(5, 9, "RUS", "x", std::nullopt, 10000), "год вне 1..9999",
         Kind::YearOutside},
        {"withdrawn when introduced", Rec(5, 9, "RUS", "x", 2000, 2000),
         "не наступает ни в одном году", Kind::NeverOccurs},
        {"29 February of no leap year", Rec(2, 29, "RUS", "x", 2097, 2100),
         "не наступает ни в одном году", Kind::NeverOccurs},
        // In the dialog's order: the country first, then the name, the month...
        {"bad country and bad name", Rec(5, 9, "RU", "日"),
         "Название страны должно состоять из 3 символов", Kind::CountryRefused},
        {"bad name and bad month", Rec(13, 9, "RUS", "日"),
         "в названии есть символы вне Windows-1251: 日 (09.13)", Kind::NameRefused},
        {"bad month and bad year", Rec(13, 9, "RUS", "x", 0), "Укажите месяц", Kind::EntryRefused},
    };
    for (const auto& c : cases) {
        // Index 0 serves both results, since a lone record is the first entry of either the added
        // or the skipped events. The name streamed after it identifies the failing row.
        EXPECT_EQ(PlanAlone(c.record), (Alone{c.reason, RecordOutcome{c.kind, 0}})) << c.name;
    }
}

// A character Windows-1251 lacks but a look-alike of it holds comes in as
// that look-alike, told; what Windows-1251 holds itself stays as it is.
TEST(PlanImport, LookAlikesStandForWhatWindows1251Lacks) {
    // Each pair is told once, in order of first appearance: "ʼaʼb′" has the apostrophe letter
    // twice but yields "ʼ → ', ′ → '".
    const std::string replaced = "в названии знаки вне Windows-1251 заменены похожими: ";
    const struct {
        const char* what;
        std::string name;
        std::string stored; // UTF-8
        std::string note;   // "" for none
    } cases[] = {
        {"Uzbek turned comma", "koʻchirilgan kun", "ko'chirilgan kun", replaced + "ʻ → '"},
        {"apostrophe letter, twice, and a prime", "ʼaʼb′", "'a'b'", replaced + "ʼ → ', ′ → '"},
        {"hyphen, figure dash, minus", "a‐b‒c−d", "a-b-c-d", replaced + "‐ → -, ‒ → -, − → -"},
        {"a narrow no-break space", "1\u202Fмая", "1 мая", replaced + "\u202F →  "},
        {"quotes and dashes Windows-1251 holds are kept", "«Он’с» – ‘д’ — к", "«Он’с» – ‘д’ — к",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportPlan plan =
            PlanImport(ListOf("ALL\r\n"), SourceOf({Rec(9, 1, "UZB", c.name)}), {});
        // Comparing with an empty vector, instead of asking empty(), makes a failure print the
        // unexpected notes.
        EXPECT_EQ(plan.skipped, std::vector<Note>{});
        // Has to stop the test on failure, since the next line reads the first added event.
        ASSERT_EQ(plan.added.size(), 1u);
        EXPECT_EQ(plan.added.front().name, Cp1251(c.stored));
        // The note's subject is the name as the source wrote it, not the stored one, so a reader
        // can find the entry in the source.
        const std::vector<Note> notes =
            c.note.empty() ? std::vector<Note>{} : std::vector<Note>{{c.name, c.note}};
        EXPECT_EQ(plan.notes, notes);
    }
}

// Blanks around country and name are trimmed silently, while a shortened name earns a note that
// carries the full original. Day off and years pass through unchanged.
TEST(PlanImport, AddsTheRecordAsTheDialogWouldStoreIt) {
    // The limit is 30 characters. "Международный день защиты" takes 25, and a blank with "детей"
    // would make 31, so the cut falls before that word.
    const std::string longName = "Международный день защиты детей и подростков"; // 44 characters
    const SourceRecords source = SourceOf({
        {5, 9, " RUS ", false, 1945, std::nullopt, "  День Победы "},
        {6, 1, "ALL", true, std::nullopt, 2030, longName},
        {6, 2, "ALL", false, std::nullopt, std::nullopt, "abcdefghijklmnopqrstuvwxyz123 5678"},
    });
    const ImportPlan plan = PlanImport(ListOf("RUS\r\n"), source, {});
    EXPECT_EQ(plan.added,
              (std::vector<Event>{
                  MakeEvent(5, 9, "RUS", false, 1945, std::nullopt, "День Победы"),
                  // Cut at the last word that fits (CutName).
                  MakeEvent(6, 1, "ALL", true, std::nullopt, 2030, "Международный день защиты"),
                  MakeEvent(6, 2, "ALL", false, std::nullopt, std::nullopt,
                            "abcdefghijklmnopqrstuvwxyz123"),
              }));
    EXPECT_EQ(plan.notes,
              (std::vector<Note>{
                  {longName, "название сокращено до 30 символов"},
                  {"abcdefghijklmnopqrstuvwxyz123 5678", "название сокращено до 30 символов"},
              }));
    EXPECT_TRUE(plan.skipped.empty());
}

// A long name is cut where a reader would cut it: no half word, no
// parenthesis left open.
TEST(CutName, AtAWordOrBeforeAnAsideThatDoesNotFit) {
    const struct {
        const char* name;
        const char* cut;
    } cases[] = {
        {"Радуница (по календарю православной церкви)", "Радуница"},
        {"День (Х) Победы советского народа в войне", "День (Х) Победы советского"},
        {"Международный день защиты детей и подростков", "Международный день защиты"},
        {"День согласия и примирения, праздник", "День согласия и примирения"},
        {"День матери — последнее воскресенье", "День матери — последнее"},
        {"День матери в последнее — воскресенье", "День матери в последнее"},
        {"Ровно тридцать символов в имени", "Ровно тридцать символов в"},
        {"Ровно тридцать символов в нём. И ещё", "Ровно тридцать символов в нём."},
        {"abcdefghijklmnopqrstuvwxyz123 5678", "abcdefghijklmnopqrstuvwxyz123"},
        {"Одно_слово_длиннее_тридцати_символов", "Одно_слово_длиннее_тридцати_си"},
        {"(Всё название в скобках и не помещается)", "(Всё название в скобках и не"},
        {"  Короткое  ", "Короткое"},
        {"Ровно тридцать символов в нём.", "Ровно тридцать символов в нём."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cut works on Windows-1251, where one byte is one character. In UTF-8 each Cyrillic
        // letter takes two bytes, so the size check below would measure something else.
        const std::string cut = CutName(Cp1251(c.name));
        EXPECT_EQ(Cp1251ToUtf8(cut), c.cut);
        EXPECT_LE(cut.size(), kMaxTypedName);
    }
}

// The options win over the record in both fields: BLR becomes "Укр", and both events become days
// off although Rec made them otherwise. The country keeps the case it was given in.
TEST(PlanImport, OptionsGiveEveryRecordTheirCountryAndDayOff) {
    const SourceRecords source = SourceOf({Rec(5, 9, "", "a"), Rec(5, 9, "BLR", "b")});
    const ImportPlan plan = PlanImport(ListOf("ALL\r\n"), source, {"Укр", true});
    EXPECT_EQ(plan.added, (std::vector<Event>{
                              MakeEvent(5, 9, "Укр", true, std::nullopt, std::nullopt, "a"),
                              MakeEvent(5, 9, "Укр", true, std::nullopt, std::nullopt, "b"),
                          }));
}

// The editor's box: a record naming its country keeps it; the fallback is
// checked only when a record needs it, and then refused once.
TEST(PlanImport, TheOtherwiseCountryIsForRecordsNamingNone) {
    const struct {
        const char* name;
        std::vector<Record> records;
        std::string otherwise;
        // Empty in the refused row although the second record names RUS: a refused fallback that
        // is needed stops the whole plan, not just the records that lean on it.
        std::vector<std::string> countries; // of the records added
        std::string refusal;
    } cases[] = {
        {"one names none", {Rec(5, 9, " ", "a"), Rec(5, 9, "BLR", "b")}, "KAZ", {"KAZ", "BLR"}, ""},
        {"all name theirs", {Rec(5, 9, "RUS", "a")}, "X", {"RUS"}, ""},
        {"a refused fallback needed",
         {Rec(5, 9, "", "a"), Rec(5, 9, "RUS", "b")},
         "X",
         {},
         "Название страны должно состоять из 3 символов"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImportOptions options;
        options.otherwiseCountry = c.otherwise;
        const ImportPlan plan = PlanImport(ListOf("ALL\r\n"), SourceOf(c.records), options);
        std::vector<std::string> countries;
        for (const Event& event : plan.added) {
            countries.push_back(event.country);
        }
        EXPECT_EQ(countries, c.countries);
        EXPECT_EQ(plan.countryRefusal, c.refusal);
    }
    // The country of the options still decides every record's.
    ImportOptions both;
    both.country = "UKR";
    both.otherwiseCountry = "KAZ";
    const ImportPlan plan =
        PlanImport(ListOf("ALL\r\n"), SourceOf({Rec(5, 9, "", "a"), Rec(5, 9, "RUS", "b")}), both);
    ASSERT_EQ(plan.added.size(), 2u);
    EXPECT_EQ(plan.added[0].country, "UKR");
    EXPECT_EQ(plan.added[1].country, "UKR");
}

// Two records are the same event when date, country and name agree, ignoring case and outer
// blanks, and they share a year in which both occur. The day-off flag plays no part: the list's
// "Новый год" is a day off, the source's is not, and it is still a duplicate.
TEST(PlanImport, SkipsWhatTheListOrTheSourceAlreadyHolds) {
    // The last line ends with withdrawal year 2005, so it covers 1996 to 2004. A source record
    // from 2005 on shares no year with it and is new. It does not extend the line either, because
    // their day-off flags differ.
    const EventList list = ListOf("05 09 RUS 1 1945      День Победы\r\n" // line 0: not a record
                                  "01 01 ALL 1           Новый год\r\n"
                                  "\r\n"
                                  "5  01 RUS 0           not loadable\r\n"
                                  "03 08 ALL 0           Женский день\r\n"
                                  "11 07 RUS 1 1996 2005 День согласия\r\n");
    // Records are also compared with those already planned from this source, so order matters: the
    // 2010 record repeats the one from 2005 added two places earlier. "день победы" withdrawn in
    // year 1 is reported as never occurring, since that check comes before the search for repeats.
    const SourceRecords source = SourceOf({
        Rec(1, 1, "ALL", "  НОВЫЙ ГОД "),                 // the list's, other case and blanks
        Rec(3, 8, "all", "женский день", 1966),           // the list's, within its years
        Rec(5, 9, "RUS", "День Победы"),                  // only on line 0: new
        Rec(5, 1, "RUS", "not loadable"),                 // only on a line that does not load
        Rec(5, 9, "rus", "день победы", std::nullopt, 1), // the source's own, never occurring
        Rec(5, 9, "RUS", "ДЕНЬ ПОБЕДЫ"),                  // the source's own
        Rec(11, 7, "RUS", "День согласия", 2005),         // the list's event, in later years
        Rec(11, 7, "RUS", "День согласия", 2000, 2003),   // the list's, within its years
        Rec(11, 7, "RUS", "День согласия", 2010),         // the one before it, later: overlap
    });
    const ImportPlan plan = PlanImport(list, source, {});
    EXPECT_EQ(plan.added,
              (std::vector<Event>{MakeEvent(5, 9, "RUS", false, {}, {}, "День Победы"),
                                  MakeEvent(5, 1, "RUS", false, {}, {}, "not loadable"),
                                  MakeEvent(11, 7, "RUS", false, 2005, {}, "День согласия")}));
    // The subjects are trimmed but keep the source's own case, and the skips stand in source
    // order.
    EXPECT_EQ(plan.skipped, (std::vector<Note>{
                                {"НОВЫЙ ГОД", "такое событие уже есть в списке"},
                                {"женский день", "такое событие уже есть в списке"},
                                {"день победы", "не наступает ни в одном году"},
                                {"ДЕНЬ ПОБЕДЫ", "повторяет событие источника"},
                                {"День согласия", "такое событие уже есть в списке"},
                                {"День согласия", "повторяет событие источника"},
                            }));
    // Record by record, in the source's order, each pointing at what the plan says of it.
    EXPECT_EQ(plan.outcomes, (std::vector<RecordOutcome>{
                                 {Kind::AlreadyInList, 0},
                                 {Kind::AlreadyInList, 1},
                                 {Kind::Added, 0},
                                 {Kind::Added, 1},
                                 {Kind::NeverOccurs, 2},
                                 {Kind::RepeatsSource, 3},
                                 {Kind::Added, 2},
                                 {Kind::AlreadyInList, 4},
                                 {Kind::RepeatsSource, 5},
                             }));
}

// The day-off counterpart of Rec. Both years must be passed, with {} for an open end, because the
// tests using it turn on how the years meet.
Record Off(int month, int day, std::string country, std::string name, std::optional<int> introduced,
           std::optional<int> withdrawn) {
    Record record = Rec(month, day, std::move(country), std::move(name), introduced, withdrawn);
    record.dayOff = true;
    return record;
}

// A year that follows directly on a record of the list moves that record's
// withdrawal year on; anything else is a record of its own.
TEST(PlanImport, ContinuesTheListsRecordsOverTheYearsThatFollow) {
    // Each trailing number is the line's index in the list, the one a LineChange refers to. A
    // withdrawal year of 2025 on a record introduced in 2024 means it occurs in 2024 alone.
    const EventList list = ListOf("RUS\r\n"
                                  "01 02 BLR 1 2024 2025 Новый год\r\n"          // 1
                                  "05 14 BLR 1 2024 2025 Радуница\r\n"           // 2
                                  "11 01 RUS 0 2024 2025 Рабочая суббота\r\n"    // 3
                                  "12 17 KAZ 1      2022 День Независимости\r\n" // 4
                                  "03 08 ALL 1 2020 2025 Женский день\r\n");     // 5
    // Extending needs the same date, country, name and day-off flag, and an introduced year equal
    // to the line's withdrawal year. "Радуница" in 2026 misses 2025 by one year, and "День
    // Независимости" returns in 2024 after ending in 2022, so both are added and noted. The RUS
    // record leaves the ALL line alone, since lengthening that would alter it for other countries
    // too.
    const SourceRecords source = SourceOf({
        Off(1, 2, "BLR", "новый год", 2025, 2026),        // the next year: extends line 1
        Off(1, 2, "BLR", "Новый год", 2026, 2027),        // and the year after it, the same line
        Off(4, 29, "BLR", "Радуница", 2025, 2026),        // another date: a record
        Off(5, 14, "BLR", "Радуница", 2026, 2027),        // the date again a year later: a record
        Off(11, 1, "RUS", "Рабочая суббота", 2025, 2026), // another flag: a record
        Off(12, 17, "KAZ", "День Независимости", 2024, 2025), // after a withdrawal: noted
        Off(3, 8, "RUS", "Женский день", 2025, 2026),         // ALL's record: not the country's
    });
    const ImportPlan plan = PlanImport(list, source, {});
    // Two records fold into one change: the first moves the withdrawal from 2025 to 2026, and the
    // second matches that new year and moves it to 2027. This works only if each record is
    // compared with the line as already extended. The list's spelling "Новый год" survives the
    // source's lower case.
    EXPECT_EQ(plan.extended,
              (std::vector<LineChange>{{1, Cp1251("01 02 BLR 1 2024 2027 Новый год")}}));
    EXPECT_EQ(plan.added, (std::vector<Event>{
                              MakeEvent(4, 29, "BLR", true, 2025, 2026, "Радуница"),
                              MakeEvent(5, 14, "BLR", true, 2026, 2027, "Радуница"),
                              MakeEvent(11, 1, "RUS", true, 2025, 2026, "Рабочая суббота"),
                              MakeEvent(12, 17, "KAZ", true, 2024, 2025, "День Независимости"),
                              MakeEvent(3, 8, "RUS", true, 2025, 2026, "Женский день"),
                          }));
    // The first two outcomes share index 0 because both point at the same entry of extended; the
    // count for added events starts at 0 separately.
    EXPECT_EQ(plan.outcomes, (std::vector<RecordOutcome>{
                                 {Kind::Extended, 0},
                                 {Kind::Extended, 0},
                                 {Kind::Added, 0},
                                 {Kind::Added, 1},
                                 {Kind::Added, 2},
                                 {Kind::Added, 3},
                                 {Kind::Added, 4},
                             }));
    EXPECT_TRUE(plan.skipped.empty());
    // A record coming back after the list's ended is told, with the year it ended.
    EXPECT_EQ(plan.notes, (std::vector<Note>{{"Радуница", "в списке отменён с 2025"},
                                             {"День Независимости", "в списке отменён с 2022"}}));

    // A record with no first year follows on nothing; one with no last year
    // leaves the list's record without one.
    const ImportPlan endless = PlanImport(
        list,
        SourceOf({Off(1, 2, "BLR", "Новый год", 2025, {}), Off(5, 14, "BLR", "Радуница", {}, {})}),
        {});
    // An open end clears the withdrawal column to blanks, which keeps the name in its place on the
    // line.
    EXPECT_EQ(endless.extended,
              (std::vector<LineChange>{{1, Cp1251("01 02 BLR 1 2024      Новый год")}}));
    // "Радуница" without years covers every year, so it overlaps the list's 2024 and counts as
    // already there instead of extending the line.
    EXPECT_EQ(endless.outcomes,
              (std::vector<RecordOutcome>{{Kind::Extended, 0}, {Kind::AlreadyInList, 0}}));
}

// A country's view shows the list's ALL records: an event equal to one of
// them (in a year both occur) is in the list for that country already.
TEST(PlanImport, AnEventTheCountrySeesThroughAllIsInTheList) {
    const EventList list = ListOf("RUS\r\n"
                                  "01 01 ALL 1           Новый год\r\n"
                                  "05 01 ALL 1 1992 2000 Первомай\r\n");
    const SourceRecords source = SourceOf({
        Rec(1, 1, "", "Новый год"),          // the country's, seen through ALL
        Rec(5, 1, "", "Первомай", 1995),     // years shared with the ALL record
        Rec(5, 1, "", "Первомай", 2001),     // none shared: new
        Rec(1, 1, "ALL", "новый год", 2000), // made the country's by the option
    });
    ImportOptions options;
    options.country = "RUS";
    const ImportPlan plan = PlanImport(list, source, options);
    EXPECT_EQ(plan.added,
              (std::vector<Event>{MakeEvent(5, 1, "RUS", false, 2001, {}, "Первомай")}));
    EXPECT_EQ(plan.skipped.size(), 3u);
    for (const Note& skipped : plan.skipped) {
        EXPECT_EQ(skipped.reason, "такое событие уже есть в списке") << skipped.subject;
    }
    // Without a country option the record stays with ALL and meets the list's ALL record directly,
    // so it is a duplicate on that path as well.
    ImportOptions none;
    const ImportPlan own = PlanImport(list, SourceOf({Rec(1, 1, "ALL", "новый год", 2000)}), none);
    EXPECT_TRUE(own.added.empty());
}

TEST(PlanImport, TheSameSourceTwiceAddsNothingTheSecondTime) {
    const SourceRecords source =
        SourceOf({Rec(5, 9, "RUS", "a"), Rec(6, 12, "RUS", "b"), Rec(13, 1, "RUS", "bad month")});
    EventList list = ListOf("RUS\r\n");
    const ImportPlan first = PlanImport(list, source, {});
    ASSERT_EQ(first.added.size(), 2u);
    // Applies the plan by hand, through the stored line format. The second run therefore also
    // shows that an event written as a line still matches the record it came from.
    for (const Event& event : first.added) {
        list.append(LineFromEvent(event));
    }
    const ImportPlan second = PlanImport(list, source, {});
    EXPECT_TRUE(second.added.empty());
    // The invalid record is refused for the same reason on both runs, since it never reached the
    // list.
    EXPECT_EQ(second.skipped, (std::vector<Note>{{"a", "такое событие уже есть в списке"},
                                                 {"b", "такое событие уже есть в списке"},
                                                 {"bad month", "Укажите месяц"}}));
}

// A table of records as a list holds them (an export of every record) comes
// back whole: a record that never occurs and a long name are kept, and noted;
// what is still skipped or noted names the record's place.
TEST(PlanImport, RecordsAsStoredComeBackAsTheyStand) {
    const std::string longName = "Международный день защиты детей и подростков"; // 44 characters
    SourceRecords source = SourceOf({
        Rec(11, 7, "RUS", "Никогда", 2000, 1990), // withdrawn before it was introduced
        Rec(2, 29, "RUS", "Не високосный", 2097, 2100),
        Rec(6, 1, "ALL", longName),
        Rec(13, 1, "RUS", "Плохой месяц"),
        Rec(5, 9, "RUS", "Победа"),
        Rec(5, 9, "RUS", "ПОБЕДА"),
    });
    // Places run parallel to the records, one text for each in the same order, and prefix the
    // reason in skips and notes.
    source.places = {"строка 2", "строка 3", "строка 4", "строка 5", "строка 6", "строка 7"};
    source.asStored = true;
    const ImportPlan plan = PlanImport(ListOf("ALL\r\n"), source, {});
    EXPECT_EQ(plan.added, (std::vector<Event>{
                              MakeEvent(11, 7, "RUS", false, 2000, 1990, "Никогда"),
                              MakeEvent(2, 29, "RUS", false, 2097, 2100, "Не високосный"),
                              MakeEvent(6, 1, "ALL", false, {}, {}, longName),
                              MakeEvent(5, 9, "RUS", false, {}, {}, "Победа"),
                          }));
    // A repeat names two places: its own, "строка 7", and that of the record it repeats, "строка
    // 6".
    EXPECT_EQ(plan.skipped,
              (std::vector<Note>{{"Плохой месяц", "строка 5: Укажите месяц"},
                                 {"ПОБЕДА", "строка 7: повторяет событие источника (строка 6)"}}));
    // Kept whole and never occurring, yet added: their notes tell of them.
    EXPECT_EQ(plan.outcomes, (std::vector<RecordOutcome>{{Kind::Added, 0},
                                                         {Kind::Added, 1},
                                                         {Kind::Added, 2},
                                                         {Kind::EntryRefused, 0},
                                                         {Kind::Added, 3},
                                                         {Kind::RepeatsSource, 1}}));
    EXPECT_EQ(
        plan.notes,
        (std::vector<Note>{
            {"Никогда", "строка 2: не наступает ни в одном году"},
            {"Не високосный", "строка 3: не наступает ни в одном году"},
            {longName, "строка 4: название длиннее 30 символов; в окне события такое не набрать"},
        }));

    // The same records from a calendar: skipped and cut as before, with their places.
    source.asStored = false;
    // Two events remain, the long name now cut and "Победа". The two that never occur, the bad
    // month and the repeat make four skips.
    const ImportPlan calendar = PlanImport(ListOf("ALL\r\n"), source, {});
    EXPECT_EQ(calendar.added.size(), 2u);
    EXPECT_EQ(calendar.skipped.front(),
              (Note{"Никогда", "строка 2: не наступает ни в одном году"}));
    EXPECT_EQ(calendar.notes,
              (std::vector<Note>{{longName, "строка 4: название сокращено до 30 символов"}}));
}

// A record that never occurs shares no year with another, yet importing the
// same table twice adds it once; one with other years is another record.
TEST(PlanImport, ARecordThatNeverOccursIsInTheListWithTheSameYears) {
    SourceRecords source = SourceOf({Rec(11, 7, "RUS", "Никогда", 2000, 1990)});
    source.asStored = true;
    EventList list = ListOf("RUS\r\n");
    const ImportPlan first = PlanImport(list, source, {});
    ASSERT_EQ(first.added.size(), 1u);
    // Stores the event in the list so that the second plan has something to recognise, with its
    // impossible years 2000 and 1990 intact.
    list.append(LineFromEvent(first.added.front()));

    const ImportPlan second = PlanImport(list, source, {});
    EXPECT_TRUE(second.added.empty());
    EXPECT_EQ(second.skipped, (std::vector<Note>{{"Никогда", "такое событие уже есть в списке"}}));

    // The first record differs in case only and is found in the list. The second never occurs
    // either, but its withdrawal year 1995 is not 1990; the third has no end, so it does occur and
    // shares no year with the stored one.
    source.records = {Rec(11, 7, "rus", "НИКОГДА", 2000, 1990),
                      Rec(11, 7, "RUS", "Никогда", 2000, 1995), Rec(11, 7, "RUS", "Никогда", 2000)};
    const ImportPlan other = PlanImport(list, source, {});
    EXPECT_EQ(other.added,
              (std::vector<Event>{MakeEvent(11, 7, "RUS", false, 2000, 1995, "Никогда"),
                                  MakeEvent(11, 7, "RUS", false, 2000, {}, "Никогда")}));
}

TEST(PlanImport, WhatTheSourceSkippedAndNotedComesFirst) {
    // The fields go in by position: records, then what the source skipped, then what it noted.
    const SourceRecords source{
        {Rec(13, 1, "RUS", "mine")}, {{"VEVENT 3", "no date"}}, {{"VEVENT 4", "rule simplified"}}};
    const ImportPlan plan = PlanImport(ListOf("ALL\r\n"), source, {});
    EXPECT_EQ(plan.skipped,
              (std::vector<Note>{{"VEVENT 3", "no date"}, {"mine", "Укажите месяц"}}));
    // The source's entries take the first places in the skipped vector, so the outcome below has
    // index 1, not 0. Indexes must be taken after those entries are copied in.
    EXPECT_EQ(plan.notes, (std::vector<Note>{{"VEVENT 4", "rule simplified"}}));
    // The record's skip comes after the source's own.
    EXPECT_EQ(plan.outcomes, (std::vector<RecordOutcome>{{Kind::EntryRefused, 1}}));
}

// One country for every record, refused: said once, nothing planned; what
// the source itself told stays in the report.
TEST(PlanImport, ARefusedCountryOfTheOptionsIsToldOnce) {
    // Both records are valid once given a country, so anything missing from the plan below comes
    // from the refusal alone.
    const SourceRecords source{{Rec(5, 9, "", "a"), Rec(6, 12, "", "b")},
                               {{"VEVENT 3", "no date"}},
                               {{"VEVENT 4", "rule simplified"}}};
    const struct {
        const char* name;
        std::string country;
        std::string refusal; // empty: the country is fine
    } cases[] = {
        {"three characters", "Укр", ""},
        {"three with blanks around", " BLR ", ""},
        {"none typed yet", "", "Название страны должно состоять из 3 символов"},
        {"two", "RU", "Название страны должно состоять из 3 символов"},
        {"two after trimming", " RU", "Название страны должно состоять из 3 символов"},
        {"outside Windows-1251", "日本国", "в коде страны есть символы вне Windows-1251"},
        {"a line break", "R\nS", "в коде страны есть управляющие символы"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ImportCountryRefusal gives the verdict without a list or a source, and it must agree
        // with the refusal PlanImport puts in its plan; each row checks both against the same
        // text.
        EXPECT_EQ(ImportCountryRefusal(c.country),
                  c.refusal.empty() ? std::nullopt : std::optional(c.refusal));
        const ImportPlan plan = PlanImport(ListOf("ALL\r\n"), source, {c.country, false});
        EXPECT_EQ(plan.countryRefusal, c.refusal);
        EXPECT_EQ(plan.added.size(), c.refusal.empty() ? 2u : 0u);
        // A refusal leaves no outcomes at all, not one per record, so code that pairs outcomes
        // with records must look at countryRefusal first.
        EXPECT_EQ(plan.outcomes, c.refusal.empty() ? (std::vector<RecordOutcome>{{Kind::Added, 0},
                                                                                 {Kind::Added, 1}})
                                                   : std::vector<RecordOutcome>());
        EXPECT_EQ(plan.skipped, source.skipped);
        EXPECT_EQ(plan.notes, source.notes);
    }
}

// The sentence depends on what went wrong: text that is not a calendar gets one opening, and a
// well-formed calendar without events gets another. The file name comes from the caller, as the
// error is raised from text alone.
TEST(SourceFailure, ASentenceNamingTheFile) {
    const struct {
        const char* name;
        // The binary row passes its length, 5, because building the string from the literal alone
        // would stop at the zero byte and lose the very thing being tested. The zero byte is
        // reported ahead of the missing calendar block.
        std::string text;
        std::string sentence;
    } cases[] = {
        {"not a calendar", "Новый год, 1 января\n",
         "Файл «праздники.ics» не является календарём iCalendar: нет полного блока "
         "BEGIN:VCALENDAR … END:VCALENDAR (файл пуст, обрезан или в другом формате)."},
        {"binary", std::string("\x89PNG\0", 5),
         "Файл «праздники.ics» не является календарём iCalendar: в тексте есть нулевые байты."},
        {"a calendar without events", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n",
         "Не удалось импортировать файл «праздники.ics»: в календаре нет событий (VEVENT)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The error object itself is needed to build the sentence, so it is caught by hand.
        // ADD_FAILURE covers the case where nothing is thrown, which would otherwise pass without
        // checking anything.
        try {
            (void)ReadSource(c.text, SourceFormat::ICalendar); // only its error counts
            ADD_FAILURE() << "read";
        } catch (const SourceError& error) {
            EXPECT_EQ(SourceFailure("праздники.ics", error), c.sentence);
        }
    }
}

} // namespace
} // namespace tavorin::test
