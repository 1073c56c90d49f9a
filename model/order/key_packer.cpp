/*
 * Picks up to 128 varying bits out of a three-word prefix and gathers them, in order, into a
 * two-word key. The constructor plans once which bits go where; afterwards the const methods only
 * read that plan. Packing follows it either run by run or with one bit extraction per word, and
 * both give the same key. The remaining methods tell a sort how far the resulting keys can be
 * relied on.
 */
#include "model/order/key_packer.h"

#include "model/base/fast_paths.h"

#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tavorin {
namespace {

#if defined(__x86_64__)
bool HasBmi2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("bmi2") != 0;
    }();
    return has;
}

// BMI2's bit extraction takes a cycle on Intel and on AMD from Zen 3; the
// older AMD families run it in microcode, slower than shifting runs of bits.
bool HasFastPext() {
    static const bool fast = [] {
        __builtin_cpu_init();
        return HasBmi2() && !(__builtin_cpu_is("amdfam15h") || __builtin_cpu_is("amdfam17h"));
    }();
    return fast;
}
#endif

// A full-word run is returned as is, since shifting a 64-bit one by 64 is undefined.
std::uint64_t LowBits(std::uint64_t word, unsigned low, unsigned length) {
    return length == 64 ? word : word >> low & ((std::uint64_t{1} << length) - 1);
}

} // namespace

KeyPacker::KeyPacker(const PrefixWords& varying, [[maybe_unused]] bool portableOnly) {
    placeBits(varying);
    for (std::size_t w = 0; w < kPrefixWords; ++w) {
        keptCounts_[w] = static_cast<unsigned>(std::popcount(kept_[w]));
        keptTotal_ += keptCounts_[w];
    }
#if defined(__x86_64__)
    const FastPaths paths = CurrentFastPaths();
    // When forced, any processor with BMI2 takes this path, even one where the instruction is
    // slow.
    usePext_ = !portableOnly && paths.on(Trick::Pext) && (paths.forced ? HasBmi2() : HasFastPext());
#endif
}

// Walks from the highest bit down, so key order follows prefix order. With varying[0] = 0x0F0F,
// bits 11..8 go to key bits 63..60 and bits 3..0 to 59..56, as two runs.
void KeyPacker::placeBits(const PrefixWords& varying) {
    std::size_t used = 0;
    for (std::size_t word = 0; word < kPrefixWords && used < kKeyBits; ++word) {
        for (int bit = 63; bit >= 0 && used < kKeyBits; --bit) {
            if ((varying[word] >> bit & 1) == 0) {
                continue;
            }
            kept_[word] |= std::uint64_t{1} << bit;
            const auto toWord = static_cast<std::uint8_t>(used / 64);
            const auto toBit = static_cast<std::uint8_t>(63 - used % 64);
            ++used;
            Run* last = runCount_ > 0 ? &runs_[runCount_ - 1] : nullptr;
            // A run also ends where the key word changes, so packing it is one shift within one
            // word.
            if (last != nullptr && last->word == word && last->low == bit + 1 &&
                last->toWord == toWord) {
                last->low = static_cast<std::uint8_t>(bit);
                last->to = toBit;
                ++last->length;
            } else {
                runs_[runCount_++] = {static_cast<std::uint8_t>(word),
                                      static_cast<std::uint8_t>(bit), 1, toWord, toBit};
            }
            if (used == kKeyBits) {
                for (std::size_t w = 0; w < kPrefixWords; ++w) {
                    before_[w] = w < word   ? ~std::uint64_t{0}
                                 : w > word ? 0
                                            : ~std::uint64_t{0} << bit;
                }
            }
        }
    }
}

void KeyPacker::packByRuns(std::span<const std::uint64_t, kPrefixWords> words, Key& key) const {
    key = {};
    for (std::size_t i = 0; i < runCount_; ++i) {
        const Run& run = runs_[i];
        key[run.toWord] |= LowBits(words[run.word], run.low, run.length) << run.to;
    }
}

#if defined(__x86_64__)
void KeyPacker::packByPext(std::span<const std::uint64_t, kPrefixWords> words, Key& key) const {
    unsigned __int128 packed = 0;
    for (std::size_t w = 0; w < kPrefixWords; ++w) {
        packed = packed << keptCounts_[w] | _pext_u64(words[w], kept_[w]);
    }
    // Eight kept bits move up by 120. With none kept the shift would be 128, the type's full
    // width, which is undefined.
    if (keptTotal_ > 0 && keptTotal_ < kKeyBits) {
        packed <<= kKeyBits - keptTotal_; // left-aligned
    }
    key[0] = static_cast<std::uint64_t>(packed >> 64);
    key[1] = static_cast<std::uint64_t>(packed);
}
#endif

bool KeyPacker::leadsFromFirstWord() const {
    return keptCounts_[0] >= kLeadBits || keptCounts_[0] == keptTotal_;
}

// Valid only when leadsFromFirstWord(), as each run is read from firstWord whatever its word. In
// the 0x0F0F example, 0x0A05 gives 0xA5.
unsigned KeyPacker::lead(std::uint64_t firstWord) const {
    std::uint64_t lead = 0;
    for (std::size_t i = 0; i < runCount_; ++i) {
        const Run& run = runs_[i];
        // Runs descend through the key, so the first one wholly below the lead ends the search;
        // one straddling the edge is trimmed by the final shift.
        if (run.toWord != 0 || run.to + run.length <= 64 - kLeadBits) {
            break; // past the lead
        }
        lead |= LowBits(firstWord, run.low, run.length) << run.to;
    }
    return static_cast<unsigned>(lead >> (64 - kLeadBits));
}

bool KeyPacker::orders(const PrefixWords& varying) const {
    for (std::size_t w = 0; w < kPrefixWords; ++w) {
        // Bits after the key's last one are ignored: they matter only between equal keys.
        if ((varying[w] & before_[w] & ~kept_[w]) != 0) {
            return false;
        }
    }
    return true;
}

bool KeyPacker::holdsAll(const PrefixWords& varying) const {
    for (std::size_t w = 0; w < kPrefixWords; ++w) {
        if ((varying[w] & ~kept_[w]) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace tavorin
