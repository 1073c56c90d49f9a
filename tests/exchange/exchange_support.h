#pragma once
// What the exchange tests share: texts written here in UTF-8 and held in
// Windows-1251 where the model holds them, and readable failure output.

#include "exchange/import.h"
#include "exchange/record.h"
#include "model/calendar/event.h"

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavorin {

inline void PrintTo(const Note& note, std::ostream* out) {
    *out << "{\"" << note.subject << "\", \"" << note.reason << "\"}";
}

inline void PrintTo(const Record& record, std::ostream* out) {
    const auto year = [](const std::optional<int>& y) { return y ? std::to_string(*y) : "-"; };
    *out << "{" << record.month << "." << record.day << " \"" << record.country << "\" "
         << record.dayOff << " " << year(record.introduced) << ".." << year(record.withdrawn)
         << " \"" << record.name << "\"}";
}

inline void PrintTo(const RecordOutcome& outcome, std::ostream* out) {
    *out << "{kind " << static_cast<int>(outcome.kind) << ", at " << outcome.at << "}";
}

namespace test {

inline std::string Cp1251(std::string_view utf8) {
    const std::optional<std::string> bytes = Utf8ToCp1251(utf8);
    if (!bytes) {
        throw std::invalid_argument("not Windows-1251: " + std::string(utf8));
    }
    return *bytes;
}

// An event with its texts given in UTF-8.
inline Event MakeEvent(int month, int day, std::string_view country, bool dayOff,
                       std::optional<int> introduced, std::optional<int> withdrawn,
                       std::string_view name) {
    return {month, day, Cp1251(country), dayOff, introduced, withdrawn, Cp1251(name)};
}

} // namespace test
} // namespace tavorin
