#include "cli/commands.h"
#include "cli/data_access.h"
#include "cli/output.h"
#include "cli/shown_rows.h"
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
#include <set>
#include <string>
#include <vector>

namespace tavorin::cli {

namespace {

// One reference source's years, the country its days are for when it tells
// one (a production calendar's, as the list codes it), and what is worth
// telling before its disagreements.
struct Reference {
    std::vector<ReferenceYear> years;
    std::vector<std::string> warnings;
    std::string country; // UTF-8
};

// `country`: --country, or empty. `listCountry`: the list's first line
// (UTF-8), the country of a source that tells none, as an import takes it.
Reference ReadReference(const std::string& path, std::istream& in, const std::string& country,
                        const std::string& listCountry) {
    const std::string bytes = ReadInput(path, in); // "-": standard input
    const std::optional<SourceFormat> format = DetectSource(path, bytes);
    if (!format) {
        throw UsageError(SourceName(path) +
                         ": формат не понять по имени: .xml, .ics, .csv или .json");
    }
    try {
        if (*format == SourceFormat::ProductionCalendar) {
            const ProductionCalendar calendar = ReadProductionCalendar(bytes);
            Reference reference{{ReferenceOf(calendar)}, {}, {}};
            ProductionImportOptions options;
            if (!country.empty()) {
                options.country = country;
            }
            options.otherwiseCountry = listCountry;
            reference.country = RecordsCountry(calendar, options);
            const std::optional<std::string> own = CountryOfCalendar(calendar.country);
            if (!country.empty() && own && *own != country) {
                reference.warnings.push_back("warning: календарь составлен для страны " + *own +
                                             " (country=\"" + calendar.country +
                                             "\"), а сравнивается страна " + country);
            }
            if (auto warning = PreliminaryWarning(calendar)) {
                reference.warnings.push_back(std::move(*warning));
            }
            return reference;
        }
        const SourceRecords source = ReadSource(bytes, *format);
        const std::optional<std::string> own = CountryOfRecords(source);
        Reference reference{{}, {}, !country.empty() ? country : own.value_or(listCountry)};
        reference.years = ReferenceOf(source, reference.country);
        if (!country.empty() && own && *own != country) {
            reference.warnings.push_back("warning: источник составлен для страны " + *own +
                                         ", а сравнивается страна " + country);
        }
        if (reference.years.empty()) {
            throw SourceError(source.records.empty() ? "в источнике нет ни одного события"
                                                     : "ни у одного события источника нет года");
        }
        if (MarksNoDayOff(source)) {
            reference.warnings.emplace_back(
                "warning: ни одно событие не отмечено как выходной (CATEGORIES:HOLIDAY): все "
                "события календаря праздников считаются выходными");
        }
        return reference;
    } catch (const SourceError& error) {
        // Told apart from a disagreement: nothing was compared.
        throw SourceError(SourceName(path) + ": сравнить нельзя: " + error.what(), error.kind());
    }
}

// The list's days against the references: each disagreement as `SOURCE:
// DD.MM.YYYY: ...` (what the list lacks) or `FILE:LINE: DD.MM.YYYY: ...`
// (a record of the list that makes the day what the source says it is not),
// then their count, so that "they disagree" is never read as "cannot
// compare" (a source with no year to compare, an error); 1 when any. A
// shortened day missing or extra is a warning: the day still works.
// A country compared that no record has leaves only the ALL records, most
// likely a typing error, so it is told once, as `list` tells it.
int CheckAgainst(const CheckArguments& arguments, std::istream& in, std::ostream& out) {
    Document document(arguments.file);
    LoadDataFile(document);
    const EventList& list = document.list();
    const std::string listCountry = Cp1251ToUtf8(Trim(list.line(list.first())));
    std::set<std::string> toldUnknown;
    bool disagree = false;
    for (const std::string& path : arguments.against) {
        const Reference reference = ReadReference(path, in, arguments.country, listCountry);
        for (const std::string& warning : reference.warnings) {
            out << SourceName(path) << ": " << warning << '\n';
        }
        const std::string code = CountryArgument(reference.country);
        if (code != kAllCountries && !ListHasCountry(list, code) &&
            toldUnknown.insert(code).second) {
            out << "warning: ни у одной записи нет страны «" << reference.country
                << "»; сравниваются только события ALL\n";
        }
        const std::vector<DayOffDisagreement> disagreements =
            CompareDaysOff(list, reference.country, reference.years);
        std::size_t days = 0; // a warning's day is no disagreement
        for (const DayOffDisagreement& found : disagreements) {
            const std::string place = found.line == 0
                                          ? SourceName(path)
                                          : arguments.file + ':' + std::to_string(found.line);
            out << place << ": " << TwoDigits(found.day) << '.' << TwoDigits(found.month) << '.'
                << found.year << ": " << found.message << '\n';
            days += found.warning ? 0 : 1;
        }
        if (days != 0) {
            out << SourceName(path) << ": список расходится с источником в днях: " << days << '\n';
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
