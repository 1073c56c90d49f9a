#include "cli/commands.h"
#include "cli/data_access.h"
#include "cli/output.h"
#include "exchange/errors.h"
#include "exchange/import.h"
#include "exchange/messages.h"
#include "exchange/series.h"
#include "exchange/source.h"
#include "model/base/cp1251.h"
#include "model/calendar/event.h"
#include "model/calendar/moving_feasts.h"
#include "model/file/event_line.h"
#include "model/file/file_io.h"
#include "model/view/country_view.h"
#include "model/view/document.h"
#include "model/view/editing.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tavorin::cli {
namespace {

constexpr std::size_t kCountryCharacters = 3;
// --shortened is still accepted, so that scripts written for it keep running.
constexpr std::string_view kShortenedAlwaysAdded =
    "сокращённые дни теперь добавляются всегда, ключ больше не нужен";

// The format --format asks for; none: the source tells (DetectSource).
std::optional<SourceFormat> FormatAsked(const std::string& format) {
    return Named<SourceFormat>(format, {{"ics", SourceFormat::ICalendar},
                                        {"csv", SourceFormat::Csv},
                                        {"json", SourceFormat::Json},
                                        {"prodcal", SourceFormat::ProductionCalendar}});
}

// The option's country, checked as the dialog checks a country.
void RequireImportCountry(const ImportArguments& arguments) {
    if (arguments.country.empty()) {
        return; // a calendar without its own countries is refused once read
    }
    if (CountryArgument(arguments.country).size() != kCountryCharacters) {
        throw UsageError("код страны «" + arguments.country + "» должен состоять из 3 символов");
    }
    if (const auto refusal = ImportCountryRefusal(arguments.country)) {
        throw UsageError("код страны «" + arguments.country + "»: " + *refusal);
    }
}

// The sources read whole as `format` (the first read already, to tell its
// format), production calendars against `list`. A failure names its source,
// and one of encoding says how to read a Windows-1251 file; a production
// calendar's country that cannot be told is for --country to give.
SourceRecords ReadSources(const ImportArguments& arguments, SourceFormat format,
                          std::string firstBytes, std::istream& in, const EventList& list) {
    SourceReading reading;
    reading.encoding =
        arguments.encoding == "cp1251" ? SourceEncoding::Cp1251 : SourceEncoding::Utf8;
    reading.untilYear = arguments.until;
    if (!arguments.country.empty()) {
        reading.country = arguments.country;
    }
    const auto bytesOf = [&](std::size_t i) {
        return i == 0 ? std::exchange(firstBytes, {}) : ReadInput(arguments.sources[i], in);
    };
    try {
        SourceRecords read =
            ReadImportSources(arguments.sources.size(), bytesOf, format, list, reading).source;
        if (arguments.shortened) {
            read.notes.push_back({"--shortened", std::string(kShortenedAlwaysAdded)});
        }
        return read;
    } catch (const SourceError& error) {
        if (error.kind() == SourceErrorKind::Country) {
            throw UsageError(std::string(error.what()) + " (--country)");
        }
        std::string message =
            SourceName(arguments.sources.at(error.source())) + ": " + error.what();
        if (error.kind() == SourceErrorKind::Encoding && reading.encoding == SourceEncoding::Utf8) {
            message += "; если файл в Windows-1251, укажите --encoding cp1251";
        }
        throw SourceError(message, error.kind());
    }
}

void PrintNotes(std::ostream& out, std::string_view heading, const std::vector<Note>& notes) {
    out << heading << ": " << notes.size() << '\n';
    for (const Note& note : notes) {
        out << "  "
            << (note.subject.empty() ? std::string(kNoNameSubject) : ReportName(note.subject))
            << ": " << note.reason << '\n';
    }
}

// A record line as the report shows it: the fields, then the name.
std::string ReportLine(std::string_view line) { // Windows-1251: a byte a character
    constexpr std::size_t kNameColumn = 22;     // the fields before the name
    return Cp1251ToUtf8(line.substr(0, std::min(kNameColumn, line.size()))) +
           ReportName(Cp1251ToUtf8(line.substr(std::min(kNameColumn, line.size()))));
}

// The withdrawal years of the records the plan continues, as the list has
// them before it is applied.
std::vector<std::string> WithdrawnBefore(const EventList& list, const ImportPlan& plan) {
    std::vector<std::string> years;
    years.reserve(plan.extended.size());
    for (const LineChange& change : plan.extended) {
        years.push_back(Cp1251ToUtf8(Trim(YearColumnsOf(list.line(change.line))[1])));
    }
    return years;
}

// `withdrawn`: WithdrawnBefore the plan was applied.
void PrintReport(std::ostream& out, const ImportPlan& plan,
                 const std::vector<std::string>& withdrawn, bool dryRun) {
    out << "Добавлено событий: " << plan.added.size() << '\n';
    for (const Event& event : plan.added) {
        out << "  " << ReportLine(LineFromEvent(event)) << '\n';
    }
    // Told only when there are any, as a list a source only adds to has none.
    if (!plan.extended.empty()) {
        out << "Продлено событий: " << plan.extended.size() << '\n';
        for (std::size_t i = 0; i < plan.extended.size(); ++i) {
            out << "  " << ReportLine(plan.extended[i].text) << " (был год отмены "
                << withdrawn.at(i) << ")\n";
        }
    }
    PrintNotes(out, "Пропущено", plan.skipped);
    PrintNotes(out, "Замечания", plan.notes);
    if (dryRun) {
        out << "Пробный запуск: файл не изменён\n";
    }
}

// Applies the plan as the editor's import applies it (ApplyImport: the
// records it continues, then the new ones) and saves as the editor saves,
// its default country kept. The view shows no rows: only the lines count.
void AddAndSave(Document& document, const ImportPlan& plan) {
    const EventList& list = document.list();
    const std::string defaultCountry(list.line(list.first()));
    CountryView view(document);
    (void)ApplyImport(view, plan.extended, plan.added);
    document.save(defaultCountry);
}

// Whether the plan changes the list.
bool Changes(const ImportPlan& plan) {
    return !plan.added.empty() || !plan.extended.empty();
}

// The data file as the editor would open it for adding: loaded when it is
// there (a file that does not load is refused: a save would move the line
// that stops it), else starting as ALL. Unless a dry run, the file's writer
// lock is held from before the look until the command ends, so that the plan
// is made from the file that its save replaces.
void OpenForAdding(Document& document, const std::string& file, bool dryRun) {
    if (!dryRun) {
        document.holdWriterLock();
    }
    if (DataFileExists(file)) {
        LoadDataFile(document);
    } else {
        document.addLine(std::string(kAllCountries)); // as the editor starts a missing file
    }
}

// Plans the source's records for the list, adds and saves them (unless a
// dry run) and prints the report.
int AddSource(Document& document, const SourceRecords& source, const ImportArguments& arguments,
              std::ostream& out) {
    ImportOptions options;
    if (!arguments.country.empty()) {
        options.country = arguments.country;
    }
    options.dayOff = arguments.dayOff;
    const ImportPlan plan = PlanImport(document.list(), source, options);
    const std::vector<std::string> withdrawn = WithdrawnBefore(document.list(), plan);
    if (!arguments.dryRun && Changes(plan)) {
        AddAndSave(document, plan);
    }
    PrintReport(out, plan, withdrawn, arguments.dryRun);
    return kExitDone;
}

} // namespace

int RunSeries(const SeriesArguments& arguments, std::ostream& out) {
    MovingRule rule;
    try {
        rule = ParseMovingRule(arguments.rule);
        ExpandMovingRule(rule, arguments.from, arguments.to); // its years checked first
    } catch (const RuleError& error) {
        throw UsageError(error.what());
    }
    if (!arguments.country.empty()) {
        ImportArguments country;
        country.country = arguments.country;
        RequireImportCountry(country);
    }
    const SourceRecords source =
        MovingFeastSource(rule, arguments.from, arguments.to, arguments.name, arguments.dayOff);
    Document document(arguments.file);
    OpenForAdding(document, arguments.file, arguments.dryRun);
    ImportOptions options;
    options.country = arguments.country.empty()
                          ? Cp1251ToUtf8(Trim(document.list().line(document.list().first())))
                          : arguments.country;
    options.dayOff = arguments.dayOff;
    const ImportPlan plan = PlanImport(document.list(), source, options);
    const std::vector<std::string> withdrawn = WithdrawnBefore(document.list(), plan);
    if (!arguments.dryRun && Changes(plan)) {
        AddAndSave(document, plan);
    }
    out << "Правило " << rule.text() << ", " << arguments.from << "–" << arguments.to << '\n';
    PrintReport(out, plan, withdrawn, arguments.dryRun);
    return kExitDone;
}

int RunImport(const ImportArguments& arguments, std::istream& in, std::ostream& out) {
    RequireImportCountry(arguments);
    const std::string& first = arguments.sources.front();
    std::string bytes = ReadInput(first, in); // "-": standard input
    const std::optional<SourceFormat> format =
        DetectSource(first, bytes, FormatAsked(arguments.format));
    if (format == SourceFormat::ProductionCalendar) {
        if (arguments.dayOff) {
            throw UsageError("--day-off не для производственного календаря: он сам говорит, "
                             "какой день выходной");
        }
        Document document(arguments.file);
        OpenForAdding(document, arguments.file, arguments.dryRun);
        const SourceRecords source =
            ReadSources(arguments, *format, std::move(bytes), in, document.list());
        return AddSource(document, source, arguments, out);
    }
    if (arguments.sources.size() > 1) {
        throw UsageError(std::string(kSeveralSources));
    }
    if (!format) {
        throw UsageError("формат источника не понять по его имени: укажите --format ics, csv, json "
                         "или prodcal");
    }
    // Read before the data file is opened, so that a source's fault is told
    // first; only a production calendar is read against the list.
    const SourceRecords source = ReadSources(arguments, *format, std::move(bytes), in, EventList());
    // Our own export of every record names each one's country; other
    // calendars name none, and then the option must.
    const bool countryMissing = std::ranges::any_of(
        source.records, [](const Record& record) { return record.country.empty(); });
    if (format == SourceFormat::ICalendar && arguments.country.empty() && countryMissing) {
        throw UsageError("в календаре нет кодов стран: укажите --country");
    }

    Document document(arguments.file);
    OpenForAdding(document, arguments.file, arguments.dryRun);
    return AddSource(document, source, arguments, out);
}

} // namespace tavorin::cli
