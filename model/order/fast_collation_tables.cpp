// Building FastCollation's per-byte tables: each byte's collation elements
// read from ICU once, ranked level by level, and checked against ICU before
// they are trusted.

#include "model/order/fast_collation_tables.h"

#include "model/base/cp1251.h"
#include "model/order/fast_collation_compare.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>
#include <unordered_map>
#include <vector>

namespace tavorin {
namespace {

using namespace collation_internal;

// One 64-bit collation element: 32-bit primary, 16-bit secondary, 16-bit
// tertiary with the case bits on top.
struct Element {
    std::uint32_t primary = 0;
    std::uint32_t secondary = 0;
    std::uint32_t tertiary = 0;
};

// The tertiary weight's bits in both bytes of a 16-bit tertiary, and the case
// bits ICU keeps above them (one step of case is kCaseStep).
constexpr std::uint32_t kTertiaryBits = 0x3F3F;
constexpr std::uint32_t kCaseBits = 0xC000;
constexpr std::uint32_t kCaseStep = 0x4000;

struct ElementsCloser {
    void operator()(UCollationElements* elements) const { ucol_closeElements(elements); }
};

// Reads the elements of one UTF-16 unit. ucol_next hands out each 64-bit
// element as an old-style 32-bit one (primary bits 31..16, secondary 15..8,
// case and tertiary 7..0) and, where the lower halves are not zero, a
// continuation marked by 0xC0 in its low byte (primary bits 15..0, secondary
// 7..0, tertiary 5..0).
constexpr std::uint32_t kContinuation = 0xC0;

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
        if ((half & kContinuation) == kContinuation) {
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
// The primary's bits the reordering reads, and where its lead byte sits.
constexpr unsigned kReorderedFrom = 16;
constexpr unsigned kLeadByteAt = 24;
constexpr std::uint32_t kBelowLeadByte = (std::uint32_t{1} << kLeadByteAt) - 1;
// A one-unit text's sort key: its primary, a separator and a few weights.
constexpr std::size_t kOneUnitKeyRoom = 64;

std::optional<std::uint8_t> SortKeyLead(const UCollator* collator, char16_t unit) {
    const UChar text[1] = {unit};
    std::uint8_t key[kOneUnitKeyRoom];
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

// A contraction of ICU's is a few units long; a longer one grows the buffer.
constexpr std::size_t kItemRoom = 32;

std::optional<Contexts> ListContexts(const UCollator* collator) {
    Contexts contexts;
    UErrorCode status = U_ZERO_ERROR;
    USet* set = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, set, nullptr, true, &status);
    if (U_FAILURE(status)) {
        uset_close(set);
        return std::nullopt;
    }
    std::u16string text(kItemRoom, u'\0');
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
// they do not fit in a byte (0 is the level's end).
constexpr std::ptrdiff_t kMostRanks = 255;

std::optional<std::uint8_t> RankOf(const std::vector<std::uint32_t>& values, std::uint32_t value) {
    const auto at = std::lower_bound(values.begin(), values.end(), value);
    if (at == values.end() || *at != value || at - values.begin() >= kMostRanks) {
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
    const std::uint32_t tertiaryMask =
        caseFirst == UCOL_OFF ? kTertiaryBits : kTertiaryBits | kCaseBits;
    const auto tertiaryOf = [&](const Element& e) -> std::uint32_t {
        const std::uint32_t t = e.tertiary & tertiaryMask;
        if (t == 0 || caseFirst != UCOL_UPPER_FIRST) {
            return t;
        }
        return e.secondary != 0 ? t ^ kCaseBits : t + kCaseStep;
    };

    auto tables = std::make_unique<Tables>();
    tables->levelCount = caseSensitive ? 3 : 2; // tertiaries only with case
    tables->contextBytes = contexts.allBytes;
    std::array<std::vector<Element>, kByteValues> elements;
    status = U_ZERO_ERROR;
    std::unique_ptr<UCollationElements, ElementsCloser> iterator(
        ucol_openElements(collator, nullptr, 0, &status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    LeadBytes leads;
    for (int byte = 0; byte < static_cast<int>(kByteValues); ++byte) {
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
            const auto known =
                leads.try_emplace(first->primary >> kReorderedFrom, lead.value_or(0));
            if (!lead || known.first->second != *lead) {
                return nullptr; // not the sort keys this reading of them expects
            }
        }
    }

    // Reordered primaries, secondaries and tertiaries of the bytes the tables
    // speak for, each level ranked densely.
    std::array<std::vector<std::uint32_t>, Tables::kLevels> values;
    std::vector<std::uint32_t> secondaries, tertiaries; // of primary elements, with repeats
    const auto reordered = [&](std::uint32_t primary) -> std::optional<std::uint32_t> {
        const auto lead = leads.find(primary >> kReorderedFrom);
        if (lead == leads.end()) {
            return std::nullopt;
        }
        return (std::uint32_t{lead->second} << kLeadByteAt) | (primary & kBelowLeadByte);
    };
    for (int byte = 0; byte < static_cast<int>(kByteValues); ++byte) {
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

    for (int byte = 0; byte < static_cast<int>(kByteValues); ++byte) {
        ByteWeights& primary = tables->levels[0][byte];
        if (tables->hard[byte]) {
            primary.flags = kHard;
            tables->hardBytes += static_cast<char>(byte);
            continue;
        }
        bool plain = true;
        for (const Element& e : elements[byte]) {
            const std::uint32_t weights[Tables::kLevels] = {
                e.primary != 0 ? *reordered(e.primary) : 0, e.secondary, tertiaryOf(e)};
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
    std::array<char, kByteValues> bytes;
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

} // namespace tavorin
