#pragma once
// Inside FastCollation: the pass for a list nearly in order. A file this
// program saved is in order but for the lines added or edited since; one pass
// keeps the ordered bulk, sets the few others aside, sorts them and merges
// them in, so a second save costs about a comparison a line.

#include "model/order/sort_order.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavorin::collation_internal {

// How many lines may be out of place before the pass gives up and the list
// is sorted whole: a few dozen edits in any file, and one line in 32 in a
// long one, where merging each in costs a binary search over the bulk.
inline constexpr std::size_t kOutOfPlaceAlways = 64;
inline constexpr std::size_t kOutOfPlaceOneIn = 32;

// The order of texts 0..count-1 by `compare` (<0, 0, >0), equal texts by
// position; `sortOthers` sorts the lines set aside the same way. Gives up
// (nullopt) once too many are out of place.
template <typename Compare, typename Sort>
std::optional<SortOrder> SortNearlySorted(std::size_t count, const TextAt& textAt,
                                          const Compare& compare, const Sort& sortOthers) {
    SortOrder kept;
    std::vector<std::uint32_t> others;
    kept.reserve(count);
    std::string_view last;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string_view text = textAt(i);
        if (kept.empty() || compare(last, text) <= 0) {
            kept.push_back(i);
            last = text;
        } else if (kept.size() == 1 || compare(textAt(kept[kept.size() - 2]), text) <= 0) {
            others.push_back(kept.back()); // the last kept line was the one out of place
            kept.back() = i;
            last = text;
        } else {
            others.push_back(i);
        }
        if (others.size() > kOutOfPlaceAlways + i / kOutOfPlaceOneIn) {
            return std::nullopt;
        }
    }
    if (others.empty()) {
        return kept;
    }

    // Equal texts by their positions, as a sort of the whole list has them.
    std::sort(others.begin(), others.end());
    const SortOrder othersOrder =
        sortOthers(others.size(), [&](std::uint32_t j) { return textAt(others[j]); });
    SortOrder order;
    order.reserve(count);
    auto from = kept.begin();
    for (const std::uint32_t j : othersOrder) {
        const std::uint32_t other = others[j];
        const std::string_view text = textAt(other);
        const auto to =
            std::upper_bound(from, kept.end(), other, [&](std::uint32_t o, std::uint32_t k) {
                const int order = compare(text, textAt(k));
                return order != 0 ? order < 0 : o < k;
            });
        order.insert(order.end(), from, to);
        order.push_back(others[j]);
        from = to;
    }
    order.insert(order.end(), from, kept.end());
    return order;
}

} // namespace tavorin::collation_internal
