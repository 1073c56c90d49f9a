#pragma once
// An event as the dialog holds it: what the entry checks read and what the
// editing operations store. Texts are Windows-1251 bytes.

#include <string>

namespace tavorin {

struct EventEntry {
    std::string country;
    std::string name;
    int month = -1; // selected position 0..11, -1 for none
    int day = -1;   // selected position 0..30, -1 for none
    bool nonWorking = false;
    std::string yearIntroduced = "    "; // four characters, blanks where no digit
    std::string yearWithdrawn = "    ";

    bool operator==(const EventEntry&) const = default;
};

} // namespace tavorin
