#pragma once
// Sort keys packed from the bits in which a list's collation prefixes differ.
// A prefix is three big-endian words of dense primary ranks (see
// model/order/fast_collation.h); in a file of fixed columns most of its bits are the
// same on every line (spaces, a field's common leading digit). Dropping the
// bits every text shares keeps the order of the rest, so the varying bits of a
// whole prefix mostly fit in two words: half the memory to move in a sort.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavorin {

inline constexpr std::size_t kPrefixWords = 3;
using PrefixWords = std::array<std::uint64_t, kPrefixWords>;

// Which prefix bits differ among the prefixes seen: those neither set in all
// of them nor clear in all of them.
class VaryingBits {
public:
    void add(std::span<const std::uint64_t, kPrefixWords> words) {
        for (std::size_t w = 0; w < kPrefixWords; ++w) {
            any_[w] |= words[w];
            all_[w] &= words[w];
        }
    }
    void add(const VaryingBits& other) {
        for (std::size_t w = 0; w < kPrefixWords; ++w) {
            any_[w] |= other.any_[w];
            all_[w] &= other.all_[w];
        }
    }
    PrefixWords bits() const {
        PrefixWords result{};
        for (std::size_t w = 0; w < kPrefixWords; ++w) {
            result[w] = any_[w] ^ all_[w];
        }
        return result;
    }

private:
    PrefixWords any_{};
    PrefixWords all_{~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}};
};

class KeyPacker {
public:
    static constexpr std::size_t kKeyWords = 2;
    static constexpr std::size_t kKeyBits = kKeyWords * 64;
    using Key = std::array<std::uint64_t, kKeyWords>;

    // Keeps the first kKeyBits of `varying`, most significant first.
    // `portableOnly`: never the processor's bit-extraction instruction (tests).
    explicit KeyPacker(const PrefixWords& varying, bool portableOnly = false);

    // The kept bits of `words`, left-aligned; integer comparison of two keys
    // (word 0 first) orders their prefixes wherever the keys differ.
    void pack(std::span<const std::uint64_t, kPrefixWords> words, Key& key) const {
#if defined(__x86_64__)
        if (usePext_) {
            packByPext(words, key);
            return;
        }
#endif
        packByRuns(words, key);
    }

    // The key's first kLeadBits, for a first grouping of the entries. They come
    // from the prefix's first word alone when leadsFromFirstWord().
    static constexpr unsigned kLeadBits = 8;
    bool leadsFromFirstWord() const;
    unsigned lead(std::uint64_t firstWord) const;

    // Whether keys packed here order texts whose prefixes differ in
    // `varying`: every such bit ahead of the key's last one is in the key.
    bool orders(const PrefixWords& varying) const;
    // Whether every bit of `varying` is in the key: equal keys then mean
    // equal prefixes.
    bool holdsAll(const PrefixWords& varying) const;

private:
    void placeBits(const PrefixWords& varying);
    void packByRuns(std::span<const std::uint64_t, kPrefixWords> words, Key& key) const;
#if defined(__x86_64__)
    __attribute__((target("bmi2"))) void
    packByPext(std::span<const std::uint64_t, kPrefixWords> words, Key& key) const;
    bool usePext_ = false;
#endif

    // Bits low..low+length-1 of prefix word `word` go to bits to..to+length-1
    // of key word `toWord`.
    struct Run {
        std::uint8_t word = 0, low = 0, length = 0, toWord = 0, to = 0;
    };
    std::array<Run, kKeyBits> runs_{};
    std::size_t runCount_ = 0;
    PrefixWords kept_{};
    std::array<unsigned, kPrefixWords> keptCounts_{};
    unsigned keptTotal_ = 0;
    // The bits up to the key's last one once the key is full; all of them
    // while it is not.
    PrefixWords before_{~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}};
};

} // namespace tavorin
