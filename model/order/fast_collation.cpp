// FastCollation itself: its collator, the tables built once on demand, the
// comparison's choice between them and ICU, and the sorts' front: the pass
// for a list nearly in order, then the tables' sort or ICU's sort keys. The
// parts live beside it: fast_collation_tables.cpp (building the tables),
// fast_collation_compare.h (comparing through them), fast_collation_key_sort.cpp
// with fast_collation_radix.h and fast_collation_threads.h (the sort through
// them), fast_collation_icu_keys.cpp (the sort by ICU's keys) and
// fast_collation_nearly_sorted.h.

#include "model/order/fast_collation.h"

#include "model/base/cp1251.h"
#include "model/base/fast_paths.h"
#include "model/order/fast_collation_compare.h"
#include "model/order/fast_collation_nearly_sorted.h"
#include "model/order/fast_collation_tables.h"

#include <mutex>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <unicode/ucol.h>
#include <unordered_map>
#include <vector>

namespace tavorin {
namespace collation_internal {

int CompareWithIcu(const UCollator* collator, std::string_view a, std::string_view b) {
    thread_local std::u16string first, second;
    Cp1251ToUtf16(a, first);
    Cp1251ToUtf16(b, second);
    return static_cast<int>(ucol_strcoll(collator, first.data(), static_cast<int32_t>(first.size()),
                                         second.data(), static_cast<int32_t>(second.size())));
}

} // namespace collation_internal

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
                             : collation_internal::CompareWithIcu(collator_.get(), a, b);
}

FastCollation::Prefix FastCollation::prefix(std::string_view text) const {
    return buildTables()->prefix(text);
}

SortOrder FastCollation::sort(std::size_t count, const TextAt& textAt) const {
    // The tables are built from their row of kTrickTable on; below it they
    // serve once built.
    const FastPaths paths = CurrentFastPaths();
    const Tables* tables = !paths.on(Trick::Tables)           ? nullptr
                           : paths.runs(Trick::Tables, count) ? buildTables()
                                                              : builtTables();
    const auto general = [&](std::size_t n, const TextAt& at) {
        return tables != nullptr ? sortByPrefixes(*tables, n, at) : sortByIcuKeys(n, at);
    };
    const auto compareTexts = [this](std::string_view a, std::string_view b) {
        return compare(a, b);
    };
    if (paths.runs(Trick::NearlySorted, count)) {
        if (auto order =
                collation_internal::SortNearlySorted(count, textAt, compareTexts, general)) {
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
