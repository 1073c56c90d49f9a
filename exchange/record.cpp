/*
 * Turns a model event into its UTF-8 exchange form, and words, for a raw record line, which of its
 * year fields cannot be read.
 */
#include "exchange/record.h"

#include "model/base/cp1251.h"
#include "model/file/event_line.h"

#include <array>

namespace tavorin {
namespace {

// Paired by index with the fields YearColumnsOf returns, so the order here must match: the year
// introduced, then the year withdrawn.
constexpr std::array<std::string_view, 2> kYearFieldNames = {"год ввода", "год вывода"};

} // namespace

Record RecordFromEvent(const Event& event) {
    return {event.month,          event.day,           Cp1251ToUtf8(event.country), event.dayOff,
            event.yearIntroduced, event.yearWithdrawn, Cp1251ToUtf8(event.name)};
}

std::optional<std::string> UnreadableYears(std::string_view line) {
    const std::array<std::string_view, 2> fields = YearColumnsOf(line);
    std::string named;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!YearFieldReadable(fields[i])) {
            named += (named.empty() ? "" : ", ") + std::string(kYearFieldNames[i]) + " «" +
                     Cp1251ToUtf8(fields[i]) + "»";
        }
    }
    if (named.empty()) {
        return std::nullopt;
    }
    return named + ": не четыре цифры и не четыре пробела";
}

} // namespace tavorin
