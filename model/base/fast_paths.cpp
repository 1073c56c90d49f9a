/*
 * Keeps the process-wide choice of plain and forced tricks in one atomic word, seeded from
 * TAVORIN_PLAIN at first access and replaced whole by SetFastPaths. Parsing turns trick names into
 * a bit mask by way of kTrickTable. A separate counter tallies fallbacks. Both atomics are
 * relaxed: they carry their own value and order no other memory.
 */
#include "model/base/fast_paths.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace tavorin {
namespace {

// The table's rows in the order of the enum, so that a trick finds its own.
constexpr bool RowsInOrder() {
    for (std::size_t i = 0; i < kTrickTable.size(); ++i) {
        if (static_cast<std::size_t>(kTrickTable[i].trick) != i) {
            return false;
        }
    }
    return true;
}
// RowOf indexes the table by enum value, so a misplaced row would lend a trick another's name and
// threshold; this stops the build instead.
static_assert(RowsInOrder());

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Plain bits in the low word, the forced flag above them: one atomic word.
constexpr std::uint64_t kForcedBit = std::uint64_t{1} << 32;

std::uint64_t Packed(FastPaths paths) {
    // AllPlain packs to 0x7F, AllForced to 0x100000000.
    return paths.plain | (paths.forced ? kForcedBit : 0);
}

FastPaths FromEnvironment() {
    // Nothing in this program sets the environment, so reading it is safe.
    const char* value = std::getenv("TAVORIN_PLAIN"); // NOLINT(concurrency-mt-unsafe)
    if (value == nullptr) {
        return {};
    }
    if (const auto plain = ParsePlainTricks(value)) {
        return {*plain, false};
    }
    std::fprintf(stderr, "TAVORIN_PLAIN=%s names an unknown trick: every trick is plain\n", value);
    return FastPaths::AllPlain();
}

std::atomic<std::uint64_t>& State() {
    // A local static is ready even for a caller that runs during another file's static
    // initialization.
    static std::atomic<std::uint64_t> state{Packed(FromEnvironment())};
    return state;
}

std::atomic<std::uint64_t> fallbacks{0};

} // namespace

std::optional<std::uint32_t> ParsePlainTricks(std::string_view value) {
    value = Trimmed(value);
    if (value.empty() || value == "0") {
        return 0;
    }
    // These words count only alone: "all,pext" goes to the loop, where "all" matches no row and
    // the value is refused.
    if (value == "1" || value == "all") {
        return FastPaths::AllPlain().plain;
    }
    std::uint32_t plain = 0;
    while (!value.empty()) {
        const auto comma = value.find(',');
        const std::string_view name = Trimmed(value.substr(0, comma));
        // Without a comma the name above took all that was left, and the empty view ends the loop.
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
        if (name.empty()) {
            continue; // "tables,,huge-pages," and a trailing comma are harmless
        }
        const auto* found = std::find_if(kTrickTable.begin(), kTrickTable.end(),
                                         [&](const TrickRow& row) { return row.name == name; });
        if (found == kTrickTable.end()) {
            return std::nullopt;
        }
        // "pext, simd-split" sets bits 1 and 5, giving 0x22; a repeated name changes nothing.
        plain |= std::uint32_t{1} << static_cast<std::uint32_t>(found->trick);
    }
    return plain;
}

FastPaths CurrentFastPaths() {
    const std::uint64_t packed = State().load(std::memory_order_relaxed);
    // The narrowing cast drops the forced flag and keeps the plain bits.
    return {static_cast<std::uint32_t>(packed), (packed & kForcedBit) != 0};
}

void SetFastPaths(FastPaths paths) {
    State().store(Packed(paths), std::memory_order_relaxed);
}

std::uint64_t FastPathFallbacks() {
    return fallbacks.load(std::memory_order_relaxed);
}

void NoteFastPathFallback() {
    fallbacks.fetch_add(1, std::memory_order_relaxed);
}

} // namespace tavorin
