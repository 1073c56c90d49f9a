#pragma once
// Inside FastCollation: a most-significant-digit radix sort of sort entries
// by the bytes of their packed keys (model/order/key_packer.h), and its first
// passes cut into tasks that threads finish apart. An Entry has `key` (words,
// most significant first), and Entry::kKeyBytes says how many bytes they hold.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavorin::collation_internal {

// A key byte has this many values: a pass makes as many groups.
inline constexpr std::size_t kRadix = 256;
using RadixCounts = std::array<std::size_t, kRadix>;

// The key's byte at `at`, counted from the most significant.
template <typename Entry> unsigned KeyByte(const Entry& entry, std::size_t at) {
    constexpr std::size_t kWordBytes = sizeof(entry.key[0]);
    constexpr std::size_t kLastByteShift = 8 * (kWordBytes - 1);
    return static_cast<unsigned>(entry.key[at / kWordBytes] >>
                                 (kLastByteShift - 8 * (at % kWordBytes))) &
           0xFF;
}

// Counts the entries by their key byte at `at`, skipping bytes all of them
// share. Returns the byte counted, or Entry::kKeyBytes when the entries share
// the whole key.
template <typename Entry>
std::size_t CountKeyBytes(const Entry* entries, std::size_t count, std::size_t at,
                          RadixCounts& counts) {
    for (; at < Entry::kKeyBytes; ++at) {
        counts.fill(0);
        for (std::size_t i = 0; i < count; ++i) {
            ++counts[KeyByte(entries[i], at)];
        }
        if (counts[KeyByte(entries[0], at)] != count) {
            break;
        }
    }
    return at;
}

// One pass of a most-significant-digit radix sort, in place: groups the
// entries by their key byte at `at`, skipping bytes all of them share.
// Returns the byte it grouped by and fills `counts` with the group sizes, or
// returns Entry::kKeyBytes when the entries share the whole key.
template <typename Entry>
std::size_t GroupByKeyByte(Entry* entries, std::size_t count, std::size_t at, RadixCounts& counts) {
    at = CountKeyBytes(entries, count, at, counts);
    if (at == Entry::kKeyBytes) {
        return at;
    }
    RadixCounts next, end;
    std::size_t sum = 0;
    for (std::size_t b = 0; b < kRadix; ++b) {
        next[b] = sum;
        sum += counts[b];
        end[b] = sum;
    }
    // Each entry is swapped straight into its group until every slot of the
    // group holds one of its own.
    for (unsigned b = 0; b < kRadix; ++b) {
        while (next[b] < end[b]) {
            Entry moving = entries[next[b]];
            for (unsigned to = KeyByte(moving, at); to != b; to = KeyByte(moving, at)) {
                std::swap(moving, entries[next[to]++]);
            }
            entries[next[b]++] = moving;
        }
    }
    return at;
}

// Groups the entries by their key byte at `at` as GroupByKeyByte does, but
// through `scratch` (room for `count` entries): a small group is copied out
// to its places and back, rather than swapped through a chain of cache misses.
template <typename Entry>
std::size_t GroupByKeyByteVia(Entry* entries, std::size_t count, std::size_t at,
                              RadixCounts& counts, Entry* scratch) {
    at = CountKeyBytes(entries, count, at, counts);
    if (at == Entry::kKeyBytes) {
        return at;
    }
    RadixCounts next;
    std::size_t sum = 0;
    for (std::size_t b = 0; b < kRadix; ++b) {
        next[b] = sum;
        sum += counts[b];
    }
    for (std::size_t i = 0; i < count; ++i) {
        scratch[next[KeyByte(entries[i], at)]++] = entries[i];
    }
    std::copy(scratch, scratch + count, entries);
    return at;
}

// Below this many entries, or once the keys are equal, comparisons sort: a
// pass counts and moves every entry and clears 256 counts.
inline constexpr std::size_t kRadixFrom = 48;
// Groups up to this many entries go through a scratch buffer of the thread's:
// 16,384 entries of 24 bytes, 384 KB, about what a core's cache holds.
inline constexpr std::size_t kScratchEntries = std::size_t{1} << 14;

// Sorts the entries by `less`, grouping them by their key bytes from `at` on
// while the groups are large; `scratch` has room for kScratchEntries.
template <typename Entry, typename Less>
void RadixSort(Entry* entries, std::size_t count, std::size_t at, const Less& less,
               Entry* scratch) {
    if (count < kRadixFrom || at >= Entry::kKeyBytes) {
        std::sort(entries, entries + count, less);
        return;
    }
    RadixCounts counts;
    at = count <= kScratchEntries ? GroupByKeyByteVia(entries, count, at, counts, scratch)
                                  : GroupByKeyByte(entries, count, at, counts);
    if (at == Entry::kKeyBytes) {
        std::sort(entries, entries + count, less);
        return;
    }
    for (std::size_t b = 0; b < kRadix; ++b) {
        if (counts[b] > 1) {
            RadixSort(entries, counts[b], at + 1, less, scratch);
        }
        entries += counts[b];
    }
}

template <typename Entry> struct RadixTask {
    Entry* entries;
    std::size_t count;
    std::size_t at;
};

// The first passes of the radix sort, until the groups left are at most
// `most` entries: the independent tasks that finish the sort.
template <typename Entry>
void SplitIntoTasks(Entry* entries, std::size_t count, std::size_t at, std::size_t most,
                    std::vector<RadixTask<Entry>>& tasks) {
    if (count <= most || at >= Entry::kKeyBytes) {
        tasks.push_back({entries, count, at});
        return;
    }
    RadixCounts counts;
    at = GroupByKeyByte(entries, count, at, counts);
    if (at == Entry::kKeyBytes) {
        tasks.push_back({entries, count, at});
        return;
    }
    for (std::size_t b = 0; b < kRadix; ++b) {
        if (counts[b] > 1) {
            SplitIntoTasks(entries, counts[b], at + 1, most, tasks);
        }
        entries += counts[b];
    }
}

} // namespace tavorin::collation_internal
