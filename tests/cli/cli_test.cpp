// tavorin-cli as a user runs it: each command over files in a scratch folder,
// with what it prints, how it exits and what it leaves in the data file. Most
// run through RunCli inside this process; those that need a process of their
// own come last.

#include "cli/command_line.h"
#include "model/base/cp1251.h"
#include "model/file/data_file.h"
#include "model/view/country_view.h"
#include "tests/exchange/exchange_support.h"
#include "tests/model/test_files.h"
#include "tests/reliability/child_process.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <pty.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavorin::test {
namespace {

namespace fs = std::filesystem;
using tavorin::testing::ChildResult;

// Records of several countries, out of order, as another program may leave them.
const std::string kList = "RUS\r\n"
                          "05 09 RUS 1 1945      День Победы\r\n"
                          "01 07 BLR 1           Рождество\r\n"
                          "03 08 ALL 0           Женский день\r\n"
                          "06 12 RUS 1 1992      День России\r\n"
                          "11 07 RUS 1 1996 2005 День согласия\r\n"
                          "01 01 ALL 1           Новый год\r\n";

const std::string kCsvHeader = "month,day,country,day_off,introduced,withdrawn,name\r\n";

// Google Test makes a new fixture for each test, so each has a scratch folder and a data file of
// its own. Run calls the command line as a function with string streams, which is quick and needs
// no process; RunProcess starts the built program.
class Cli : public ::testing::Test {
protected:
    // Only the path: the file does not exist until a test writes it, and some tests depend on
    // that.
    std::string data() const { return (folder_ / "Tavorin.txt").string(); }
    // Tests hold their lists in UTF-8, the encoding of this source; the data file is Windows-1251,
    // so the text is converted on its way in, and dataUtf8 converts it back for comparing.
    // dataBytes gives the bytes themselves, for tests that want the file unchanged to the last
    // byte.
    void writeData(const std::string& utf8) const { WriteBytes(data(), Cp1251(utf8)); }
    std::string dataBytes() const { return ReadBytes(data()); }
    std::string dataUtf8() const { return Cp1251ToUtf8(dataBytes()); }

    // Writes the bytes as given, with no conversion, so a source stays UTF-8 unless the test
    // converts it. Returns the full path, ready to be used as an argument.
    std::string writeFile(const std::string& name, const std::string& bytes) const {
        WriteBytes(folder_ / name, bytes);
        return (folder_ / name).string();
    }

    // What the program would know of its process: the scratch folder's
    // Tavorin.txt beside it, and a standard output that is no terminal.
    cli::ProcessContext context() const {
        cli::ProcessContext context;
        context.dataFile = data();
        return context;
    }

    // A run in this process, standard input holding `input`.
    ChildResult Run(const std::vector<std::string>& arguments,
                    const std::string& input = {}) const {
        return RunIn(context(), arguments, input);
    }
    // Takes the context as a parameter so that a test can pretend to have a terminal or another
    // data file. The streams are strings, so both outputs can be read whole after the run and the
    // input ends where its text ends.
    static ChildResult RunIn(const cli::ProcessContext& context,
                             const std::vector<std::string>& arguments,
                             const std::string& input = {}) {
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        ChildResult result;
        result.exitCode = cli::RunCli(arguments, context, in, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    // The program itself, run as a process.
    static ChildResult RunProcess(std::vector<std::string> arguments) {
        // The path of the program goes in front of the arguments, since the runner takes the whole
        // command line, program first.
        arguments.insert(arguments.begin(), TAVORIN_CLI_PATH);
        return tavorin::testing::RunProgram(arguments);
    }

    // What a run left: the exit code, both outputs and the data file.
    static void ExpectRun(const ChildResult& result, int exitCode, const std::string& out,
                          const std::string& err) {
        // Both outputs are compared whole, so an extra line fails as surely as a missing one. The
        // data file is not looked at here; a test that cares about it compares it after the call.
        // Expectations are used, not assertions, so one failing run shows all three differences.
        EXPECT_EQ(result.exitCode, exitCode);
        EXPECT_EQ(result.out, out);
        EXPECT_EQ(result.err, err);
    }

    TempFolder folder_;
};

// ---- Usage ---------------------------------------------------------------------

TEST_F(Cli, UsageErrorsExitTwoAndTouchNothing) {
    writeData(kList);
    // Taken before the first run and compared after each one, so the case that touched the file is
    // the one that fails.
    const std::string before = dataBytes();
    const std::string csv = writeFile("a.csv", kCsvHeader);
    // A calendar of events without their own countries.
    const std::string calendar =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//RU\r\n"
        "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20200101\r\n"
        "RRULE:FREQ=YEARLY\r\nSUMMARY:A\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    // Together with the two text files below this separates the questions import asks. Under .ics
    // the format is known and only the country is missing; under .txt the format is asked for
    // first, and once --format ics answers that, the country is missing again.
    const std::string ics = writeFile("a.ics", calendar);
    const std::string text = writeFile("a.txt", kCsvHeader);
    const std::string icsAsText = writeFile("b.txt", calendar);
    const std::string file = data();
    // The years 0 and 10000 stand just outside the range of 1 to 9999. Of the country codes, a
    // two-character one that Windows-1251 cannot hold is told for its encoding, a plain two-letter
    // one for its length, and a three-character one passes the length and fails on the encoding.
    const struct {
        std::vector<std::string> arguments;
        std::string message; // what stderr holds after the prefix
    } cases[] = {
        {{}, "укажите команду: check, list, export, import, series или calendar"},
        {{"frobnicate"}, "not expected: frobnicate"},
        {{"check", "list"}, "not expected: list"},
        {{"check", "-f", file, "--bogus"}, "--bogus"},
        {{"list", "-f", file, "--format", "xml"}, "xml"},
        {{"list", "-f", file, "--year", "abc"}, "--year: год «abc» — не число"},
        {{"list", "-f", file, "--year", "0"}, "--year: год 0 — не от 1 до 9999"},
        {{"list", "-f", file, "--year", "10000"}, "--year: год 10000 — не от 1 до 9999"},
        {{"list", "-f", file, "--country", "日本"}, "код страны «日本» не записать в Windows-1251"},
        {{"export", "-f", file, "--all", "--country", "RUS"}, "excludes"},
        {{"export", "-f", file, "--format", "txt"}, "txt"},
        {{"import", "-f", file}, "SOURCE"},
        {{"import", "-f", file, text},
         "формат источника не понять по его имени: укажите --format ics, csv, json или prodcal"},
        {{"import", "-f", file, ics}, "в календаре нет кодов стран: укажите --country"},
        {{"import", "-f", file, icsAsText, "--format", "ics"},
         "в календаре нет кодов стран: укажите --country"},
        {{"import", "-f", file, csv, "--country", "RU"},
         "код страны «RU» должен состоять из 3 символов"},
        {{"import", "-f", file, csv, "--country", "日本国"},
         "код страны «日本国» не записать в Windows-1251"},
        {{"import", "-f", file, csv, "--format", "xml"}, "xml"},
        {{"calendar", "-f", file, "--format", "html"}, "html"},
        {{"calendar", "-f", file, "--year", "0"}, "--year: год 0 — не от 1 до 9999"},
        {{"calendar", "-f", file, "--country", "日本"},
         "код страны «日本» не записать в Windows-1251"},
    };
    for (const auto& c : cases) {
        // The first case has no arguments at all, and front() must not be called on an empty list.
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        const ChildResult result = Run(c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with("tavorin-cli: ")) << result.err;
        // Searched for, not compared whole: some messages hold only a word or two of the expected
        // text, such as the name of the option at fault, with other wording around it.
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(dataBytes(), before);
    }
}

// Help goes to standard output with exit 0, whereas the usage errors above go to standard error
// with exit 2. No data file is written first, so help has to work without one.
TEST_F(Cli, HelpOnEveryCommandExitsZero) {
    const struct {
        std::vector<std::string> arguments;
        std::string shows; // one of the command's own options or commands
    } cases[] = {
        {{"--help"}, "import"},
        {{"check", "--help"}, "--file"},
        {{"list", "-h"}, "--year"},
        {{"export", "--help"}, "--output"},
        {{"import", "--help"}, "--dry-run"},
        {{"calendar", "--help"}, "--format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const ChildResult result = Run(c.arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_NE(result.out.find("Usage:"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find(c.shows), std::string::npos) << result.out;
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(Cli, AMissingDataFileIsAnErrorAndIsNeverCreated) {
    const std::string file = data();
    const std::string error =
        "tavorin-cli: Cannot open file \"" + file + "\". No such file or directory\n";
    // In the second case the calendar to compare with does not exist either, yet the expected
    // message names the data file: the list is opened before the source.
    const std::vector<std::string> cases[] = {
        {"check", "-f", file},
        {"check", "-f", file, "--against", (folder_ / "ru2025.xml").string()},
        {"list", "-f", file},
        {"export", "-f", file, "--format", "csv"},
        {"export", "-f", file, "--all", "--format", "csv"},
        {"calendar", "-f", file, "--format", "pdf"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.front() + " " + arguments.back());
        ExpectRun(Run(arguments), 1, "", error);
        // Checked inside the loop, so a command that creates an empty list is caught at once and
        // does not make the later cases pass for the wrong reason.
        EXPECT_FALSE(fs::exists(file));
    }
    // The path is still free after the loop, so a folder can take it: something is there now, but
    // it cannot be read as a list, and the message says so.
    fs::create_directory(file);
    ExpectRun(Run({"check", "-f", file}), 1, "",
              "tavorin-cli: Cannot open file \"" + file + "\". Is a directory\n");
}

// ---- check ---------------------------------------------------------------------

TEST_F(Cli, CheckPrintsEachFindingWithFileAndLine) {
    writeData("RUS\r\n"
              "05 09 RUS 1 1945      День Победы\r\n"
              "\r\n"
              "5  01 RUS 0           x\r\n"
              "13 01 RUS 0           y\r\n"
              "05 09 rus 1           день победы\r\n"
              "05 09 RUS 1 2000 2000 z\r\n");
    const std::string before = dataBytes();
    const std::string f = data();
    ExpectRun(Run({"check", "-f", f}), 1,
              f + ":3: warning: пустая строка; редактор удалит её при загрузке\n" + //
                  f + ":4: '5 ' is not a valid integer value\n" +                   //
                  f + ":5: Укажите месяц\n" +                                       //
                  f + ":6: повторяет строку 2\n" +                                  //
                  f + ":7: warning: событие не наступает ни в одном году\n",
              "");
    // The first warning speaks of what the editor does on loading; check itself must not drop the
    // blank line.
    EXPECT_EQ(dataBytes(), before);
}

TEST_F(Cli, CheckExitsZeroWhenNothingOrOnlyWarningsAreFound) {
    writeData(kList);
    ExpectRun(Run({"check", "-f", data()}), 0, "", "");
    writeData(kList + "\r\n");
    ExpectRun(Run({"check", "-f", data()}), 0,
              data() + ":8: warning: пустая строка; редактор удалит её при загрузке\n", "");
}

// Without -f, the data file is the one the caller names as beside the program.
TEST_F(Cli, WithoutFileTheContextsDataFileIsUsed) {
    // The record carries month 13, so the run has something to say, and the path in its output
    // shows which file was read.
    writeData("ALL\r\n13 01 ALL 0           x\r\n");
    ExpectRun(Run({"check"}), 1, data() + ":2: Укажите месяц\n", "");
}

// ---- list ----------------------------------------------------------------------

// The main window's rows for `country`, each composed as the list shows it.
std::string WindowRows(const std::string& file, const std::string& country) {
    // Goes through the same Document and CountryView as a window does and puts each row together
    // again with Compose. A list that differs from it differs from the model, not from a text
    // typed into the test.
    Document document(file);
    CountryView view(document);
    view.LoadEvents(Cp1251(country), 0);
    std::string text;
    for (std::size_t position = 0; position < view.rowCount(); ++position) {
        text += Cp1251ToUtf8(Compose(view.row(position).fields())) + "\n";
    }
    return text;
}

TEST_F(Cli, ListShowsTheMainWindowsRowsInItsOrder) {
    writeData(kList);
    // Without --country the first line of the file decides, here RUS, so the BLR record is left
    // out and the ALL records are kept. The rows come sorted by date although the file holds them
    // out of order.
    ExpectRun(Run({"list", "-f", data()}), 0,
              "01 01 ALL 1           Новый год\n"
              "03 08 ALL 0           Женский день\n"
              "05 09 RUS 1 1945      День Победы\n"
              "06 12 RUS 1 1992      День России\n"
              "11 07 RUS 1 1996 2005 День согласия\n",
              "");
    // UKR and the Cyrillic code have no records of their own, so only the ALL rows remain for
    // them. Just the output and the exit code are compared, because a country without records also
    // puts a warning on standard error.
    for (const std::string country : {"RUS", "BLR", "ALL", "UKR", "Рус"}) {
        SCOPED_TRACE(country);
        const ChildResult result = Run({"list", "-f", data(), "--country", country});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, WindowRows(data(), country));
    }
    // Listing in date order must not write that order back: the file keeps its unsorted lines.
    EXPECT_EQ(dataUtf8(), kList);
}

TEST_F(Cli, ListYearKeepsTheEventsOfThatYear) {
    writeData(kList);
    // In 1990 the record introduced in 1992 and the one introduced in 1996 have not begun, and the
    // one from 1945 has. Records with blank years belong to any year.
    ExpectRun(Run({"list", "-f", data(), "--year", "1990"}), 0,
              "01 01 ALL 1           Новый год\n"
              "03 08 ALL 0           Женский день\n"
              "05 09 RUS 1 1945      День Победы\n",
              "");
    // Here the year, the country and the format act together: BLR replaces the country of the
    // first line, so the RUS records are gone whatever their years.
    ExpectRun(Run({"list", "-f", data(), "--year", "2005", "--country", "BLR", "--format", "csv"}),
              0,
              kCsvHeader + "1,1,ALL,1,,,Новый год\r\n1,7,BLR,1,,,Рождество\r\n"
                           "3,8,ALL,0,,,Женский день\r\n",
              "");
}

TEST_F(Cli, ListAsJson) {
    // The first line is ALL, so the RUS record is not listed. The other one has a blank first year
    // and 2100 as its last, which shows both forms: null for a blank year and a bare number for a
    // given one.
    writeData("ALL\r\n05 09 RUS 1 1945      Победа\r\n01 01 ALL 1      2100 Год\r\n");
    ExpectRun(Run({"list", "-f", data(), "--format", "json"}), 0,
              "[\n  {\n    \"month\": 1,\n    \"day\": 1,\n    \"country\": \"ALL\",\n"
              "    \"day_off\": true,\n    \"introduced\": null,\n    \"withdrawn\": 2100,\n"
              "    \"name\": \"Год\"\n  }\n]\n",
              "");
}

TEST_F(Cli, ListOfAFileThatDoesNotLoadIsAnError) {
    writeData("RUS\r\n05 09 RUS 1           a\r\n5  01 RUS 0           b\r\n");
    ExpectRun(Run({"list", "-f", data()}), 1, "",
              "tavorin-cli: " + data() + ":3: '5 ' is not a valid integer value\n");
}

// ---- export --------------------------------------------------------------------

TEST_F(Cli, ExportAllAsCsvInFileOrder) {
    // With --all the country of the first line does not choose and the order is that of the file:
    // May stays before January. The blank line gives no row. The first name holds quotes, which
    // are doubled inside a quoted field; the second holds the comma that separates fields, so it
    // is quoted too.
    writeData("RUS\r\n"
              "05 09 RUS 1 1945      День \"Победы\"\r\n"
              "\r\n"
              "01 07 BLR 1      2000 Рождество, зимнее\r\n");
    ExpectRun(Run({"export", "-f", data(), "--all", "--format", "csv"}), 0,
              kCsvHeader + "5,9,RUS,1,1945,,\"День \"\"Победы\"\"\"\r\n"
                           "1,7,BLR,1,,2000,\"Рождество, зимнее\"\r\n",
              "");
}

TEST_F(Cli, ExportWritesTheOutputInTheFormatOfItsExtension) {
    writeData(kList);
    // The extension is in capitals, so the format has to be recognised whatever the letter case.
    const std::string json = (folder_ / "out.JSON").string();
    ExpectRun(Run({"export", "-f", data(), "--country", "BLR", "-o", json}), 0, "", "");
    EXPECT_TRUE(ReadBytes(json).starts_with("[\n  {\n    \"month\": 1,")) << ReadBytes(json);
    EXPECT_NE(ReadBytes(json).find("\"name\": \"Рождество\""), std::string::npos);

    const std::string csv = (folder_ / "out.csv").string();
    // No country is given, so this is the first line's country together with ALL, sorted by date;
    // the BLR record, which the JSON above was asked for, does not appear.
    ExpectRun(Run({"export", "-f", data(), "-o", csv}), 0, "", "");
    EXPECT_EQ(ReadBytes(csv), kCsvHeader + "1,1,ALL,1,,,Новый год\r\n"
                                           "3,8,ALL,0,,,Женский день\r\n"
                                           "5,9,RUS,1,1945,,День Победы\r\n"
                                           "6,12,RUS,1,1992,,День России\r\n"
                                           "11,7,RUS,1,1996,2005,День согласия\r\n");
    EXPECT_EQ(dataUtf8(), kList);
}

// An output that is the list itself, under any of its names, would replace
// the list with a listing of part of it: refused, nothing written.
TEST_F(Cli, AnOutputThatIsTheDataFileIsRefusedAndTheListKept) {
    writeData(kList);
    const fs::path symbolic = folder_ / "link.ics";
    // Both links lead to the same file in different ways. The symbolic one can be followed to the
    // list's path; a hard link is a second name of equal standing, so comparing paths would not
    // find it and the files themselves have to be compared.
    fs::create_symlink(data(), symbolic);
    const fs::path hard = folder_ / "hard.txt";
    fs::create_hard_link(data(), hard);
    // Each set of arguments ends with -o, and the loop adds the output's path after it. The
    // formats vary because text, tables and PDF must be refused alike.
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string output;
    } cases[] = {
        {"export onto the list", {"export", "-f", data(), "-o"}, data()},
        {"export --all", {"export", "-f", data(), "--all", "--format", "csv", "-o"}, data()},
        {"through a symbolic link", {"export", "-f", data(), "-o"}, symbolic.string()},
        {"through a hard link", {"export", "-f", data(), "--format", "json", "-o"}, hard.string()},
        {"the calendar as text", {"calendar", "-f", data(), "--format", "text", "-o"}, data()},
        {"the calendar as JSON", {"calendar", "-f", data(), "--format", "json", "-o"}, data()},
        {"the calendar as PDF", {"calendar", "-f", data(), "--format", "pdf", "-o"}, data()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back(c.output);
        // The message names the output as it was typed and then the list, so that someone who came
        // through a link sees which file was meant.
        ExpectRun(Run(arguments), 1, "",
                  "tavorin-cli: Файл «" + c.output + "» — это сам список событий «" + data() +
                      "»: вывод в него не записан, список не изменён\n");
        EXPECT_EQ(dataUtf8(), kList);
        // The text alone would not show a list replaced by an equal copy. A link turned into a
        // plain file, or a hard link count fallen from 2 to 1, would.
        EXPECT_TRUE(fs::is_symlink(symbolic));
        EXPECT_EQ(fs::hard_link_count(data()), 2U);
    }
    // Another file of the same folder is written as ever.
    ExpectRun(Run({"export", "-f", data(), "-o", (folder_ / "other.ics").string()}), 0, "", "");
}

TEST_F(Cli, ExportAsCalendarWarnsOfRecordsLeftOut) {
    // The second record is introduced and withdrawn in 2000. The year of withdrawal no longer
    // counts, so it has no year at all and cannot become a calendar event.
    writeData("RUS\r\n05 09 RUS 1 1945      День Победы\r\n05 10 RUS 1 2000 2000 Никогда\r\n");
    // No --format and no output name, so the default format is written, a calendar, with its lines
    // ending in CR LF.
    const ChildResult result = Run({"export", "-f", data()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.starts_with("BEGIN:VCALENDAR\r\n")) << result.out;
    EXPECT_NE(result.out.find("Tavorin — RUS"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("SUMMARY:День Победы"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Никогда"), std::string::npos) << result.out;
    // The record left out is told on standard error, apart from the calendar on standard output,
    // and does not change the exit code.
    EXPECT_EQ(result.err, "warning: Никогда: не наступает ни в одном году\n");
}

// ---- calendar ------------------------------------------------------------------

// Lines of `text`, without their ends.
std::vector<std::string> LinesOf(const std::string& text) {
    // Empty lines are kept, so positions match the lines of the output: "a\n\nb" gives "a", "" and
    // "b". A line end at the very end adds no empty line, and a last line without one is still
    // taken.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The year as `cal -y` lays it out, weeks from Monday, days off marked "*";
// then the year's events of the country and ALL in date order.
TEST_F(Cli, CalendarTextShowsTheMonthsAndTheYearsEvents) {
    writeData(kList);
    const struct {
        std::vector<std::string> options;
        std::vector<std::pair<std::size_t, std::string>> lines; // by number, from 0
        std::string events;                                     // the output's end
    } cases[] = {
        {{"--year", "2026"},
         {{0, "                    Календарь на 2026 год — RUS"},
          {1, ""},
          {2, "       Январь                 Февраль                 Март"},
          {3, "пн вт ср чт пт сб вс   пн вт ср чт пт сб вс   пн вт ср чт пт сб вс"},
          {4, "          1* 2  3  4                      1                      1"},
          {5, " 5  6  7  8  9 10 11    2  3  4  5  6  7  8    2  3  4  5  6  7  8"},
          {9, "                                              30 31"},
          {11, "       Апрель                   Май                   Июнь"},
          {13, "       1  2  3  4  5                1  2  3    1  2  3  4  5  6  7"},
          {14, " 6  7  8  9 10 11 12    4  5  6  7  8  9*10    8  9 10 11 12*13 14"}},
         "\nСобытия 2026 года:\n"
         "01.01 чт Новый год     выходной\n"
         "08.03 вс Женский день\n"
         "09.05 сб День Победы   выходной\n"
         "12.06 пт День России   выходной\n"},
        {{"--year", "2026", "--country", "BLR"},
         {{0, "                    Календарь на 2026 год — BLR"},
          {5, " 5  6  7* 8  9 10 11    2  3  4  5  6  7  8    2  3  4  5  6  7  8"},
          {14, " 6  7  8  9 10 11 12    4  5  6  7  8  9 10    8  9 10 11 12 13 14"}},
         "\nСобытия 2026 года:\n"
         "01.01 чт Новый год     выходной\n"
         "07.01 ср Рождество     выходной\n"
         "08.03 вс Женский день\n"},
        // Before the withdrawal of 2005; 1 January 2024 a Monday, 29 February there.
        {{"--year", "2004"},
         {{0, "                    Календарь на 2004 год — RUS"},
          {4, "          1* 2  3  4                      1    1  2  3  4  5  6  7"},
          {8, "26 27 28 29 30 31      23 24 25 26 27 28 29   29 30 31"}},
         "\nСобытия 2004 года:\n"
         "01.01 чт Новый год      выходной\n"
         "08.03 пн Женский день\n"
         "09.05 вс День Победы    выходной\n"
         "12.06 сб День России    выходной\n"
         "07.11 вс День согласия  выходной\n"},
        {{"--year", "2024", "--country", "XYZ"},
         {{0, "                    Календарь на 2024 год — XYZ"},
          {4, " 1* 2  3  4  5  6  7             1  2  3  4                1  2  3"}},
         "\nСобытия 2024 года:\n"
         "01.01 пн Новый год     выходной\n"
         "08.03 пт Женский день\n"},
    };
    // The last option names the case, either the year or the country.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.back());
        std::vector<std::string> arguments{"calendar", "-f", data()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ChildResult result = Run(arguments);
        EXPECT_EQ(result.exitCode, 0);
        const std::vector<std::string> lines = LinesOf(result.out);
        // An assertion, since the loop below indexes into the lines; a shorter output stops the
        // test here with the text shown.
        ASSERT_GT(lines.size(), 37u) << result.out;
        for (const auto& [number, line] : c.lines) {
            EXPECT_EQ(lines[number], line) << number;
        }
        // The end of the output is compared as one piece, so an event too many after the expected
        // ones fails as well. The width of the names follows the longest one of that year, which
        // is why the same event is padded differently in 2004 and 2026.
        EXPECT_TRUE(result.out.ends_with(c.events)) << result.out;
        EXPECT_EQ(result.out.find('\x1b'), std::string::npos); // a pipe gets no colours
        // Only XYZ has no record of its own. The calendar is still printed, with the ALL events,
        // and the warning stays on standard error.
        EXPECT_EQ(result.err, c.options.back() == "XYZ"
                                  ? "warning: ни у одной записи нет страны «XYZ»; показаны "
                                    "только события ALL\n"
                                  : "");
    }
    EXPECT_EQ(dataUtf8(), kList);
}

// A working Saturday and a shortened day are days of their own: marked in
// the text with the legend under the months, and in JSON every day of the
// year with its kind and its events.
TEST_F(Cli, CalendarShowsWorkingWeekendAndShortenedDays) {
    // A record has no field for a working weekend or a shortened day: the first three differ from
    // an ordinary event only in their names, and the second of them is both at once. The last two
    // share 1 January, and one name holds quotes, for the JSON below.
    writeData("RUS\r\n"
              "04 27 RUS 0 2024 2025 Рабочая суббота\r\n"
              "11 02 RUS 0 2024 2025 Сокращённая рабочая суббота\r\n"
              "05 08 ALL 0 2024 2025 Сокращённый день\r\n"
              "01 01 ALL 1           Новый год\r\n"
              "01 01 RUS 0           Ёлка \"Дети\"\r\n");
    const ChildResult text = Run({"calendar", "-f", data(), "--year", "2024"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const std::vector<std::string> lines = LinesOf(text.out);
    // Lines are read by number below, so a short output must end the test first.
    ASSERT_GT(lines.size(), 39u) << text.out;
    EXPECT_EQ(lines[16], "22 23 24 25 26 27+28   20 21 22 23 24 25 26   17 18 19 20 21 22 23")
        << text.out;
    EXPECT_EQ(lines[14], " 8  9 10 11 12 13 14    6  7  8~ 9 10 11 12    3  4  5  6  7  8  9")
        << text.out;
    EXPECT_NE(text.out.find("\n* выходной, + рабочий выходной день, ~ сокращённый день\n"),
              std::string::npos)
        << text.out;

    const ChildResult json = Run({"calendar", "-f", data(), "--year", "2024", "--format", "json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const std::vector<std::string> days = LinesOf(json.out);
    // 2024 is a leap year, so there are 366 lines for the days and one for each bracket.
    ASSERT_EQ(days.size(), 366u + 2u) << json.out; // the brackets on lines of their own
    EXPECT_EQ(days.front(), "[");
    EXPECT_EQ(days.back(), "]");
    // Both events of the day are listed although one is no day off; the other is enough to make
    // the day free. The quotes in the name come out escaped.
    EXPECT_EQ(days[1], R"(  {"date":"2024-01-01","weekday":"пн","working":false,"shortened":false,)"
                       R"("events":[{"name":"Новый год","country":"ALL","day_off":true},)"
                       R"({"name":"Ёлка \"Дети\"","country":"RUS","day_off":false}]},)");
    EXPECT_EQ(days[2], R"(  {"date":"2024-01-02","weekday":"вт","working":true,"shortened":false,)"
                       R"("events":[]},)");
    const auto day = [&](int dayOfYear) { return days[static_cast<std::size_t>(dayOfYear)]; };
    EXPECT_NE(
        day(118).find(R"("date":"2024-04-27","weekday":"сб","working":true,"shortened":false)"),
        std::string::npos)
        << day(118);
    // Working and shortened together: the two marks are separate fields, so the kind of a day is
    // not a choice of one.
    EXPECT_NE(
        day(307).find(R"("date":"2024-11-02","weekday":"сб","working":true,"shortened":true)"),
        std::string::npos)
        << day(307);
    EXPECT_NE(
        day(129).find(R"("date":"2024-05-08","weekday":"ср","working":true,"shortened":true)"),
        std::string::npos)
        << day(129);
    // The last day has no comma after it, unlike the days before it; one there would make the JSON
    // invalid.
    EXPECT_EQ(days[366],
              R"(  {"date":"2024-12-31","weekday":"вт","working":true,"shortened":false,)"
              R"("events":[]})");
}

// The format follows a .pdf output's name, and a file takes the PDF whole.
TEST_F(Cli, CalendarPdfGoesToAFile) {
    writeData(kList);
    const std::string pdf = (folder_ / "Год.PDF").string();
    // A file is already there, so the output has to replace it. The beginning and the end are
    // checked because the PDF must start at the first byte and be complete to its last line.
    WriteBytes(pdf, "an old file, longer than nothing");
    ExpectRun(Run({"calendar", "-f", data(), "-o", pdf}), 0, "", "");
    EXPECT_TRUE(ReadBytes(pdf).starts_with("%PDF-"));
    EXPECT_TRUE(ReadBytes(pdf).ends_with("%%EOF\n"));

    const std::string text = (folder_ / "year.txt").string();
    ExpectRun(Run({"calendar", "-f", data(), "--year", "2026", "-o", text}), 0, "", "");
    // The file has to hold exactly what standard output would get, so the text is compared with a
    // second run and not written out again.
    EXPECT_EQ(ReadBytes(text), Run({"calendar", "-f", data(), "--year", "2026"}).out);
    const std::string forced = (folder_ / "forced.pdf").string();
    // A given --format goes before the extension: the file is called .pdf and holds the text.
    ExpectRun(Run({"calendar", "-f", data(), "--format", "text", "-o", forced}), 0, "", "");
    EXPECT_TRUE(ReadBytes(forced).find("Календарь на") != std::string::npos);
}

// A standard output the caller calls a terminal gets the days off in red,
// unless it asks for no colour, and never a PDF; a file named there still does.
TEST_F(Cli, CalendarColoursAndRefusesAPdfWhereTheContextSaysTerminal) {
    writeData(kList);
    const std::vector<std::string> text{"calendar", "-f", data(), "--year", "2026"};
    cli::ProcessContext terminal = context();
    // Only the context says that there is a terminal; the output is still a string. This tests the
    // decision, and the process tests further down test how the program finds a terminal.
    terminal.output.terminal = true;
    const ChildResult coloured = RunIn(terminal, text);
    EXPECT_EQ(coloured.exitCode, 0);
    // The sequences are the standard ones for red and for back to normal. The second stands right
    // after the star, so the 10 that follows is not coloured.
    EXPECT_NE(coloured.out.find("\x1b[31m 9*\x1b[0m10"), std::string::npos) << coloured.out;
    const std::string file = (folder_ / "year.txt").string();
    std::vector<std::string> toFile = text;
    toFile.insert(toFile.end(), {"-o", file});
    ExpectRun(RunIn(terminal, toFile), 0, "", "");
    // Compared with a run without a terminal: the colours belong to the screen and must not get
    // into a file, even when the command is typed at one.
    EXPECT_EQ(ReadBytes(file), Run(text).out);
    const std::string pdf = (folder_ / "year.pdf").string();
    ExpectRun(RunIn(terminal, {"calendar", "-f", data(), "-o", pdf}), 0, "", "");
    EXPECT_TRUE(ReadBytes(pdf).starts_with("%PDF-"));
    // A usage error, exit 2, since other arguments would make it work. The run before shows that
    // naming a file is one way.
    ExpectRun(RunIn(terminal, {"calendar", "-f", data(), "--format", "pdf"}), 2, "",
              "tavorin-cli: PDF не выводится на терминал: укажите -o ФАЙЛ или перенаправьте "
              "вывод\n");

    // The context still says terminal, so this shows the colour switch acting alone; the output
    // must then equal that of a pipe.
    terminal.output.colour = false;
    const ChildResult plain = RunIn(terminal, text);
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out, Run(text).out);
    EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);
}

// A file that cannot be written is an error, and nothing is left behind.
TEST_F(Cli, CalendarThatCannotBeWrittenLeavesNothing) {
    writeData(kList);
    for (const std::string format : {"text", "pdf"}) {
        SCOPED_TRACE(format);
        // The folder of the output does not exist. Text and PDF are both tried, because both have
        // to report the same error and neither may create the folder.
        const std::string missing = (folder_ / "missing" / ("out." + format)).string();
        const ChildResult result =
            Run({"calendar", "-f", data(), "--format", format, "-o", missing});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with("tavorin-cli: Cannot create file \"" + missing + "\"."))
            << result.err;
        EXPECT_FALSE(fs::exists(folder_ / "missing"));
    }
    // The list is the only entry left, so no temporary file of a failed write stays in the scratch
    // folder either.
    EXPECT_EQ(folder_.entries(), std::vector<std::string>{"Tavorin.txt"});
}

// ---- import --------------------------------------------------------------------

const std::string kSource = kCsvHeader +
                            "5,9,RUS,1,1945,,День Победы\r\n"
                            "2,23,RUS,1,,,\"Защитник, Отечества\"\r\n"
                            "13,1,RUS,0,,,Плохой месяц\r\n"
                            "2,23,RUS,1,,,\"защитник, отечества\"\r\n"
                            "9,1,RUS,0,,,Очень длинное название дня знаний и труда\r\n";

// A CSV holds records as a list does: a long name stays whole.
const std::string kReport = "Добавлено событий: 2\n"
                            "  02 23 RUS 1           Защитник, Отечества\n"
                            "  09 01 RUS 0           Очень длинное название дня знаний и труда\n"
                            "Пропущено: 3\n"
                            "  День Победы: строка 2: такое событие уже есть в списке\n"
                            "  Плохой месяц: строка 4: Укажите месяц\n"
                            "  защитник, отечества: строка 5: повторяет событие источника "
                            "(строка 3)\n"
                            "Замечания: 1\n"
                            "  Очень длинное название дня знаний и труда: строка 6: название "
                            "длиннее 30 символов; в окне события такое не набрать\n";

TEST_F(Cli, ImportDryRunReportsAndLeavesTheFileAsItWas) {
    writeData(kList);
    const std::string before = dataBytes();
    const std::string source = writeFile("days.csv", kSource);
    // The report is that of a real import with one line added, so a dry run shows beforehand what
    // would be done.
    ExpectRun(Run({"import", "-f", data(), source, "--dry-run"}), 0,
              kReport + "Пробный запуск: файл не изменён\n", "");
    EXPECT_EQ(dataBytes(), before);
}

TEST_F(Cli, ImportAddsAndSavesAsTheEditorSaves) {
    writeData(kList);
    const std::string source = writeFile("days.csv", kSource);
    ExpectRun(Run({"import", "-f", data(), source}), 0, kReport, "");
    // The whole list comes out sorted by date, not just the new records, and the country of the
    // first line stays. The record that was skipped as known is there once.
    const std::string saved = "RUS\r\n"
                              "01 01 ALL 1           Новый год\r\n"
                              "01 07 BLR 1           Рождество\r\n"
                              "02 23 RUS 1           Защитник, Отечества\r\n"
                              "03 08 ALL 0           Женский день\r\n"
                              "05 09 RUS 1 1945      День Победы\r\n"
                              "06 12 RUS 1 1992      День России\r\n"
                              "09 01 RUS 0           Очень длинное название дня знаний и труда\r\n"
                              "11 07 RUS 1 1996 2005 День согласия\r\n";
    EXPECT_EQ(dataUtf8(), saved);

    // The same source again: nothing added, the file not even rewritten.
    const ChildResult again = Run({"import", "-f", data(), source});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.out.starts_with("Добавлено событий: 0\nПропущено: 5\n")) << again.out;
    EXPECT_EQ(dataUtf8(), saved);
}

TEST_F(Cli, ImportOptionsSetTheCountryAndTheDayOff) {
    writeData("BLR\r\n");
    const std::string source =
        writeFile("days.txt", "month,day,country,name\n1,7,,Рождество\n3,8,XYZ,Женский день\n");
    ExpectRun(
        Run({"import", "-f", data(), source, "--format", "csv", "--country", "Бел", "--day-off"}),
        0,
        "Добавлено событий: 2\n"
        "  01 07 Бел 1           Рождество\n"
        "  03 08 Бел 1           Женский день\n"
        "Пропущено: 0\n"
        "Замечания: 0\n",
        "");
    // The first line of the list keeps BLR: --country speaks of the records that come in and not
    // of the list's own country.
    EXPECT_EQ(dataUtf8(),
              "BLR\r\n01 07 Бел 1           Рождество\r\n03 08 Бел 1           Женский день\r\n");
}

// A source in Windows-1251 is refused, saying how to read it, until
// --encoding cp1251 is given; then its names come in as written. What the
// program prints is UTF-8 either way.
TEST_F(Cli, ASourceInWindows1251IsReadOnlyWhenSaid) {
    writeData("RUS\r\n");
    // The name of the event is the only text here outside ASCII. It stands on the seventh line,
    // and that is the line the refusal names.
    const std::string calendar = Cp1251("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//RU\r\n"
                                        "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19920612\r\n"
                                        "RRULE:FREQ=YEARLY\r\nSUMMARY:День России\r\n"
                                        "END:VEVENT\r\nEND:VCALENDAR\r\n");
    const std::string table =
        Cp1251("month,day,country,introduced,name\n6,12,RUS,1992,День России\n");
    const struct {
        const char* name;
        std::string bytes;
        std::string refusal;
    } cases[] = {
        {"days.ics", calendar, "текст не в кодировке UTF-8 (строка 7)"},
        {"days.csv", table, "текст не в кодировке UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, since the case before it ended with a successful import.
        writeData("RUS\r\n");
        const std::string source = writeFile(c.name, c.bytes);
        const ChildResult refused = Run({"import", "-f", data(), source, "--country", "RUS"});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.out, "");
        // The refusal says what is wrong and which option helps; both parts are searched for,
        // because the text around them depends on the format.
        EXPECT_NE(refused.err.find(c.refusal), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("укажите --encoding cp1251"), std::string::npos) << refused.err;
        EXPECT_EQ(dataUtf8(), "RUS\r\n");

        // The same command with the encoding added. Neither source says whether the day is off, so
        // the record gets 0; the year 1992 comes from the start date in one and from a column in
        // the other.
        ExpectRun(Run({"import", "-f", data(), source, "--country", "RUS", "--encoding", "cp1251"}),
                  0,
                  "Добавлено событий: 1\n  06 12 RUS 0 1992      День России\n"
                  "Пропущено: 0\nЗамечания: 0\n",
                  "");
    }
}

// Our calendar of every record names each one's country: imported into an
// empty list without --country it gives the same list; with --country that
// country overrides.
TEST_F(Cli, AnExportOfEveryRecordImportsAsTheSameList) {
    writeData(kList);
    const std::string calendar = (folder_ / "all.ics").string();
    ASSERT_EQ(Run({"export", "-f", data(), "--all", "-o", calendar}).exitCode, 0);
    const std::string original = dataBytes();
    const std::string copy = (folder_ / "copy.txt").string();
    // The copy starts with a country line and no records, so whatever it holds afterwards came
    // from the calendar.
    WriteBytes(copy, "RUS\r\n");
    const ChildResult imported = Run({"import", "-f", copy, calendar});
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    writeData(kList);
    ASSERT_EQ(Run({"export", "-f", data(), "--all", "--format", "csv", "-o",
                   (folder_ / "a.csv").string()})
                  .exitCode,
              0);
    // Both lists are turned into CSV by the same command, which makes their records comparable
    // field by field whatever the layout of the files.
    ASSERT_EQ(
        Run({"export", "-f", copy, "--all", "--format", "csv", "-o", (folder_ / "b.csv").string()})
            .exitCode,
        0);
    std::string expected = ReadBytes(folder_ / "a.csv");
    std::string actual = ReadBytes(folder_ / "b.csv");
    // The same records; a save sorts them, so the order is compared sorted.
    const auto sortedLines = [](const std::string& text) {
        std::vector<std::string> lines;
        std::size_t begin = 0;
        for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos;
             begin = end + 1) {
            lines.push_back(text.substr(begin, end - begin));
        }
        std::ranges::sort(lines);
        return lines;
    };
    EXPECT_EQ(sortedLines(actual), sortedLines(expected));
    // Exporting twice has left the first list as it was.
    EXPECT_EQ(original, dataBytes());

    // The copy is emptied again; otherwise the records of the first import would still be there
    // with their own countries.
    WriteBytes(copy, "RUS\r\n");
    ASSERT_EQ(Run({"import", "-f", copy, calendar, "--country", "KAZ"}).exitCode, 0);
    // The code is searched with a space on both sides, as it stands in a record. The first line
    // holds RUS too, but without spaces, so it does not count.
    EXPECT_EQ(Cp1251ToUtf8(ReadBytes(copy)).find(" RUS "), std::string::npos);
    EXPECT_EQ(Cp1251ToUtf8(ReadBytes(copy)).find(" ALL "), std::string::npos);
}

// A report line shows no more than a name's first 100 characters, and never
// a line break the name holds.
TEST_F(Cli, AReportShowsLongAndBrokenNamesOnOneShortLine) {
    writeData("RUS\r\n");
    std::string longName;
    for (int i = 0; i < 150; ++i) {
        // Letters of one and two bytes take turns, so 150 characters are 225 bytes. A cut made by
        // counting bytes would give another length, or could split a letter.
        longName += i % 2 ? "ж" : "a";
    }
    // The second name holds a line break inside its quotes, which is valid in CSV and makes one
    // record of two lines.
    const std::string source = writeFile("days.csv", "month,day,country,name\n1,2,RUS," + longName +
                                                         "\n3,4,RUS,\"two\nlines\"\n");
    const ChildResult result = Run({"import", "-f", data(), source, "--dry-run"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::size_t begin = 0;
    for (std::size_t end; (end = result.out.find('\n', begin)) != std::string::npos;
         begin = end + 1) {
        // Each line is looked at on its own: none may hold the uncut name, and none may begin with
        // the second half of the broken one.
        const std::string line = result.out.substr(begin, end - begin);
        EXPECT_EQ(line.find(longName), std::string::npos) << line;
        EXPECT_NE(line, "lines\"") << "a name broke the report";
        EXPECT_FALSE(line.starts_with("lines")) << line;
    }
    std::string shown;
    for (int i = 0; i < 100; ++i) {
        shown += i % 2 ? "ж" : "a";
    }
    // Exactly 100 characters and then an ellipsis; had more been kept, a letter would stand in its
    // place.
    EXPECT_NE(result.out.find(shown + "…"), std::string::npos) << result.out;
    // The line break is shown as a space, so the name can still be recognised on its line.
    EXPECT_NE(result.out.find("two lines"), std::string::npos) << result.out;
}

// An empty list has no calendar to export, said plainly; nothing is written.
TEST_F(Cli, AnEmptyListExportsNoCalendar) {
    writeData("RUS\r\n");
    const std::string calendar = (folder_ / "empty.ics").string();
    const ChildResult result = Run({"export", "-f", data(), "-o", calendar});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("календарь не записан"), std::string::npos) << result.err;
    // The export must find out that there is nothing to write before it creates the output.
    EXPECT_FALSE(fs::exists(calendar));
}

// A moving feast added year by year: each year of the span has exactly one
// record on its date, none outside it; a second run and a dry run change
// nothing; a bad rule is a usage error.
TEST_F(Cli, SeriesAddsOneRecordAYear) {
    writeData("BLR\r\n");
    const std::vector<std::string> radunitsa = {
        "series", "pascha+9", "--name", "Радуница", "--country", "BLR", "--day-off",
        "--from", "2023",     "--to",   "2026",     "-f",        data()};
    std::vector<std::string> dryRun = radunitsa;
    dryRun.push_back("--dry-run");
    // Run before the real one, while the list is still empty, so that a dry run that did save
    // would be seen.
    ASSERT_EQ(Run(dryRun).exitCode, 0);
    EXPECT_EQ(dataUtf8(), "BLR\r\n");

    const ChildResult added = Run(radunitsa);
    EXPECT_EQ(added.exitCode, 0) << added.err;
    EXPECT_TRUE(added.out.starts_with("Правило pascha+9, 2023–2026\nДобавлено событий: 4\n"))
        << added.out;
    const std::string saved = dataBytes();
    const struct {
        int year;
        // Nine days after Orthodox Easter: 16 April 2023 gives 25 April, 5 May 2024 gives 14 May.
        // Each record is withdrawn in the year after its own, so it counts for one year; the empty
        // years on both sides show that the span ends where it should.
        std::string listed;
    } years[] = {{2022, ""},
                 {2023, "04 25 BLR 1 2023 2024 Радуница\n"},
                 {2024, "05 14 BLR 1 2024 2025 Радуница\n"},
                 {2025, "04 29 BLR 1 2025 2026 Радуница\n"},
                 {2026, "04 21 BLR 1 2026 2027 Радуница\n"},
                 {2027, ""}};
    for (const auto& y : years) {
        SCOPED_TRACE(y.year);
        // The output for a year is compared whole, so a second record or a date of another year
        // would fail.
        ExpectRun(Run({"list", "-f", data(), "--year", std::to_string(y.year)}), 0, y.listed, "");
    }

    const ChildResult again = Run(radunitsa);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.out.find("Добавлено событий: 0"), std::string::npos) << again.out;
    // Bytes are compared, so the second run must not even change the order of the lines.
    EXPECT_EQ(dataBytes(), saved);

    // An offset from Easter that is too large, a seventh Sunday that no month has, and a word that
    // is no rule. The message quotes the rule as it was typed.
    for (const char* rule : {"pascha+401", "7SU/10", "christmas"}) {
        const ChildResult bad =
            Run({"series", rule, "--name", "x", "--from", "2020", "--to", "2021", "-f", data()});
        EXPECT_EQ(bad.exitCode, 2) << rule;
        EXPECT_NE(bad.err.find(std::string("«") + rule + "»"), std::string::npos) << bad.err;
    }
    // The rule is of a valid form here, so the refusal comes from the span, whose last year is too
    // far off.
    EXPECT_EQ(
        Run({"series", "1SU/10", "--name", "x", "--from", "2020", "--to", "3100", "-f", data()})
            .exitCode,
        2);
    EXPECT_EQ(dataBytes(), saved);
}

// A load drops the blank record lines wherever it runs: a file holding some,
// added to from the command line, comes out as the editor saves it after the
// same additions (never with a blank line sorted up to line 2).
TEST_F(Cli, ImportAndSeriesLoadTheFileAsTheEditorDoes) {
    // Three blank records, one of them made of spaces only. In a sorted file they would come
    // before the others, which is why they have to be gone before the save.
    const std::string withBlanks = "RUS\r\n"
                                   "05 09 RUS 1 1945      День Победы\r\n"
                                   "\r\n"
                                   "   \r\n"
                                   "01 07 BLR 1           Рождество\r\n"
                                   "\r\n";
    const std::string source =
        writeFile("days.csv", kCsvHeader + "6,12,RUS,1,1992,,День России\r\n");
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> added; // the records the run adds
        std::string saved;
    } cases[] = {
        {{"import", "-f", data(), source},
         {"06 12 RUS 1 1992      День России"},
         "RUS\r\n"
         "01 07 BLR 1           Рождество\r\n"
         "05 09 RUS 1 1945      День Победы\r\n"
         "06 12 RUS 1 1992      День России\r\n"},
        {{"series", "pascha+9", "--name", "Радуница", "--from", "2025", "--to", "2026", "-f",
          data()},
         {"04 29 RUS 0 2025 2026 Радуница", "04 21 RUS 0 2026 2027 Радуница"},
         "RUS\r\n"
         "01 07 BLR 1           Рождество\r\n"
         "04 21 RUS 0 2026 2027 Радуница\r\n"
         "04 29 RUS 0 2025 2026 Радуница\r\n"
         "05 09 RUS 1 1945      День Победы\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        writeData(withBlanks);
        const ChildResult run = Run(c.arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(dataUtf8(), c.saved);

        // The editor: the same file loaded, the same records added, saved.
        const std::string edited = writeFile("edited.txt", Cp1251(withBlanks));
        // Repeats by hand what the command should have done: load, which drops the blank lines,
        // add the same records, save. Comparing the bytes of both files ties the command to the
        // editor's own code and not only to the expected text above.
        Document document(edited);
        CountryView view(document);
        view.LoadEvents("", 0);
        for (const std::string& line : c.added) {
            document.addLine(Cp1251(line));
        }
        view.SaveEvents("RUS");
        EXPECT_EQ(dataBytes(), ReadBytes(edited));
    }
}

TEST_F(Cli, ImportIntoAMissingFileStartsFromAll) {
    const std::string source = writeFile("days.csv", kCsvHeader + "5,9,RUS,1,1945,,Победа\r\n");
    const ChildResult dry = Run({"import", "-f", data(), source, "--dry-run"});
    EXPECT_EQ(dry.exitCode, 0);
    // A dry run on a missing file reports as usual and still creates nothing; the real run after
    // it depends on the path being free.
    EXPECT_FALSE(fs::exists(data()));
    ExpectRun(Run({"import", "-f", data(), source}), 0,
              "Добавлено событий: 1\n  05 09 RUS 1 1945      Победа\nПропущено: 0\nЗамечания: 0\n",
              "");
    // A new list begins with ALL, although the one record it receives is of RUS.
    EXPECT_EQ(dataUtf8(), "ALL\r\n05 09 RUS 1 1945      Победа\r\n");
}

TEST_F(Cli, ImportThatCannotSaveIsAnError) {
    // A link to a folder that is not there: the save's new file cannot be made.
    fs::create_symlink(folder_ / "gone" / "Tavorin.txt", data());
    const std::string source = writeFile("days.csv", kCsvHeader + "5,9,RUS,1,1945,,Победа\r\n");
    const ChildResult result = Run({"import", "-f", data(), source});
    EXPECT_EQ(result.exitCode, 1);
    // The report is held back until the list is saved: nothing may be announced as added when it
    // was not.
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("tavorin-cli: Cannot create file")) << result.err;
    EXPECT_FALSE(fs::exists(folder_ / "gone"));
}

// Garbage of `size` bytes from a fixed seed: the same every run.
std::string Garbage(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on each
        // machine. The top byte is taken, as the low bits of such a generator repeat much sooner.
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

TEST_F(Cli, ABadSourceIsAnErrorAndTheFileStaysUntouched) {
    writeData(kList);
    const std::string before = dataBytes();
    std::string lorem;
    for (int i = 0; i < 200000; ++i) {
        // 28 bytes a line and 200000 lines, about 5.6 million bytes: a text with commas that looks
        // like a table and has none of the columns.
        lorem += "Lorem ipsum, dolor sit amet\n";
    }
    // The unclosed quote is told at the line where it opens. For the binary source no message is
    // expected in advance, so its empty text checks the prefix alone.
    const struct {
        const char* name;
        std::string bytes;
        std::string message; // after "tavorin-cli: <source>: "
    } cases[] = {
        {"plain text", "Это просто текст.\nБез столбцов.\n", "в CSV нет столбца «month»"},
        {"a quote never closed", kCsvHeader + "5,9,RUS,1,,,\"Победа\r\n",
         "CSV, строка 2: кавычка не закрыта"},
        {"missing columns", "month,day,name\r\n1,1,x\r\n", "в CSV нет столбца «country»"},
        {"not UTF-8", kCsvHeader + Cp1251("5,9,RUS,1,,,Победа\r\n"),
         "CSV, строка 2: текст не в кодировке UTF-8"},
        {"binary", Garbage(1 << 20), ""},
        {"huge text", lorem, "в CSV нет столбца «month»"},
        {"empty", "", "в CSV нет строки заголовка"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = writeFile("source.csv", c.bytes);
        const ChildResult result = Run({"import", "-f", data(), source});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        // The message begins with the path of the source, so that it cannot be taken for a
        // complaint about the list.
        const std::string prefix = "tavorin-cli: " + source + ": ";
        EXPECT_TRUE(result.err.starts_with(prefix + c.message)) << result.err;
        // The sources run to megabytes, and a line without a break could be as long; the limit
        // keeps a message from repeating it.
        EXPECT_LT(result.err.size(), 400u) << "a message quotes no more than a little";
        EXPECT_EQ(dataBytes(), before);
    }
    const std::string missing = (folder_ / "missing.csv").string();
    // A source that cannot be opened has no such prefix: the message already names the path.
    ExpectRun(Run({"import", "-f", data(), missing}), 1, "",
              "tavorin-cli: Cannot open file \"" + missing + "\". No such file or directory\n");
    EXPECT_EQ(dataBytes(), before);
}

TEST_F(Cli, ImportFromACalendarNeedsOnlyTheCountry) {
    writeData("RUS\r\n");
    const std::string source = writeFile("days.ics", "BEGIN:VCALENDAR\r\n"
                                                     "VERSION:2.0\r\n"
                                                     "PRODID:-//test//EN\r\n"
                                                     "BEGIN:VEVENT\r\n"
                                                     "UID:1@test\r\n"
                                                     "DTSTAMP:20240101T000000Z\r\n"
                                                     "DTSTART;VALUE=DATE:20000509\r\n"
                                                     "RRULE:FREQ=YEARLY\r\n"
                                                     "SUMMARY:День Победы\r\n"
                                                     "END:VEVENT\r\n"
                                                     "END:VCALENDAR\r\n");
    const ChildResult result = Run({"import", "-f", data(), source, "--country", "RUS"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Only the beginning of the record is compared: the date, the country and the mark 0, which a
    // calendar without a word on days off gives. The years are left open here.
    EXPECT_TRUE(result.out.starts_with("Добавлено событий: 1\n  05 09 RUS 0 ")) << result.out;
    EXPECT_TRUE(dataUtf8().starts_with("RUS\r\n05 09 RUS 0 ")) << dataUtf8();
}

// A rule without an end goes as far as --until, and the report says so.
TEST_F(Cli, ImportOfAWeekdayRuleWithoutAnEndStopsAtUntil) {
    writeData("RUS\r\n");
    const std::string source =
        writeFile("teachers.ics", "BEGIN:VCALENDAR\r\n"
                                  "VERSION:2.0\r\n"
                                  "PRODID:-//test//EN\r\n"
                                  "BEGIN:VEVENT\r\n"
                                  "UID:1@test\r\n"
                                  "DTSTAMP:20240101T000000Z\r\n"
                                  "DTSTART;VALUE=DATE:20241006\r\n"
                                  "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=1SU\r\n"
                                  "SUMMARY:День учителя\r\n"
                                  "END:VEVENT\r\n"
                                  "END:VCALENDAR\r\n");
    // The rule has no end and each year has another date, so without a limit there would be no
    // last record. The limit of 2026 is included, which gives three records for 2024 to 2026.
    const ChildResult result =
        Run({"import", "-f", data(), source, "--country", "RUS", "--until", "2026"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Добавлено событий: 3\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("  День учителя: 1SU/10, 2024-2026 (у правила нет конца: записи по "
                              "2026 год)\n"),
              std::string::npos)
        << result.out;
    // First Sundays of October: the 6th in 2024, the 5th in 2025, the 4th in 2026. Sorted by date,
    // the latest year comes first.
    EXPECT_EQ(dataUtf8(), "RUS\r\n"
                          "10 04 RUS 0 2026 2027 День учителя\r\n"
                          "10 05 RUS 0 2025 2026 День учителя\r\n"
                          "10 06 RUS 0 2024 2025 День учителя\r\n");
    // No country is given either, and the year 0 is outside the range; each is a usage error, and
    // nothing is added.
    EXPECT_EQ(Run({"import", "-f", data(), source, "--until", "0"}).exitCode, 2);
}

// ---- round trip ----------------------------------------------------------------

TEST_F(Cli, RecordsExportedAsCsvImportIntoAnEmptyFileUnchanged) {
    // The list is already as a save would leave it, sorted and headed by ALL, which a new file
    // begins with too; only so can the bytes be equal at the end. The records carry what is easily
    // lost: quotes, a comma, several spaces together, a code in small letters and a single year on
    // either side.
    writeData("ALL\r\n"
              "01 01 ALL 1           Новый год\r\n"
              "01 07 BLR 1      2000 Рождество, \"зимнее\"\r\n"
              "02 29 KAZ 0 2004      Високосный   день\r\n"
              "05 09 RUS 1 1945      День Победы\r\n"
              "12 12 rus 0 1994 2005 Ёлка\r\n");
    const std::string csv = (folder_ / "all.csv").string();
    ExpectRun(Run({"export", "-f", data(), "--all", "-o", csv}), 0, "", "");
    const std::string copy = (folder_ / "copy.txt").string();
    // The copy does not exist yet. The countries come from the table, so none has to be given.
    const ChildResult imported = Run({"import", "-f", copy, csv});
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(ReadBytes(copy), dataBytes());
}

// A calendar holds no country: one country's records come back under it.
TEST_F(Cli, RecordsExportedAsCalendarImportIntoAnEmptyFileUnchanged) {
    // All records are of one country, because --country below sets it for each one. The first has
    // only a year of withdrawal: its blank first year must come back blank and not as the year the
    // calendar's event starts in.
    writeData("ALL\r\n"
              "01 07 RUS 1      2000 Рождество, \"зимнее\"\r\n"
              "02 29 RUS 0 2004      Високосный   день\r\n"
              "05 09 RUS 1 1945      День Победы\r\n"
              "11 07 RUS 1 1918 1992 Годовщина революции\r\n"
              "12 12 RUS 0 1994 2005 Ёлка\r\n");
    const std::string ics = (folder_ / "rus.ics").string();
    ExpectRun(Run({"export", "-f", data(), "--all", "-o", ics}), 0, "", "");
    const std::string copy = (folder_ / "copy.txt").string();
    const ChildResult imported = Run({"import", "-f", copy, ics, "--country", "RUS"});
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(ReadBytes(copy), dataBytes());
}

// ---- tables: every record back, and spreadsheets --------------------------------

class CliTables : public Cli {};

// Records the dialog stores though the calendar never shows them, and names
// the dialog cannot type, come back from each table format unchanged.
TEST_F(CliTables, EveryRecordOfTheListComesBackFromCsvAndJson) {
    // The second record falls on 29 February of 2097 to 2099, none of them a leap year; the last
    // is withdrawn before it is introduced. The fourth has a name longer than the dialog takes.
    writeData("ALL\r\n"
              "01 01 ALL 1           Новый год\r\n"
              "02 29 KAZ 0 2097 2100 Високосный, которого нет\r\n"
              "05 09 RUS 1 1945      День \"Победы\"; салют\r\n"
              "06 01 ALL 0           Международный день защиты детей и подростков, 1 июня\r\n"
              "11 07 RUS 1 2005 1996 Выведен раньше, чем введён\r\n");
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string file;
        std::array<std::string, 3> places;
    } cases[] = {
        {"CSV", {}, "all.csv", {"строка 3", "строка 5", "строка 6"}},
        {"CSV for a spreadsheet",
         {"--delimiter", ";", "--bom"},
         "all.CSV",
         {"строка 3", "строка 5", "строка 6"}},
        {"JSON", {}, "all.json", {"запись 2", "запись 4", "запись 5"}},
        {"JSON named otherwise",
         {"--format", "json"},
         "all.txt",
         {"запись 2", "запись 4", "запись 5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string table = (folder_ / c.file).string();
        std::vector<std::string> exportArguments = {"export", "-f", data(), "--all", "-o", table};
        exportArguments.insert(exportArguments.end(), c.options.begin(), c.options.end());
        ExpectRun(Run(exportArguments), 0, "", "");

        const std::string copy = (folder_ / "copy.txt").string();
        // Each case uses the same name for the copy, and the import has to start without a file.
        fs::remove(copy);
        std::vector<std::string> importArguments = {"import", "-f", copy, table};
        // Only the name .txt hides the format. The table with semicolons and a byte-order mark
        // needs no option to be read back.
        if (c.file.ends_with(".txt")) {
            importArguments.insert(importArguments.end(), {"--format", "json"});
        }
        const ChildResult imported = Run(importArguments);
        EXPECT_EQ(imported.exitCode, 0) << imported.err;
        EXPECT_EQ(ReadBytes(copy), dataBytes());
        // Where each noted record stood: a CSV counts its header as line 1.
        EXPECT_TRUE(imported.out.ends_with(
            "Пропущено: 0\nЗамечания: 3\n"
            "  Високосный, которого нет: " +
            c.places[0] +
            ": не наступает ни в одном году\n"
            "  Международный день защиты детей и подростков, 1 июня: " +
            c.places[1] +
            ": название длиннее 30 символов; в окне события такое не набрать\n"
            "  Выведен раньше, чем введён: " +
            c.places[2] + ": не наступает ни в одном году\n"))
            << imported.out;

        // With the five records known, a second import skips them all, the ones that do not occur
        // in any year included.
        const ChildResult again = Run(importArguments);
        EXPECT_TRUE(again.out.starts_with("Добавлено событий: 0\nПропущено: 5\n")) << again.out;
        EXPECT_EQ(ReadBytes(copy), dataBytes());
    }
}

TEST_F(CliTables, ExportForASpreadsheet) {
    writeData("RUS\r\n"
              "05 09 RUS 1 1945      Победа; салют, парад\r\n"
              "01 07 BLR 1           Рождество\r\n");
    // The separator and the byte-order mark are what a spreadsheet needs to open the table by
    // itself. The name holds the separator, so it is quoted; the empty years stay as empty fields
    // between semicolons.
    ExpectRun(
        Run({"export", "-f", data(), "--all", "--format", "csv", "--delimiter", ";", "--bom"}), 0,
        "\xEF\xBB\xBF"
        "month;day;country;day_off;introduced;withdrawn;name\r\n"
        "5;9;RUS;1;1945;;\"Победа; салют, парад\"\r\n"
        "1;7;BLR;1;;;Рождество\r\n",
        "");
    // The first case names no format, so it is a calendar, where these options mean nothing. For
    // the tab the message is left open and only the prefix is checked.
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string message;
    } refused[] = {
        {"a calendar",
         {"--delimiter", ";"},
         "tavorin-cli: --delimiter и --bom относятся только к CSV\n"},
        {"JSON",
         {"--format", "json", "--bom"},
         "tavorin-cli: --delimiter и --bom относятся только к CSV\n"},
        {"a tab", {"--format", "csv", "--delimiter", "\t"}, ""},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"export", "-f", data(), "--all"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ChildResult result = Run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with(c.message.empty() ? "tavorin-cli: " : c.message))
            << result.err;
    }
}

// As a spreadsheet in a Russian locale saves it: semicolons, a byte-order
// mark, quotes only where a field holds a semicolon. What is skipped names its row.
TEST_F(CliTables, ASemicolonSeparatedTableImportsAndSkipsByRow) {
    writeData("RUS\r\n");
    // Row 4 holds separators only, as a spreadsheet leaves for an empty row. It is neither added
    // nor skipped, but it is counted: the last two records are rows 5 and 6. The comma in a name
    // is plain text here, since the first row shows that semicolons separate.
    const std::string source = writeFile("Книга1.csv", "\xEF\xBB\xBF"
                                                       "month;day;country;day_off;name\r\n"
                                                       "5;9;RUS;1;\"Победа; салют\"\r\n"
                                                       "13;1;RUS;0;Плохой месяц\r\n"
                                                       ";;;;\r\n"
                                                       "6;12;RUS;1;День России, праздник\r\n"
                                                       "6;12;rus;1;день россии, праздник\r\n");
    ExpectRun(Run({"import", "-f", data(), source}), 0,
              "Добавлено событий: 2\n"
              "  05 09 RUS 1           Победа; салют\n"
              "  06 12 RUS 1           День России, праздник\n"
              "Пропущено: 2\n"
              "  Плохой месяц: строка 3: Укажите месяц\n"
              "  день россии, праздник: строка 6: повторяет событие источника (строка 5)\n"
              "Замечания: 0\n",
              "");
    // The field that held the separator arrives without its quotes, and of the two records that
    // differ in letter case the first is kept.
    EXPECT_EQ(dataUtf8(), "RUS\r\n05 09 RUS 1           Победа; салют\r\n"
                          "06 12 RUS 1           День России, праздник\r\n");
}

// A line copied twice is skipped naming the row it repeats, in a CSV and a
// JSON alike, and a name a spreadsheet turned into question marks is added
// with a note at its row.
TEST_F(CliTables, ARepeatNamesItsRowAndQuestionMarksAreNoted) {
    const std::string marks = "название из одних вопросительных знаков: так таблица записывает "
                              "буквы, которых нет в кодировке, в какой её сохранили; сохраните "
                              "таблицу в UTF-8\n";
    writeData("RUS\r\n");
    const std::string csv = writeFile("repeat.csv", "month,day,country,day_off,name\r\n"
                                                    "5,9,RUS,1,День Победы\r\n"
                                                    "5,1,RUS,1,???? ?????\r\n"
                                                    "5,9,RUS,1,День Победы\r\n");
    ExpectRun(Run({"import", "-f", data(), csv, "--dry-run"}), 0,
              "Добавлено событий: 2\n"
              "  05 09 RUS 1           День Победы\n"
              "  05 01 RUS 1           ???? ?????\n"
              "Пропущено: 1\n"
              "  День Победы: строка 4: повторяет событие источника (строка 2)\n"
              "Замечания: 1\n"
              "  ???? ?????: строка 3: " +
                  marks + "Пробный запуск: файл не изменён\n",
              "");
    const std::string json =
        writeFile("repeat.json", R"([{"month":5,"day":9,"country":"RUS","name":"День Победы"},
                                      {"month":5,"day":9,"country":"RUS","name":"День Победы"}])");
    // The same repeat in JSON is told by entries and not by lines. There is no mark for a day off
    // in the entries, so the record gets 0.
    ExpectRun(Run({"import", "-f", data(), json, "--dry-run"}), 0,
              "Добавлено событий: 1\n"
              "  05 09 RUS 0           День Победы\n"
              "Пропущено: 1\n"
              "  День Победы: запись 2: повторяет событие источника (запись 1)\n"
              "Замечания: 0\n"
              "Пробный запуск: файл не изменён\n",
              "");
}

// ---- The version, countries and files that do not load -------------------------

TEST_F(Cli, VersionIsPrinted) {
    const ChildResult result = Run({"--version"});
    EXPECT_EQ(result.exitCode, 0);
    // "tavorin-cli MAJOR.MINOR.PATCH", a line of its own.
    const std::string prefix = "tavorin-cli ";
    ASSERT_TRUE(result.out.starts_with(prefix) && result.out.ends_with("\n")) << result.out;
    // What is left when the prefix and the line end are cut off; the assertion before it makes
    // sure that both are there.
    const std::string version =
        result.out.substr(prefix.size(), result.out.size() - prefix.size() - 1);
    // The number itself is not fixed here, only its form: two dots, otherwise digits, and no empty
    // part, so a new version does not break the test.
    EXPECT_EQ(std::ranges::count(version, '.'), 2) << version;
    EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
    EXPECT_FALSE(version.starts_with('.') || version.ends_with('.') ||
                 version.find("..") != std::string::npos)
        << version;
    EXPECT_EQ(result.err, "");
}

// A country no record has shows the ALL records only: most likely a typing
// error, told but not refused.
TEST_F(Cli, ACountryNoRecordHasIsAWarning) {
    writeData(kList);
    const std::string warning =
        "warning: ни у одной записи нет страны «XYZ»; показаны только события ALL\n";
    // The ALL records are printed as usual and the exit code stays 0; the warning goes to standard
    // error, so a pipe gets only the rows.
    ExpectRun(Run({"list", "-f", data(), "--country", "XYZ"}), 0,
              "01 01 ALL 1           Новый год\n03 08 ALL 0           Женский день\n", warning);
    ExpectRun(Run({"export", "-f", data(), "--country", "XYZ", "--format", "csv"}), 0,
              kCsvHeader + "1,1,ALL,1,,,Новый год\r\n3,8,ALL,0,,,Женский день\r\n", warning);
    // ALL and a country with records are the counterexamples: neither may bring the warning.
    for (const std::string country : {"ALL", "BLR"}) {
        const ChildResult result = Run({"list", "-f", data(), "--country", country});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "") << country;
    }
}

// A year read as none would make a holiday that ended permanent in every
// calendar: check names it, an export leaves the record out, and the list
// shows it as it stands, except where its years count.
TEST_F(Cli, YearsThatCannotBeReadAreNeverTakenForNoYear) {
    // Each field is four characters wide, so the name after it stays in its place and only the
    // year is unreadable. Several would pass a lenient number reader: one with a sign, one in
    // another base, one that starts with digits. The first has letters O for zeros.
    for (const std::string field : {"2OO5", "19a5", "abcd", "-100", "+100", "12 4", "0x10"}) {
        SCOPED_TRACE(field);
        writeData("RUS\r\n05 09 RUS 1 1945      Победа\r\n11 07 RUS 1 1996 " + field +
                  " Согласие\r\n");
        const std::string reason =
            "год вывода «" + field + "»: не четыре цифры и не четыре пробела";
        const std::string leftOut = "warning: Согласие: " + reason + "\n";
        // For check this is a fault with exit 1, unlike the records without a year to occur in,
        // which are only warned of.
        ExpectRun(Run({"check", "-f", data()}), 1, data() + ":3: " + reason + "\n", "");
        ExpectRun(Run({"export", "-f", data(), "--format", "csv"}), 0,
                  kCsvHeader + "5,9,RUS,1,1945,,Победа\r\n", leftOut);
        // A calendar is the output where the mistake would do the most harm: an event without an
        // end goes on for good. The good record is still written, and the other is told.
        const ChildResult calendar = Run({"export", "-f", data(), "--all"});
        EXPECT_EQ(calendar.exitCode, 0);
        EXPECT_NE(calendar.out.find("SUMMARY:Победа"), std::string::npos) << calendar.out;
        EXPECT_EQ(calendar.out.find("Согласие"), std::string::npos) << calendar.out;
        EXPECT_EQ(calendar.err, leftOut);
        // A plain list does not need the years, so the record is shown with the field as it stands
        // and without a warning.
        ExpectRun(Run({"list", "-f", data()}), 0,
                  "05 09 RUS 1 1945      Победа\n11 07 RUS 1 1996 " + field + " Согласие\n", "");
        // With a year asked for, nobody can say whether the record belongs to it, so it is left
        // out and told.
        ExpectRun(Run({"list", "-f", data(), "--year", "2024"}), 0,
                  "05 09 RUS 1 1945      Победа\n", leftOut);
    }
}

// What the editor would show as something else is a fault; what a save only
// normalises is a warning.
TEST_F(Cli, CheckLooksAtTheFileAsAWhole) {
    // Written without conversion, so that the file really holds UTF-8, which writeData would not
    // give.
    WriteBytes(data(), "RUS\r\n05 09 RUS 1 1945      День Победы\r\n");
    ExpectRun(Run({"check", "-f", data()}), 1,
              data() +
                  ":2: текст в UTF-8, а не в Windows-1251: редактор покажет «05 09 RUS 1 1945      "
                  "Р”РµРЅСЊ…»\n",
              "");
    writeData("RUS\n05 09 RUS 1 1945      День Победы\n");
    // Both lines end in LF, yet there is one warning, at the first of them, with the number of
    // such lines. Saving repairs this by itself, so the exit code is 0.
    ExpectRun(Run({"check", "-f", data()}), 0,
              data() + ":1: warning: строка кончается на LF, а не на CR LF; сохранение запишет CR "
                       "LF (таких строк: 2)\n",
              "");
}

// One rule for a line that stops the editor's load, whatever country it is
// of: no command lists, exports or writes past it.
TEST_F(Cli, AFileThatDoesNotLoadIsAnErrorForEveryCommand) {
    // The third line begins with a space, so the loader finds "1 " where the file has " 1". The
    // message tells both: the value that could not be read and the field as it stands in the file.
    writeData("RUS\r\n"
              "05 09 RUS 1 1945      Победа\r\n"
              " 1 01 RUS 0           Сдвиг\r\n"
              "01 07 BLR 1           Рождество\r\n");
    const std::string before = dataBytes();
    const std::string source = writeFile("days.csv", kCsvHeader + "6,12,RUS,1,1992,,Россия\r\n");
    const std::string fault = data() +
                              ":3: '1 ' is not a valid integer value: строка начинается с "
                              "пробела, и редактор читает её поля со сдвигом; месяц в файле — « 1»";
    // One of these asks for BLR although the bad line is of RUS: the file is loaded whole before a
    // country is chosen, so the line stops that run as well.
    const std::vector<std::string> cases[] = {
        {"list", "-f", data()},
        {"list", "-f", data(), "--country", "BLR"},
        {"export", "-f", data(), "--format", "csv"},
        {"export", "-f", data(), "--all", "--format", "csv"},
        {"import", "-f", data(), source},
        {"import", "-f", data(), source, "--dry-run"},
        {"calendar", "-f", data()},
        {"calendar", "-f", data(), "--format", "pdf"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.front() + " " + arguments.back());
        ExpectRun(Run(arguments), 1, "", "tavorin-cli: " + fault + "\n");
        EXPECT_EQ(dataBytes(), before);
    }
    // The same words as in the errors above, but check prints them as a finding: on standard
    // output and without the name of the program.
    ExpectRun(Run({"check", "-f", data()}), 1, fault + "\n", "");
}

TEST_F(Cli, ImportNeverReplacesAReadOnlyFile) {
    writeData(kList);
    // Replacing a file by renaming another over it needs the right to write to the folder, not to
    // the file, so the mode alone would not stop a save. The import has to respect it by itself.
    fs::permissions(data(), fs::perms(0444));
    const std::string source = writeFile("days.csv", kCsvHeader + "6,13,RUS,1,,,Новое\r\n");
    const ChildResult result = Run({"import", "-f", data(), source});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "tavorin-cli: Cannot create file \"" + data() + "\". Permission denied\n");
    // The mode is checked along with the text: a list written anew might hold the right text and
    // have lost its protection.
    EXPECT_EQ(fs::status(data()).permissions(), fs::perms(0444));
    EXPECT_EQ(dataUtf8(), kList);
}

// ---- production calendars --------------------------------------------------------

std::string Prodcal(const std::string& name) {
    // The folder comes from the build, so the tests read the calendars where the source tree keeps
    // them.
    return std::string(TAVORIN_PRODCAL) + "/" + name;
}

// Into the sample: 1 to 9 January 2026 become days off in the year's list,
// and a second import adds nothing.
TEST_F(Cli, AProductionCalendarMakesItsDaysOffDaysOffOfTheList) {
    // A copy in the scratch folder, so that the import does not change the sample itself.
    WriteBytes(data(), ReadBytes(TAVORIN_SAMPLE_FILE));
    const ChildResult imported = Run({"import", "-f", data(), Prodcal("ru2026.xml")});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // The nine days off and the four shortened days.
    EXPECT_NE(imported.out.find("Добавлено событий: 13\n"), std::string::npos) << imported.out;
    const ChildResult january =
        Run({"list", "-f", data(), "--country", "RUS", "--year", "2026", "--format", "csv"});
    ASSERT_EQ(january.exitCode, 0);
    for (int day = 1; day <= 9; ++day) {
        const std::string prefix = "1," + std::to_string(day) + ",";
        // The line end before the month and the comma after the day tie the search to the start of
        // a row: "1,1," does not match the row of the 10th.
        const auto row = january.out.find("\r\n" + prefix);
        ASSERT_NE(row, std::string::npos) << day << "\n" << january.out;
        const std::string line =
            january.out.substr(row + 2, january.out.find('\r', row + 2) - row - 2);
        EXPECT_NE(line.find(",1,"), std::string::npos) << line; // a day off
    }
    const std::string saved = dataBytes();
    // Bytes are compared after this second import, so known days must be recognised although they
    // came from a file of another format.
    const ChildResult again = Run({"import", "-f", data(), Prodcal("ru2026.xml")});
    EXPECT_NE(again.out.find("Добавлено событий: 0\n"), std::string::npos) << again.out;
    EXPECT_EQ(dataBytes(), saved);
}

TEST_F(Cli, SeveralProductionCalendarsAreOneSource) {
    writeData("RUS\r\n");
    // Several sources may be given only as production calendars; they are read together, and the
    // report is one.
    const ChildResult result =
        Run({"import", "-f", data(), "--shortened", Prodcal("ru2025.xml"), Prodcal("ru2026.xml")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The option is still taken, and says it is no longer needed.
    EXPECT_NE(result.out.find("--shortened: сокращённые дни теперь добавляются всегда"),
              std::string::npos)
        << result.out;
    const std::string list = dataUtf8();
    // The first and third lines show what reading them together does: a day that is the same in
    // both years becomes one record from 2025 to 2027. A day that only one year has, such as the
    // working Saturday, ends after that year.
    for (const char* line :
         {"01 08 RUS 1 2025 2027 Новогодние каникулы\r\n",
          "11 01 RUS 0 2025 2026 Рабочая суббота\r\n", "04 30 RUS 0 2025 2027 Сокращённый день\r\n",
          "12 31 RUS 1 2025 2026 Выходной (перенос с 05.01)\r\n"}) {
        EXPECT_NE(list.find(line), std::string::npos) << line << list;
    }
    // The country comes from the file; --country gives another.
    writeData("ALL\r\n");
    // No --country is given and the list says ALL, so the BLR in the new record can only come from
    // the calendar.
    ASSERT_EQ(Run({"import", "-f", data(), Prodcal("by2025.xml")}).exitCode, 0);
    EXPECT_NE(dataUtf8().find("04 29 BLR 1 2025 2026 Радуница"), std::string::npos) << dataUtf8();
}

// One year's file speaks for that year: Радуница of 2024 is no day off of
// 2027, and no record it gives has blank years.
TEST_F(Cli, OneYearsCalendarGivesThatYearOnly) {
    writeData("ALL\r\n");
    ASSERT_EQ(Run({"import", "-f", data(), "--country", "BLR", Prodcal("by2024.xml")}).exitCode, 0);
    const std::string list = dataUtf8();
    EXPECT_NE(list.find("05 14 BLR 1 2024 2025 Радуница\r\n"), std::string::npos) << list;
    std::size_t records = 0;
    // Steps from one line start to the next, beginning after the country line. The last record
    // ends in CR LF, so the position reaches the size and the loop stops.
    for (std::size_t at = list.find("\r\n") + 2; at < list.size(); at = list.find("\r\n", at) + 2) {
        ++records;
        // The two years with their spaces take ten characters from column 12: the month, the day,
        // the country and the mark with a space after each come before. A record with blank years
        // would show spaces here.
        EXPECT_EQ(list.substr(at + 12, 10), "2024 2025 ") << list.substr(at, 40);
    }
    // Guards against a loop that had nothing to check.
    EXPECT_GT(records, 10u);
}

// A year's file when it comes out, one after the other, gives the list that
// all the years at once give: each year continues the records of the last.
TEST_F(Cli, ProductionCalendarsAYearAtATimeGiveTheListOfAllAtOnce) {
    const std::vector<std::vector<std::string>> series = {
        {"by2024.xml", "by2025.xml"},
        {"ru2020.xml", "ru2021.xml", "ru2022.xml"},
        {"ru2025.xml", "ru2026.xml"},
    };
    for (const std::vector<std::string>& files : series) {
        SCOPED_TRACE(files.front());
        writeData("ALL\r\n");
        std::vector<std::string> atOnce = {"import", "-f", data()};
        for (const std::string& file : files) {
            atOnce.push_back(Prodcal(file));
        }
        ASSERT_EQ(Run(atOnce).exitCode, 0);
        // Kept as the standard for the second way of importing the same files.
        const std::string together = dataBytes();

        writeData("ALL\r\n");
        std::string lastReport;
        for (const std::string& file : files) {
            const ChildResult result = Run({"import", "-f", data(), Prodcal(file)});
            ASSERT_EQ(result.exitCode, 0) << result.err;
            lastReport = result.out;
        }
        // Converted to UTF-8 only to make a failure readable; equal bytes are what counts.
        EXPECT_EQ(Cp1251ToUtf8(dataBytes()), Cp1251ToUtf8(together));
        EXPECT_NE(lastReport.find("Продлено событий: "), std::string::npos) << lastReport;
    }
    // The report names each record continued with the year it ended in before.
    writeData("ALL\r\n");
    ASSERT_EQ(Run({"import", "-f", data(), Prodcal("by2024.xml")}).exitCode, 0);
    const ChildResult next = Run({"import", "-f", data(), Prodcal("by2025.xml")});
    // The record ended in 2025, the first year it no longer counted for; the new calendar moves
    // that to 2026. Sixteen records go on this way.
    EXPECT_NE(next.out.find("Продлено событий: 16\n  01 01 BLR 1 2024 2026 Новый год (был год "
                            "отмены 2025)\n"),
              std::string::npos)
        << next.out;
    // Радуница moves: each year's date its own record, nothing for other years.
    for (const char* line :
         {"04 29 BLR 1 2025 2026 Радуница\r\n", "05 14 BLR 1 2024 2025 Радуница\r\n"}) {
        EXPECT_NE(dataUtf8().find(line), std::string::npos) << line << dataUtf8();
    }
}

// A holiday whose record the list ended is the list's no longer: the year's
// day off is added, and the report says when the list's record ended.
TEST_F(Cli, AHolidayTheListWithdrewIsAddedForTheYearAndNoted) {
    // The record was withdrawn in 2022, a year before the calendar that follows, so there is a gap
    // that must not be closed by moving its end.
    writeData("KAZ\r\n12 17 KAZ 1      2022 День Независимости РК\r\n");
    const ChildResult result = Run({"import", "-f", data(), Prodcal("kz2023.xml")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // A new record for 2023 only, beside the old one, which keeps the years the list gave it.
    EXPECT_NE(dataUtf8().find("12 17 KAZ 1 2023 2024 День Независимости РК\r\n"), std::string::npos)
        << dataUtf8();
    EXPECT_NE(result.out.find("  День Независимости РК: в списке отменён с 2022\n"),
              std::string::npos)
        << result.out;
}

// Each bad source is told with its name, exit 1, and the file stays as it was.
TEST_F(Cli, ABadProductionCalendarLeavesTheFileAsItWas) {
    writeData(kList);
    const std::string before = dataBytes();
    // Each text fails at a later step than the one before: it is no XML, the root is another, a
    // day has an unknown type, a date does not exist. The last is well formed, but its 5 MiB of
    // spaces go past the size allowed.
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"notxml.xml", "just text", "notxml.xml: не XML"},
        {"feed.xml", "<?xml version=\"1.0\"?><feed/>", "корневой элемент <feed>"},
        {"type.xml", "<calendar year=\"2026\"><days><day d=\"01.09\" t=\"9\"/></days></calendar>",
         "неизвестный тип t=\"9\""},
        {"date.xml", "<calendar year=\"2026\"><days><day d=\"02.30\" t=\"1\"/></days></calendar>",
         "такой даты в 2026 году нет"},
        {"huge.xml", "<calendar year=\"2026\">" + std::string(5 * 1024 * 1024, ' ') + "</calendar>",
         "слишком велик"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult result = Run({"import", "-f", data(), writeFile(c.name, c.text)});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(dataBytes(), before);
    }
    // Told by its root element, whatever the name; forced with --format.
    const std::string calendar = ReadBytes(Prodcal("ru2026.xml"));
    // Neither name helps here: .txt says nothing, and .ics points to another format, so that one
    // needs --format. Dry runs, so the list stays as it was for the comparison at the end.
    EXPECT_EQ(Run({"import", "-f", data(), "--dry-run", writeFile("days.txt", calendar)}).exitCode,
              0);
    EXPECT_EQ(Run({"import", "-f", data(), "--dry-run", "--format", "prodcal",
                   writeFile("days.ics", calendar)})
                  .exitCode,
              0);
    const std::string unknown = writeFile("xx.xml", "<calendar year=\"2026\" country=\"xx\"/>");
    // The calendar can be read, but its country has no code here, so the user has to give one:
    // exit 2 and not 1.
    EXPECT_EQ(Run({"import", "-f", data(), unknown}).exitCode, 2);
    // A production calendar says of each day whether it is off, so an option that would set it for
    // all of them is refused.
    EXPECT_EQ(Run({"import", "-f", data(), "--day-off", Prodcal("ru2026.xml")}).exitCode, 2);
    // Two sources that are no production calendars are refused for their number; their texts would
    // not pass as calendars either, but that would be exit 1.
    EXPECT_EQ(
        Run({"import", "-f", data(), writeFile("a.ics", "x"), writeFile("b.ics", "y")}).exitCode,
        2);
    EXPECT_EQ(dataBytes(), before);
}

// The encoding hint goes with a text that is not UTF-8, and only with that:
// not with another fault of a source whose name says UTF-8. Of several
// production calendars, the one at fault is named.
TEST_F(Cli, ASourceFaultIsToldByItsKind) {
    writeData(kList);
    const std::string before = dataBytes();
    // The name of the source holds the word UTF-8 and so does the message built from it. A hint
    // chosen by searching the message would appear here by mistake.
    const ChildResult table = Run({"import", "-f", data(), writeFile("UTF-8.csv", "")});
    EXPECT_EQ(table.exitCode, 1);
    EXPECT_NE(table.err.find("UTF-8.csv: в CSV нет строки заголовка"), std::string::npos)
        << table.err;
    EXPECT_EQ(table.err.find("--encoding"), std::string::npos) << table.err;

    const std::string broken = writeFile("broken.xml", "<calendar year=\"0\"/>");
    // The good calendar comes first, so the message must name the source at fault and not simply
    // the first one. Nothing of the good one is added.
    const ChildResult calendars = Run({"import", "-f", data(), Prodcal("ru2026.xml"), broken});
    EXPECT_EQ(calendars.exitCode, 1);
    EXPECT_NE(calendars.err.find(broken + ": год календаря"), std::string::npos) << calendars.err;
    EXPECT_EQ(dataBytes(), before);
}

// The sample against Russia's 2026 calendar: it lacks days off before the
// import (exit 1, each told), and agrees after it (exit 0).
TEST_F(Cli, CheckAgainstAProductionCalendarBeforeAndAfterItsImport) {
    WriteBytes(data(), ReadBytes(TAVORIN_SAMPLE_FILE));
    const std::string calendar = Prodcal("ru2026.xml");
    const ChildResult before = Run({"check", "-f", data(), "--against", calendar});
    EXPECT_EQ(before.exitCode, 1) << before.err;
    // The findings begin with the path of the calendar, since that is where the missing day
    // stands; there is no line of the list to name.
    EXPECT_TRUE(before.out.starts_with(
        calendar +
        ": 03.01.2026: выходной по источнику (Новогодние каникулы), а в списке его нет\n"))
        << before.out;
    EXPECT_NE(before.out.find(calendar + ": 09.01.2026: выходной по источнику (выходной (перенос "
                                         "с 03.01)), а в списке его нет\n"),
              std::string::npos)
        << before.out;
    ASSERT_EQ(Run({"import", "-f", data(), calendar, "--shortened"}).exitCode, 0);
    // After the import there is nothing to say and the exit code is 0, so what import writes and
    // what check expects agree for the whole year.
    ExpectRun(Run({"check", "-f", data(), "--against", calendar, "--country", "RUS"}), 0, "", "");
    // Another country's days off are not Russia's.
    EXPECT_EQ(Run({"check", "-f", data(), "--against", calendar, "--country", "BLR"}).exitCode, 1);

    // A day off of the list on a working day names its line; a calendar made
    // before the decree is told.
    writeData("RUS\r\n11 01 RUS 1           Суббота\r\n");
    std::string early = ReadBytes(Prodcal("ru2025.xml"));
    // Both dates have ten characters, so only the date on which the calendar was made changes.
    // March is before the decree on moved days off, which brings the warning about an early
    // calendar.
    early.replace(early.find("2024.09.20"), 10, "2024.03.01");
    const std::string source = writeFile("ru2025.xml", early);
    const ChildResult saturday = Run({"check", "-f", data(), "--against", source});
    EXPECT_EQ(saturday.exitCode, 1);
    EXPECT_TRUE(saturday.out.starts_with(source + ": warning: производственный календарь на 2025 "
                                                  "год составлен 01.03.2024"))
        << saturday.out;
    // Here the list has a day too many, so its own path and line are named, and the source is only
    // referred to.
    EXPECT_NE(saturday.out.find(data() + ":2: 01.11.2025: выходной в списке («Суббота»), а по "
                                         "источнику рабочий день\n"),
              std::string::npos)
        << saturday.out;
    EXPECT_EQ(Run({"check", "-f", data(), "--against", writeFile("bad.xml", "<feed/>")}).exitCode,
              1);
}

// The country compared is --country, else the calendar's own, else the
// list's first line; a --country other than the calendar's, or one no record
// has, is told. The final 2026 file is quiet, the same file dated before the
// decree is not.
TEST_F(Cli, CheckAgainstTakesTheCalendarsOwnCountry) {
    // The first line says ALL, so a comparison that used it instead of the calendar's country
    // would miss the BLR records.
    writeData("ALL\r\n");
    const std::string belarus = Prodcal("by2024.xml");
    ASSERT_EQ(Run({"import", "-f", data(), belarus, "--shortened"}).exitCode, 0);
    const std::string checked = dataBytes();
    const std::string preliminary = belarus + ": warning: производственный календарь на 2024 год "
                                              "составлен 10.08.2023, до 1 октября 2023 года";
    // No country is given. The run agrees with the calendar and still warns that it was made
    // early; a warning does not change the exit code.
    const ChildResult own = Run({"check", "-f", data(), "--against", belarus});
    EXPECT_EQ(own.exitCode, 0) << own.out;
    EXPECT_TRUE(own.out.starts_with(preliminary)) << own.out;
    // The first line end is the last character, so the output is a single line.
    EXPECT_EQ(own.out.find('\n'), own.out.size() - 1) << own.out; // nothing but that

    // Asked for a country that the calendar is not made for and the list does not have: two
    // warnings, and the days of the calendar are then missing from the list, hence exit 1.
    const ChildResult other =
        Run({"check", "-f", data(), "--against", belarus, "--country", "RUS"});
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_NE(other.out.find(belarus + ": warning: календарь составлен для страны BLR "
                                       "(country=\"by\"), а сравнивается страна RUS\n"),
              std::string::npos)
        << other.out;
    EXPECT_NE(other.out.find("warning: ни у одной записи нет страны «RUS»; сравниваются только "
                             "события ALL\n"),
              std::string::npos)
        << other.out;
    const ChildResult same = Run({"check", "-f", data(), "--against", belarus, "--country", "BLR"});
    EXPECT_EQ(same.exitCode, 0) << same.out;
    EXPECT_EQ(same.out.find("сравнивается страна"), std::string::npos) << same.out;

    // A calendar whose country has no code is the list's first line's.
    std::string unnamed = ReadBytes(belarus);
    // The new attribute has the same twelve characters, so nothing else moves. The code is one the
    // program does not know, which leaves the country open.
    unnamed.replace(unnamed.find("country=\"by\""), 12, "country=\"xx\"");
    // Replaces the first line of the list and keeps its records: the bytes after the first line
    // end are already in Windows-1251 and must not be converted again.
    WriteBytes(data(), Cp1251("BLR\r\n") + checked.substr(checked.find('\n') + 1));
    EXPECT_EQ(Run({"check", "-f", data(), "--against", writeFile("xx.xml", unnamed)}).exitCode, 0);

    const std::string russia = Prodcal("ru2026.xml");
    writeData("RUS\r\n");
    ASSERT_EQ(Run({"import", "-f", data(), russia, "--shortened"}).exitCode, 0);
    ExpectRun(Run({"check", "-f", data(), "--against", russia}), 0, "", "");
    std::string early = ReadBytes(russia);
    // Only the date of making is moved back, from after the decree of 24 September 2025 to before
    // it. The days are unchanged, so the warning is the whole output and the exit code is 0.
    early.replace(early.find("2025.09.30"), 10, "2025.08.15");
    const std::string draft = writeFile("ru2026.xml", early);
    ExpectRun(Run({"check", "-f", data(), "--against", draft}), 0,
              draft + ": warning: производственный календарь на 2026 год составлен 15.08.2025, до "
                      "постановления о переносе выходных от 24.09.2025: возможно, это "
                      "предварительный вариант\n",
              "");
}

// Every kind of day is compared: after the import of Russia's 2024 the list
// agrees; without its working Saturday of 27 April it does not, and a
// shortened day missing is only a warning.
TEST_F(Cli, CheckAgainstComparesWorkingSaturdaysAndShortenedDays) {
    writeData("RUS\r\n");
    const std::string calendar = Prodcal("ru2024.xml");
    ASSERT_EQ(Run({"import", "-f", data(), calendar, "--shortened"}).exitCode, 0);
    ExpectRun(Run({"check", "-f", data(), "--against", calendar}), 0, "", "");

    const std::string imported = dataUtf8();
    // Takes one record out of the imported list, from its start through its line end, and writes
    // the rest. It works on a new copy each time, so the second call brings back what the first
    // removed.
    const auto without = [&](const std::string& line) {
        std::string text = imported;
        const std::size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        writeData(text.erase(at, text.find('\n', at) + 1 - at));
    };
    without("04 27 RUS 0 2024 2025 Рабочая суббота");
    // Without the record 27 April 2024 is an ordinary Saturday and so a day off in the list. This
    // is a disagreement about working or not, so it is counted at the end and gives exit 1.
    ExpectRun(Run({"check", "-f", data(), "--against", calendar}), 1,
              calendar +
                  ": 27.04.2024: рабочий день по источнику («Рабочая суббота»), а в "
                  "списке выходной\n" +
                  calendar + ": список расходится с источником в днях: 1\n",
              "");
    // Only the start of the record is given, which is enough to find it. The day is worked either
    // way, so the missing mark is a warning, without a count and with exit 0.
    without("02 22 RUS 0 2024 2025 ");
    ExpectRun(Run({"check", "-f", data(), "--against", calendar}), 0,
              calendar + ": 22.02.2024: warning: сокращённый день по источнику, а в списке его "
                         "нет\n",
              "");
}

// A table of one country's days is that country's source: the list's first
// line does not decide, and another country's records of the table do not
// count.
TEST_F(Cli, CheckAgainstATableTakesItsRecordsCountry) {
    writeData("RUS\r\n07 03 BLR 1           День Независимости\r\n");
    const std::string belarus =
        writeFile("by.csv", kCsvHeader + "7,3,BLR,1,2024,2025,День Независимости\r\n");
    // The table has records of BLR only, which decides the country although the list begins with
    // RUS. The list's record has no years and the table's is for 2024: the day is off in that year
    // on both sides.
    ExpectRun(Run({"check", "-f", data(), "--against", belarus}), 0, "", "");
    const std::string both =
        writeFile("both.csv", kCsvHeader + "7,3,BLR,1,2024,2025,День Независимости\r\n"
                                           "6,12,RUS,1,2024,2025,День России\r\n");
    // Two countries in one table leave the choice to --country. The RUS holiday is not in the
    // list, so a quiet run shows that it was not compared.
    ExpectRun(Run({"check", "-f", data(), "--against", both, "--country", "BLR"}), 0, "", "");
    const ChildResult russia =
        Run({"check", "-f", data(), "--against", belarus, "--country", "RUS"});
    // Nothing was found missing because nothing of the table applies; the warning is what tells
    // this from a real agreement.
    EXPECT_EQ(russia.exitCode, 0) << russia.out; // no record of the table is Russia's
    EXPECT_NE(russia.out.find(belarus + ": warning: источник составлен для страны BLR, а "
                                        "сравнивается страна RUS\n"),
              std::string::npos)
        << russia.out;
}

// A source with no year to compare is an error that says nothing was
// compared; a disagreement is told day by day and then counted.
TEST_F(Cli, CheckAgainstTellsCannotCompareFromDisagree) {
    writeData("RUS\r\n06 12 RUS 1           День России\r\n");
    const std::string noYear =
        writeFile("no-year.csv", kCsvHeader + "6,12,RUS,1,,,День России\r\n");
    // Exit 1 like a disagreement, so the streams tell them apart: here standard output is empty
    // and the reason is on standard error. The list does hold this very holiday, but without a
    // year there is no day to look at.
    ExpectRun(Run({"check", "-f", data(), "--against", noYear}), 1, "",
              "tavorin-cli: " + noYear +
                  ": сравнить нельзя: ни у одного события источника нет года\n");
    // Both records are for 2025, so that is the year compared. 12 June is in the list without
    // years and agrees; 4 November is not there, and it is the one day counted.
    const std::string year =
        writeFile("2025.csv", kCsvHeader + "6,12,RUS,1,2025,2026,День России\r\n"
                                           "11,4,RUS,1,2025,2026,День единства\r\n");
    ExpectRun(Run({"check", "-f", data(), "--against", year}), 1,
              year + ": 04.11.2025: выходной по источнику (День единства), а в списке его нет\n" +
                  year + ": список расходится с источником в днях: 1\n",
              "");
}

// Though the load drops blank lines, a line is named by its place in the
// file, whichever command names it.
TEST_F(Cli, LinesAreNamedAsTheFileHoldsThemPastADroppedBlankLine) {
    // The blank line is the second, so after loading, the bad record is the second one held. The
    // message must still say 3, the line that an editor of the file would go to.
    writeData("RUS\r\n\r\n 1 01 RUS 0           Сдвиг\r\n");
    const std::string before = dataBytes();
    const std::string source = writeFile("days.csv", kCsvHeader + "6,12,RUS,1,1992,,Россия\r\n");
    const std::string fault = "tavorin-cli: " + data() + ":3: '1 ' is not a valid integer value";
    // Each command loads the list on its own way to the result, so each is tried; where a source
    // is given, the list's fault is told first.
    const std::vector<std::string> cases[] = {
        {"list", "-f", data()},
        {"export", "-f", data(), "--all", "--format", "csv"},
        {"import", "-f", data(), source},
        {"series", "pascha+9", "--name", "x", "--from", "2025", "--to", "2025", "-f", data()},
        {"check", "-f", data(), "--against", Prodcal("ru2025.xml")},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.front());
        const ChildResult run = Run(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.starts_with(fault)) << run.err;
        EXPECT_EQ(dataBytes(), before);
    }

    // The same for a finding about a good record: its line is remembered past the blank one that
    // the load dropped.
    writeData("RUS\r\n\r\n11 01 RUS 1           Суббота\r\n");
    const ChildResult saturday = Run({"check", "-f", data(), "--against", Prodcal("ru2025.xml")});
    EXPECT_EQ(saturday.exitCode, 1);
    EXPECT_NE(saturday.out.find(data() + ":3: 01.11.2025: выходной в списке («Суббота»), а по "
                                         "источнику рабочий день\n"),
              std::string::npos)
        << saturday.out;
}

// "-" reads the stream the caller gives, never the process's own standard input.
TEST_F(Cli, ADashReadsTheInputItIsGiven) {
    writeData("RUS\r\n");
    // The text is passed as the input stream, and a dash takes the place of a file name. There is
    // no name to tell the format from, so it is given.
    ExpectRun(Run({"import", "-f", data(), "-", "--format", "csv"},
                  kCsvHeader + "6,12,RUS,1,1992,,Россия\r\n"),
              0,
              "Добавлено событий: 1\n  06 12 RUS 1 1992      Россия\nПропущено: 0\nЗамечания: 0\n",
              "");
    EXPECT_EQ(dataUtf8(), "RUS\r\n06 12 RUS 1 1992      Россия\r\n");
    // A production calendar is recognised by its content, so here the dash needs no format. The
    // findings call the source standard input, as there is no path.
    const ChildResult against =
        Run({"check", "-f", data(), "--against", "-"}, ReadBytes(Prodcal("ru2026.xml")));
    EXPECT_EQ(against.exitCode, 1) << against.err;
    EXPECT_TRUE(against.out.starts_with("стандартный ввод: 01.01.2026: выходной по источнику"))
        << against.out;
    // The list has this holiday from the import above, so 12 June must not be among the days
    // missing.
    EXPECT_EQ(against.out.find("12.06.2026"), std::string::npos) << against.out;
}

// ---- As a process --------------------------------------------------------------

// What only a process shows: its exit status and its own standard streams
// (a terminal, a pipe, a full disk, redirected input), and the data file
// found beside the program.
class CliProcess : public Cli {};

// The program exits and prints exactly as RunCli returns and prints, its
// standard output and standard error each apart.
TEST_F(CliProcess, ExitsAndPrintsAsRunCliDoes) {
    writeData(kList);
    const std::string faulty =
        writeFile("faulty.txt", Cp1251("RUS\r\n13 01 RUS 0           x\r\n"));
    const std::string missing = (folder_ / "missing.txt").string();
    // The program's own data file, as a command's help shows it.
    cli::ProcessContext beside = context();
    // The help shows the path of the default data file, so the context for the run in this process
    // must name the one the program would find beside itself, or the outputs would differ.
    beside.dataFile = DataFileFor(fs::canonical(TAVORIN_CLI_PATH)).string();
    // Each row says which of the two streams has something in it; a country without records is the
    // one case that fills both.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        bool out; // whether each stream has something
        bool err;
    } cases[] = {
        {{}, 2, false, true},
        {{"frobnicate"}, 2, false, true},
        {{"--help"}, 0, true, false},
        {{"import", "--help"}, 0, true, false},
        {{"--version"}, 0, true, false},
        {{"check", "-f", faulty}, 1, true, false},
        {{"list", "-f", missing}, 1, false, true},
        {{"list", "-f", data(), "--country", "XYZ"}, 0, true, true},
        {{"export", "-f", data(), "--delimiter", ";"}, 2, false, true},
        {{"calendar", "-f", data(), "--year", "2026"}, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)"
                                         : c.arguments.front() + " " + c.arguments.back());
        const ChildResult process = RunProcess(c.arguments);
        EXPECT_EQ(process.exitCode, c.exitCode);
        EXPECT_EQ(process.out.empty(), !c.out) << process.out;
        EXPECT_EQ(process.err.empty(), !c.err) << process.err;
        // The program's own output is the expected text here, so the test does not repeat the
        // messages and still compares them whole.
        ExpectRun(RunIn(beside, c.arguments), process.exitCode, process.out, process.err);
    }
}

TEST_F(CliProcess, WithoutFileTheDataFileBesideTheProgramIsUsed) {
    const fs::path bin = folder_.path() / "bin";
    fs::create_directory(bin);
    // The program is copied into a folder with a list of its own, so the result does not depend on
    // a file that may lie beside the built one.
    fs::copy_file(TAVORIN_CLI_PATH, bin / "tavorin-cli");
    WriteBytes(bin / "Tavorin.txt", Cp1251("ALL\r\n13 01 ALL 0           x\r\n"));
    const ChildResult result =
        tavorin::testing::RunProgram({(bin / "tavorin-cli").string(), "check"});
    // The path in the finding shows that the list was found next to the copy, without -f and
    // whatever the working folder is.
    ExpectRun(result, 1, (bin / "Tavorin.txt").string() + ":2: Укажите месяц\n", "");
}

// The program with its standard output and error on a terminal of its own,
// as an interactive shell runs it, NO_COLOR set to `noColour` unless null.
ChildResult RunOnTerminal(const std::vector<std::string>& arguments, const char* noColour) {
    std::vector<std::string> strings{TAVORIN_CLI_PATH};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        // A setting inherited from whoever runs the tests would decide the outcome, so it is taken
        // out first and then added only as the test asks.
        if (!std::string_view(*variable).starts_with("NO_COLOR=")) {
            environment.emplace_back(*variable);
        }
    }
    if (noColour != nullptr) {
        environment.push_back(std::string("NO_COLOR=") + noColour);
    }
    // Makes the array that execve expects, ended by a null pointer. The pointers lead into the
    // strings, which must stay alive and unchanged until the call.
    const auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> result;
        for (std::string& text : texts) {
            result.push_back(text.data());
        }
        result.push_back(nullptr);
        return result;
    };
    // Both arrays are ready before the fork, so the child has nothing to do but start the program;
    // if that fails, it leaves with 127 and without running the parent's cleanup.
    std::vector<char*> argv = pointers(strings);
    std::vector<char*> envp = pointers(environment);
    int terminal = -1;
    // Gives the child a new terminal as its standard input, output and error. Both outputs
    // therefore arrive here mixed, and the result's err stays empty unless the fork itself fails.
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ChildResult result;
    if (pid < 0) {
        result.err = "forkpty failed";
        return result;
    }
    char buffer[4096];
    while (true) {
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        // A read interrupted by a signal has lost nothing and is tried again; other errors end the
        // loop, as does the end of the output.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break; // EIO once the program has closed the terminal's last end
        }
        result.out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(terminal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Only a normal end has an exit code. A program ended by a signal gives -1, which no test
    // expects.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Red days off on a terminal, unless NO_COLOR asks for none; never a PDF there.
TEST_F(CliProcess, CalendarColoursOnATerminalOnlyAndSendsItNoPdf) {
    writeData(kList);
    const std::vector<std::string> text{"calendar", "-f", data(), "--year", "2026"};
    const ChildResult coloured = RunOnTerminal(text, nullptr);
    EXPECT_EQ(coloured.exitCode, 0) << coloured.err;
    // A piece within one line is searched for: a terminal turns each line end into CR LF, so a
    // comparison of whole lines with the output of a pipe would fail.
    EXPECT_NE(coloured.out.find("         \x1b[31m 1*\x1b[0m 2  3  4"), std::string::npos)
        << coloured.out;
    EXPECT_NE(coloured.out.find("\x1b[31m 9*\x1b[0m10"), std::string::npos) << coloured.out;
    EXPECT_NE(coloured.out.find("09.05 сб День Победы   выходной"), std::string::npos);
    for (const char* noColour : {"1", ""}) {
        const ChildResult plain = RunOnTerminal(text, noColour);
        EXPECT_EQ(plain.exitCode, 0);
        // An empty NO_COLOR counts as not set, so colours are expected for it and none for "1";
        // the comparison of the two conditions covers both in one line.
        EXPECT_EQ(plain.out.find('\x1b') == std::string::npos, *noColour != '\0') << noColour;
    }
    // No output named and a dash both mean standard output, which is the terminal here, so the
    // dash must not be a way round the refusal.
    for (const std::string output : {"", "-"}) {
        std::vector<std::string> pdf{"calendar", "-f", data(), "--format", "pdf"};
        if (!output.empty()) {
            pdf.insert(pdf.end(), {"-o", output});
        }
        const ChildResult refused = RunOnTerminal(pdf, nullptr);
        EXPECT_EQ(refused.exitCode, 2) << output;
        // The message is looked for in the output, because standard error goes to the same
        // terminal.
        EXPECT_NE(refused.out.find("tavorin-cli: PDF не выводится на терминал"), std::string::npos)
            << refused.out;
        EXPECT_EQ(refused.out.find("%PDF"), std::string::npos);
    }
}

// A pipe takes the PDF as a file does.
TEST_F(CliProcess, CalendarPdfGoesToAPipe) {
    writeData(kList);
    const ChildResult piped =
        RunProcess({"calendar", "-f", data(), "--format", "pdf", "--year", "2026"});
    // The run succeeds with no file named, which shows that the refusal depends on the terminal
    // and not on standard output as such.
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_TRUE(piped.out.starts_with("%PDF-")) << piped.out.substr(0, 40);
    EXPECT_TRUE(piped.out.ends_with("%%EOF\n"));
    EXPECT_EQ(piped.err, ""); // Qt's own notes stay out of it
}

// tavorin-cli run by a shell, for what only a shell sets up (redirections, a
// reader on a pipe): the script's "$0" is the program, "$1"... the arguments.
ChildResult RunInShell(const std::string& script, const std::vector<std::string>& arguments) {
    // After the script, sh takes the next argument as $0 and the rest as $1 and on. Paths
    // therefore reach the script as arguments and are not part of its text, so they need no
    // escaping.
    std::vector<std::string> argv = {"/bin/sh", "-c", script, TAVORIN_CLI_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return tavorin::testing::RunProgram(argv);
}

// An output that cannot be written (a full disk) is an error, never a quiet
// exit 0 with part of the text.
TEST_F(CliProcess, StandardOutputThatCannotBeWrittenIsAnError) {
    writeData(kList);
    std::string many = "RUS\r\n";
    // Each record takes 35 bytes, so 5000 of them make about 175 thousand. That output fails while
    // it is being written, whereas the short ones in the other cases sit in a buffer and fail only
    // when it is emptied at the end.
    for (int i = 0; i < 5000; ++i) {
        many += Cp1251("05 09 RUS 1 1945      День Победы\r\n");
    }
    const std::string large = writeFile("large.txt", many); // far more than one buffer
    const std::string source = writeFile("days.csv", kCsvHeader + "6,13,RUS,1,,,Новое\r\n");
    const std::vector<std::string> cases[] = {
        {"list", "-f", data()},
        {"list", "-f", data(), "--format", "json"},
        {"export", "-f", data()},
        {"export", "-f", data(), "--format", "json"},
        {"export", "-f", large, "--all", "--format", "csv", "-o", "-"},
        {"import", "-f", data(), source, "--dry-run"},
        {"check", "-f", large},
        {"--version"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.front() + " " + arguments.back());
        // Writing to /dev/full fails with the error of a full disk. exec puts the program in place
        // of the shell, so the exit code seen is the program's own.
        ExpectRun(RunInShell("exec \"$0\" \"$@\" > /dev/full", arguments), 1, "",
                  "tavorin-cli: стандартный вывод: No space left on device\n");
    }
    EXPECT_EQ(dataUtf8(), kList);
}

// A device or a pipe is written into: renaming a file over it would destroy
// it (as root, /dev/null itself). "-" is standard output.
TEST_F(CliProcess, ExportOntoAPipeOrADeviceWritesIntoIt) {
    // The expected table is the list of BLR with ALL in date order; the same arguments serve for
    // the three outputs below, each with another target.
    writeData(kList);
    const std::string csv = kCsvHeader + "1,1,ALL,1,,,Новый год\r\n1,7,BLR,1,,,Рождество\r\n"
                                         "3,8,ALL,0,,,Женский день\r\n";
    const std::vector<std::string> arguments = {"export", "-f",       data(), "--country",
                                                "BLR",    "--format", "csv"};

    const fs::path pipe = folder_ / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string copy = (folder_ / "copy.csv").string();
    // A reader on the pipe, given up after a while should nothing come.
    std::vector<std::string> piped = {pipe.string(), copy};
    piped.insert(piped.end(), arguments.begin(), arguments.end());
    // The first two arguments are the pipe and the copy, and the shift leaves those of the
    // program. The reader has to run in the background, because opening a pipe waits for the other
    // end. The program's status is saved before the wait, which would otherwise replace it.
    ExpectRun(RunInShell("timeout 20 cat \"$1\" > \"$2\" & pipe=$1; shift 2; "
                         "\"$0\" \"$@\" -o \"$pipe\"; status=$?; wait; exit $status",
                         piped),
              0, "", "");
    // Still a pipe afterwards, so the program wrote into it and did not put a file in its place.
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(ReadBytes(copy), csv);

    const fs::path device = folder_ / "null";
    // Making a device needs special rights. Without them the call fails and this part is passed
    // over, while the rest of the test still runs.
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
        std::vector<std::string> toDevice = arguments;
        toDevice.insert(toDevice.end(), {"-o", device.string()});
        ExpectRun(Run(toDevice), 0, "", "");
        EXPECT_TRUE(fs::is_character_file(device));
    }

    // Run in the scratch folder, where a file named "-" would appear.
    std::vector<std::string> toStandardOutput = {folder_.path().string()};
    toStandardOutput.insert(toStandardOutput.end(), arguments.begin(), arguments.end());
    toStandardOutput.insert(toStandardOutput.end(), {"-o", "-"});
    // The working folder is changed first, so that a dash taken for a file name would leave a file
    // where the next line looks for it.
    ExpectRun(RunInShell("cd \"$1\" && shift && exec \"$0\" \"$@\"", toStandardOutput), 0, csv, "");
    EXPECT_FALSE(fs::exists(folder_ / "-"));
}

TEST_F(CliProcess, ImportOfADashReadsStandardInput) {
    writeData("RUS\r\n");
    const std::string source = writeFile("days.csv", kCsvHeader + "6,12,RUS,1,1992,,Россия\r\n");
    // The first argument is the file to redirect from, and the shift removes it before the others
    // go to the program. This reads the real standard input, which the tests inside this process
    // cannot reach.
    ExpectRun(RunInShell("SOURCE=\"$1\"; shift; exec \"$0\" \"$@\" < \"$SOURCE\"",
                         {source, "import", "-f", data(), "-", "--format", "csv"}),
              0,
              "Добавлено событий: 1\n  06 12 RUS 1 1992      Россия\nПропущено: 0\nЗамечания: 0\n",
              "");
    EXPECT_EQ(dataUtf8(), "RUS\r\n06 12 RUS 1 1992      Россия\r\n");
    // An empty input is a source without a header: an error that names standard input, not a
    // successful import of nothing.
    ExpectRun(RunInShell("exec \"$0\" \"$@\" < /dev/null",
                         {"import", "-f", data(), "-", "--format", "csv"}),
              1, "", "tavorin-cli: стандартный ввод: в CSV нет строки заголовка\n");
}

} // namespace
} // namespace tavorin::test
