// FastCollation's sort through the tables: each text's primary prefix packed
// into a short key (model/order/key_packer.h), the keys grouped by their lead and
// finished by a radix sort on two threads, ties and hard texts settled by the
// comparison.

#include "model/base/check.h"
#include "model/base/fast_paths.h"
#include "model/base/huge_pages.h"
#include "model/order/fast_collation_compare.h"
#include "model/order/fast_collation_radix.h"
#include "model/order/fast_collation_tables.h"
#include "model/order/fast_collation_threads.h"
#include "model/order/key_packer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace tavorin {
namespace {

using namespace collation_internal;

// Orders sort entries by their keys; texts the keys cannot tell apart are
// read again and compared whole. `complete`: the keys hold every bit in
// which the prefixes differ, so equal keys mean equal prefixes.
template <typename Entry> class EntryOrder {
public:
    EntryOrder(const FastCollation& collation, const TextAt& textAt, bool complete)
        : collation_(collation), textAt_(textAt), complete_(complete) {}

    // Equal texts by their positions: one order, however the work was split.
    bool operator()(const Entry& x, const Entry& y) const {
        const std::uint32_t both = x.flags | y.flags;
        if ((both & kHard) == 0) {
            for (std::size_t word = 0; word < Entry::kKeyWords; ++word) {
                if (x.key[word] != y.key[word]) {
                    return x.key[word] < y.key[word];
                }
            }
            if (complete_ && (both & (kCut | kNotPlain)) == 0) {
                return x.index < y.index; // the same primaries and nothing beyond them
            }
        }
        const int order = collation_.compare(textAt_(x.index), textAt_(y.index));
        return order != 0 ? order < 0 : x.index < y.index;
    }

private:
    const FastCollation& collation_;
    const TextAt& textAt_;
    bool complete_;
};

// Room for many sort entries, on 2 MB pages of their own.
template <typename T> using LargeArray = std::vector<T, LargeAllocator<T>>;

// The packer keeps the bits in which an even sample of this many prefixes
// varies: enough to meet what varies in a file of fixed columns, cheap
// beside the pass over all texts that checks it.
constexpr std::size_t kPackingSample = 4096;

// Each hard text costs ICU comparisons in the merge; beyond a few of them,
// and one text in 32, one ICU sort key each is cheaper.
constexpr std::size_t kHardTextsAlways = 16;
constexpr std::size_t kHardTextsOneIn = 32;

// Without the lead groups, the radix sort's first passes cut the texts into
// tasks of at most a 64th of them: enough that two threads end together.
constexpr std::size_t kTasksOneIn = 64;

// The group of the entry's key: its lead bits.
unsigned LeadOf(const KeyPacker::Key& key) {
    return static_cast<unsigned>(key[0] >> (64 - KeyPacker::kLeadBits));
}

} // namespace

SortOrder FastCollation::sortByPrefixes(const Tables& tables, std::size_t count,
                                        const TextAt& textAt) const {
    const SortThreads threads(count);
    const auto n = static_cast<std::uint32_t>(count);
    const std::uint32_t half = threads.two() ? n / 2 : n;

    // The entries are written straight into the groups of their keys' first
    // byte, which a cheap first pass counts: the sort then only finishes
    // groups small enough for the cache, on both cores.
    LargeArray<SortEntry> entries(count);
    SortEntry* const entryBegin = entries.data();
    SortEntry* const entryEnd = entryBegin + count;
    using Counts = std::array<std::size_t, std::size_t{1} << KeyPacker::kLeadBits>;
    const auto countLeads = [&](const KeyPacker& packer, std::uint32_t from, std::uint32_t to,
                                Counts& into) {
        into.fill(0);
        if (packer.leadsFromFirstWord()) {
            for (std::uint32_t i = from; i < to; ++i) {
                ++into[packer.lead(tables.firstWord(textAt(i)))];
            }
        } else {
            KeyPacker::Key key;
            for (std::uint32_t i = from; i < to; ++i) {
                packer.pack(tables.prefix(textAt(i)).words, key);
                ++into[LeadOf(key)];
            }
        }
    };
    // Entries for texts [from, to) into their groups, from `next` up to
    // `ends`; what really varies in them is added to `varying`. Returns the
    // number of hard texts, or none should a group overflow (the count and
    // the key disagreeing on an entry's group).
    const auto fillEntries = [&](const KeyPacker& packer, std::uint32_t from, std::uint32_t to,
                                 Counts& next, const Counts& ends,
                                 VaryingBits& varying) -> std::optional<std::size_t> {
        std::size_t hardCount = 0;
        for (std::uint32_t i = from; i < to; ++i) {
            const Prefix p = tables.prefix(textAt(i));
            varying.add(p.words);
            SortEntry entry;
            packer.pack(p.words, entry.key);
            entry.flags = p.flags;
            entry.index = i;
            const unsigned lead = LeadOf(entry.key);
            std::size_t& slot = next[lead];
            const bool fits = slot != ends[lead];
            TAVORIN_CHECK(fits, "a sort group never overflows its count");
            if (!fits) {
                return std::nullopt;
            }
            entryBegin[slot++] = entry;
            hardCount += (p.flags & kHard) != 0 ? 1 : 0;
        }
        return hardCount;
    };
    Counts groupStarts{};
    std::array<Counts, 2> counts{};
    const auto fill = [&](const KeyPacker& packer, VaryingBits& varying) {
        threads.sideBySide([&] { countLeads(packer, 0, half, counts[0]); },
                           [&] { countLeads(packer, half, n, counts[1]); });
        std::array<Counts, 2> next{}, ends{};
        std::size_t sum = 0;
        for (std::size_t b = 0; b < groupStarts.size(); ++b) {
            groupStarts[b] = next[0][b] = sum;
            ends[0][b] = next[1][b] = sum + counts[0][b];
            ends[1][b] = sum += counts[0][b] + counts[1][b];
        }
        std::array<std::optional<std::size_t>, 2> hardCounts;
        std::array<VaryingBits, 2> seen{};
        threads.sideBySide(
            [&] { hardCounts[0] = fillEntries(packer, 0, half, next[0], ends[0], seen[0]); },
            [&] { hardCounts[1] = fillEntries(packer, half, n, next[1], ends[1], seen[1]); });
        varying.add(seen[0]);
        varying.add(seen[1]);
        return hardCounts[0] && hardCounts[1]
                   ? std::optional<std::size_t>(*hardCounts[0] + *hardCounts[1])
                   : std::nullopt;
    };

    // Keys are packed from the varying bits of an even sample; when the whole
    // list varies where the sample did not, they are packed again from all.
    VaryingBits sample;
    for (std::size_t i = 0; i < count; i += std::max<std::size_t>(1, count / kPackingSample)) {
        sample.add(tables.prefix(textAt(static_cast<std::uint32_t>(i))).words);
    }
    std::optional<KeyPacker> packer(std::in_place, sample.bits());
    VaryingBits varying;
    std::optional<std::size_t> hardCount = fill(*packer, varying);
    if (hardCount && !packer->orders(varying.bits())) {
        packer.emplace(varying.bits());
        VaryingBits again;
        hardCount = fill(*packer, again);
    }
    const bool complete = packer->holdsAll(varying.bits());

    // Each hard text costs ICU comparisons: with many of them, one ICU sort
    // key each is cheaper. A fill that went wrong leaves the sort to ICU too.
    if (!hardCount) {
        NoteFastPathFallback();
    }
    if (!hardCount || (*hardCount > kHardTextsAlways && *hardCount > count / kHardTextsOneIn)) {
        LargeArray<SortEntry>().swap(entries); // its memory back first
        return sortByIcuKeys(count, textAt);
    }
    const EntryOrder<SortEntry> less(*this, textAt, complete);
    std::vector<RadixTask<SortEntry>> tasks;
    SortEntry* hard = entryEnd;
    if (*hardCount == 0) {
        // Each lead group is a task, its radix sort from the first key byte
        // past the lead.
        constexpr std::size_t kPastLead = KeyPacker::kLeadBits / 8;
        for (std::size_t b = 0; b < groupStarts.size(); ++b) {
            const std::size_t size = counts[0][b] + counts[1][b];
            if (size > 1) {
                tasks.push_back({entryBegin + groupStarts[b], size, kPastLead});
            }
        }
    } else {
        hard = std::partition(entryBegin, entryEnd,
                              [](const auto& e) { return (e.flags & kHard) == 0; });
        const auto easyCount = static_cast<std::size_t>(hard - entryBegin);
        SplitIntoTasks(entryBegin, easyCount, 0, easyCount / kTasksOneIn, tasks);
    }
    // Two threads finish the groups, the largest first.
    std::sort(tasks.begin(), tasks.end(),
              [](const auto& a, const auto& b) { return a.count > b.count; });
    LargeArray<SortEntry> scratch(2 * kScratchEntries); // a half for each thread
    threads.finish(tasks, [&](const RadixTask<SortEntry>& task, int side) {
        RadixSort(task.entries, task.count, task.at, less,
                  scratch.data() + static_cast<std::size_t>(side) * kScratchEntries);
    });

    // Texts only ICU can order: sorted apart, then each put after the last of
    // the others that is not greater.
    std::sort(hard, entryEnd, less);
    SortOrder order;
    order.reserve(count);
    const SortEntry* from = entryBegin;
    for (const SortEntry* h = hard; h != entryEnd; ++h) {
        const SortEntry* to = std::upper_bound(from, static_cast<const SortEntry*>(hard), *h, less);
        for (; from != to; ++from) {
            order.push_back(from->index);
        }
        order.push_back(h->index);
    }
    for (; from != hard; ++from) {
        order.push_back(from->index);
    }
    return order;
}

} // namespace tavorin
