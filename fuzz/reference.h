#pragma once
// Plain restatements of the line rules, written apart from the model so the
// fuzzers can compare the two on every input.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::fuzz {

inline bool IsBlankByte(char byte) {
    return static_cast<unsigned char>(byte) <= 0x20;
}

inline std::string_view ReferenceTrim(std::string_view text) {
    while (!text.empty() && IsBlankByte(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlankByte(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

inline bool IsBlankLine(std::string_view line) {
    return ReferenceTrim(line).empty();
}

// Leading spaces, one sign, decimal digits to the end or hexadecimal ones after
// "$", "x", "X", "0x", "0X"; the signed value within 32 bits.
inline std::optional<std::int32_t> ReferenceStrToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        i += 2;
    } else if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
        base = 16;
        i += 1;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0) {
            return std::nullopt;
        }
        magnitude = std::min<std::int64_t>(magnitude * base + digit, std::int64_t{1} << 40);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

// 1-based `position`, at most `length` bytes, empty past the end.
inline std::string_view ReferenceColumn(std::string_view text, std::size_t position,
                                        std::size_t length) {
    return position - 1 >= text.size() ? std::string_view{} : text.substr(position - 1, length);
}

// CR LF is one break, a lone CR or LF one, LF CR two; no line after a final break.
inline std::vector<std::string_view> ReferenceSplitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        if (bytes[i] != '\r' && bytes[i] != '\n') {
            ++i;
            continue;
        }
        lines.push_back(bytes.substr(start, i - start));
        i += bytes.substr(i).starts_with("\r\n") ? 2 : 1;
        start = i;
    }
    if (start < bytes.size()) {
        lines.push_back(bytes.substr(start));
    }
    return lines;
}

} // namespace tavorin::fuzz
