#pragma once
// The one place that says which of the model's speed tricks run. Each trick
// has a plain form that gives the same result; the tricks only start at some
// input size, so a normal file mostly takes the plain forms already.
//
// The environment variable TAVORIN_PLAIN, read once at the first use, turns
// tricks into their plain forms: "1" (or "all") every trick, "" or "0" none,
// or a comma list of these names:
//
//   tables        collation from per-byte tables read from ICU, and the radix
//                 sort over their ranks (plain: ICU sort keys, ICU compares)
//   pext          sort keys packed with BMI2 pext where the processor runs
//                 it fast (plain: shifts and masks)
//   huge-pages    large buffers on 2 MB pages of their own (plain: the heap)
//   sort-threads  the sort split over two cores (plain: one)
//   nearly-sorted a list in order but for a few lines sorted in one pass and
//                 a merge (plain: sorted whole)
//   simd-split    line breaks found sixteen bytes at a time (plain: a byte
//                 at a time)
//   read-ahead    the editor's file read, and its first rows built, on
//                 another thread while the windows start (plain: read when
//                 the main window loads it)
//
// An unknown name makes every trick plain, said once on stderr, so that a
// typo never measures the wrong thing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavorin {

enum class Trick : std::uint32_t {
    Tables,
    Pext,
    HugePages,
    SortThreads,
    NearlySorted,
    SimdSplit,
    ReadAhead,
};
inline constexpr std::size_t kTrickCount = 7;

// Every trick with the name TAVORIN_PLAIN knows it by and the input size from
// which it runs: below that it costs more than it saves, and the plain form
// runs (unless the tricks are forced). Each trick counts its input its own
// way; 0 is a trick that pays at any size or is chosen otherwise.
struct TrickRow {
    Trick trick;
    std::string_view name;
    std::size_t from;
};
inline constexpr std::array<TrickRow, kTrickCount> kTrickTable{{
    // Texts: building the tables costs about as much as ICU sort keys for
    // this many texts, and loading a file sorts only its few distinct row keys.
    {Trick::Tables, "tables", 10'000},
    // It packs the keys of the tables' sort, so it runs where that does;
    // chosen by the processor (model/order/key_packer.cpp), being microcode on
    // older AMD families.
    {Trick::Pext, "pext", 0},
    // Bytes: a buffer of its own costs two system calls and rounds up to
    // whole 2 MB pages; from half a megabyte (a file of about 13,000 lines)
    // the page faults it saves pay for that.
    {Trick::HugePages, "huge-pages", std::size_t{512} << 10},
    // Texts: below this many a second thread costs more than it saves.
    {Trick::SortThreads, "sort-threads", std::size_t{1} << 16},
    // One comparison a line, and it gives up as soon as too many lines are
    // out of place (model/order/fast_collation_nearly_sorted.h).
    {Trick::NearlySorted, "nearly-sorted", 0},
    // A file's bytes sixteen at a time: no set-up to pay for.
    {Trick::SimdSplit, "simd-split", 0},
    // The editor's one file, read while its windows start.
    {Trick::ReadAhead, "read-ahead", 0},
}};

constexpr const TrickRow& RowOf(Trick trick) {
    return kTrickTable[static_cast<std::size_t>(trick)];
}
// The name TAVORIN_PLAIN knows the trick by.
constexpr std::string_view TrickName(Trick trick) {
    return RowOf(trick).name;
}
// The input size from which the trick runs unless forced.
constexpr std::size_t TrickFrom(Trick trick) {
    return RowOf(trick).from;
}

struct FastPaths {
    std::uint32_t plain = 0; // bit 1 << Trick: that trick takes its plain form
    bool forced = false;     // the tricks left on run from the smallest input

    static FastPaths AllPlain() { return {(std::uint32_t{1} << kTrickCount) - 1, false}; }
    static FastPaths AllForced() { return {0, true}; }

    bool on(Trick trick) const { return (plain >> static_cast<std::uint32_t>(trick) & 1) == 0; }
    // Whether `trick` runs for an input of `size` (as kTrickTable counts it).
    bool runs(Trick trick, std::size_t size) const {
        return on(trick) && (forced || size >= TrickFrom(trick));
    }
    bool operator==(const FastPaths&) const = default;
};

// The plain bits of a TAVORIN_PLAIN value; nullopt when it names an unknown trick.
std::optional<std::uint32_t> ParsePlainTricks(std::string_view value);

// What this process runs: TAVORIN_PLAIN as read at the first call, unless
// SetFastPaths said otherwise since. Cheap: one relaxed atomic load.
FastPaths CurrentFastPaths();
inline bool TrickOn(Trick trick) {
    return CurrentFastPaths().on(trick);
}
// For tests and fuzzers, to hold each trick to its plain form: call it only
// while no other thread is inside the model.
void SetFastPaths(FastPaths paths);
// SetFastPaths for a scope, the paths before it put back at its end.
class FastPathsScope {
public:
    explicit FastPathsScope(FastPaths paths) : saved_(CurrentFastPaths()) { SetFastPaths(paths); }
    ~FastPathsScope() { SetFastPaths(saved_); }
    FastPathsScope(const FastPathsScope&) = delete;
    FastPathsScope& operator=(const FastPathsScope&) = delete;

private:
    FastPaths saved_;
};

// How often a fast path found its own work inconsistent (a development build
// stops at a failed check instead) or could not finish, and the plain path
// did the work again. Zero in a healthy process.
std::uint64_t FastPathFallbacks();
void NoteFastPathFallback();

} // namespace tavorin
