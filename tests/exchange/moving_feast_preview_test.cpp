// The moving-feast dialog's preview, a line a year, and the plan it adds by.

#include "exchange/moving_feast_preview.h"
#include "exchange/series.h"
#include "model/file/event_line.h"
#include "tests/exchange/exchange_support.h"

#include <gtest/gtest.h>

namespace tavorin::test {
namespace {

// Belarus is the file's country; RUS and ALL rows are there too.
const std::string kList = "BLR\r\n"
                          "01 01 ALL 1           Новый год\r\n"
                          "07 03 BLR 1 1944      День Независимости\r\n"
                          "05 09 ALL 1 1945      День Победы\r\n"
                          "06 12 RUS 1 1992      День России\r\n";

// The list with a record line (UTF-8) put in first, when there is one.
EventList ListWith(const std::string& listed) {
    return EventList::FromBytes(Cp1251(kList + (listed.empty() ? "" : listed + "\r\n")));
}

MovingFeastSeries Series(const std::string& name, const std::string& rule, int from, int to,
                         std::optional<std::string> country = "BLR") {
    return {ParseMovingRule(rule), from, to, name, false, std::move(country)};
}

TEST(PreviewMovingFeast, ALineAYear) {
    // Радуница of 2025 and 2026, and its lines with no year marked.
    const MovingFeastSeries radunitsa = Series("Радуница", "pascha+9", 2025, 2026);
    const std::string unmarked = "2025: 29.04, вт\n2026: 21.04, вт";
    const struct {
        const char* name;
        std::string listed; // a record line put in the list first
        MovingFeastSeries series;
        std::string preview;
    } cases[] = {
        // Fixed dates, not the model's reckoning: checked against the calendar itself.
        {"Orthodox Easter", "", Series("Пасха", "pascha", 2024, 2026),
         "2024: 05.05, вс\n2025: 20.04, вс\n2026: 12.04, вс"},
        {"Western Easter", "", Series("Пасха", "easter", 2024, 2026),
         "2024: 31.03, вс\n2025: 20.04, вс\n2026: 05.04, вс"},
        {"a day after Easter, with its weekday", "", Series("Радуница", "pascha+9", 2024, 2027),
         "2024: 14.05, вт\n2025: 29.04, вт\n2026: 21.04, вт\n2027: 11.05, вт"},
        {"a year without such a day", "", Series("Радуница", "5SU/02", 2031, 2033),
         "2031: такого дня нет\n2032: 29.02, вс\n2033: такого дня нет"},
        {"the day falls in the next year", "", Series("Радуница", "pascha+300", 2024, 2025),
         "2024: 01.03.2025, сб\n2025: 14.02.2026, сб"},
        {"a weekday has dates before Easter is reckoned", "",
         Series("Радуница", "-1SU/08", 1582, 1582), "1582: 29.08, вс"},
        // A year the list holds is marked; one PlanImport would add is not.
        {"the country's record of that year", "04 21 BLR 1 2026 2027 Радуница", radunitsa,
         "2025: 29.04, вт\n2026: 21.04, вт — уже есть"},
        {"an ALL record, in other letters", "04 29 ALL 0 2025 2026 РАДУНИЦА", radunitsa,
         "2025: 29.04, вт — уже есть\n2026: 21.04, вт"},
        {"a record of every year on that date", "04 21 BLR 0           Радуница", radunitsa,
         "2025: 29.04, вт\n2026: 21.04, вт — уже есть"},
        {"another country's record", "04 21 RUS 1 2026 2027 Радуница", radunitsa, unmarked},
        {"another name", "04 21 BLR 1 2026 2027 Радоница", radunitsa, unmarked},
        {"another year", "04 21 BLR 1 2027 2028 Радуница", radunitsa, unmarked},
        {"no country while the entry fails its checks: nothing is planned",
         "04 21 BLR 1 2026 2027 Радуница", Series("", "pascha+9", 2025, 2026, std::nullopt),
         unmarked},
        {"a refused country: nothing is marked", "04 21 BLR 1 2026 2027 Радуница",
         Series("Радуница", "pascha+9", 2025, 2026, "BL"), unmarked},
        // Skipped for another reason: the plan's own words (after the years the
        // source itself skipped).
        {"a name Windows-1251 cannot hold", "", Series("Радуница 日", "5SU/02", 2031, 2033),
         "2031: такого дня нет\n2032: 29.02, вс — в названии есть символы вне Windows-1251: 日 "
         "(29.02.2032)\n"
         "2033: такого дня нет"},
        // The model's words instead of dates.
        {"more than 1000 years", "", Series("Радуница", "-1SU/08", 2000, 3000),
         "не больше 1000 лет за раз"},
        {"Easter before 1583", "", Series("Радуница", "easter", 1500, 1600),
         "Пасха считается для годов с 1583 по 4099, а не для 1500"},
        {"Easter after 4099", "", Series("Радуница", "pascha-2", 4090, 4100),
         "Пасха считается для годов с 1583 по 4099, а не для 4100"},
        {"the last year first", "", Series("Радуница", "pascha", 2030, 2020),
         "последний год (2020) раньше первого (2030)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PreviewMovingFeast(ListWith(c.listed), c.series).text(), c.preview) << c.name;
    }
}

// What the dialog says when there is nothing to add, and what it adds.
TEST(PreviewMovingFeast, CountsTheYearsWithADayAndThoseListed) {
    const struct {
        const char* name;
        std::string listed;
        MovingFeastSeries series;
        int datedYears;
        int listedYears;
        std::size_t added;
    } cases[] = {
        {"every year new", "", Series("Радуница", "pascha+9", 2024, 2026), 3, 0, 3},
        {"one year listed", "04 21 BLR 1 2026 2027 Радуница",
         Series("Радуница", "pascha+9", 2025, 2026), 2, 1, 1},
        {"no year has such a day", "", Series("Пятое воскресенье", "5SU/02", 2025, 2027), 0, 0, 0},
        {"not planned", "04 21 BLR 1 2026 2027 Радуница",
         Series("Радуница", "pascha+9", 2025, 2026, std::nullopt), 2, 0, 0},
        {"a rule error", "", Series("Радуница", "pascha", 2030, 2020), 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MovingFeastPreview preview = PreviewMovingFeast(ListWith(c.listed), c.series);
        EXPECT_EQ(preview.datedYears, c.datedYears);
        EXPECT_EQ(preview.listedYears, c.listedYears);
        EXPECT_EQ(preview.plan.added.size(), c.added);
        EXPECT_EQ(preview.lines.empty(), !preview.ruleError.empty());
    }
}

// The plan is the one `tavorin-cli series` makes: MovingFeastSource planned
// with the series' country and day off.
TEST(PreviewMovingFeast, PlansAsTheSeriesCommandDoes) {
    const EventList list = ListWith("04 29 ALL 1 2025 2026 радуница");
    MovingFeastSeries series = Series("Радуница", "pascha+9", 2024, 2027, "KAZ");
    series.dayOff = true;
    const ImportPlan expected =
        PlanImport(list, MovingFeastSource(series.rule, series.from, series.to, series.name, true),
                   {"KAZ", true});
    const ImportPlan plan = PreviewMovingFeast(list, series).plan;
    EXPECT_EQ(plan.added, expected.added);
    EXPECT_EQ(plan.skipped, expected.skipped);
    EXPECT_EQ(plan.outcomes, expected.outcomes);
    EXPECT_EQ(plan.added.front(), MakeEvent(5, 14, "KAZ", true, 2024, 2025, "Радуница"));
}

} // namespace
} // namespace tavorin::test
