/*
 * Packs the bits marked in a mask of several words into a key of at most kKeyBits bits. The
 * constructor fixes the layout, taking marked bits from the first word's top bit down, so they
 * keep their order of significance. The later checks test other masks against that layout.
 */
#include "model/key_packer.h"

#include <bit>

namespace tavorin {

KeyPacker::KeyPacker(const PrefixWords& varying) {
    placeBits(varying);
    for (std::size_t w = 0; w < kPrefixWords; ++w) {
        keptCounts_[w] = static_cast<unsigned>(std::popcount(kept_[w]));
        keptTotal_ += keptCounts_[w];
    }
}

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
            // A run also ends where the key moves to its next word, so one shift places it. Bits
            // 63, 62 and 60 of word 0 give two runs: low 62, length 2, to 62; then low 60, length
            // 1, to 61.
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
                    // Marks every position down to the last kept bit; marked bits after it did not
                    // fit.
                    before_[w] = w < word   ? ~std::uint64_t{0}
                                 : w > word ? 0
                                            : ~std::uint64_t{0} << bit;
                }
            }
        }
    }
}

bool KeyPacker::leadsFromFirstWord() const {
    // Otherwise lead() would read a later word's run out of the first word.
    return keptCounts_[0] >= kLeadBits || keptCounts_[0] == keptTotal_;
}

unsigned KeyPacker::lead(std::uint64_t firstWord) const {
    std::uint64_t lead = 0;
    for (std::size_t i = 0; i < runCount_; ++i) {
        const Run& run = runs_[i];
        if (run.toWord != 0 || run.to + run.length <= 64 - kLeadBits) {
            break; // past the lead
        }
        lead |= LowBits(firstWord, run.low, run.length) << run.to;
    }
    // Drops the low bits of a run that straddles the lead's end.
    return static_cast<unsigned>(lead >> (64 - kLeadBits));
}

bool KeyPacker::orders(const PrefixWords& varying) const {
    for (std::size_t w = 0; w < kPrefixWords; ++w) {
        // Varying bits after the last kept one are tolerated here, but not by holdsAll().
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
