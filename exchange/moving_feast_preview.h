#pragma once
// What the moving-feast dialog shows before anything is added: a line a year
// with the day the rule gives and what keeps that year out of the list, and
// the plan its records are added by, made as `tavorin-cli series` makes it
// (MovingFeastSource, PlanImport).

#include "exchange/import.h"
#include "model/calendar/moving_feasts.h"
#include "model/file/event_list.h"

#include <optional>
#include <string>
#include <vector>

namespace tavorin {

// The series the dialog's fields describe.
struct MovingFeastSeries {
    MovingRule rule;
    int from = 0;
    int to = 0;
    std::string name; // UTF-8
    bool dayOff = false;
    // Every record's country (UTF-8); none while the entry fails the event
    // dialog's checks, and then nothing is planned and no year is marked.
    std::optional<std::string> country;
};

struct MovingFeastPreview {
    // Why the rule or the years give no dates, in RuleError's words; then
    // there are no lines and nothing is planned.
    std::string ruleError;
    // "2026: 21.04, вт" a year, the year of the date added when it falls in
    // another ("2024: 01.03.2025, сб"), "2031: такого дня нет" for a year
    // without one; " — уже есть" after a year the list holds, " — " and the
    // plan's reason after one skipped for another reason.
    std::vector<std::string> lines;
    int datedYears = 0;  // years of the span that have such a day
    int listedYears = 0; // of them, those the list already holds
    ImportPlan plan;     // empty while nothing is planned

    // The lines one under another (UTF-8), or the rule's error.
    std::string text() const;
};

// Plans `series` against `list` and tells it a year a line. Throws what
// PlanImport throws.
[[nodiscard]] MovingFeastPreview PreviewMovingFeast(const EventList& list,
                                                    const MovingFeastSeries& series);

} // namespace tavorin
