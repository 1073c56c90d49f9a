// Easter of both churches against published dates, the weekday rules, the
// rule grammar and its errors, and a rule's years as records.

#include "model/base/errors.h"
#include "model/calendar/moving_feasts.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tavorin {

static void PrintTo(const CalendarDate& date, std::ostream* out) {
    *out << date.year << '-' << date.month << '-' << date.day;
}

namespace {

// Including the years Gauss's formula gets wrong without its two exceptions
// (1954, 1981, 2049, 2076) and the earliest and latest Easters.
TEST(Easter, WesternDatesAsPublished) {
    const std::vector<CalendarDate> dates = {
        {1583, 4, 10}, {1818, 3, 22}, {1943, 4, 25}, {1954, 4, 18}, {1981, 4, 19}, {2000, 4, 23},
        {2024, 3, 31}, {2025, 4, 20}, {2038, 4, 25}, {2049, 4, 18}, {2076, 4, 19}, {2285, 3, 22}};
    for (const CalendarDate& date : dates) {
        EXPECT_EQ(WesternEaster(date.year), date);
    }
}

// Given as Gregorian dates: the Julian calendar is 13 days behind until 2099
// and 14 from 2100, so no fixed offset will do.
TEST(Easter, OrthodoxDatesAsPublished) {
    const std::vector<CalendarDate> dates = {
        {1983, 5, 8},  {2010, 4, 4},  {2019, 4, 28}, {2020, 4, 19}, {2021, 5, 2},
        {2022, 4, 24}, {2023, 4, 16}, {2024, 5, 5},  {2025, 4, 20}, {2026, 4, 12}};
    for (const CalendarDate& date : dates) {
        EXPECT_EQ(OrthodoxEaster(date.year), date);
    }
}

TEST(Easter, OrthodoxFallsBetween4AprilAnd8MayIn1900To2099) {
    for (int year = 1900; year <= 2099; ++year) {
        const CalendarDate date = OrthodoxEaster(year);
        const int dayOfSpring = date.month * 100 + date.day;
        EXPECT_TRUE(dayOfSpring >= 404 && dayOfSpring <= 508) << year;
    }
}

TEST(Easter, OnlyForTheYearsItIsReckonedFor) {
    EXPECT_THROW(WesternEaster(1582), RuleError);
    EXPECT_THROW(OrthodoxEaster(4100), RuleError);
    EXPECT_NO_THROW(OrthodoxEaster(4099));
}

TEST(MovingRule, DatesOfEachKind) {
    const struct {
        const char* rule;
        int year;
        std::optional<CalendarDate> date;
    } cases[] = {
        {"pascha+9", 2024, CalendarDate{2024, 5, 14}},  // Радуница
        {"pascha+49", 2024, CalendarDate{2024, 6, 23}}, // Троица
        {"PASCHA-7", 2025, CalendarDate{2025, 4, 13}},
        {"easter", 2024, CalendarDate{2024, 3, 31}},
        {"easter-2", 2024, CalendarDate{2024, 3, 29}},
        {"pascha+400", 2024, CalendarDate{2025, 6, 9}}, // into the next year
        {"1SU/10", 2024, CalendarDate{2024, 10, 6}},
        {"-1SU/08", 2024, CalendarDate{2024, 8, 25}},
        {"-1mo/05", 2024, CalendarDate{2024, 5, 27}},
        {"5MO/09", 2025, CalendarDate{2025, 9, 29}}, // a month with five Mondays
        {"5SU/02", 2026, std::nullopt},              // four Sundays
        {"5SU/02", 2004, CalendarDate{2004, 2, 29}}, // a leap February with five
        {"-5SU/02", 2004, CalendarDate{2004, 2, 1}},
        {"-5SU/02", 2026, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(DateOf(ParseMovingRule(c.rule), c.year), c.date);
    }
}

TEST(MovingRule, TextReadsBackAsTheSameRule) {
    for (const char* text :
         {"pascha", "pascha+9", "pascha-48", "easter+1", "1SU/10", "-1SU/08", "3WE/12"}) {
        const MovingRule rule = ParseMovingRule(text);
        EXPECT_EQ(rule.text(), text);
        EXPECT_EQ(ParseMovingRule(rule.text()), rule);
    }
}

TEST(MovingRule, ABadRuleSaysWhatIsWrong) {
    const struct {
        const char* rule;
        const char* message; // a part of it
    } cases[] = {
        {"", "ожидается pascha±N, easter±N или nWD/MM"},
        {"christmas", "ожидается pascha±N, easter±N или nWD/MM"},
        {"pascha9", "ожидается +N или -N"},
        {"pascha+", "ожидается +N или -N"},
        {"pascha+-3", "ожидается +N или -N"},
        {"pascha+401", "смещение больше 400 дней"},
        {"easter*2", "ожидается +N или -N"},
        {"0SU/10", "номер дня недели должен быть от 1 до 5 или от -1 до -5"},
        {"6SU/10", "номер дня недели должен быть от 1 до 5 или от -1 до -5"},
        {"-6SU/10", "номер дня недели должен быть от 1 до 5 или от -1 до -5"},
        {"+1SU/10", "номер дня недели"},
        {"1XX/10", "день недели должен быть одним из MO TU WE TH FR SA SU"},
        {"1SU/13", "месяц должен быть от 1 до 12"},
        {"1SU/0", "месяц должен быть от 1 до 12"},
        {"1SU/", "месяц должен быть от 1 до 12"},
        {"1SU10", "ожидается pascha±N, easter±N или nWD/MM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        try {
            ParseMovingRule(c.rule);
            ADD_FAILURE() << "read";
        } catch (const RuleError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            EXPECT_NE(message.find(std::string("«") + c.rule + "»"), std::string::npos) << message;
        }
    }
}

// One record a year, on that year's date; years without one are told.
TEST(MovingRule, ExpandedIntoTheRecordsOfItsYears) {
    const FeastExpansion radunitsa = ExpandMovingRule(ParseMovingRule("pascha+9"), 2024, 2026);
    EXPECT_EQ(
        radunitsa.records,
        (std::vector<FeastYears>{{5, 14, 2024, 2025}, {4, 29, 2025, 2026}, {4, 21, 2026, 2027}}));
    EXPECT_TRUE(radunitsa.yearsWithout.empty());

    const FeastExpansion fifth = ExpandMovingRule(ParseMovingRule("5SU/02"), 2020, 2032);
    EXPECT_EQ(fifth.records, (std::vector<FeastYears>{{2, 29, 2032, 2033}}));
    EXPECT_EQ(fifth.yearsWithout.size(), 12u);

    EXPECT_THROW(ExpandMovingRule(ParseMovingRule("1SU/10"), 2030, 2020), RuleError);
    EXPECT_THROW(ExpandMovingRule(ParseMovingRule("1SU/10"), 1000, 2000), RuleError);
    EXPECT_THROW(ExpandMovingRule(ParseMovingRule("pascha"), 1500, 1600), RuleError);
    EXPECT_NO_THROW(ExpandMovingRule(ParseMovingRule("1SU/10"), 1500, 1600));
}

TEST(RecordsOfDates, EachRunOfYearsOnOneDateIsOneRecord) {
    const std::vector<CalendarDate> dates = {
        {2027, 5, 1}, {2024, 5, 1},  {2025, 5, 1}, // a run, given out of order
        {2025, 5, 1},                              // given twice
        {2025, 5, 9}, {2025, 5, 10},               // two days in one year
        {2030, 5, 1},                              // after a gap: a record of its own
    };
    EXPECT_EQ(RecordsOfDates(dates), (std::vector<FeastYears>{{5, 1, 2024, 2026},
                                                              {5, 9, 2025, 2026},
                                                              {5, 10, 2025, 2026},
                                                              {5, 1, 2027, 2028},
                                                              {5, 1, 2030, 2031}}));
    EXPECT_TRUE(RecordsOfDates({}).empty());
    // 29 February of two leap years running: the common years between are no gap.
    const std::vector<CalendarDate> leapDays = {{2020, 2, 29}, {2024, 2, 29}, {2032, 2, 29}};
    EXPECT_EQ(RecordsOfDates(leapDays),
              (std::vector<FeastYears>{{2, 29, 2020, 2025}, {2, 29, 2032, 2033}}));
}

// A source that lists a feast year by year: its dates give the rule back.
TEST(RuleFollowedBy, FindsTheRuleThatGivesEveryDate) {
    const auto datesOf = [](std::string_view rule, int from, int to) {
        std::vector<CalendarDate> dates;
        for (int year = from; year <= to; ++year) {
            if (const auto date = DateOf(ParseMovingRule(rule), year)) {
                dates.push_back(*date);
            }
        }
        return dates;
    };
    const struct {
        std::string_view rule;
        int from, to;
        std::optional<std::string> found;
    } cases[] = {
        {"pascha+9", 2015, 2030, "pascha+9"},     // Радуница
        {"pascha+49", 1991, 2050, "pascha+49"},   // Троица
        {"pascha-48", 2015, 2030, "pascha-48"},   // the first day of Lent
        {"easter+1", 2015, 2030, "easter+1"},     // Easter Monday
        {"easter-100", 2015, 2030, "easter-100"}, // the furthest offset recognised
        {"pascha+101", 2015, 2030, std::nullopt}, // further
        {"1SU/10", 2015, 2030, "1SU/10"},         // День учителя
        {"-1SU/08", 2015, 2030, "-1SU/08"},       // День шахтёра
        {"2SU/08", 2015, 2030, "2SU/08"},         // День строителя
        {"-1MO/05", 2015, 2030, "-1MO/05"},       // the last Monday of May
        {"5SU/02", 2000, 2099, "5SU/02"},         // only the years that have one
        {"pascha", 2017, 2017, std::nullopt},     // one date fits any rule
        {"pascha+9", 2024, 2025, std::nullopt},   // two years name no rule
        {"4MO/03", 2024, 2025, std::nullopt},     {"4MO/03", 2024, 2026, "4MO/03"}, // three do
    };
    for (const auto& c : cases) {
        const auto rule = RuleFollowedBy(datesOf(c.rule, c.from, c.to));
        EXPECT_EQ(rule ? std::optional(rule->text()) : std::nullopt, c.found) << c.rule;
    }
    // Both Easters fell on 20 April 2014, 16 April 2017 and 20 April 2025: the
    // Orthodox is named.
    EXPECT_EQ(RuleFollowedBy(std::vector<CalendarDate>{{2014, 4, 20}, {2017, 4, 16}, {2025, 4, 20}})
                  ->text(),
              "pascha");
    // Dates that follow no rule: a lunar feast, a fixed date.
    EXPECT_EQ(RuleFollowedBy(std::vector<CalendarDate>{{2024, 6, 16}, {2025, 6, 6}, {2026, 5, 27}}),
              std::nullopt);
    EXPECT_EQ(RuleFollowedBy(std::vector<CalendarDate>{{2024, 1, 7}, {2025, 1, 7}, {2026, 1, 7}}),
              std::nullopt);
}

} // namespace
} // namespace tavorin
