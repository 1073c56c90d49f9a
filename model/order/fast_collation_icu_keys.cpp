// FastCollation's sort by whole ICU sort keys: the order for texts the
// tables cannot order, and the yardstick the tables are measured against.

#include "model/base/cp1251.h"
#include "model/order/fast_collation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unicode/ucol.h>
#include <vector>

namespace tavorin {
namespace {

// Computes ICU sort keys of Windows-1251 texts, reusing its buffers.
class KeyMaker {
public:
    // Room to start with: the key of a line of the file fits.
    static constexpr std::size_t kStartRoom = 256;
    explicit KeyMaker(const UCollator* collator) : collator_(collator), key_(kStartRoom) {}

    // The whole key of `text` (no terminating zero); valid until the next call.
    std::string_view key(std::string_view text) {
        Cp1251ToUtf16(text, utf16_);
        while (true) {
            const int32_t length =
                ucol_getSortKey(collator_, reinterpret_cast<const UChar*>(utf16_.data()),
                                static_cast<int32_t>(utf16_.size()), key_.data(),
                                static_cast<int32_t>(key_.size()));
            if (length <= 0) {
                throw std::runtime_error("ICU cannot build a sort key");
            }
            if (static_cast<std::size_t>(length) <= key_.size()) {
                return {reinterpret_cast<const char*>(key_.data()),
                        static_cast<std::size_t>(length) - 1};
            }
            key_.resize(static_cast<std::size_t>(length));
        }
    }

private:
    const UCollator* collator_;
    std::u16string utf16_;
    std::vector<std::uint8_t> key_;
};

// Whole sort keys of many texts, back to back in one arena.
class KeyArena {
public:
    explicit KeyArena(const UCollator* collator) : maker_(collator) { offsets_.push_back(0); }

    void add(std::string_view text) {
        bytes_ += maker_.key(text);
        offsets_.push_back(bytes_.size());
    }

    std::string_view key(std::size_t index) const {
        return std::string_view(bytes_).substr(offsets_[index],
                                               offsets_[index + 1] - offsets_[index]);
    }

    void clear() {
        bytes_.clear();
        offsets_.resize(1);
    }

private:
    KeyMaker maker_;
    std::string bytes_;
    std::vector<std::size_t> offsets_;
};

// The first bytes of a text's sort key as big-endian words, so that most
// comparisons are a few integer compares on data at hand.
constexpr std::size_t kKeyPrefixWords = 3;
struct KeyPrefixEntry {
    std::array<std::uint64_t, kKeyPrefixWords> words;
    std::uint32_t index;
    bool cut; // the key is longer than the prefix

    bool samePrefix(const KeyPrefixEntry& other) const { return words == other.words; }
    // Equal prefixes by position, so that equal texts keep their order.
    bool operator<(const KeyPrefixEntry& other) const {
        return words != other.words ? words < other.words : index < other.index;
    }
};

KeyPrefixEntry MakeKeyPrefixEntry(std::string_view key, std::uint32_t index) {
    constexpr std::size_t kWordBytes = sizeof(std::uint64_t);
    KeyPrefixEntry entry{{}, index, key.size() > kKeyPrefixWords * kWordBytes};
    for (std::size_t word = 0; word < kKeyPrefixWords; ++word) {
        std::uint64_t value = 0;
        for (std::size_t byte = 0; byte < kWordBytes; ++byte) {
            const std::size_t at = word * kWordBytes + byte;
            const auto b = at < key.size() ? static_cast<unsigned char>(key[at]) : 0u;
            value = (value << 8) | b; // key bytes are never 0: padding sorts first
        }
        entry.words[word] = value;
    }
    return entry;
}

// Orders a run of entries with equal prefixes by the whole keys of their texts.
void SortRunByWholeKeys(const TextAt& textAt, std::vector<KeyPrefixEntry>::iterator first,
                        std::vector<KeyPrefixEntry>::iterator last, KeyArena& keys) {
    keys.clear();
    const auto count = static_cast<std::size_t>(last - first);
    std::vector<std::uint32_t> local(count);
    for (std::size_t i = 0; i < count; ++i) {
        keys.add(textAt(first[static_cast<std::ptrdiff_t>(i)].index));
        local[i] = static_cast<std::uint32_t>(i);
    }
    std::stable_sort(local.begin(), local.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return keys.key(a) < keys.key(b); });
    std::vector<KeyPrefixEntry> sorted(count);
    for (std::size_t i = 0; i < count; ++i) {
        sorted[i] = first[local[i]];
    }
    std::copy(sorted.begin(), sorted.end(), first);
}

} // namespace

// Holding a million whole keys would cost more memory than the lines: a fixed
// prefix of each key sorts nearly everything, and only lines whose prefixes
// tie get their whole keys, one run at a time.
SortOrder FastCollation::sortByIcuKeys(std::size_t count, const TextAt& textAt) const {
    KeyMaker maker(collator_.get());
    std::vector<KeyPrefixEntry> entries;
    entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        entries.push_back(MakeKeyPrefixEntry(maker.key(textAt(i)), i));
    }
    std::sort(entries.begin(), entries.end());

    KeyArena whole(collator_.get());
    for (auto run = entries.begin(); run != entries.end();) {
        auto end = std::next(run);
        while (end != entries.end() && end->samePrefix(*run)) {
            ++end;
        }
        if (end - run > 1 && run->cut) {
            SortRunByWholeKeys(textAt, run, end, whole);
        }
        run = end;
    }
    SortOrder order(entries.size());
    std::transform(entries.begin(), entries.end(), order.begin(),
                   [](const KeyPrefixEntry& entry) { return entry.index; });
    return order;
}

} // namespace tavorin
