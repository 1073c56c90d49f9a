/*
 * Builds the rows of one country from the lines of a list in a single pass, then sorts their
 * indices by key. The same pass gathers the country codes, the blank lines and the first row of
 * each month. A conversion error ends the pass but is stored in the result, so the rows gathered
 * before it are still sorted and returned.
 */
#include "model/view/view_rows.h"

#include "model/base/errors.h"
#include "model/file/event_line.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace tavorin {
namespace {

// The country codes a load has met, packed into integers: nearly every line
// repeats a code already met, and this tells so without hashing a string.
// Says "maybe new" for codes it cannot pack or once it is half full.
class MetCodes {
public:
    bool maybeNew(std::string_view code) {
        if (code.size() > 3 || used_ >= kSlots / 2) {
            return true;
        }
        // The top bit keeps a packed code from being 0, which marks a free slot, and the length
        // keeps codes of different sizes apart. "RU" packs to 0x82005552.
        std::uint32_t packed = 0x80000000u | static_cast<std::uint32_t>(code.size()) << 24;
        for (std::size_t i = 0; i < code.size(); ++i) {
            packed |= std::uint32_t{static_cast<unsigned char>(code[i])} << (8 * i);
        }
        // The 32-bit product wraps and its top 12 bits pick a slot from 0 to 4095. Probing ends
        // because at least half the slots stay free.
        for (std::size_t slot = (packed * 2654435761u) >> 20;; slot = (slot + 1) % kSlots) {
            if (slots_[slot] == packed) {
                return false;
            }
            if (slots_[slot] == 0) {
                slots_[slot] = packed;
                ++used_;
                return true;
            }
        }
    }

private:
    static constexpr std::size_t kSlots = 4096; // the hash above gives 12 bits
    std::array<std::uint32_t, kSlots> slots_{};
    std::size_t used_ = 0;
};

// Walks the record lines in file order.
void CollectRows(const EventList& list, ViewRows& view) {
    view.rows.reserve(list.size());
    MetCodes met;
    // Holds views into the list's lines, not copies, so the list must not change during the pass.
    std::unordered_set<std::string_view> known;
    for (LineRef ref = list.first() + 1; ref < list.endRef(); ++ref) {
        if (!list.contains(ref)) {
            continue;
        }
        const std::string_view text = Trim(list.line(ref));
        if (text.empty()) {
            view.blankLines.push_back(ref);
            continue;
        }
        const std::string_view code = CountryOf(text);
        // The set has the last word, since maybeNew() may say true for a code already met. This
        // runs before the country filter, so codes of rows not shown are collected too.
        if (met.maybeNew(code) && known.insert(code).second) {
            view.countries.emplace_back(code);
        }
        if (code != view.country && code != kAllCountries) {
            continue;
        }
        const LineFields parsed = ParseFields(text);
        // rows.size() is the index the row gets on the next line, so the month is noted before the
        // row is added.
        view.noteMonth(parsed.monthNumber, static_cast<std::uint32_t>(view.rows.size()));
        view.rows.emplace_back(parsed, ref);
    }
}

} // namespace

std::optional<std::uint32_t> ViewRows::firstRowOf(std::int32_t month) const {
    if (month >= 0 && month <= 12) {
        const std::uint32_t row = firstRowOfMonth[static_cast<std::size_t>(month)];
        return row == kNoRow ? std::nullopt : std::optional<std::uint32_t>(row);
    }
    const auto found = firstRowOfOtherMonth.find(month);
    return found == firstRowOfOtherMonth.end() ? std::nullopt
                                               : std::optional<std::uint32_t>(found->second);
}

void ViewRows::noteMonth(std::int32_t month, std::uint32_t row) {
    if (month >= 0 && month <= 12) {
        std::uint32_t& first = firstRowOfMonth[static_cast<std::size_t>(month)];
        // kNoRow is the largest value, so the first row noted replaces it.
        first = std::min(first, row);
    } else {
        // Keeps the row noted first, which is the lowest because the pass numbers rows upwards.
        firstRowOfOtherMonth.try_emplace(month, row);
    }
}

ViewRows BuildViewRows(const EventList& list, std::string_view country) {
    ViewRows view;
    view.country = country;
    try {
        CollectRows(list, view);
    } catch (const ConversionError&) {
        view.error = std::current_exception();
    }
    view.order = StableSortCaseSensitive(view.rows.size(),
                                         [&](std::uint32_t i) { return view.rows[i].key(); });
    return view;
}

} // namespace tavorin
