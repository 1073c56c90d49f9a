#pragma once
// One record line of Tavorin.txt: a fixed-column layout shared with the
// companion calendar.
//
//   positions  1-2 month, 4-5 day, 7-9 country, 11 non-working flag,
//              13-16 year of introduction, 18-21 year of withdrawal, 23.. name
//
// Text is bytes (Windows-1251); lengths and positions count bytes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavorin {

// The seven fields of an event, in column order, all as text.
enum Field : int { Month, Day, Country, NonWorking, YearIntroduced, YearWithdrawn, Name };
inline constexpr int kFieldCount = 7;
using EventFields = std::array<std::string, kFieldCount>;

inline constexpr std::size_t kMaxShownName = 50; // a longer name is cut when read
inline constexpr std::size_t kMaxTypedName = 30; // the dialog's limit

// Removes every byte of 0x20 or less at both ends (bytes 0x80.. are characters).
std::string_view Trim(std::string_view text);

// The one integer rule: leading spaces (0x20 only), one optional sign, then
// decimal digits to the very end, or hexadecimal digits after "$", "x", "X",
// "0x" or "0X"; 32-bit signed range. Throws ConversionError
// "'<text>' is not a valid integer value" with the text exactly as given.
std::int32_t StrToInt(std::string_view text);

// The seven fields joined by single spaces, used exactly as given.
std::string Compose(const EventFields& fields);

struct ParsedLine {
    EventFields fields;           // as shown in the list ("00" rules and "0000" rule applied)
    std::string key;              // raw month + raw day + country, no separators
    std::int32_t monthNumber = 0; // integer value of the untrimmed month field
};

// Reads a line (trimmed first). Short lines give empty fields; nothing but the
// month (untrimmed) and the day (trimmed) is checked, and those throw
// ConversionError when they are not integers.
ParsedLine Parse(std::string_view line);

// Parse without copying: views into the line (or static "00" / "").
struct LineFields {
    std::array<std::string_view, kFieldCount> fields;
    std::array<std::string_view, 3> keyParts; // raw month, raw day, country
    std::int32_t monthNumber = 0;
};
LineFields ParseFields(std::string_view line);

// Positions 7-9 of the trimmed line, as they stand (may be shorter than 3).
std::string_view CountryOf(std::string_view trimmedLine);

// The years of introduction and withdrawal, positions 13-16 and 18-21 of the
// line once trimmed, as they stand: no "0000" rule, shorter (or empty) where
// the line ends. Nothing is converted, so this never throws.
std::array<std::string_view, 2> YearColumnsOf(std::string_view line);

} // namespace tavorin
