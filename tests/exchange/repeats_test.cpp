/*
 * Checks which stored record RepeatIndex names for an event and whether the two share a year.
 * Years builds one holiday with varying bounds, the tests add such events under numeric tags, and
 * Find reduces the answer to a Found that can be compared and is nullopt for an event not in the
 * index.
 */
#include "exchange/repeats.h"
#include "tests/exchange/exchange_support.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace tavorin {
namespace {

using test::MakeEvent;

Event Years(std::optional<int> introduced, std::optional<int> withdrawn) {
    return MakeEvent(12, 12, "RUS", true, introduced, withdrawn, "День Конституции");
}

struct Found {
    std::size_t tag;
    bool sameYears;
    bool operator==(const Found&) const = default;
};

std::optional<Found> Find(const RepeatIndex& index, const Event& event) {
    const auto earlier = index.find(event);
    return earlier ? std::optional(Found{earlier->tag, earlier->sameYears}) : std::nullopt;
}

TEST(RepeatIndex, SameEventRepeatsOnlyInTheYearsItShares) {
    RepeatIndex index;
    index.add(Years(1994, 2005), 2);
    index.add(Years(2010, 2015), 3);
    // The withdrawal year is outside the span: 1994 to 2005 covers 1994 through 2004. So 2004 to
    // 2008 meets it in 2004, while 2005 to 2010 fits exactly between the two records and shares no
    // year with either.
    const struct {
        const char* what;
        Event event;
        std::optional<Found> found;
    } cases[] = {
        {"another event", MakeEvent(12, 12, "RUS", true, {}, {}, "Другое"), std::nullopt},
        {"the same years", Years(1994, 2005), Found{2, true}},
        {"one shared year at the end", Years(2004, 2008), Found{2, true}},
        {"one shared year at the start", Years(1990, 1995), Found{2, true}},
        {"the gap between", Years(2005, 2010), Found{2, false}},
        {"before all", Years(1990, 1994), Found{2, false}},
        {"after all, open", Years(2015, {}), Found{2, false}},
        {"every year", Years({}, {}), Found{3, true}},
        {"inside the later one", Years(2011, 2012), Found{3, true}},
        {"never occurs", Years(2000, 2000), Found{2, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Find(index, c.event), c.found) << c.what;
    }
}

// Records that already repeat each other (a list may hold them) still find
// every overlap: their years are merged, not replaced.
TEST(RepeatIndex, OverlappingRecordsAddedMergeTheirYears) {
    RepeatIndex index;
    // Had the second add replaced these years, 1970 would fall after 1960 and sameYears would be
    // false.
    index.add(Years(1900, {}), 7);
    index.add(Years(1950, 1960), 8);
    EXPECT_EQ(Find(index, Years(1970, 1980)), (Found{7, true}));
    EXPECT_EQ(Find(index, Years(1800, 1900)), (Found{7, false}));
}

} // namespace
} // namespace tavorin
