#pragma once
// What the collation's sorts hand back and take: an order of positions and
// the texts at them. Apart from model/order/collation.h so that the process's
// orders (collation.h) build on the collation that computes them
// (fast_collation.h) and neither includes the other.

#include "model/base/huge_pages.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tavorin {

// An order of positions; a million of them sit on huge pages.
using SortOrder = std::vector<std::uint32_t, LargeAllocator<std::uint32_t>>;

// Texts 0..count-1 handed out by position, for callers that would otherwise
// copy a million views first. The views must stay valid until the sort
// returns. A long list is sorted on two threads, and the function is then
// called from both at once: it must only read.
using TextAt = std::function<std::string_view(std::uint32_t)>;

} // namespace tavorin
