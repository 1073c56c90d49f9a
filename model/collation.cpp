#include "collation.h"

#include "cp1251.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <unicode/ucol.h>
#include <unicode/uiter.h>
#include <unicode/uloc.h>
#include <unordered_map>

namespace tavorin {
namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

// The POSIX tailoring orders upper case before lower case at the primary
// level, so a C locale would not really ignore case: use the root order then.
std::string CollationLocale() {
    std::string locale = uloc_getDefault();
    std::string lower = locale;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "en_us_posix" || lower == "c" || lower == "posix") {
        return "";
    }
    return locale;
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

// Sort keys of many texts, back to back in one arena.
class SortKeys {
public:
    explicit SortKeys(const UCollator* collator) : collator_(collator) {}

    void reserve(std::size_t count, std::size_t bytes) {
        offsets_.reserve(count + 1);
        bytes_.reserve(bytes);
    }

    // Appends the key of `text`, at most `limit` bytes of it; returns whether
    // the key was cut.
    bool add(std::string_view text, std::size_t limit) {
        Cp1251ToUtf16(text, utf16_);
        UCharIterator iterator;
        uiter_setString(&iterator, utf16_.data(), static_cast<int32_t>(utf16_.size()));
        uint32_t state[2] = {0, 0};
        const std::size_t start = bytes_.size();
        std::size_t written = 0;
        bool cut = false;
        while (true) {
            const std::size_t chunk = std::min<std::size_t>(limit - written, 256);
            bytes_.resize(start + written + chunk);
            UErrorCode status = U_ZERO_ERROR;
            const int32_t got =
                ucol_nextSortKeyPart(collator_, &iterator, state,
                                     reinterpret_cast<uint8_t*>(bytes_.data() + start + written),
                                     static_cast<int32_t>(chunk), &status);
            if (U_FAILURE(status)) {
                throw std::runtime_error(std::string("ICU cannot build a sort key: ") +
                                         u_errorName(status));
            }
            written += static_cast<std::size_t>(got);
            if (static_cast<std::size_t>(got) < chunk) {
                break; // the key is complete
            }
            if (written >= limit) {
                cut = true;
                break;
            }
        }
        bytes_.resize(start + written);
        if (offsets_.empty()) {
            offsets_.push_back(0);
        }
        offsets_.push_back(static_cast<std::uint64_t>(bytes_.size()));
        return cut;
    }

    std::string_view key(std::size_t index) const {
        return std::string_view(bytes_).substr(offsets_[index],
                                               offsets_[index + 1] - offsets_[index]);
    }

    void clear() {
        bytes_.clear();
        offsets_.clear();
    }

private:
    const UCollator* collator_;
    std::u16string utf16_;
    std::string bytes_;
    std::vector<std::uint64_t> offsets_;
};

constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();
// Long enough to tell most record lines apart (month, day, country, flag and
// years); lines that share it are ordered by their whole keys afterwards.
constexpr std::size_t kKeyPrefix = 40;

// Orders the run [first, last) of `order` by the whole keys of its texts.
void SortRunByWholeKeys(const std::vector<std::string_view>& texts,
                        std::vector<std::uint32_t>::iterator first,
                        std::vector<std::uint32_t>::iterator last, SortKeys& keys) {
    keys.clear();
    std::vector<std::uint32_t> local(static_cast<std::size_t>(last - first));
    for (std::size_t i = 0; i < local.size(); ++i) {
        keys.add(texts[first[i]], kUnlimited);
        local[i] = static_cast<std::uint32_t>(i);
    }
    std::sort(local.begin(), local.end(),
              [&](std::uint32_t a, std::uint32_t b) { return keys.key(a) < keys.key(b); });
    std::vector<std::uint32_t> sorted(local.size());
    for (std::size_t i = 0; i < local.size(); ++i) {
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

// Sorting a million whole keys would hold them all at once; a fixed prefix of
// each key sorts nearly everything, and only the lines whose prefixes tie get
// their whole keys, one run at a time.
std::vector<std::uint32_t> SortIgnoreCase(const std::vector<std::string_view>& texts) {
    const UCollator* collator = IgnoreCaseCollator();
    SortKeys prefixes(collator);
    prefixes.reserve(texts.size(), texts.size() * kKeyPrefix);
    std::vector<bool> cut(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        cut[i] = prefixes.add(texts[i], kKeyPrefix);
    }
    std::vector<std::uint32_t> order(texts.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return prefixes.key(a) < prefixes.key(b); });

    SortKeys whole(collator);
    auto run = order.begin();
    while (run != order.end()) {
        auto end = std::next(run);
        while (end != order.end() && prefixes.key(*end) == prefixes.key(*run)) {
            ++end;
        }
        if (end - run > 1 && cut[*run]) {
            SortRunByWholeKeys(texts, run, end, whole);
        }
        run = end;
    }
    return order;
}

// Row keys repeat a lot (month, day and country), so each distinct key is
// collated once and the rows are then ordered by the rank of their key.
std::vector<std::uint32_t> StableSortCaseSensitive(const std::vector<std::string_view>& texts) {
    std::unordered_map<std::string_view, std::uint32_t> rankOf;
    std::vector<std::string_view> distinct;
    for (const auto text : texts) {
        if (rankOf.try_emplace(text, 0).second) {
            distinct.push_back(text);
        }
    }
    SortKeys keys(CaseSensitiveCollator());
    for (const auto text : distinct) {
        keys.add(text, kUnlimited);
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

    std::vector<std::uint32_t> ranks(texts.size());
    std::vector<std::uint32_t> counts(byKey.empty() ? 1 : rank + 2, 0);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ranks[i] = rankOf[texts[i]];
        ++counts[ranks[i] + 1];
    }
    std::partial_sum(counts.begin(), counts.end(), counts.begin());
    std::vector<std::uint32_t> order(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        order[counts[ranks[i]]++] = static_cast<std::uint32_t>(i);
    }
    return order;
}

} // namespace tavorin
