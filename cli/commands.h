#pragma once
// The commands of tavorin-cli, each run with its parsed arguments over the
// streams it is given. Each returns its exit code; failures are thrown and
// RunCli reports them: a UsageError exits 2, any other failure (a bad file,
// a bad source) exits 1.

#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavorin::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitDataProblem = 1; // bad file or source, or check found faults
inline constexpr int kExitUsage = 2;

// Arguments that make no sense together; the text is the program's own (UTF-8).
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Paths and codes as given on the command line (UTF-8).
struct CheckArguments {
    std::string file;
    // References the list's days off are held against (production calendars
    // or any source `import` reads); empty: the file is checked line by line.
    std::vector<std::string> against;
    std::string country; // of --against; empty: the file's default country
};

struct ListArguments {
    std::string file;
    std::string country; // empty: the file's default country
    std::optional<int> year;
    std::string format = "text"; // text, csv or json
};

struct ExportArguments {
    std::string file;
    std::string country; // empty: the file's default country
    bool all = false;
    std::string format; // ics, csv or json; empty: from the output's extension, else ics
    std::string output; // empty or "-": standard output
    // A CSV's delimiter ("," or ";") and whether a byte-order mark begins it.
    std::string delimiter = ",";
    bool byteOrderMark = false;
};

struct ImportArguments {
    std::string file;
    // "-": standard input. Several only of production calendars, which
    // then are one source.
    std::vector<std::string> sources;
    std::string format; // ics, csv, json or prodcal; empty: from the source
    std::string country;
    std::string encoding = "utf-8"; // or cp1251
    // The last year of a weekday rule without an end; none: this year + 10.
    std::optional<int> until;
    bool shortened = false; // accepted and noted: shortened days are always records now
    bool dayOff = false;
    bool dryRun = false;
};

struct SeriesArguments {
    std::string file;
    std::string rule; // see model/calendar/moving_feasts.h
    std::string name;
    int from = 0;
    int to = 0;
    std::string country; // empty: the file's default country
    bool dayOff = false;
    bool dryRun = false;
};

struct CalendarArguments {
    std::string file;
    std::string country;     // empty: the file's default country
    std::optional<int> year; // none: this year
    std::string format;      // text, json or pdf; empty: pdf for an output named .pdf, else text
    std::string output;      // empty or "-": standard output
};

// What the process's standard output is: a terminal gets the calendar's
// days off in colour, unless NO_COLOR asks for none, and never a PDF.
struct StandardOutputKind {
    bool terminal = false;
    bool colour = true; // NO_COLOR unset or empty
};

// Prints `FILE:LINE: message` for each finding; 1 when any is a fault. A
// reference named "-" is read from `in`.
int RunCheck(const CheckArguments& arguments, std::istream& in, std::ostream& out);
// The rows of the main window for a country, in its order; rows left out
// are told on `err` as warnings.
int RunList(const ListArguments& arguments, std::ostream& out, std::ostream& err);
// A country's view or every record as iCalendar, CSV or JSON; records left
// out are told on `err` as warnings.
int RunExport(const ExportArguments& arguments, std::ostream& out, std::ostream& err);
// Adds a source's records to the file and prints what was added and skipped;
// a source named "-" is read from `in`.
int RunImport(const ImportArguments& arguments, std::istream& in, std::ostream& out);
// Adds a moving feast's records for a span of years, as an import adds them.
int RunSeries(const SeriesArguments& arguments, std::ostream& out);
// A year's calendar of a country's events, as text or as the editor's
// printed page in PDF; a country no record has is told on `err`, and so are
// Qt's errors while it draws.
int RunCalendar(const CalendarArguments& arguments, const StandardOutputKind& output,
                std::ostream& out, std::ostream& err);

} // namespace tavorin::cli
