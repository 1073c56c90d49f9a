/*
 * Words a moved day's origin, day first: month 1, day 4 gives "(перенос с 04.01)".
 */
#include "exchange/messages.h"

#include "model/calendar/event.h"

namespace tavorin {

std::string MovedFrom(int month, int day) {
    return "(перенос с " + TwoDigits(day) + "." + TwoDigits(month) + ")";
}

} // namespace tavorin
