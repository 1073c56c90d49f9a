/*
 * Works out, year by year, the day a moving-feast rule gives and words it as one line, marked when
 * the import plan would not take the record holding that date. The rule becomes records first, and
 * these are planned against the list when a country is set. The last loop then walks years and
 * records side by side in one pass, so both must run in ascending order.
 */
#include "exchange/moving_feast_preview.h"

#include "exchange/series.h"
#include "model/base/errors.h"
#include "model/view/year_view.h"

#include <cstdio>

namespace tavorin {
namespace {

constexpr int kFirstYear = 1; // the years a record's year fields can hold
constexpr int kLastYear = 9999;

// "2026: 21.04, вт", with the date's own year when it is not `year`.
std::string DateLine(int year, const CalendarDate& date) {
    // Room for the longest case: an 11-character int year, ": ", "31.12.9999" and ", " make 25
    // characters and the closing zero.
    char text[32];
    if (date.year == year) {
        std::snprintf(text, sizeof text, "%d: %02d.%02d, ", year, date.day, date.month);
    } else {
        std::snprintf(text, sizeof text, "%d: %02d.%02d.%d, ", year, date.day, date.month,
                      date.year);
    }
    std::string line = text;
    line +=
        kWeekdayNames[static_cast<std::size_t>(WeekdayFromMonday(date.year, date.month, date.day))];
    return line;
}

} // namespace

std::string MovingFeastPreview::text() const {
    if (!ruleError.empty()) {
        return ruleError;
    }
    std::string joined;
    for (const std::string& line : lines) {
        if (!joined.empty()) {
            joined += '\n';
        }
        joined += line;
    }
    return joined;
}

MovingFeastPreview PreviewMovingFeast(const EventList& list, const MovingFeastSeries& series) {
    MovingFeastPreview preview;
    SourceRecords source;
    try {
        source = MovingFeastSource(series.rule, series.from, series.to, series.name, series.dayOff);
    } catch (const RuleError& error) {
        preview.ruleError = error.what();
        return preview;
    }
    if (series.country) {
        preview.plan = PlanImport(list, source, {*series.country, series.dayOff});
    }
    // An outcome has the index of its source record. Without a country there are no outcomes, so
    // no line gets a mark.
    const std::vector<RecordOutcome>& outcomes = preview.plan.outcomes;
    std::size_t record = 0;
    for (int year = series.from; year <= series.to; ++year) {
        const std::optional<CalendarDate> date = DateOf(series.rule, year);
        // DateOf may give a day in another year than the one asked for, so the range is checked on
        // the date's own year.
        if (!date || date->year < kFirstYear || date->year > kLastYear) {
            preview.lines.push_back(std::to_string(year) + ": такого дня нет");
            continue;
        }
        ++preview.datedYears;
        std::string line = DateLine(year, *date);
        // The records run by year: the one holding this date is this or a later one.
        while (record < source.records.size() &&
               source.records[record].withdrawn.value_or(0) <= date->year) {
            // `withdrawn` is the first year without the record: for a date in 2025, one withdrawn
            // in 2025 is passed and one withdrawn in 2026 holds it.
            ++record;
        }
        if (record < outcomes.size() && !outcomes[record].taken()) {
            if (outcomes[record].kind == RecordOutcome::Kind::AlreadyInList) {
                ++preview.listedYears;
                line += " — уже есть";
            } else {
                line += " — " + preview.plan.skipped[outcomes[record].at].reason;
            }
        }
        preview.lines.push_back(std::move(line));
    }
    return preview;
}

} // namespace tavorin
