#include "validation.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

EventEntry Valid() {
    EventEntry entry;
    entry.country = "RUS";
    entry.name = "Name";
    entry.month = 0;
    entry.day = 0;
    entry.yearIntroduced = "1991";
    entry.yearWithdrawn = "    ";
    return entry;
}

struct ValidationCase {
    std::string name;
    EventEntry entry;
    std::optional<ValidationFailure> failure;
};

// Test listings show the case's name rather than its bytes.
void PrintTo(const ValidationCase& c, std::ostream* out) {
    *out << c.name;
}

EventEntry With(EventEntry entry, auto change) {
    change(entry);
    return entry;
}

ValidationFailure Error(EntryField field, std::string message) {
    return {field, std::move(message), MessageKind::ErrorBox};
}

ValidationFailure DayLimit(int days) {
    return {EntryField::Day,
            "Для выбранного месяца максимальное количество дней=" + std::to_string(days),
            MessageKind::SimpleMessage};
}

const std::string kCountryMessage = "Название страны должно состоять из 3 символов";

class Validate : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(Validate, ReportsTheFirstFailure) {
    EXPECT_EQ(ValidateEvent(GetParam().entry), GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, Validate,
    ::testing::Values(
        ValidationCase{"Valid", Valid(), std::nullopt},
        ValidationCase{"TwoLetterCountryFirstOfAll", EventEntry{"RU", "", -1, -1, false, "1", "2"},
                       Error(EntryField::Country, kCountryMessage)},
        ValidationCase{"LeadingBlankCountry", With(Valid(), [](auto& e) { e.country = " RU"; }),
                       Error(EntryField::Country, kCountryMessage)},
        ValidationCase{"CountryTrimmedToThree", With(Valid(), [](auto& e) { e.country = "ab1"; }),
                       std::nullopt},
        ValidationCase{"CyrillicCountry",
                       With(Valid(), [](auto& e) { e.country = "\xD0\xD3\xD1"; }), std::nullopt},
        ValidationCase{"BlankName", With(Valid(), [](auto& e) { e.name = "   "; }),
                       Error(EntryField::Name, "Введите название события")},
        ValidationCase{"NoMonth", With(Valid(), [](auto& e) { e.month = -1; }),
                       Error(EntryField::Month, "Укажите месяц")},
        ValidationCase{"NoDay", With(Valid(), [](auto& e) { e.day = -1; }),
                       Error(EntryField::Day, "Укажите день")},
        ValidationCase{"February29", With(Valid(), [](auto& e) { e.month = 1, e.day = 28; }),
                       std::nullopt},
        ValidationCase{"February30", With(Valid(), [](auto& e) { e.month = 1, e.day = 29; }),
                       DayLimit(29)},
        ValidationCase{"April31", With(Valid(), [](auto& e) { e.month = 3, e.day = 30; }),
                       DayLimit(30)},
        ValidationCase{"November31", With(Valid(), [](auto& e) { e.month = 10, e.day = 30; }),
                       DayLimit(30)},
        ValidationCase{"December31", With(Valid(), [](auto& e) { e.month = 11, e.day = 30; }),
                       std::nullopt},
        ValidationCase{"PartYearsIntroducedFirst",
                       With(Valid(),
                            [](auto& e) {
                                e.yearIntroduced = "19  ";
                                e.yearWithdrawn = " 1  ";
                            }),
                       Error(EntryField::YearIntroduced, "Год ввода указан не верно")},
        ValidationCase{"PartYearWithdrawn",
                       With(Valid(), [](auto& e) { e.yearWithdrawn = " 999"; }),
                       Error(EntryField::YearWithdrawn, "Год вывода указан не верно")},
        ValidationCase{"InnerBlankYear", With(Valid(), [](auto& e) { e.yearIntroduced = "1 91"; }),
                       std::nullopt},
        ValidationCase{"AnyFourDigits",
                       With(Valid(),
                            [](auto& e) {
                                e.yearIntroduced = "9999";
                                e.yearWithdrawn = "0000";
                            }),
                       std::nullopt}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace tavorin
