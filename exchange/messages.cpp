#include "exchange/messages.h"

#include <cstdio>

namespace tavorin {

std::string MovedFrom(int month, int day) {
    char text[32];
    std::snprintf(text, sizeof text, "(перенос с %02d.%02d)", day, month);
    return text;
}

} // namespace tavorin
