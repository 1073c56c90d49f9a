#include "model/order/collation.h"

#include "model/order/fast_collation.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <unicode/uloc.h>

namespace tavorin {
namespace {

std::string_view Variable(const char* name) {
    // Nothing in this program sets the environment, so reading it is safe.
    const char* value = std::getenv(name); // NOLINT(concurrency-mt-unsafe)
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

const FastCollation& IgnoreCase() {
    static const FastCollation collation(CollationLocale(), CollationStrength::IgnoreCase);
    return collation;
}

const FastCollation& CaseSensitive() {
    static const FastCollation collation(CollationLocale(), CollationStrength::CaseSensitive);
    return collation;
}

} // namespace

void BuildCollationTables() {
    IgnoreCase().usesTables();
    CaseSensitive().usesTables();
}

int CompareIgnoreCase(std::string_view a, std::string_view b) {
    return IgnoreCase().compare(a, b);
}

int CompareCaseSensitive(std::string_view a, std::string_view b) {
    return CaseSensitive().compare(a, b);
}

SortOrder SortIgnoreCase(std::size_t count, const TextAt& textAt) {
    return IgnoreCase().sort(count, textAt);
}

SortOrder StableSortCaseSensitive(std::size_t count, const TextAt& textAt) {
    return CaseSensitive().stableSort(count, textAt);
}

SortOrder SortIgnoreCase(const std::vector<std::string_view>& texts) {
    return SortIgnoreCase(texts.size(), [&](std::uint32_t i) { return texts[i]; });
}

SortOrder StableSortCaseSensitive(const std::vector<std::string_view>& texts) {
    return StableSortCaseSensitive(texts.size(), [&](std::uint32_t i) { return texts[i]; });
}

} // namespace tavorin
