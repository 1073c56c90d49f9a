#pragma once
// `tavorin-cli calendar --format json`: every day of a year with its kind and
// its events, for scripts and tests to read.

#include "model/view/year_view.h"

#include <string>
#include <vector>

namespace tavorin {

// A JSON array of the year's days in date order, one object a line:
//   {"date": "2026-01-01", "weekday": "чт", "working": false, "shortened": false,
//    "events": [{"name": "Новый год", "country": "ALL", "day_off": true}]}
// `working` and `shortened` as YearMarks::kindOf gives them; `events` those
// of `events` (EventsOfYear of the same marks) on that date, in list order.
// Texts are UTF-8.
std::string WriteYearJson(const YearMarks& marks, const std::vector<YearEvent>& events);

} // namespace tavorin
