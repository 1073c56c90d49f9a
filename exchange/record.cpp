#include "exchange/record.h"

#include "model/cp1251.h"

namespace tavorin {

Record RecordFromEvent(const Event& event) {
    return {event.month,          event.day,           Cp1251ToUtf8(event.country), event.dayOff,
            event.yearIntroduced, event.yearWithdrawn, Cp1251ToUtf8(event.name)};
}

} // namespace tavorin
