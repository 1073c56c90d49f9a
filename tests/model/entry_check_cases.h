#pragma once
// The entry checks as one table, read by the model's checks and by the event
// dialog's tests alike: the fields as the dialog holds them and what a click
// on Yes must give. A case added here is tried in both places.

#include "model/base/cp1251.h"
#include "model/calendar/event_entry.h"
#include "model/calendar/validation.h"

#include <optional>
#include <string_view>

namespace tavorin::test {

struct EntryCheckFailure {
    EntryField focus;
    std::string_view message; // UTF-8
    MessageKind kind;
};

struct EntryCheckCase {
    const char* name; // a test name: letters and digits only
    // As the dialog's fields hold them: country and name as typed, positions in
    // the month and day lists (-1: nothing selected), years as their four
    // positions with blanks where no digit is.
    std::u16string_view country;
    std::u16string_view eventName;
    int month;
    int day;
    std::u16string_view yearIntroduced;
    std::u16string_view yearWithdrawn;
    std::optional<EntryCheckFailure> failure; // none: the entry is taken
};

inline constexpr std::string_view kCountryMessage = "Название страны должно состоять из 3 символов";

inline constexpr EntryCheckFailure ErrorBox(EntryField focus, std::string_view message) {
    return {focus, message, MessageKind::ErrorBox};
}

inline constexpr EntryCheckFailure DayLimit(std::string_view message) {
    return {EntryField::Day, message, MessageKind::SimpleMessage};
}

inline constexpr EntryCheckCase kEntryCheckCases[] = {
    {"Valid", u"RUS", u"Имя", 0, 0, u"1991", u"    ", std::nullopt},

    // The country comes first, whatever else is wrong.
    {"TwoLetterCountryAllElseEmpty", u"RU", u"", -1, -1, u"    ", u"    ",
     ErrorBox(EntryField::Country, kCountryMessage)},
    {"TwoLetterCountryBeforeEveryOtherFault", u"RU", u"", -1, -1, u"1   ", u"2   ",
     ErrorBox(EntryField::Country, kCountryMessage)},
    {"LeadingBlankCountry", u" RU", u"Имя", 0, 0, u"1991", u"    ",
     ErrorBox(EntryField::Country, kCountryMessage)},
    {"LettersAndDigitCountry", u"ab1", u"Имя", 0, 0, u"1991", u"    ", std::nullopt},
    {"CyrillicCountry", u"РУС", u"Имя", 0, 0, u"1991", u"    ", std::nullopt},

    {"BlankName", u"RUS", u"   ", 0, 0, u"1991", u"    ",
     ErrorBox(EntryField::Name, "Введите название события")},
    {"NoMonth", u"RUS", u"Имя", -1, 0, u"1991", u"    ",
     ErrorBox(EntryField::Month, "Укажите месяц")},
    {"NoDay", u"RUS", u"Имя", 1, -1, u"1991", u"    ", ErrorBox(EntryField::Day, "Укажите день")},

    // Days against a leap year's months, in a box of their own kind.
    {"February29", u"RUS", u"Имя", 1, 28, u"1991", u"    ", std::nullopt},
    {"February30", u"RUS", u"Имя", 1, 29, u"1991", u"    ",
     DayLimit("Для выбранного месяца максимальное количество дней=29")},
    {"April31", u"RUS", u"Имя", 3, 30, u"1991", u"    ",
     DayLimit("Для выбранного месяца максимальное количество дней=30")},
    {"November31", u"RUS", u"Имя", 10, 30, u"1991", u"    ",
     DayLimit("Для выбранного месяца максимальное количество дней=30")},
    {"December31", u"RUS", u"Имя", 11, 30, u"1991", u"    ", std::nullopt},

    // A partly typed year is wrong; blanks inside a year are not.
    {"BothYearsShortIntroducedNamed", u"RUS", u"Имя", 1, 28, u"19  ", u" 1  ",
     ErrorBox(EntryField::YearIntroduced, "Год ввода указан не верно")},
    {"WithdrawnBlankAndThreeDigits", u"RUS", u"Имя", 1, 28, u"1 91", u" 999",
     ErrorBox(EntryField::YearWithdrawn, "Год вывода указан не верно")},
    {"InnerBlankYear", u"RUS", u"Имя", 0, 0, u"1 91", u"    ", std::nullopt},
    {"AnyFourDigits", u"RUS", u"Имя", 0, 0, u"9999", u"0000", std::nullopt},
};

// The entry as the dialog hands it to the checks: Windows-1251 texts.
inline EventEntry EntryOf(const EntryCheckCase& c) {
    EventEntry entry;
    entry.country = Utf16ToCp1251(c.country).value();
    entry.name = Utf16ToCp1251(c.eventName).value();
    entry.month = c.month;
    entry.day = c.day;
    entry.yearIntroduced = Utf16ToCp1251(c.yearIntroduced).value();
    entry.yearWithdrawn = Utf16ToCp1251(c.yearWithdrawn).value();
    return entry;
}

// What ValidateEvent must return for the case.
inline std::optional<ValidationFailure> FailureOf(const EntryCheckCase& c) {
    if (!c.failure) {
        return std::nullopt;
    }
    return ValidationFailure{c.failure->focus, std::string(c.failure->message), c.failure->kind};
}

} // namespace tavorin::test
