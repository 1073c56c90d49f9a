#pragma once
// A moving feast as a source of records, so that the CLI's series command and
// the editor's dialog plan it as an import is planned (PlanImport): the same
// checks, the same skipping of years already in the list, the same report.

#include "exchange/import.h"
#include "model/calendar/moving_feasts.h"

#include <string_view>

namespace tavorin {

// The records of `rule` for `from`..`to` (ExpandMovingRule), without a
// country, named `name` (UTF-8); each year without such a day is told as
// skipped. Throws RuleError as ExpandMovingRule does.
SourceRecords MovingFeastSource(const MovingRule& rule, int from, int to, std::string_view name,
                                bool dayOff);

// "2026: в этом году такого дня нет", the reason a year is skipped.
std::string NoSuchDayReason(int year);

} // namespace tavorin
