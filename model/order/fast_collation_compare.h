#pragma once
// Inside FastCollation: two texts compared through the tables level by level
// as ICU compares them, and a text's primary prefix for the sorts. Inline,
// since the sorts run them for every text and every pair they look at.

#include "model/order/fast_collation_tables.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace tavorin {
namespace collation_internal {

// Up to this many hard bytes a search for each (memchr) beats a table
// lookup per byte of the text.
inline constexpr std::size_t kHardBytesSearchedMost = 2;

// The shared beginning's length, a word at a time.
inline std::size_t CommonPrefixLength(std::string_view a, std::string_view b) {
    const std::size_t size = std::min(a.size(), b.size());
    std::size_t at = 0;
    for (; at + kWordBytes <= size; at += kWordBytes) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + at, kWordBytes);
        std::memcpy(&y, b.data() + at, kWordBytes);
        if (x != y) {
            break;
        }
    }
    while (at < size && a[at] == b[at]) {
        ++at;
    }
    return at;
}

inline std::uint64_t LoadBigEndian(const std::uint8_t* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, kWordBytes);
    if constexpr (std::endian::native == std::endian::little) {
        value = __builtin_bswap64(value);
    }
    return value;
}

// The sequences of a level's non-zero weights, byte after byte, compared as
// ICU compares them: the first difference decides, and a sequence that ends
// first is the lower.
inline int CompareLevel(const LevelTable& table, const unsigned char* a, const unsigned char* aEnd,
                        const unsigned char* b, const unsigned char* bEnd) {
    const std::uint8_t* aPending = nullptr;
    const std::uint8_t* bPending = nullptr;
    std::size_t aLeft = 0, bLeft = 0;
    while (true) {
        if (aLeft == 0 && bLeft == 0) {
            // The usual case: one weight per byte on both sides.
            for (; a != aEnd && b != bEnd; ++a, ++b) {
                const ByteWeights& x = table[*a];
                const ByteWeights& y = table[*b];
                if (x.count != 1 || y.count != 1) {
                    break;
                }
                if (x.ranks[0] != y.ranks[0]) {
                    return x.ranks[0] < y.ranks[0] ? -1 : 1;
                }
            }
        }
        for (; aLeft == 0 && a != aEnd; ++a) {
            aPending = table[*a].ranks.data();
            aLeft = table[*a].count;
        }
        for (; bLeft == 0 && b != bEnd; ++b) {
            bPending = table[*b].ranks.data();
            bLeft = table[*b].count;
        }
        const int x = aLeft == 0 ? 0 : *aPending;
        const int y = bLeft == 0 ? 0 : *bPending;
        if (x != y) {
            return x < y ? -1 : 1;
        }
        if (x == 0) {
            return 0;
        }
        ++aPending, --aLeft;
        ++bPending, --bLeft;
    }
}

} // namespace collation_internal

inline bool FastCollation::Tables::hasHardByte(std::string_view text) const {
    using namespace collation_internal;
    if (text.empty()) {
        return false;
    }
    if (hardBytes.size() <= kHardBytesSearchedMost) {
        return std::any_of(hardBytes.begin(), hardBytes.end(), [&](char byte) {
            return std::memchr(text.data(), byte, text.size()) != nullptr;
        });
    }
    return std::any_of(text.begin(), text.end(),
                       [&](char byte) { return hard[static_cast<unsigned char>(byte)]; });
}

inline int FastCollation::Tables::compare(const UCollator* collator, std::string_view a,
                                          std::string_view b) const {
    using namespace collation_internal;
    // Without contractions or contexts the elements of a byte are its own, so
    // a shared beginning adds the same weights to both sides of every level.
    const std::size_t shared = CommonPrefixLength(a, b);
    const std::string_view restA = a.substr(shared), restB = b.substr(shared);
    if (restA.empty() && restB.empty()) {
        return 0;
    }
    if (hasHardByte(restA) || hasHardByte(restB)) {
        return CompareWithIcu(collator, a, b);
    }
    const auto* aBegin = reinterpret_cast<const unsigned char*>(restA.data());
    const auto* bBegin = reinterpret_cast<const unsigned char*>(restB.data());
    for (int level = 0; level < levelCount; ++level) {
        const int result = CompareLevel(levels[level], aBegin, aBegin + restA.size(), bBegin,
                                        bBegin + restB.size());
        if (result != 0) {
            return result;
        }
    }
    return 0;
}

inline FastCollation::Prefix FastCollation::Tables::prefix(std::string_view text) const {
    using namespace collation_internal;
    const LevelTable& primaries = levels[0];
    std::uint8_t ranks[kPrefixBytes + kMaxWeights] = {};
    std::size_t filled = 0;
    std::uint32_t flags = 0;
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = at + text.size();
    for (; at != end && filled < kPrefixBytes; ++at) {
        const ByteWeights& weights = primaries[*at];
        flags |= weights.flags;
        std::memcpy(ranks + filled, weights.ranks.data(), kMaxWeights); // zeros past the count
        filled += weights.count;
    }
    // Past the prefix only two things matter: whether more primaries follow,
    // and hard bytes.
    bool cut = filled > kPrefixBytes;
    for (; at != end && !cut; ++at) {
        flags |= primaries[*at].flags;
        cut = (primaries[*at].flags & kHasPrimary) != 0;
    }
    if (cut) {
        flags |= kCut;
        if (hasHardByte(std::string_view(reinterpret_cast<const char*>(at),
                                         static_cast<std::size_t>(end - at)))) {
            flags |= kHard;
        }
    }
    flags &= kCut | kHard | kNotPlain;
    Prefix result{};
    for (std::size_t word = 0; word < Prefix::kWords; ++word) {
        result.words[word] = LoadBigEndian(ranks + word * kWordBytes);
    }
    result.flags = flags;
    return result;
}

inline std::uint64_t FastCollation::Tables::firstWord(std::string_view text) const {
    using namespace collation_internal;
    const LevelTable& primaries = levels[0];
    std::uint8_t ranks[kWordBytes + kMaxWeights] = {};
    std::size_t filled = 0;
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = at + text.size();
    for (; at != end && filled < kWordBytes; ++at) {
        const ByteWeights& weights = primaries[*at];
        std::memcpy(ranks + filled, weights.ranks.data(), kMaxWeights); // zeros past the count
        filled += weights.count;
    }
    return LoadBigEndian(ranks);
}

} // namespace tavorin
