#include "exchange/repeats.h"

#include <algorithm>
#include <iterator>

namespace tavorin {
namespace {

std::pair<int, int> YearsOf(const Event& event) {
    const OccurrenceYears years = YearsOfOccurrence(event);
    return {years.first, years.end};
}

} // namespace

std::optional<RepeatIndex::Earlier> RepeatIndex::find(const Event& event) const {
    const auto history = events_.find(DuplicateKey(event));
    if (history == events_.end()) {
        return std::nullopt;
    }
    const auto [start, end] = YearsOf(event);
    const auto& spans = history->second.spans;
    const auto after = spans.lower_bound(end);
    if (start < end && after != spans.begin()) {
        const Span& latest = std::prev(after)->second; // the last span to start before `end`
        if (latest.end > start) {
            return Earlier{latest.tag, true};
        }
    }
    return Earlier{history->second.firstTag, false};
}

void RepeatIndex::add(const Event& event, std::size_t tag) {
    History& history = events_.try_emplace(DuplicateKey(event), History{tag, {}}).first->second;
    auto [start, end] = YearsOf(event);
    if (start >= end) {
        return;
    }
    // Spans stay disjoint: any this one overlaps (records that are themselves
    // repeats) are merged into it, keeping the tag of the earliest to start.
    auto first = history.spans.upper_bound(start);
    if (first != history.spans.begin() && std::prev(first)->second.end > start) {
        --first;
    }
    auto last = first;
    while (last != history.spans.end() && last->first < end) {
        end = std::max(end, last->second.end);
        ++last;
    }
    if (first != last && first->first <= start) {
        start = first->first;
        tag = first->second.tag;
    }
    history.spans.erase(first, last);
    history.spans.emplace(start, Span{end, tag});
}

} // namespace tavorin
