#pragma once
// Realistic Tavorin.txt files of any size for benchmarks and scripted checks:
// a country line, then records in random order with blank lines between them.
// The same seed gives the same bytes on every machine and library version.

#include <cstdint>
#include <filesystem>
#include <string>

namespace tavorin::bench {

// splitmix64: tiny, fast and fully specified, unlike the std distributions.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // Uniform enough in [0, bound) for test data (bound > 0).
    std::uint32_t below(std::uint32_t bound);
    bool chance(std::uint32_t percent) { return below(100) < percent; }

private:
    std::uint64_t state_;
};

struct GenerateOptions {
    std::uint64_t records = 0;
    std::uint64_t seed = 1;
    std::uint32_t blankPercent = 0; // share of blank lines among the lines after line 0, < 100
};

struct GenerateResult {
    std::uint64_t records = 0;
    std::uint64_t blankLines = 0;
    std::uint64_t bytes = 0;
};

// The country in line 0: the default view holds its records and the "ALL" ones,
// about a fifth of the file.
inline constexpr const char* kGeneratedDefaultCountry = "RUS";

// The whole file, CR LF after every line.
std::string GenerateFileBytes(const GenerateOptions& options, GenerateResult* result = nullptr);

// Writes GenerateFileBytes to `path`; throws std::runtime_error when it cannot.
GenerateResult GenerateFile(const GenerateOptions& options, const std::filesystem::path& path);

} // namespace tavorin::bench
