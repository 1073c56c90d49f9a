/*
 * Expands the rule once and turns the result into a source: each span of years becomes a record,
 * each year without the day a skipped entry under the same name.
 */
#include "exchange/series.h"

namespace tavorin {

std::string NoSuchDayReason(int year) {
    std::string reason = std::to_string(year);
    reason += ": в этом году такого дня нет";
    return reason;
}

SourceRecords MovingFeastSource(const MovingRule& rule, int from, int to, std::string_view name,
                                bool dayOff) {
    const FeastExpansion expansion = ExpandMovingRule(rule, from, to);
    SourceRecords source;
    source.records.reserve(expansion.records.size());
    for (const FeastYears& years : expansion.records) {
        // Filled by position: introduced and withdrawn have the same type, so swapping them would
        // still compile.
        source.records.push_back({years.month, years.day, "", dayOff, years.introduced,
                                  years.withdrawn, std::string(name)});
    }
    for (const int year : expansion.yearsWithout) {
        source.skipped.push_back({std::string(name), NoSuchDayReason(year)});
    }
    return source;
}

} // namespace tavorin
