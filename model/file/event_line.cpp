/*
 * Cuts a fixed-column record line into its fields and joins fields back into a line. ParseFields
 * trims the line, takes each column from the trimmed text by 1-based position and returns views;
 * Parse copies them into strings. StrToInt decides whether a line is accepted, since only the
 * month and day are converted. Compose pads nothing, so the fields before the name must have full
 * column width for the result to be read back at the same positions.
 */
#include "model/file/event_line.h"

#include "model/base/cp1251.h"
#include "model/base/errors.h"

#include <limits>

namespace tavorin {
namespace {

constexpr std::string_view kZeroShown = "00";
constexpr std::string_view kZeroYear = "0000";

bool IsBlank(char byte) {
    // Where char is signed, bytes from 0x80 up would compare as negative and be trimmed as blanks
    // without the cast.
    return static_cast<unsigned char>(byte) <= 0x20;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

[[noreturn]] void ThrowNotInteger(std::string_view text) {
    throw ConversionError("'" + Cp1251ToUtf8(text) + "' is not a valid integer value");
}

// Length of a hexadecimal prefix at the start of `text`, 0 when there is none.
std::size_t HexPrefixLength(std::string_view text) {
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
        return 1;
    }
    // A plain "0" or "07" matches no prefix and stays decimal.
    if (text.starts_with("0x") || text.starts_with("0X")) {
        return 2;
    }
    return 0;
}

// The substring of `text` at 1-based `position`, at most `length` bytes; empty
// when it starts past the end.
std::string_view Column(std::string_view text, std::size_t position, std::size_t length) {
    const std::size_t start = position - 1;
    // substr throws for a start beyond the end, so short lines stop here; a column cut off midway
    // is just shorter, as "RU" from "03 15 RU" at position 7.
    if (start >= text.size()) {
        return {};
    }
    return text.substr(start, length);
}

std::string_view YearShown(std::string_view year) {
    return year == kZeroYear ? std::string_view{} : year;
}

} // namespace

std::string_view Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    // For an all-blank text begin has already reached end, so this loop does not run and the
    // result is empty.
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// Hexadecimal digits give the magnitude and the sign applies to it, so
// "-$80000000" is the lowest value and "$FFFFFFFF" is out of range rather
// than -1: one range rule for both notations.
std::int32_t StrToInt(std::string_view text) {
    std::string_view rest = text;
    while (rest.starts_with(' ')) {
        rest.remove_prefix(1);
    }
    bool negative = false;
    if (rest.starts_with('+') || rest.starts_with('-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    const std::size_t prefix = HexPrefixLength(rest);
    const int base = prefix > 0 ? 16 : 10;
    rest.remove_prefix(prefix);
    // "", "-" and "$" all arrive here without digits; the loop below would otherwise return 0 for
    // them.
    if (rest.empty()) {
        ThrowNotInteger(text);
    }
    // Widened before negating, because 2147483648 does not fit in 32 bits.
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    std::int64_t magnitude = 0;
    for (const char c : rest) {
        const int digit = base == 16 ? HexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0) {
            ThrowNotInteger(text);
        }
        magnitude = magnitude * base + digit;
        // Checking after every digit keeps the 64-bit product from overflowing, however long the
        // text; "$1F" goes 1, then 1 * 16 + 15 = 31.
        if (magnitude > limit) {
            ThrowNotInteger(text);
        }
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string Compose(const EventFields& fields) {
    std::size_t length = kFieldCount - 1;
    for (const auto& field : fields) {
        length += field.size();
    }
    std::string line;
    line.reserve(length);
    for (int i = 0; i < kFieldCount; ++i) {
        // An empty field still gets its separator, leaving two spaces in a row.
        if (i > 0) {
            line += ' ';
        }
        line += fields[i];
    }
    return line;
}

LineFields ParseFields(std::string_view line) {
    // Positions count from the first non-blank byte: " 3 15 RUS" gives the month "3 ", which
    // StrToInt rejects for its trailing space.
    const std::string_view text = Trim(line);
    const std::string_view month = Column(text, 1, 2);
    const std::string_view day = Column(text, 4, 2);
    const std::string_view country = Column(text, 7, 3);

    LineFields parsed;
    // The month converts untrimmed: its error shows the field as it stands.
    // Trimming cannot change a value that converted, so the "00" rule reuses it.
    parsed.monthNumber = StrToInt(month);
    const std::int32_t dayNumber = StrToInt(Trim(day));
    // The key keeps the raw text: a day " 0" is shown as "00" but stays " 0" here.
    parsed.keyParts = {month, day, country};
    parsed.fields = {
        parsed.monthNumber == 0 ? kZeroShown : month,
        dayNumber == 0 ? kZeroShown : day,
        country,
        Column(text, 11, 1),
        YearShown(Column(text, 13, 4)),
        YearShown(Column(text, 18, 4)),
        Column(text, 23, kMaxShownName),
    };
    return parsed;
}

ParsedLine Parse(std::string_view line) {
    // These are views into line; the copies below let the result outlive it.
    const LineFields parsed = ParseFields(line);
    ParsedLine result;
    for (int i = 0; i < kFieldCount; ++i) {
        result.fields[i] = parsed.fields[i];
    }
    for (const auto part : parsed.keyParts) {
        result.key += part;
    }
    result.monthNumber = parsed.monthNumber;
    return result;
}

// The caller must have trimmed the line, or leading blanks shift the column.
std::string_view CountryOf(std::string_view trimmedLine) {
    return Column(trimmedLine, 7, 3);
}

std::array<std::string_view, 2> YearColumnsOf(std::string_view line) {
    const std::string_view text = Trim(line);
    return {Column(text, 13, 4), Column(text, 18, 4)};
}

} // namespace tavorin
