#include "cli/commands.h"
#include "cli/data_access.h"
#include "cli/output.h"
#include "exchange/days_off_check.h"
#include "exchange/errors.h"
#include "exchange/file_check.h"
#include "exchange/prodcal.h"
#include "exchange/source.h"
#include "model/base/cp1251.h"
#include "model/calendar/event.h"
#include "model/file/event_line.h"
#include "model/file/file_io.h"
#include "model/view/document.h"

#include <optional>

namespace tavorin::cli {

namespace {

// One reference source's years, and its warning when it has one.
struct Reference {
    std::vector<ReferenceYear> years;
    std::optional<std::string> warning;
};

Reference ReadReference(const std::string& path, std::istream& in) {
    const std::string bytes = ReadInput(path, in); // "-": standard input
    const std::optional<SourceFormat> format = DetectSource(path, bytes);
    if (!format) {
        throw UsageError(SourceName(path) +
                         ": формат не понять по имени: .xml, .ics, .csv или .json");
    }
    try {
        if (*format == SourceFormat::ProductionCalendar) {
            const ProductionCalendar calendar = ReadProductionCalendar(bytes);
            return {{ReferenceOf(calendar)}, PreliminaryWarning(calendar)};
        }
        std::vector<ReferenceYear> years = ReferenceOf(ReadSource(bytes, *format));
        if (years.empty()) {
            throw SourceError("в источнике нет годов: сравнивать не с чем");
        }
        return {std::move(years), std::nullopt};
    } catch (const SourceError& error) {
        throw SourceError(SourceName(path) + ": " + error.what(), error.kind());
    }
}

// The list's days off against the references: each disagreement as
// `SOURCE: DD.MM.YYYY: ...` (a day off the list lacks) or `FILE:LINE:
// DD.MM.YYYY: ...` (a day off of the list on a working day); 1 when any.
int CheckAgainst(const CheckArguments& arguments, std::istream& in, std::ostream& out) {
    Document document(arguments.file);
    LoadDataFile(document);
    const EventList& list = document.list();
    const std::string country =
        arguments.country.empty() ? Cp1251ToUtf8(Trim(list.line(list.first()))) : arguments.country;
    bool disagree = false;
    for (const std::string& path : arguments.against) {
        const Reference reference = ReadReference(path, in);
        if (reference.warning) {
            out << SourceName(path) << ": " << *reference.warning << '\n';
        }
        for (const DayOffDisagreement& found : CompareDaysOff(list, country, reference.years)) {
            const std::string place = found.line == 0
                                          ? SourceName(path)
                                          : arguments.file + ':' + std::to_string(found.line);
            out << place << ": " << TwoDigits(found.day) << '.' << TwoDigits(found.month) << '.'
                << found.year << ": " << found.message << '\n';
            disagree = true;
        }
    }
    return disagree ? kExitDataProblem : kExitDone;
}

} // namespace

int RunCheck(const CheckArguments& arguments, std::istream& in, std::ostream& out) {
    if (!arguments.against.empty()) {
        return CheckAgainst(arguments, in, out);
    }
    bool faulty = false;
    for (const Finding& finding : CheckFile(ReadWholeFile(arguments.file))) {
        out << arguments.file << ':' << finding.line << ": " << finding.message << '\n';
        faulty = faulty || !finding.warning;
    }
    return faulty ? kExitDataProblem : kExitDone;
}

} // namespace tavorin::cli
