#include "model/collation.h"

#include "model/cp1251.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unordered_map>

namespace tavorin {
namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

} // namespace

std::string CollationLocaleFrom(std::string_view lcAll, std::string_view lcCollate,
                                std::string_view lang) {
    std::string_view name = !lcAll.empty() ? lcAll : !lcCollate.empty() ? lcCollate : lang;
    // "ru_RU.CP1251@modifier": the language and territory are what ICU needs.
    name = name.substr(0, name.find_first_of(".@"));
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The POSIX tailoring orders upper case before lower case at the primary
    // level, so a C locale would not really ignore case: use the root order then.
    if (lower.empty() || lower == "c" || lower == "posix") {
        return "";
    }
    char canonical[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_canonicalize(std::string(name).c_str(), canonical, sizeof canonical, &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) {
        return "";
    }
    return canonical;
}

namespace {

// This process's language for the order, read when the order is first used.
std::string CollationLocale() {
    return CollationLocaleFrom(Variable("LC_ALL"), Variable("LC_COLLATE"), Variable("LANG"));
}

CollatorPtr OpenCollator(UColAttributeValue strength) {
    UErrorCode status = U_ZERO_ERROR;
    CollatorPtr collator(ucol_open(CollationLocale().c_str(), &status));
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("ICU cannot open a collator: ") + u_errorName(status));
    }
    ucol_setStrength(collator.get(), strength);
    return collator;
}

const UCollator* IgnoreCaseCollator() {
    static const CollatorPtr collator = OpenCollator(UCOL_SECONDARY);
    return collator.get();
}

const UCollator* CaseSensitiveCollator() {
    static const CollatorPtr collator = OpenCollator(UCOL_TERTIARY);
    return collator.get();
}

int Compare(const UCollator* collator, std::string_view a, std::string_view b) {
    const std::u16string ua = Cp1251ToUtf16(a);
    const std::u16string ub = Cp1251ToUtf16(b);
    return static_cast<int>(ucol_strcoll(collator, ua.data(), static_cast<int32_t>(ua.size()),
                                         ub.data(), static_cast<int32_t>(ub.size())));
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
constexpr std::size_t kPrefixWords = 3;
struct PrefixEntry {
    std::array<std::uint64_t, kPrefixWords> words;
    std::uint32_t index;
    bool cut; // the key is longer than the prefix

    bool samePrefix(const PrefixEntry& other) const { return words == other.words; }
    bool operator<(const PrefixEntry& other) const { return words < other.words; }
};

PrefixEntry MakePrefixEntry(std::string_view key, std::uint32_t index) {
    PrefixEntry entry{{}, index, key.size() > kPrefixWords * 8};
    for (std::size_t word = 0; word < kPrefixWords; ++word) {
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
void SortRunByWholeKeys(const TextAt& textAt, std::vector<PrefixEntry>::iterator first,
                        std::vector<PrefixEntry>::iterator last, KeyArena& keys) {
    keys.clear();
    const auto count = static_cast<std::size_t>(last - first);
    std::vector<std::uint32_t> local(count);
    for (std::size_t i = 0; i < count; ++i) {
        keys.add(textAt(first[i].index));
        local[i] = static_cast<std::uint32_t>(i);
    }
    std::sort(local.begin(), local.end(),
              [&](std::uint32_t a, std::uint32_t b) { return keys.key(a) < keys.key(b); });
    std::vector<PrefixEntry> sorted(count);
    for (std::size_t i = 0; i < count; ++i) {
        sorted[i] = first[local[i]];
    }
    std::copy(sorted.begin(), sorted.end(), first);
}

} // namespace

int CompareIgnoreCase(std::string_view a, std::string_view b) {
    return Compare(IgnoreCaseCollator(), a, b);
}

int CompareCaseSensitive(std::string_view a, std::string_view b) {
    return Compare(CaseSensitiveCollator(), a, b);
}

namespace {

// Holding a million whole keys would cost more memory than the lines: a fixed
// prefix of each key sorts nearly everything, and only lines whose prefixes
// tie get their whole keys, one run at a time.
std::vector<std::uint32_t> SortByKeys(std::size_t count, const TextAt& textAt) {
    KeyMaker maker(IgnoreCaseCollator());
    std::vector<PrefixEntry> entries;
    entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        entries.push_back(MakePrefixEntry(maker.key(textAt(i)), i));
    }
    std::sort(entries.begin(), entries.end());

    KeyArena whole(IgnoreCaseCollator());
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
    std::vector<std::uint32_t> order(entries.size());
    std::transform(entries.begin(), entries.end(), order.begin(),
                   [](const PrefixEntry& entry) { return entry.index; });
    return order;
}

// Compares with one collator, converting into buffers it keeps.
class TextComparer {
public:
    explicit TextComparer(const UCollator* collator) : collator_(collator) {}

    void keep(std::string_view text) { Cp1251ToUtf16(text, kept_); }
    // The kept text against `text` (<0, 0, >0).
    int compareWithKept(std::string_view text) {
        Cp1251ToUtf16(text, current_);
        return compare(kept_, current_);
    }
    // The text of the last compareWithKept() becomes the kept one.
    void keepCompared() { std::swap(kept_, current_); }

    int operator()(std::string_view a, std::string_view b) {
        Cp1251ToUtf16(a, first_);
        Cp1251ToUtf16(b, second_);
        return compare(first_, second_);
    }

private:
    int compare(const std::u16string& a, const std::u16string& b) const {
        return static_cast<int>(ucol_strcoll(collator_, a.data(), static_cast<int32_t>(a.size()),
                                             b.data(), static_cast<int32_t>(b.size())));
    }

    const UCollator* collator_;
    std::u16string kept_, current_, first_, second_;
};

// A file this program saved is in order but for the lines added or edited
// since. One pass keeps the ordered bulk and sets the few others aside; they
// are sorted and merged in. Gives up (nullopt) once too many are out of place.
std::optional<std::vector<std::uint32_t>> SortNearlySorted(std::size_t count,
                                                           const TextAt& textAt) {
    TextComparer compare(IgnoreCaseCollator());
    std::vector<std::uint32_t> kept;
    std::vector<std::uint32_t> others;
    kept.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string_view text = textAt(i);
        if (kept.empty()) {
            kept.push_back(i);
            compare.keep(text);
        } else if (compare.compareWithKept(text) <= 0) {
            kept.push_back(i);
            compare.keepCompared();
        } else if (kept.size() == 1 || compare(textAt(kept[kept.size() - 2]), text) <= 0) {
            others.push_back(kept.back()); // the last kept line was the one out of place
            kept.back() = i;
            compare.keepCompared();
        } else {
            others.push_back(i);
        }
        if (others.size() > 64 + i / 32) {
            return std::nullopt;
        }
    }

    const std::vector<std::uint32_t> othersOrder =
        SortByKeys(others.size(), [&](std::uint32_t j) { return textAt(others[j]); });
    std::vector<std::uint32_t> order;
    order.reserve(count);
    auto from = kept.begin();
    for (const std::uint32_t j : othersOrder) {
        const std::string_view text = textAt(others[j]);
        const auto to = std::upper_bound(from, kept.end(), text, [&](auto t, std::uint32_t k) {
            return compare(t, textAt(k)) < 0;
        });
        order.insert(order.end(), from, to);
        order.push_back(others[j]);
        from = to;
    }
    order.insert(order.end(), from, kept.end());
    return order;
}

} // namespace

std::vector<std::uint32_t> SortIgnoreCase(std::size_t count, const TextAt& textAt) {
    if (auto order = SortNearlySorted(count, textAt)) {
        return std::move(*order);
    }
    return SortByKeys(count, textAt);
}

// Row keys repeat a lot (month, day and country), so each distinct key is
// collated once and the rows are then ordered by the rank of their key.
std::vector<std::uint32_t> StableSortCaseSensitive(std::size_t count, const TextAt& textAt) {
    std::unordered_map<std::string_view, std::uint32_t> rankOf;
    std::vector<std::string_view> distinct;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string_view text = textAt(i);
        if (rankOf.try_emplace(text, 0).second) {
            distinct.push_back(text);
        }
    }
    KeyArena keys(CaseSensitiveCollator());
    for (const auto text : distinct) {
        keys.add(text);
    }
    std::vector<std::uint32_t> byKey(distinct.size());
    std::iota(byKey.begin(), byKey.end(), 0u);
    std::sort(byKey.begin(), byKey.end(),
              [&](std::uint32_t a, std::uint32_t b) { return keys.key(a) < keys.key(b); });
    // Keys that collate equal (but differ in bytes) share a rank, so they keep
    // their order too.
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < byKey.size(); ++i) {
        if (i > 0 && keys.key(byKey[i]) != keys.key(byKey[i - 1])) {
            ++rank;
        }
        rankOf[distinct[byKey[i]]] = rank;
    }

    std::vector<std::uint32_t> ranks(count);
    std::vector<std::uint32_t> starts(byKey.empty() ? 1 : rank + 2, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        ranks[i] = rankOf[textAt(i)];
        ++starts[ranks[i] + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<std::uint32_t> order(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        order[starts[ranks[i]]++] = i;
    }
    return order;
}

std::vector<std::uint32_t> SortIgnoreCase(const std::vector<std::string_view>& texts) {
    return SortIgnoreCase(texts.size(), [&](std::uint32_t i) { return texts[i]; });
}

std::vector<std::uint32_t> StableSortCaseSensitive(const std::vector<std::string_view>& texts) {
    return StableSortCaseSensitive(texts.size(), [&](std::uint32_t i) { return texts[i]; });
}

} // namespace tavorin
