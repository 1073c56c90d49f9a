/*
 * Checks an entry field by field and returns at the first failure, or nothing when all checks
 * pass. Texts are trimmed before they are measured, and month and day are positions counted from
 * 0. The month check has to come before the day limit, which uses the month as an index.
 */
#include "model/calendar/validation.h"

#include "model/base/messages.h"
#include "model/file/event_line.h"

#include <array>

namespace tavorin {
namespace {

// Days of each month in a leap year: 29 February is a valid feast day.
constexpr std::array<int, 12> kDaysInMonth = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

ValidationFailure ErrorBox(EntryField focus, std::string message) {
    return {focus, std::move(message), MessageKind::ErrorBox};
}

// A year field holds four positions; a partly typed year is an error.
bool YearIncomplete(const std::string& year) {
    const std::string_view trimmed = Trim(year);
    return !trimmed.empty() && trimmed.size() < 4;
}

} // namespace

std::optional<ValidationFailure> ValidateEvent(const EventEntry& entry) {
    // Windows-1251 has one byte per character, so size() counts letters.
    if (Trim(entry.country).size() != 3) {
        return ErrorBox(EntryField::Country, std::string(kCountryLength));
    }
    if (Trim(entry.name).empty()) {
        return ErrorBox(EntryField::Name, "Введите название события");
    }
    if (entry.month < 0 || entry.month >= 12) {
        return ErrorBox(EntryField::Month, "Укажите месяц");
    }
    if (entry.day < 0 || entry.day >= 31) {
        return ErrorBox(EntryField::Day, "Укажите день");
    }
    const int maxDay = kDaysInMonth[static_cast<std::size_t>(entry.month)];
    // The position is one less than the day: 30 February is position 29, and 30 > 29 fails.
    if (entry.day + 1 > maxDay) {
        return ValidationFailure{EntryField::Day,
                                 "Для выбранного месяца максимальное количество дней=" +
                                     std::to_string(maxDay),
                                 MessageKind::SimpleMessage};
    }
    // An all-blank year passes, so either year may be left out; "199 " fails.
    if (YearIncomplete(entry.yearIntroduced)) {
        return ErrorBox(EntryField::YearIntroduced, "Год ввода указан не верно");
    }
    if (YearIncomplete(entry.yearWithdrawn)) {
        return ErrorBox(EntryField::YearWithdrawn, "Год вывода указан не верно");
    }
    return std::nullopt;
}

} // namespace tavorin
