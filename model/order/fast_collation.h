#pragma once
// One ICU collation of Windows-1251 texts, in the order ICU gives them, but
// without an ICU call per text: the collation elements of each of the 256
// bytes are read from the collator once and compared level by level as ICU
// compares them. What a table of single bytes cannot express goes to ICU: a
// text holding a byte that ends a contraction or a context (its weights then
// depend on its neighbours), and every text of a collator whose settings the
// tables do not follow (backwards secondaries, shifted variables, a case
// level, numeric collation). The process's two orders (model/order/collation.h)
// are built on this class; it knows nothing of them.

#include "model/order/sort_order.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

namespace tavorin {

enum class CollationStrength {
    IgnoreCase,    // ICU's secondary strength: letters and accents, not case
    CaseSensitive, // ICU's tertiary strength
};

class FastCollation {
public:
    // `locale` is an ICU locale name ("" for the root order). Throws
    // std::runtime_error when ICU cannot open a collator for it.
    FastCollation(const std::string& locale, CollationStrength strength);
    ~FastCollation();
    FastCollation(const FastCollation&) = delete;
    FastCollation& operator=(const FastCollation&) = delete;

    // <0, 0 or >0 as ucol_strcoll of the texts. Safe from any thread.
    int compare(std::string_view a, std::string_view b) const;

    // Positions 0..count-1 in ascending order, equal texts in one order that
    // does not depend on the fast paths (model/base/fast_paths.h) taken. A list
    // already in order but for a few lines costs one comparison per line.
    // From the sort-threads row of kTrickTable (model/base/fast_paths.h) on,
    // `textAt` is called from two threads at once.
    SortOrder sort(std::size_t count, const TextAt& textAt) const;
    // The same, equal texts in their given order.
    SortOrder stableSort(std::size_t count, const TextAt& textAt) const;
    // The order of whole ICU sort keys, without the tables: the way for texts
    // the tables cannot order, and the yardstick in the benchmarks.
    SortOrder sortByIcuKeys(std::size_t count, const TextAt& textAt) const;

    // The tables are built on the first sort of many texts (a few
    // milliseconds, most of them ICU listing its contractions); until then
    // ICU does the work. These build them now: for tests and benchmarks.
    // False when the collator's settings leave all the work to ICU.
    bool usesTables() const;
    // A text holding this byte is compared by ICU.
    bool isHard(unsigned char byte) const;
    // The collation elements of the byte on its own (an expansion has several).
    std::size_t elementCount(unsigned char byte) const;
    // The bytes of every contraction or context written in Windows-1251.
    const std::string& contextBytes() const;

    // The first primary weights of a text as dense ranks, packed big-endian
    // into words so that integer comparisons order most texts.
    struct Prefix {
        static constexpr std::size_t kWords = 3;
        static constexpr std::uint32_t kCut = 1;      // more primaries follow
        static constexpr std::uint32_t kHard = 2;     // only ICU can order the text
        static constexpr std::uint32_t kNotPlain = 4; // weights beyond the primaries differ
        std::uint64_t words[kWords];
        std::uint32_t flags;
    };
    // Only for a collation that usesTables().
    Prefix prefix(std::string_view text) const;

private:
    struct Tables;
    struct SortEntry;

    const Tables* builtTables() const; // null until built
    const Tables* buildTables() const;
    SortOrder sortByPrefixes(const Tables& tables, std::size_t count, const TextAt& textAt) const;

    struct CollatorCloser {
        void operator()(UCollator* collator) const;
    };
    std::string locale_;
    bool caseSensitive_;
    std::unique_ptr<UCollator, CollatorCloser> collator_;
    mutable std::once_flag buildOnce_;
    mutable std::unique_ptr<const Tables> ownTables_; // null: every text goes to ICU
    mutable std::atomic<const Tables*> tables_ = nullptr;
};

} // namespace tavorin
