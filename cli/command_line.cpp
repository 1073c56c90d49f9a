// tavorin-cli's command line: the commands, their options and the run of one.

#include "cli/command_line.h"

#include "cli/commands.h"
#include "model/file/data_file.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace tavorin::cli {
namespace {

// Turns an argument list into one command's run and an exit code. RunCli builds a CommandLine for
// the call; its constructor sets the default data file and binds options to the fields of each
// command's argument struct, then run parses into those fields and passes the struct to the named
// command's Run function. What CLI11 refuses is printed and mapped to a code inside run, while
// exceptions thrown by a command reach RunCli, which reports them through Fail. ThisProcess
// collects what depends on the process itself, and RunCli receives that as its context.
constexpr std::string_view kProgram = "tavorin-cli: ";
constexpr std::string_view kCountryHelp = "код страны (по умолчанию страна из первой строки файла)";
constexpr std::string_view kOutputHelp =
    "файл для записи (по умолчанию и для «-» стандартный вывод)";
constexpr std::string_view kDryRunHelp = "только показать отчёт, файл не менять";

// The commands, their options and where the parsed values go.
class CommandLine {
public:
    explicit CommandLine(const std::string& defaultFile)
        : app_("Tavorin: проверка, просмотр, выгрузка и загрузка списка событий", "tavorin-cli") {
        app_.failure_message(failureMessage); // before the commands: they inherit it
        // At most one; none is the program's own usage error, so that a
        // mistyped command is named as unexpected rather than as missing.
        app_.require_subcommand(0, 1);
        app_.set_version_flag("--version", "tavorin-cli " TAVORIN_VERSION);
        // Must come before the add functions: capture_default_str in addFileOption copies the
        // field's value of that moment into the help, so a later assignment would leave the help
        // without the real default path.
        check_.file = list_.file = export_.file = import_.file = series_.file = calendar_.file =
            defaultFile;
        addCheck();
        addList();
        addExport();
        addImport();
        addSeries();
        addCalendar();
    }

    // The exit code: 0 for --help, 2 for arguments CLI11 refuses, else the command's.
    int run(std::span<const std::string> arguments, const StandardOutputKind& output,
            std::istream& in, std::ostream& out, std::ostream& err) {
        try {
            // CLI11's vector overload takes arguments from the back, so "list --year 2024" has to
            // be passed as "2024", "--year", "list". The program name is not part of the list.
            std::vector<std::string> reversed(arguments.rbegin(),
                                              arguments.rend()); // CLI11's order
            app_.parse(reversed);
        } catch (const CLI::ParseError& error) {
            // --help and --version also arrive here as exceptions; exit prints them to out and
            // returns 0. A real error is printed to err, and CLI11's own nonzero code is replaced
            // by kExitUsage.
            return app_.exit(error, out, err) == 0 ? kExitDone : kExitUsage;
        }
        // The parsed number goes to a plain int first and is copied only when --year was given, so
        // list_.year otherwise keeps its initial state. Under another command the count is 0 and
        // nothing happens.
        if (yearOption_->count() > 0) {
            list_.year = year_;
        }
        // At most one of these tests can hold, because require_subcommand(0, 1) has already
        // refused a second command.
        if (checkCommand_->parsed()) {
            return RunCheck(check_, in, out);
        }
        if (listCommand_->parsed()) {
            return RunList(list_, out, err);
        }
        if (exportCommand_->parsed()) {
            return RunExport(export_, out, err);
        }
        if (importCommand_->parsed()) {
            return RunImport(import_, in, out);
        }
        if (seriesCommand_->parsed()) {
            return RunSeries(series_, out);
        }
        if (calendarCommand_->parsed()) {
            // Left unset without --year, so that RunCalendar falls back to the current year with
            // value_or.
            if (calendarYearOption_->count() > 0) {
                calendar_.year = calendarYear_;
            }
            // The one command that needs the output kind: it refuses a PDF on a terminal and
            // colours days off only there.
            return RunCalendar(calendar_, output, out, err);
        }
        // Reached when the arguments parsed but named no command, such as an empty list; RunCli
        // turns this into kExitUsage.
        throw UsageError(
            "укажите команду: check, list, export, import, series или calendar (--help)");
    }

private:
    // CLI11's own messages with the program's prefix.
    static std::string failureMessage(const CLI::App* app, const CLI::Error& error) {
        return std::string(kProgram) + CLI::FailureMessage::simple(app, error);
    }

    // A year as the file holds one: 1 to 9999, in digits.
    static CLI::Validator yearValidator() {
        // A CLI11 validator returns an empty string to accept and the error text to refuse. "2024"
        // and "0001" pass; "-5" fails as not a number, "0" as out of range.
        return CLI::Validator(
            [](const std::string& text) -> std::string {
                if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
                    return "год «" + text + "» — не число";
                }
                // The length is tested first, so stoi sees four digits at most and cannot
                // overflow. This also refuses "00001", although its value is 1.
                if (text.size() > 4 || std::stoi(text) < 1) {
                    return "год " + text + " — не от 1 до 9999";
                }
                return {};
            },
            "YEAR");
    }

    // The option keeps a reference to file and writes there during parsing, so the string must
    // outlive the command; callers pass members of CommandLine.
    static void addFileOption(CLI::App& command, std::string& file) {
        command.add_option("-f,--file", file, "файл событий (Windows-1251)")->capture_default_str();
    }

    void addCheck() {
        checkCommand_ = app_.add_subcommand(
            "check", "проверить весь файл: строки, которые редактор не загрузит, записи, которые "
                     "не пропустит окно события, повторы");
        addFileOption(*checkCommand_, check_.file);
        // Fills a list of paths. When it stays empty, RunCheck examines the file itself instead of
        // comparing days off, and --country is not consulted.
        checkCommand_->add_option(
            "--against", check_.against,
            "сравнить выходные списка с источником: производственным календарём (.xml) или "
            "календарём праздников (.ics, .csv, .json); их можно несколько");
        checkCommand_->add_option("--country", check_.country,
                                  "страна для --against (по умолчанию страна производственного "
                                  "календаря, иначе из первой строки файла)");
    }

    void addList() {
        listCommand_ = app_.add_subcommand(
            "list", "события страны и события ALL, как их показывает главное окно");
        addFileOption(*listCommand_, list_.file);
        listCommand_->add_option("--country", list_.country, std::string(kCountryHelp));
        yearOption_ =
            listCommand_
                ->add_option("--year", year_, "только события, которые наступают в этом году")
                ->check(yearValidator());
        listCommand_->add_option("--format", list_.format, "вид вывода")
            ->check(CLI::IsMember({"text", "csv", "json"}))
            ->capture_default_str();
    }

    void addExport() {
        exportCommand_ = app_.add_subcommand(
            "export",
            "выгрузить события страны (как list) или все записи в iCalendar, CSV или JSON");
        addFileOption(*exportCommand_, export_.file);
        CLI::Option* country =
            exportCommand_->add_option("--country", export_.country, std::string(kCountryHelp));
        // Giving both --all and --country is a parse error, so RunExport never has to choose
        // between them.
        exportCommand_->add_flag("--all", export_.all, "все записи файла, в порядке файла")
            ->excludes(country);
        // No default is captured here: the field stays as initialised when the option is absent,
        // and the format then follows from the output's extension.
        exportCommand_
            ->add_option("--format", export_.format,
                         "формат (по умолчанию по расширению -o: .csv, .json; иначе ics)")
            ->check(CLI::IsMember({"ics", "csv", "json"}));
        exportCommand_->add_option("-o,--output", export_.output, std::string(kOutputHelp));
        exportCommand_
            ->add_option("--delimiter", export_.delimiter,
                         "разделитель полей CSV; «;» для таблиц в русской локали")
            ->check(CLI::IsMember({",", ";"}))
            ->capture_default_str();
        exportCommand_->add_flag("--bom", export_.byteOrderMark,
                                 "метка порядка байтов в начале CSV: по ней таблица узнаёт UTF-8");
    }

    void addImport() {
        importCommand_ = app_.add_subcommand(
            "import", "добавить в файл события из календаря iCalendar или таблицы CSV, JSON");
        CLI::App* command = importCommand_;
        addFileOption(*command, import_.file);
        command
            ->add_option("SOURCE", import_.sources,
                         "источник: .ics, .csv, .json или производственный календарь .xml "
                         "(их можно несколько); «-» — стандартный ввод")
            ->required();
        command
            ->add_option("--format", import_.format,
                         "формат источника (по умолчанию по его расширению)")
            ->check(CLI::IsMember({"ics", "csv", "json", "prodcal"}));
        command->add_option("--country", import_.country,
                            "код страны для всех событий (для iCalendar обязателен)");
        command
            ->add_option("--encoding", import_.encoding,
                         "кодировка источника: utf-8 (по умолчанию) или cp1251 (Windows-1251)")
            ->check(CLI::IsMember({"utf-8", "cp1251"}));
        command
            ->add_option("--until", import_.until,
                         "последний год для правил без конца (1SU/10 и т. п.; по умолчанию "
                         "текущий год + 10)")
            ->check(CLI::Range(1, 9999));
        // Has to stay declared for command lines that pass it to be accepted; CLI11 refuses an
        // unknown option.
        command->add_flag(
            "--shortened", import_.shortened,
            "не нужен: сокращённые дни производственного календаря добавляются всегда");
        command->add_flag("--day-off", import_.dayOff, "все события — выходные дни");
        command->add_flag("--dry-run", import_.dryRun, std::string(kDryRunHelp));
    }

    void addSeries() {
        seriesCommand_ = app_.add_subcommand(
            "series", "добавить подвижный праздник: по записи на каждый год (pascha+9, 1SU/10)");
        CLI::App* command = seriesCommand_;
        addFileOption(*command, series_.file);
        command
            ->add_option("RULE", series_.rule,
                         "правило: pascha±N, easter±N (Пасха и N дней от неё) или nWD/MM "
                         "(1SU/10 — первое воскресенье октября, -1SU/08 — последнее августа)")
            ->required();
        command->add_option("--name", series_.name, "название события")->required();
        command->add_option("--from", series_.from, "первый год")->required();
        command->add_option("--to", series_.to, "последний год")->required();
        command->add_option("--country", series_.country, std::string(kCountryHelp));
        command->add_flag("--day-off", series_.dayOff, "нерабочий день");
        command->add_flag("--dry-run", series_.dryRun, std::string(kDryRunHelp));
    }

    void addCalendar() {
        calendarCommand_ = app_.add_subcommand(
            "calendar", "календарь на год: месяцы с выходными днями и события года, текстом "
                        "или страницей PDF, как её печатает редактор");
        CLI::App* command = calendarCommand_;
        addFileOption(*command, calendar_.file);
        command->add_option("--country", calendar_.country, std::string(kCountryHelp));
        // Has its own option pointer and int, apart from those of list, because count is kept per
        // option and shows only whether this command's --year was given.
        calendarYearOption_ =
            command->add_option("--year", calendarYear_, "год (по умолчанию текущий)")
                ->check(yearValidator());
        // When absent, CalendarFormat decides from the output name, ignoring the case of ASCII
        // letters: "-o year.PDF" gives pdf, "-o year.txt" gives text.
        command
            ->add_option("--format", calendar_.format,
                         "вид: text, json (каждый день года) или pdf (по умолчанию pdf для "
                         "-o *.pdf, иначе text)")
            ->check(CLI::IsMember({"text", "json", "pdf"}));
        command->add_option("-o,--output", calendar_.output, std::string(kOutputHelp));
    }

    // Owns the subcommands and options that the raw pointers below refer to, so none of them is to
    // be deleted. Its options also hold references to the argument structs here, which ties the
    // parser to this very object.
    CLI::App app_;
    CalendarArguments calendar_;
    CLI::App* calendarCommand_ = nullptr;
    int calendarYear_ = 0;
    CLI::Option* calendarYearOption_ = nullptr;
    SeriesArguments series_;
    CLI::App* seriesCommand_ = nullptr;
    CheckArguments check_;
    ListArguments list_;
    ExportArguments export_;
    ImportArguments import_;
    int year_ = 0;
    CLI::Option* yearOption_ = nullptr;
    CLI::App* checkCommand_ = nullptr;
    CLI::App* listCommand_ = nullptr;
    CLI::App* exportCommand_ = nullptr;
    CLI::App* importCommand_ = nullptr;
};

// Returns the code it was given, so that a handler can report and return in one statement.
int Fail(int code, std::string_view message, std::ostream& out, std::ostream& err) {
    out.flush(); // what was printed comes before the error
    err << kProgram << message << '\n';
    return code;
}

} // namespace

ProcessContext ThisProcess(const char* argv0) {
    ProcessContext context;
    context.dataFile = DataFileFor(ExecutablePath(argv0)).string();
    // A failed query counts as no terminal, the same as a file or a pipe.
    context.output.terminal = ::isatty(STDOUT_FILENO) == 1;
    // Nothing in this program sets the environment, so reading it is safe.
    const char* noColour = std::getenv("NO_COLOR"); // NOLINT(concurrency-mt-unsafe)
    // An empty NO_COLOR counts as unset: NO_COLOR=1 turns colour off, NO_COLOR= leaves it on. This
    // says only that colour is allowed; RunCalendar also requires a terminal.
    context.output.colour = noColour == nullptr || *noColour == '\0';
    return context;
}

int RunCli(std::span<const std::string> arguments, const ProcessContext& context, std::istream& in,
           std::ostream& out, std::ostream& err) {
    try {
        // Built inside the try, so an exception while the options are set up is reported too. A
        // new object for each call keeps parsed values from leaking into the next run.
        CommandLine commandLine(context.dataFile);
        return commandLine.run(arguments, context.output, in, out, err);
    } catch (const UsageError& error) {
        // This handler stands before the general one so that misuse of the command line keeps its
        // own exit code instead of being reported as a data problem.
        return Fail(kExitUsage, error.what(), out, err);
    } catch (const std::exception& error) {
        return Fail(kExitDataProblem, error.what(), out, err);
    }
}

} // namespace tavorin::cli
