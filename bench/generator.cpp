/*
 * Builds a complete file in memory from one seeded random stream and can write it to disk. All the
 * helpers draw from the same SplitMix64 in a fixed order, so adding, removing or swapping a draw
 * changes the output after it for every seed. Fields before the name have fixed widths, which
 * keeps the columns aligned.
 */
#include "bench/generator.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace tavorin::bench {

std::uint64_t SplitMix64::next() {
    // The state only ever advances by this constant; the mixing below works on a copy. Unsigned
    // overflow wraps by definition, so the sequence is the same everywhere.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint32_t SplitMix64::below(std::uint32_t bound) {
    // Scales the upper 32 bits to the bound: with bound 100, a half-way value of 0x80000000 gives
    // 50. The product fits 64 bits, and one call always uses exactly one draw.
    return static_cast<std::uint32_t>(((next() >> 32) * bound) >> 32);
}

namespace {

// Lower-case twins are separate countries to the view but sort together in the file.
constexpr std::array<std::string_view, 31> kOtherCountries{
    "UKR", "BLR", "KAZ", "UZB", "KGZ", "TJK", "TKM", "ARM", "AZE", "GEO", "MDA",
    "LTU", "LVA", "EST", "POL", "CZE", "SVK", "BGR", "SRB", "HRV", "SVN", "MKD",
    "MNE", "BIH", "ROU", "GRC", "FIN", "DEU", "rus", "ukr", "bel"};

// February has 29 days because the day is drawn before, and independently of, the years.
constexpr std::array<int, 12> kDaysInMonth{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Windows-1251: А..Я are 0xC0..0xDF, а..я 0xE0..0xFF, Ё 0xA8, ё 0xB8.
char CyrillicLetter(SplitMix64& random, bool upper) {
    // Ё lies outside the run of 32 letters, so it gets its own one-percent draw.
    if (random.below(100) == 0) {
        return static_cast<char>(upper ? 0xA8 : 0xB8);
    }
    return static_cast<char>((upper ? 0xC0 : 0xE0) + random.below(32));
}

std::string_view Country(SplitMix64& random) {
    const std::uint32_t roll = random.below(100);
    if (roll < 10) {
        return "ALL";
    }
    if (roll < 20) {
        return kGeneratedDefaultCountry;
    }
    return kOtherCountries[random.below(kOtherCountries.size())];
}

void AppendTwoDigits(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

void AppendYear(std::string& out, SplitMix64& random, std::uint32_t blankShare, int from,
                int span) {
    // One roll picks the kind. With a blankShare of 40, rolls 0 to 39 give blanks, 40 to 43 give
    // 0000 and the rest a year; from 1900 with span 126 that is 1900 to 2025. Each kind is four
    // characters wide.
    const std::uint32_t roll = random.below(100);
    if (roll < blankShare) {
        out += "    ";
    } else if (roll < blankShare + 4) {
        out += "0000";
    } else {
        out += std::to_string(from + static_cast<int>(random.below(span)));
    }
}

// 1 to 30 bytes of Cyrillic words, no blank at either end; now and then in capitals.
void AppendName(std::string& out, SplitMix64& random) {
    const std::size_t length = 1 + random.below(30);
    const bool capitals = random.chance(5);
    std::string name;
    while (name.size() < length) {
        if (!name.empty()) {
            name += ' ';
        }
        const std::uint32_t wordLength = 2 + random.below(9);
        for (std::uint32_t i = 0; i < wordLength; ++i) {
            name += CyrillicLetter(random, capitals || i == 0);
        }
    }
    // The last word usually overshoots, and the cut may fall right after a separator. Separators
    // are single and the name starts with a letter, so removing one blank is enough and never
    // empties it.
    name.resize(length);
    if (name.back() == ' ') {
        name.pop_back();
    }
    out += name;
}

void AppendRecord(std::string& out, SplitMix64& random) {
    const int month = 1 + static_cast<int>(random.below(12));
    const int day = 1 + static_cast<int>(random.below(kDaysInMonth[month - 1]));
    AppendTwoDigits(out, month);
    out += ' ';
    AppendTwoDigits(out, day);
    out += ' ';
    out += Country(random);
    out += ' ';
    out += random.chance(20) ? '1' : '0';
    out += ' ';
    AppendYear(out, random, 40, 1900, 126);
    out += ' ';
    AppendYear(out, random, 85, 1950, 81);
    out += ' ';
    AppendName(out, random);
    out += "\r\n";
}

// Blank to the file's reader: empty, spaces only, or a stray tab.
void AppendBlankLine(std::string& out, SplitMix64& random) {
    const std::uint32_t roll = random.below(100);
    out += roll < 60 ? "" : roll < 85 ? "   " : "\t";
    out += "\r\n";
}

} // namespace

std::string GenerateFileBytes(const GenerateOptions& options, GenerateResult* result) {
    // At 100 percent the blank-line loop below would never end, and the reserve would divide by
    // zero.
    if (options.blankPercent >= 100) {
        throw std::invalid_argument("the blank line share must be below 100 percent");
    }
    SplitMix64 random(options.seed);
    GenerateResult counts;
    std::string out;
    // An estimate of 44 bytes a line, scaled up for blank lines: 1000 records at 50 percent
    // reserve 88016 bytes. A low guess costs only a reallocation.
    out.reserve(options.records * 44 * 100 / (100 - options.blankPercent) + 16);
    out += kGeneratedDefaultCountry;
    out += "\r\n";
    for (std::uint64_t i = 0; i < options.records; ++i) {
        // Geometric: blankPercent of all lines after line 0 are blank, some in runs.
        while (random.chance(options.blankPercent)) {
            AppendBlankLine(out, random);
            ++counts.blankLines;
        }
        AppendRecord(out, random);
    }
    counts.records = options.records;
    counts.bytes = out.size();
    if (result != nullptr) {
        *result = counts;
    }
    return out;
}

GenerateResult GenerateFile(const GenerateOptions& options, const std::filesystem::path& path) {
    GenerateResult result;
    const std::string bytes = GenerateFileBytes(options, &result);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the single test after it catches a failed open, write or
    // flush.
    file.close();
    if (!file) {
        throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
    }
    return result;
}

} // namespace tavorin::bench
