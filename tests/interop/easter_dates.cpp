// Prints our Easter dates for every year they are reckoned for, a line a
// year: "YEAR WESTERN ORTHODOX" as ISO dates, for easter_by_dateutil.py.

#include "model/calendar/moving_feasts.h"

#include <cstdio>

int main() {
    for (int year = tavorin::kFirstEasterYear; year <= tavorin::kLastEasterYear; ++year) {
        const tavorin::CalendarDate western = tavorin::WesternEaster(year);
        const tavorin::CalendarDate orthodox = tavorin::OrthodoxEaster(year);
        std::printf("%04d %04d-%02d-%02d %04d-%02d-%02d\n", year, western.year, western.month,
                    western.day, orthodox.year, orthodox.month, orthodox.day);
    }
    return 0;
}
