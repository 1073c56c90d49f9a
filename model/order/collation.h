#pragma once
// The user locale's collation (ICU), for Windows-1251 bytes. Digits sort
// before letters. The language is taken as POSIX takes it for collation
// (LC_ALL, else LC_COLLATE, else LANG), whether or not the system has that
// locale installed. A C/POSIX locale falls back to the root collation, whose
// case-insensitive order really ignores case. The order is ICU's, mostly
// computed from per-byte tables (model/order/fast_collation.h).

#include "model/order/sort_order.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

// The ICU locale for the variables' values ("" is the root order): the first
// non-empty of LC_ALL, LC_COLLATE and LANG, without its code set or modifier.
std::string CollationLocaleFrom(std::string_view lcAll, std::string_view lcCollate,
                                std::string_view lang);

// Whole file lines, case-insensitive (<0, 0, >0).
int CompareIgnoreCase(std::string_view a, std::string_view b);
// Row keys, case-sensitive.
int CompareCaseSensitive(std::string_view a, std::string_view b);

// Positions 0..n-1 of `texts` in ascending case-insensitive order. In a long
// list each line costs one pass over its bytes for a prefix of its weights;
// comparisons are then mostly integer ones.
SortOrder SortIgnoreCase(const std::vector<std::string_view>& texts);
// The same, case-sensitive and stable (equal texts keep their order).
SortOrder StableSortCaseSensitive(const std::vector<std::string_view>& texts);

// The same over texts 0..count-1 handed out by `textAt` (model/order/sort_order.h).
SortOrder SortIgnoreCase(std::size_t count, const TextAt& textAt);
SortOrder StableSortCaseSensitive(std::size_t count, const TextAt& textAt);

// Builds the tables behind this process's orders now, rather than at the
// first sort of many lines, so that every comparison from here on uses them:
// for fuzzers and tests that hold them to ICU on small inputs.
void BuildCollationTables();

} // namespace tavorin
