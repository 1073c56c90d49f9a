// The front door of an import and the writer of an export: what a source is
// told to be, the reader that reads any of them, the kind of its faults, and
// the format an export goes out in.

#include "exchange/icalendar.h"
#include "exchange/listing.h"
#include "exchange/messages.h"
#include "exchange/prodcal.h"
#include "exchange/source.h"
#include "exchange/table.h"
#include "model/file/file_io.h"
#include "tests/exchange/exchange_support.h"

#include <gtest/gtest.h>

namespace tavorin::test {
namespace {

// This well-formed calendar of country "ru" serves both the detection cases and the country cases.
// Those expect the code RUS from its country attribute and at least one record from its days, so
// neither can be dropped.
const std::string kCalendar = "<calendar year=\"2026\" country=\"ru\"><days>"
                              "<day d=\"01.01\" t=\"1\"/><day d=\"01.09\" t=\"1\" f=\"01.03\"/>"
                              "</days></calendar>";

// The folder comes from the macro TAVORIN_PRODCAL, which the build has to define as text; the name
// is joined to it with a slash.
std::string Fixture(const char* name) {
    return ReadWholeFile(std::string(TAVORIN_PRODCAL) + "/" + name);
}

// Most rows make the steps disagree, so that the expected format shows which one won. A calendar
// named "days.csv" comes out as ProductionCalendar because its root is looked at before the
// extension. The name "days.xml" is enough by itself, yet "days.XML" with the same bytes gives
// nothing, while "days.ICS" and "days.Json" are matched whatever their case.
TEST(DetectSource, AFormatAskedForThenTheXmlNameThenTheRootThenTheExtension) {
    constexpr auto kProduction = SourceFormat::ProductionCalendar;
    const struct {
        const char* name;
        std::string bytes;
        // An empty hint means that no format was asked for. A hint that is set wins even over
        // bytes that plainly belong to another format, as in the first row.
        std::optional<SourceFormat> hint;
        // Empty when nothing tells the format, which DetectSource reports as an empty optional
        // rather than by throwing.
        std::optional<SourceFormat> format;
    } cases[] = {
        {"days.ics", kCalendar, SourceFormat::ICalendar, SourceFormat::ICalendar},
        {"days.xml", "month,day\n", SourceFormat::Csv, SourceFormat::Csv},
        {"days.txt", "x", kProduction, kProduction},
        {"days.xml", "not xml at all", std::nullopt, kProduction},
        {"days.csv", kCalendar, std::nullopt, kProduction}, // the root outranks the extension
        {"-", "\xEF\xBB\xBF<?xml version=\"1.0\"?>" + kCalendar, std::nullopt, kProduction},
        {"days.ICS", "BEGIN:VCALENDAR", std::nullopt, SourceFormat::ICalendar},
        {"days.Json", "[]", std::nullopt, SourceFormat::Json},
        {"days.csv", "<feed/>", std::nullopt, SourceFormat::Csv},
        {"days.XML", "not xml at all", std::nullopt, std::nullopt}, // as both callers had it
        {"days.txt", "BEGIN:VCALENDAR", std::nullopt, std::nullopt},
        {"-", "", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // The bytes go into the trace because names such as "days.xml" and "-" occur in several
        // rows and would not tell them apart.
        SCOPED_TRACE(std::string(c.name) + " / " + c.bytes);
        EXPECT_EQ(DetectSource(c.name, c.bytes, c.hint), c.format);
    }
}

// What the code tells apart: no calendar at all, a text not in UTF-8, a
// country for the records missing, and every other fault.
TEST(SourceError, EachReaderSetsTheKind) {
    // The NUL case passes its length, 6, to the string constructor. Without it the text would end
    // before the NUL byte and the case would test only the word BEGIN.
    const struct {
        const char* name;
        std::string bytes;
        SourceFormat format;
        SourceErrorKind kind;
    } cases[] = {
        {"calendar of NUL bytes", std::string("BEGIN\0", 6), SourceFormat::ICalendar,
         SourceErrorKind::NotCalendar},
        {"no calendar", "Новый год\n", SourceFormat::ICalendar, SourceErrorKind::NotCalendar},
        {"calendar not UTF-8",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:\xC4\xE5\xED\r\nDTSTART;VALUE=DATE:"
         "20000101\r\n"
         "END:VEVENT\r\nEND:VCALENDAR\r\n",
         SourceFormat::ICalendar, SourceErrorKind::Encoding},
        {"calendar without events", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n",
         SourceFormat::ICalendar, SourceErrorKind::Fault},
        {"CSV not UTF-8", "month,day,country,name\n1,7,RUS,\xD0\xEE\n", SourceFormat::Csv,
         SourceErrorKind::Encoding},
        {"CSV without a header", "", SourceFormat::Csv, SourceErrorKind::Fault},
        {"CSV broken quote", "month,day,country,name\n1,7,RUS,\"open\n", SourceFormat::Csv,
         SourceErrorKind::Fault},
        {"JSON not UTF-8", "[{\"name\": \"\xD0\xEE\"}]", SourceFormat::Json,
         SourceErrorKind::Encoding},
        {"JSON not JSON", "[{", SourceFormat::Json, SourceErrorKind::Fault},
        {"production calendar not XML", "<calendar", SourceFormat::ProductionCalendar,
         SourceErrorKind::Fault},
        {"production calendar of no known country", "<calendar year=\"2026\" country=\"xx\"/>",
         SourceFormat::ProductionCalendar, SourceErrorKind::Country},
    };
    // The list text holds the one code RUS, so the calendar of country "xx" in the last row finds
    // no country and ends in the kind Country.
    const EventList list = EventList::FromBytes("RUS\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ADD_FAILURE is reached only when the reader returns normally. It does not stop the loop,
        // so the remaining rows still run; an exception of another type would leave the loop and
        // end the test.
        try {
            (void)ReadImportSource(c.bytes, c.format, list); // only its error counts
            ADD_FAILURE() << "read";
        } catch (const SourceError& error) {
            EXPECT_EQ(error.kind(), c.kind) << error.what();
            // Two booleans are compared, so the rule holds both ways: a text opens with
            // kNotCalendar exactly when the kind is NotCalendar. A reader that used the prefix
            // with another kind would fail here as well.
            EXPECT_EQ(std::string_view(error.what()).starts_with(kNotCalendar),
                      c.kind == SourceErrorKind::NotCalendar)
                << error.what();
        }
    }
}

// The sentence goes by the kind, not by how the text happens to begin.
TEST(SourceFailure, TheKindDecidesTheSentence) {
    // Both errors below get this same text, prefix included, so that only the kind can make their
    // sentences differ.
    const std::string text = std::string(kNotCalendar) + "нет событий";
    // For NotCalendar the sentence already says that the file is no calendar, so the prefix is cut
    // from the text and just the reason after it is kept.
    EXPECT_EQ(SourceFailure("a.ics", SourceError(text, SourceErrorKind::NotCalendar)),
              "Файл «a.ics» не является календарём iCalendar: нет событий.");
    // Without a kind given, the error counts as an ordinary fault and its whole text is quoted,
    // prefix and all.
    EXPECT_EQ(SourceFailure("a.ics", SourceError(text)),
              "Не удалось импортировать файл «a.ics»: " + text + ".");
}

TEST(ReadImportSources, TheDataFormatsAsReadSourceReadsThem) {
    const EventList list = EventList::FromBytes("RUS\r\n");
    const std::string csv = "month,day,country,name\n1,7,RUS,Рождество\n";
    // The general entry is held against a direct ReadCsv of the same text, so this test does not
    // repeat what the CSV reader should produce.
    const ImportSource read = ReadImportSource(csv, SourceFormat::Csv, list);
    EXPECT_EQ(read.source.records, ReadCsv(csv).records);
    EXPECT_EQ(read.source.places, ReadCsv(csv).places);
    EXPECT_TRUE(read.source.asStored);
    // A table names a country in each row, so there is no single country to report for the source.
    EXPECT_EQ(read.country, std::nullopt);
    // The same text turned into Windows-1251 must give the same records once the reading names
    // that encoding. Without it the Cyrillic bytes would be refused as not UTF-8.
    SourceReading cp1251;
    cp1251.encoding = SourceEncoding::Cp1251;
    EXPECT_EQ(ReadImportSource(Cp1251(csv), SourceFormat::Csv, list, cp1251).source.records,
              ReadCsv(csv).records);
    // A data format takes one source at a time. A count of 2 is the caller's mistake and not a
    // fault of the text, hence std::invalid_argument instead of SourceError.
    EXPECT_THROW(ReadImportSources(
                     2, [&](std::size_t) { return csv; }, SourceFormat::Csv, list),
                 std::invalid_argument);
}

// Production calendars come in together, against the list, each asked for
// in turn; the one at fault is told by its place.
TEST(ReadImportSources, ProductionCalendarsTogetherAndEachFaultItsOwn) {
    const EventList list = EventList::FromBytes("RUS\r\n");
    const std::vector<std::string> years = {Fixture("ru2025.xml"), Fixture("ru2026.xml")};
    std::vector<std::size_t> asked;
    // The callback notes each index it is asked for, which lets the test check the order and the
    // number of the requests as well as the result.
    const auto bytesOf = [&](std::size_t i) {
        asked.push_back(i);
        return years.at(i);
    };
    const ImportSource read = ReadImportSources(2, bytesOf, SourceFormat::ProductionCalendar, list);
    EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1}));
    // The expected value is built by hand from the two steps, reading each calendar and then
    // making records of both at once, with default options.
    const SourceRecords together = ProductionCalendarRecords(
        {ReadProductionCalendar(years[0]), ReadProductionCalendar(years[1])}, list, {});
    EXPECT_EQ(read.source.records, together.records);
    EXPECT_EQ(read.source.skipped, together.skipped);
    EXPECT_EQ(read.source.notes, together.notes);
    EXPECT_EQ(read.country, "RUS");

    for (const std::size_t bad : {0u, 1u}) {
        SCOPED_TRACE(bad);
        // A fresh copy for each round keeps just one source at fault; the other one stays a good
        // calendar.
        std::vector<std::string> sources = years;
        sources[bad] = "<calendar year=\"0\"/>";
        // The list still holds the requests of the previous read, which would spoil the count
        // checked below.
        asked.clear();
        try {
            (void)ReadImportSources( // only its error and what it asked for count
                2,
                [&](std::size_t i) {
                    asked.push_back(i);
                    return sources.at(i);
                },
                SourceFormat::ProductionCalendar, list);
            ADD_FAILURE() << "read";
        } catch (const SourceError& error) {
            EXPECT_EQ(error.source(), bad);
            // With the fault at 0 one request is expected, with the fault at 1 two. This holds
            // only if each calendar is read before the next one is asked for, so gathering all the
            // bytes first would break it.
            EXPECT_EQ(asked.size(), bad + 1); // none read past the fault
        }
    }
}

// A calendar's own country, else the one asked for, else the one for a
// calendar without a known code, else a refusal of kind Country.
TEST(ReadImportSources, TheCountryOfAProductionCalendar) {
    const EventList list = EventList::FromBytes("RUS\r\n");
    const std::string unknown = "<calendar year=\"2026\" country=\"xx\"><days>"
                                "<day d=\"01.01\" t=\"1\"/></days></calendar>";
    const struct {
        const char* name;
        std::string bytes;
        // The first is the country asked for, which beats even a calendar's own: "ru" with KAZ
        // gives KAZ. The second counts only where the calendar has no known code, so BLR is
        // ignored for "ru" and taken for "xx".
        std::optional<std::string> country, otherwise;
        std::optional<std::string> told; // none: refused
    } cases[] = {
        {"its own", kCalendar, std::nullopt, "BLR", "RUS"},
        {"asked for", kCalendar, "KAZ", "BLR", "KAZ"},
        {"unknown, with one for such", unknown, std::nullopt, "BLR", "BLR"},
        {"unknown, asked for", unknown, "KAZ", std::nullopt, "KAZ"},
        {"unknown", unknown, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SourceReading reading;
        reading.country = c.country;
        reading.otherwiseCountry = c.otherwise;
        // The one refused row has no result to look at, so it is done with here and the code below
        // can rely on told being set.
        if (!c.told) {
            EXPECT_THROW(ReadImportSource(c.bytes, SourceFormat::ProductionCalendar, list, reading),
                         SourceError);
            continue;
        }
        const ImportSource read =
            ReadImportSource(c.bytes, SourceFormat::ProductionCalendar, list, reading);
        EXPECT_EQ(read.country, c.told);
        // Without records the loop below would check nothing and pass.
        ASSERT_FALSE(read.source.records.empty());
        for (const Record& record : read.source.records) {
            EXPECT_EQ(record.country, *c.told);
        }
    }
}

// Unlike DetectSource this gives a format in every row: an unknown extension, an empty path and
// "-" all fall back to ICalendar.
TEST(ExportFormatOf, AskedForElseByTheExtensionElseICalendar) {
    const struct {
        const char* path;
        std::optional<ExportFormat> hint;
        ExportFormat format;
    } cases[] = {
        {"rows.csv", std::nullopt, ExportFormat::Csv},
        {"dir/rows.CSV", std::nullopt, ExportFormat::Csv},
        {"rows.Json", std::nullopt, ExportFormat::Json},
        {"rows.ics", std::nullopt, ExportFormat::ICalendar},
        {"rows.txt", std::nullopt, ExportFormat::ICalendar},
        {"", std::nullopt, ExportFormat::ICalendar},
        {"-", std::nullopt, ExportFormat::ICalendar},
        {"rows.csv", ExportFormat::Json, ExportFormat::Json},
        {"rows.json", ExportFormat::ICalendar, ExportFormat::ICalendar},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExportFormatOf(c.path, c.hint), c.format);
    }
}

// One writer, the same bytes as each format's own, the calendar's records
// left out told.
TEST(WriteEvents, EachFormatAsItsOwnWriterWritesIt) {
    // The second event is introduced in 2000 and withdrawn in 1999, so no year is left for it. The
    // tables write it as it is, while the calendar leaves it out and tells so in a note.
    const std::vector<Event> events = {MakeEvent(1, 7, "RUS", true, {}, {}, "Рождество"),
                                       MakeEvent(3, 8, "ALL", false, 2000, 1999, "Никогда")};
    // WriteEvents hands its text over in pieces and returns the notes, so the pieces are joined
    // here and paired with the notes for one comparison.
    const auto written = [&](ExportFormat format, const ExportLayout& layout) {
        std::string text;
        const std::vector<Note> leftOut =
            WriteEvents(events, format, layout, [&text](std::string_view piece) { text += piece; });
        return std::pair(text, leftOut);
    };
    const CsvLayout semicolons{';', true};
    EXPECT_EQ(written(ExportFormat::Csv, {"", 0, semicolons}),
              std::pair(WriteCsv(events, semicolons), std::vector<Note>{}));
    EXPECT_EQ(written(ExportFormat::Json, {}), std::pair(WriteJson(events), std::vector<Note>{}));
    const CalendarExport calendar = WriteICalendar(events, "Tavorin", 86400);
    EXPECT_EQ(written(ExportFormat::ICalendar, {"Tavorin", 86400, {}}),
              std::pair(calendar.text, calendar.leftOut));
    // This makes sure that the comparison above was of a real note and not of two empty lists.
    EXPECT_EQ(calendar.leftOut.size(), 1u);
}

// The arguments are month and then day, but the text puts the day first: (1, 3) becomes 03.01.
TEST(MovedFrom, DayAndMonthInTwoDigits) {
    EXPECT_EQ(MovedFrom(1, 3), "(перенос с 03.01)");
    EXPECT_EQ(MovedFrom(12, 31), "(перенос с 31.12)");
}

} // namespace
} // namespace tavorin::test
