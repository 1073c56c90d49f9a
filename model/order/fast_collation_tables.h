#pragma once
// Inside FastCollation (model/order/fast_collation.h), not for its callers: the
// per-byte tables read from ICU and what the comparison and the sorts share.
// The tables are built in fast_collation_tables.cpp; the texts are compared
// and prefixed through them in fast_collation_compare.h.

#include "model/order/fast_collation.h"
#include "model/order/key_packer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct UCollator;

namespace tavorin {
namespace collation_internal {

// A table holds a row for each of a byte's values.
inline constexpr std::size_t kByteValues = 256;

// The prefix's and the comparison's words: eight bytes, eight ranks.
inline constexpr std::size_t kWordBytes = sizeof(std::uint64_t);
inline constexpr std::size_t kPrefixBytes = FastCollation::Prefix::kWords * kWordBytes;
inline constexpr std::uint32_t kCut = FastCollation::Prefix::kCut;
inline constexpr std::uint32_t kHard = FastCollation::Prefix::kHard;
inline constexpr std::uint32_t kNotPlain = FastCollation::Prefix::kNotPlain;
// In a byte's flags only: it has a primary weight.
inline constexpr std::uint8_t kHasPrimary = 8;
static_assert(kPrefixWords == FastCollation::Prefix::kWords);

// Most bytes have one collation element; "…" has three. A byte with more than
// this goes to ICU.
inline constexpr std::size_t kMaxWeights = 6;

// A byte's non-zero weights at one level as dense ranks (0 is below them all,
// as ICU's level terminator is), and in the primary table the byte's flags.
struct ByteWeights {
    std::uint8_t count = 0;
    std::uint8_t flags = 0;
    std::array<std::uint8_t, kMaxWeights> ranks{}; // unused ranks stay 0
};
using LevelTable = std::array<ByteWeights, kByteValues>;

// <0, 0 or >0 as ucol_strcoll of the texts, through ICU itself.
int CompareWithIcu(const UCollator* collator, std::string_view a, std::string_view b);

} // namespace collation_internal

struct FastCollation::Tables {
    static constexpr std::size_t kLevels = 3;
    // Primary, secondary and (case-sensitive only) tertiary weights.
    std::array<collation_internal::LevelTable, kLevels> levels{};
    int levelCount = 0;
    std::array<std::uint8_t, collation_internal::kByteValues> elementCounts{};
    std::array<bool, collation_internal::kByteValues> hard{};
    std::string hardBytes;
    std::string contextBytes;

    // Null when the collator's settings, or its elements, are beyond them.
    static std::unique_ptr<const Tables> Build(const std::string& locale, bool caseSensitive,
                                               const UCollator* collator);
    // Defined in fast_collation_compare.h, inline: the sorts call them per text.
    bool hasHardByte(std::string_view text) const;
    int compare(const UCollator* collator, std::string_view a, std::string_view b) const;
    Prefix prefix(std::string_view text) const;
    // The first word of prefix(text), for a fraction of its cost.
    std::uint64_t firstWord(std::string_view text) const;
};

// Each text in a sort: the bits of its prefix that tell it from the others
// (see KeyPacker), its flags and where it came from: 24 bytes where the whole
// prefix would take 32.
struct FastCollation::SortEntry {
    static constexpr std::size_t kKeyWords = KeyPacker::kKeyWords;
    static constexpr std::size_t kKeyBytes = kKeyWords * sizeof(std::uint64_t);
    KeyPacker::Key key;
    std::uint32_t flags;
    std::uint32_t index;
};

} // namespace tavorin
