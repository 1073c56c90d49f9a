#include "model/fast_collation.h"

#include "model/check.h"
#include "model/cp1251.h"
#include "model/fast_paths.h"
#include "model/huge_pages.h"
#include "model/key_packer.h"
#include "model/parallel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>
#include <unordered_map>

namespace tavorin {
namespace {

constexpr std::size_t kPrefixBytes = FastCollation::Prefix::kWords * 8;
constexpr std::uint32_t kCut = FastCollation::Prefix::kCut;
constexpr std::uint32_t kHard = FastCollation::Prefix::kHard;
constexpr std::uint32_t kNotPlain = FastCollation::Prefix::kNotPlain;
// In a byte's flags only: it has a primary weight.
constexpr std::uint8_t kHasPrimary = 8;

// Most bytes have one collation element; "…" has three. A byte with more than
// this goes to ICU.
constexpr std::size_t kMaxWeights = 6;

// A byte's non-zero weights at one level as dense ranks (0 is below them all,
// as ICU's level terminator is), and in the primary table the byte's flags.
struct ByteWeights {
    std::uint8_t count = 0;
    std::uint8_t flags = 0;
    std::array<std::uint8_t, kMaxWeights> ranks{}; // unused ranks stay 0
};
using LevelTable = std::array<ByteWeights, 256>;

// One 64-bit collation element: 32-bit primary, 16-bit secondary, 16-bit
// tertiary with the case bits on top.
struct Element {
    std::uint32_t primary = 0;
    std::uint32_t secondary = 0;
    std::uint32_t tertiary = 0;
};

struct ElementsCloser {
    void operator()(UCollationElements* elements) const { ucol_closeElements(elements); }
};

// Reads the elements of one UTF-16 unit. ucol_next hands out each 64-bit
// element as an old-style 32-bit one (primary bits 31..16, secondary 15..8,
// case and tertiary 7..0) and, where the lower halves are not zero, a
// continuation marked by 0xC0 in its low byte (primary bits 15..0, secondary
// 7..0, tertiary 5..0).
bool ReadElements(UCollationElements* iterator, char16_t unit, std::vector<Element>& out) {
    out.clear();
    UErrorCode status = U_ZERO_ERROR;
    const UChar text[1] = {unit};
    ucol_setText(iterator, text, 1, &status);
    while (U_SUCCESS(status)) {
        const std::int32_t next = ucol_next(iterator, &status);
        if (next == UCOL_NULLORDER || U_FAILURE(status)) {
            break;
        }
        const auto half = static_cast<std::uint32_t>(next);
        if ((half & 0xC0) == 0xC0) {
            if (out.empty()) {
                return false;
            }
            Element& element = out.back();
            element.primary |= half >> 16;
            element.secondary |= (half >> 8) & 0xFF;
            element.tertiary |= half & 0x3F;
        } else {
            out.push_back({half & 0xFFFF0000u, half & 0xFF00u, (half & 0xFFu) << 8});
        }
    }
    return U_SUCCESS(status);
}

// Script reordering (a Russian collator puts Cyrillic before Latin) is applied
// to primaries only when ICU compares or writes sort keys, not to the elements
// it hands out. It moves the lead byte and depends on the upper 16 bits, so a
// one-byte text's sort key, which starts with its first primary's reordered
// lead byte, tells it for those bits.
using LeadBytes = std::unordered_map<std::uint32_t, std::uint8_t>;

std::optional<std::uint8_t> SortKeyLead(const UCollator* collator, char16_t unit) {
    const UChar text[1] = {unit};
    std::uint8_t key[64];
    const std::int32_t length = ucol_getSortKey(collator, text, 1, key, sizeof key);
    if (length < 2 || length > static_cast<std::int32_t>(sizeof key)) {
        return std::nullopt;
    }
    return key[0];
}

// The bytes of the contractions and contexts ("l" before "·" in the root
// order, "ch" in Czech) that Windows-1251 can write. Such a match always
// needs every byte of its string, so a text without the last byte of any
// of them never meets one. Listing them takes ICU a few milliseconds, so
// each locale is listed once for both strengths.
struct Contexts {
    std::string lastBytes;
    std::string allBytes;
};

std::optional<Contexts> ListContexts(const UCollator* collator) {
    Contexts contexts;
    UErrorCode status = U_ZERO_ERROR;
    USet* set = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, set, nullptr, true, &status);
    if (U_FAILURE(status)) {
        uset_close(set);
        return std::nullopt;
    }
    std::u16string text(32, u'\0');
    for (std::int32_t item = uset_getRangeCount(set); item < uset_getItemCount(set); ++item) {
        std::int32_t length = 0;
        do {
            status = U_ZERO_ERROR;
            length = uset_getItem(set, item, nullptr, nullptr, text.data(),
                                  static_cast<std::int32_t>(text.size()), &status);
            if (status == U_BUFFER_OVERFLOW_ERROR) {
                text.resize(static_cast<std::size_t>(length) + 1);
            }
        } while (status == U_BUFFER_OVERFLOW_ERROR);
        if (U_FAILURE(status) || length <= 0) {
            continue;
        }
        const auto bytes = Utf16ToCp1251(std::u16string_view(text.data(), length));
        if (bytes) {
            contexts.lastBytes += bytes->back();
            contexts.allBytes += *bytes;
        }
    }
    uset_close(set);
    for (std::string* bytes : {&contexts.lastBytes, &contexts.allBytes}) {
        std::sort(bytes->begin(), bytes->end());
        bytes->erase(std::unique(bytes->begin(), bytes->end()), bytes->end());
    }
    return contexts;
}

// Null when ICU cannot list them.
const Contexts* ContextsOf(const std::string& locale, const UCollator* collator) {
    static std::mutex mutex;
    static std::map<std::string, Contexts> known;
    const std::lock_guard lock(mutex);
    auto found = known.find(locale);
    if (found == known.end()) {
        auto contexts = ListContexts(collator);
        if (!contexts) {
            return nullptr;
        }
        found = known.emplace(locale, std::move(*contexts)).first;
    }
    return &found->second;
}

bool IsOn(const UCollator* collator, UColAttribute attribute, UColAttributeValue on) {
    UErrorCode status = U_ZERO_ERROR;
    return ucol_getAttribute(collator, attribute, &status) == on || U_FAILURE(status);
}

// Settings under which an element's weights depend on more than the element,
// or a level is compared otherwise than weight after weight.
bool TablesCanFollow(const UCollator* collator) {
    return !IsOn(collator, UCOL_FRENCH_COLLATION, UCOL_ON) &&
           !IsOn(collator, UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED) &&
           !IsOn(collator, UCOL_CASE_LEVEL, UCOL_ON) &&
           !IsOn(collator, UCOL_NUMERIC_COLLATION, UCOL_ON);
}

// Dense ranks 1..n of the values in `values` (sorted, unique), or nullopt when
// they do not fit in a byte.
std::optional<std::uint8_t> RankOf(const std::vector<std::uint32_t>& values, std::uint32_t value) {
    const auto at = std::lower_bound(values.begin(), values.end(), value);
    if (at == values.end() || *at != value || at - values.begin() >= 255) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(at - values.begin() + 1);
}

template <typename T> T MostCommon(const std::vector<T>& values) {
    std::map<T, std::size_t> counts;
    for (const T value : values) {
        ++counts[value];
    }
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

template <typename T> void SortUnique(std::vector<T>& values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

std::size_t CommonPrefixLength(std::string_view a, std::string_view b) {
    const std::size_t size = std::min(a.size(), b.size());
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + at, 8);
        std::memcpy(&y, b.data() + at, 8);
        if (x != y) {
            break;
        }
    }
    while (at < size && a[at] == b[at]) {
        ++at;
    }
    return at;
}

std::uint64_t LoadBigEndian(const std::uint8_t* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, 8);
    if constexpr (std::endian::native == std::endian::little) {
        value = __builtin_bswap64(value);
    }
    return value;
}

// The sequences of a level's non-zero weights, byte after byte, compared as
// ICU compares them: the first difference decides, and a sequence that ends
// first is the lower.
int CompareLevel(const LevelTable& table, const unsigned char* a, const unsigned char* aEnd,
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

// Computes ICU sort keys of Windows-1251 texts, reusing its buffers.
class KeyMaker {
public:
    explicit KeyMaker(const UCollator* collator) : collator_(collator), key_(256) {}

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
    KeyPrefixEntry entry{{}, index, key.size() > kKeyPrefixWords * 8};
    for (std::size_t word = 0; word < kKeyPrefixWords; ++word) {
        std::uint64_t value = 0;
        for (std::size_t byte = 0; byte < 8; ++byte) {
            const std::size_t at = word * 8 + byte;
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

// A file this program saved is in order but for the lines added or edited
// since. One pass keeps the ordered bulk and sets the few others aside; they
// are sorted and merged in. Gives up (nullopt) once too many are out of place.
template <typename Compare, typename Sort>
std::optional<SortOrder> SortNearlySorted(std::size_t count, const TextAt& textAt,
                                          const Compare& compare, const Sort& sortOthers) {
    SortOrder kept;
    std::vector<std::uint32_t> others;
    kept.reserve(count);
    std::string_view last;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string_view text = textAt(i);
        if (kept.empty() || compare(last, text) <= 0) {
            kept.push_back(i);
            last = text;
        } else if (kept.size() == 1 || compare(textAt(kept[kept.size() - 2]), text) <= 0) {
            others.push_back(kept.back()); // the last kept line was the one out of place
            kept.back() = i;
            last = text;
        } else {
            others.push_back(i);
        }
        if (others.size() > 64 + i / 32) {
            return std::nullopt;
        }
    }
    if (others.empty()) {
        return kept;
    }

    // Equal texts by their positions, as a sort of the whole list has them.
    std::sort(others.begin(), others.end());
    const SortOrder othersOrder =
        sortOthers(others.size(), [&](std::uint32_t j) { return textAt(others[j]); });
    SortOrder order;
    order.reserve(count);
    auto from = kept.begin();
    for (const std::uint32_t j : othersOrder) {
        const std::uint32_t other = others[j];
        const std::string_view text = textAt(other);
        const auto to =
            std::upper_bound(from, kept.end(), other, [&](std::uint32_t o, std::uint32_t k) {
                const int order = compare(text, textAt(k));
                return order != 0 ? order < 0 : o < k;
            });
        order.insert(order.end(), from, to);
        order.push_back(others[j]);
        from = to;
    }
    order.insert(order.end(), from, kept.end());
    return order;
}

} // namespace

struct FastCollation::Tables {
    // Primary, secondary and (case-sensitive only) tertiary weights.
    std::array<LevelTable, 3> levels{};
    int levelCount = 0;
    std::array<std::uint8_t, 256> elementCounts{};
    std::array<bool, 256> hard{};
    std::string hardBytes;
    std::string contextBytes;

    // Null when the collator's settings, or its elements, are beyond them.
    static std::unique_ptr<const Tables> Build(const std::string& locale, bool caseSensitive,
                                               const UCollator* collator);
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
    static constexpr std::size_t kKeyBytes = kKeyWords * 8;
    KeyPacker::Key key;
    std::uint32_t flags;
    std::uint32_t index;
};
static_assert(kPrefixWords == FastCollation::Prefix::kWords);

namespace {

int CompareWithIcu(const UCollator* collator, std::string_view a, std::string_view b) {
    thread_local std::u16string first, second;
    Cp1251ToUtf16(a, first);
    Cp1251ToUtf16(b, second);
    return static_cast<int>(ucol_strcoll(collator, first.data(), static_cast<int32_t>(first.size()),
                                         second.data(), static_cast<int32_t>(second.size())));
}

} // namespace

std::unique_ptr<const FastCollation::Tables>
FastCollation::Tables::Build(const std::string& locale, bool caseSensitive,
                             const UCollator* collator) {
    if (!TablesCanFollow(collator)) {
        return nullptr;
    }
    const Contexts* listed = ContextsOf(locale, collator);
    if (listed == nullptr) {
        return nullptr;
    }
    const Contexts& contexts = *listed;

    // The tertiary weights ICU compares: case bits only with caseFirst, and
    // with upper case first it inverts them (a tertiary-only element instead
    // gains one) as it compares.
    UErrorCode status = U_ZERO_ERROR;
    const UColAttributeValue caseFirst = ucol_getAttribute(collator, UCOL_CASE_FIRST, &status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    const std::uint32_t tertiaryMask = caseFirst == UCOL_OFF ? 0x3F3F : 0xFF3F;
    const auto tertiaryOf = [&](const Element& e) -> std::uint32_t {
        const std::uint32_t t = e.tertiary & tertiaryMask;
        if (t == 0 || caseFirst != UCOL_UPPER_FIRST) {
            return t;
        }
        return e.secondary != 0 ? t ^ 0xC000 : t + 0x4000;
    };

    auto tables = std::make_unique<Tables>();
    tables->levelCount = caseSensitive ? 3 : 2;
    tables->contextBytes = contexts.allBytes;
    std::array<std::vector<Element>, 256> elements;
    status = U_ZERO_ERROR;
    std::unique_ptr<UCollationElements, ElementsCloser> iterator(
        ucol_openElements(collator, nullptr, 0, &status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    LeadBytes leads;
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t unit = Cp1251ToUtf16(std::string(1, static_cast<char>(byte)))[0];
        bool& hard = tables->hard[byte];
        hard = contexts.lastBytes.find(static_cast<char>(byte)) != std::string::npos;
        if (!ReadElements(iterator.get(), unit, elements[byte]) ||
            elements[byte].size() > kMaxWeights) {
            hard = true;
            continue;
        }
        tables->elementCounts[byte] = static_cast<std::uint8_t>(elements[byte].size());
        const auto first = std::find_if(elements[byte].begin(), elements[byte].end(),
                                        [](const Element& e) { return e.primary != 0; });
        if (first != elements[byte].end()) {
            const auto lead = SortKeyLead(collator, unit);
            const auto known = leads.try_emplace(first->primary >> 16, lead.value_or(0));
            if (!lead || known.first->second != *lead) {
                return nullptr; // not the sort keys this reading of them expects
            }
        }
    }

    // Reordered primaries, secondaries and tertiaries of the bytes the tables
    // speak for, each level ranked densely.
    std::array<std::vector<std::uint32_t>, 3> values;
    std::vector<std::uint32_t> secondaries, tertiaries; // of primary elements, with repeats
    const auto reordered = [&](std::uint32_t primary) -> std::optional<std::uint32_t> {
        const auto lead = leads.find(primary >> 16);
        if (lead == leads.end()) {
            return std::nullopt;
        }
        return (std::uint32_t{lead->second} << 24) | (primary & 0xFFFFFF);
    };
    for (int byte = 0; byte < 256; ++byte) {
        for (const Element& e : elements[byte]) {
            if (e.primary != 0 && !reordered(e.primary)) {
                tables->hard[byte] = true;
            }
        }
        if (tables->hard[byte]) {
            continue;
        }
        for (const Element& e : elements[byte]) {
            if (e.primary != 0) {
                values[0].push_back(*reordered(e.primary));
                secondaries.push_back(e.secondary);
                tertiaries.push_back(tertiaryOf(e));
            }
            if (e.secondary != 0) {
                values[1].push_back(e.secondary);
            }
            if (tertiaryOf(e) != 0) {
                values[2].push_back(tertiaryOf(e));
            }
        }
    }
    for (auto& level : values) {
        SortUnique(level);
    }
    // Texts whose elements all carry these weights beyond the primary compare
    // equal once their primaries do.
    const std::uint32_t plainSecondary = secondaries.empty() ? 0 : MostCommon(secondaries);
    const std::uint32_t plainTertiary = tertiaries.empty() ? 0 : MostCommon(tertiaries);

    for (int byte = 0; byte < 256; ++byte) {
        ByteWeights& primary = tables->levels[0][byte];
        if (tables->hard[byte]) {
            primary.flags = kHard;
            tables->hardBytes += static_cast<char>(byte);
            continue;
        }
        bool plain = true;
        for (const Element& e : elements[byte]) {
            const std::uint32_t weights[3] = {e.primary != 0 ? *reordered(e.primary) : 0,
                                              e.secondary, tertiaryOf(e)};
            for (int level = 0; level < tables->levelCount; ++level) {
                if (weights[level] == 0) {
                    continue;
                }
                const auto rank = RankOf(values[level], weights[level]);
                if (!rank) {
                    return nullptr; // more weights than a byte can rank
                }
                ByteWeights& w = tables->levels[level][byte];
                w.ranks[w.count++] = *rank;
            }
            const bool ignorable =
                e.primary == 0 && e.secondary == 0 && (!caseSensitive || tertiaryOf(e) == 0);
            const bool common = e.primary != 0 && e.secondary == plainSecondary &&
                                (!caseSensitive || tertiaryOf(e) == plainTertiary);
            plain = plain && (ignorable || common);
        }
        primary.flags = static_cast<std::uint8_t>((plain ? 0 : kNotPlain) |
                                                  (primary.count != 0 ? kHasPrimary : 0));
    }

    // The one-byte texts in the tables' order must be in ICU's: neighbours
    // agreeing on < or = means every pair does. Otherwise ICU keeps the work.
    std::array<char, 256> bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i);
    }
    const auto text = [](const char& byte) { return std::string_view(&byte, 1); };
    std::sort(bytes.begin(), bytes.end(), [&](const char& a, const char& b) {
        return tables->compare(collator, text(a), text(b)) < 0;
    });
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        const std::string_view a = text(bytes[i - 1]), b = text(bytes[i]);
        if (tables->compare(collator, a, b) != CompareWithIcu(collator, a, b)) {
            return nullptr;
        }
    }
    return tables;
}

bool FastCollation::Tables::hasHardByte(std::string_view text) const {
    if (text.empty()) {
        return false;
    }
    if (hardBytes.size() <= 2) {
        return std::any_of(hardBytes.begin(), hardBytes.end(), [&](char byte) {
            return std::memchr(text.data(), byte, text.size()) != nullptr;
        });
    }
    return std::any_of(text.begin(), text.end(),
                       [&](char byte) { return hard[static_cast<unsigned char>(byte)]; });
}

int FastCollation::Tables::compare(const UCollator* collator, std::string_view a,
                                   std::string_view b) const {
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

FastCollation::Prefix FastCollation::Tables::prefix(std::string_view text) const {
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
        result.words[word] = LoadBigEndian(ranks + word * 8);
    }
    result.flags = flags;
    return result;
}

std::uint64_t FastCollation::Tables::firstWord(std::string_view text) const {
    const LevelTable& primaries = levels[0];
    std::uint8_t ranks[8 + kMaxWeights] = {};
    std::size_t filled = 0;
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = at + text.size();
    for (; at != end && filled < 8; ++at) {
        const ByteWeights& weights = primaries[*at];
        std::memcpy(ranks + filled, weights.ranks.data(), kMaxWeights); // zeros past the count
        filled += weights.count;
    }
    return LoadBigEndian(ranks);
}

void FastCollation::CollatorCloser::operator()(UCollator* collator) const {
    ucol_close(collator);
}

FastCollation::FastCollation(const std::string& locale, CollationStrength strength)
    : locale_(locale), caseSensitive_(strength == CollationStrength::CaseSensitive) {
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(ucol_open(locale.c_str(), &status));
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("ICU cannot open a collator: ") + u_errorName(status));
    }
    ucol_setStrength(collator_.get(), caseSensitive_ ? UCOL_TERTIARY : UCOL_SECONDARY);
}

FastCollation::~FastCollation() = default;

const FastCollation::Tables* FastCollation::builtTables() const {
    return tables_.load(std::memory_order_acquire);
}

const FastCollation::Tables* FastCollation::buildTables() const {
    std::call_once(buildOnce_, [this] {
        ownTables_ = Tables::Build(locale_, caseSensitive_, collator_.get());
        tables_.store(ownTables_.get(), std::memory_order_release);
    });
    return builtTables();
}

bool FastCollation::usesTables() const {
    return buildTables() != nullptr;
}

bool FastCollation::isHard(unsigned char byte) const {
    const Tables* tables = buildTables();
    return tables == nullptr || tables->hard[byte];
}

std::size_t FastCollation::elementCount(unsigned char byte) const {
    const Tables* tables = buildTables();
    return tables == nullptr ? 0 : tables->elementCounts[byte];
}

const std::string& FastCollation::contextBytes() const {
    static const std::string none;
    const Tables* tables = buildTables();
    return tables == nullptr ? none : tables->contextBytes;
}

int FastCollation::compare(std::string_view a, std::string_view b) const {
    const Tables* tables = TrickOn(Trick::Tables) ? builtTables() : nullptr;
    return tables != nullptr ? tables->compare(collator_.get(), a, b)
                             : CompareWithIcu(collator_.get(), a, b);
}

FastCollation::Prefix FastCollation::prefix(std::string_view text) const {
    return buildTables()->prefix(text);
}

namespace {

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

template <typename Entry> unsigned KeyByte(const Entry& entry, std::size_t at) {
    return static_cast<unsigned>(entry.key[at / 8] >> (56 - 8 * (at % 8))) & 0xFF;
}

// Counts the entries by their key byte at `at`, skipping bytes all of them
// share. Returns the byte counted, or Entry::kKeyBytes when the entries share
// the whole key.
template <typename Entry>
std::size_t CountKeyBytes(const Entry* entries, std::size_t count, std::size_t at,
                          std::array<std::size_t, 256>& counts) {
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
std::size_t GroupByKeyByte(Entry* entries, std::size_t count, std::size_t at,
                           std::array<std::size_t, 256>& counts) {
    at = CountKeyBytes(entries, count, at, counts);
    if (at == Entry::kKeyBytes) {
        return at;
    }
    std::array<std::size_t, 256> next, end;
    std::size_t sum = 0;
    for (std::size_t b = 0; b < 256; ++b) {
        next[b] = sum;
        sum += counts[b];
        end[b] = sum;
    }
    // Each entry is swapped straight into its group until every slot of the
    // group holds one of its own.
    for (unsigned b = 0; b < 256; ++b) {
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
                              std::array<std::size_t, 256>& counts, Entry* scratch) {
    at = CountKeyBytes(entries, count, at, counts);
    if (at == Entry::kKeyBytes) {
        return at;
    }
    std::array<std::size_t, 256> next;
    std::size_t sum = 0;
    for (std::size_t b = 0; b < 256; ++b) {
        next[b] = sum;
        sum += counts[b];
    }
    for (std::size_t i = 0; i < count; ++i) {
        scratch[next[KeyByte(entries[i], at)]++] = entries[i];
    }
    std::copy(scratch, scratch + count, entries);
    return at;
}

// Below this many entries, or once the keys are equal, comparisons sort.
constexpr std::size_t kRadixFrom = 48;
// Groups up to this many entries go through a scratch buffer of the thread's.
constexpr std::size_t kScratchEntries = std::size_t{1} << 14;

template <typename Entry, typename Less>
void RadixSort(Entry* entries, std::size_t count, std::size_t at, const Less& less,
               Entry* scratch) {
    if (count < kRadixFrom || at >= Entry::kKeyBytes) {
        std::sort(entries, entries + count, less);
        return;
    }
    std::array<std::size_t, 256> counts;
    at = count <= kScratchEntries ? GroupByKeyByteVia(entries, count, at, counts, scratch)
                                  : GroupByKeyByte(entries, count, at, counts);
    if (at == Entry::kKeyBytes) {
        std::sort(entries, entries + count, less);
        return;
    }
    for (std::size_t b = 0; b < 256; ++b) {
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
    std::array<std::size_t, 256> counts;
    at = GroupByKeyByte(entries, count, at, counts);
    if (at == Entry::kKeyBytes) {
        tasks.push_back({entries, count, at});
        return;
    }
    for (std::size_t b = 0; b < 256; ++b) {
        if (counts[b] > 1) {
            SplitIntoTasks(entries, counts[b], at + 1, most, tasks);
        }
        entries += counts[b];
    }
}

// Below this many texts a second thread costs more than it saves.
constexpr std::size_t kTwoThreadsFrom = 1 << 16;

} // namespace

SortOrder FastCollation::sortByPrefixes(const Tables& tables, std::size_t count,
                                        const TextAt& textAt) const {
    const FastPaths paths = CurrentFastPaths();
    const bool twoThreads = paths.runs(Trick::SortThreads, count, kTwoThreadsFrom) &&
                            (paths.forced || std::thread::hardware_concurrency() >= 2);
    const auto n = static_cast<std::uint32_t>(count);
    const std::uint32_t half = twoThreads ? n / 2 : n;
    const auto sideBySide = [&](const auto& first, const auto& second) {
        if (twoThreads) {
            RunSideBySide(second, first);
        } else {
            first();
            second();
        }
    };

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
                ++into[key[0] >> (64 - KeyPacker::kLeadBits)];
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
            std::size_t& slot = next[entry.key[0] >> (64 - KeyPacker::kLeadBits)];
            const bool fits = slot != ends[entry.key[0] >> (64 - KeyPacker::kLeadBits)];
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
        sideBySide([&] { countLeads(packer, 0, half, counts[0]); },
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
        sideBySide(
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
    constexpr std::size_t kSample = 4096;
    for (std::size_t i = 0; i < count; i += std::max<std::size_t>(1, count / kSample)) {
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
    if (!hardCount || (*hardCount > 16 && *hardCount > count / 32)) {
        LargeArray<SortEntry>().swap(entries); // its memory back first
        return sortByIcuKeys(count, textAt);
    }
    const EntryOrder<SortEntry> less(*this, textAt, complete);
    std::vector<RadixTask<SortEntry>> tasks;
    SortEntry* hard = entryEnd;
    if (*hardCount == 0) {
        for (std::size_t b = 0; b < groupStarts.size(); ++b) {
            const std::size_t size = counts[0][b] + counts[1][b];
            if (size > 1) {
                tasks.push_back({entryBegin + groupStarts[b], size, KeyPacker::kLeadBits / 8});
            }
        }
    } else {
        hard = std::partition(entryBegin, entryEnd,
                              [](const auto& e) { return (e.flags & kHard) == 0; });
        const auto easyCount = static_cast<std::size_t>(hard - entryBegin);
        SplitIntoTasks(entryBegin, easyCount, 0, easyCount / 64, tasks);
    }
    // Two threads finish the groups, the largest first.
    std::sort(tasks.begin(), tasks.end(),
              [](const auto& a, const auto& b) { return a.count > b.count; });
    std::atomic<std::size_t> nextTask = 0;
    std::exception_ptr failure;
    LargeArray<SortEntry> scratch(2 * kScratchEntries); // a half for each thread
    const auto work = [&](SortEntry* ownScratch) {
        for (std::size_t task; (task = nextTask++) < tasks.size();) {
            RadixSort(tasks[task].entries, tasks[task].count, tasks[task].at, less, ownScratch);
        }
    };
    sideBySide([&] { work(scratch.data()); },
               [&] {
                   try {
                       work(scratch.data() + kScratchEntries);
                   } catch (...) {
                       failure = std::current_exception();
                   }
               });
    if (failure) {
        std::rethrow_exception(failure);
    }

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

SortOrder FastCollation::sort(std::size_t count, const TextAt& textAt) const {
    // Building the tables costs about as much as ICU sort keys for this many
    // texts; loading a file sorts only its few distinct row keys.
    constexpr std::size_t kTablesFrom = 10000;
    const FastPaths paths = CurrentFastPaths();
    const Tables* tables = !paths.on(Trick::Tables)                        ? nullptr
                           : paths.runs(Trick::Tables, count, kTablesFrom) ? buildTables()
                                                                           : builtTables();
    const auto general = [&](std::size_t n, const TextAt& at) {
        return tables != nullptr ? sortByPrefixes(*tables, n, at) : sortByIcuKeys(n, at);
    };
    const auto compareTexts = [this](std::string_view a, std::string_view b) {
        return compare(a, b);
    };
    if (paths.on(Trick::NearlySorted)) {
        if (auto order = SortNearlySorted(count, textAt, compareTexts, general)) {
            return std::move(*order);
        }
    }
    return general(count, textAt);
}

// Row keys repeat a lot (month, day and country), so each distinct key is
// collated once and the rows are then ordered by the rank of their key.
SortOrder FastCollation::stableSort(std::size_t count, const TextAt& textAt) const {
    std::unordered_map<std::string_view, std::uint32_t> rankOf;
    std::vector<std::string_view> distinct;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string_view text = textAt(i);
        if (rankOf.try_emplace(text, 0).second) {
            distinct.push_back(text);
        }
    }
    const SortOrder byText = sort(distinct.size(), [&](std::uint32_t i) { return distinct[i]; });
    // Keys that collate equal (but differ in bytes) share a rank, so they keep
    // their order too.
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < byText.size(); ++i) {
        if (i > 0 && compare(distinct[byText[i - 1]], distinct[byText[i]]) != 0) {
            ++rank;
        }
        rankOf[distinct[byText[i]]] = rank;
    }

    SortOrder ranks(count);
    std::vector<std::uint32_t> starts(byText.empty() ? 1 : rank + 2, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        ranks[i] = rankOf[textAt(i)];
        ++starts[ranks[i] + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    SortOrder order(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        order[starts[ranks[i]]++] = i;
    }
    return order;
}

} // namespace tavorin
