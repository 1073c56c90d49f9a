// Many tavorin-cli runs adding to one Tavorin.txt at the same moment: each
// loads the file, plans its record against it and saves. Every run must see
// the ones before it, so every record is in the file afterwards and no run
// is refused because the file changed under it.

#include "tests/reliability/child_process.h"
#include "tests/reliability/scratch.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tavorin::testing {
namespace {

constexpr int kWriters = 30;
constexpr int kFirstYear = 2001;

// One run: Радуница of `year` alone, so that every run adds a record of its own.
std::vector<std::string> SeriesOfYear(const std::filesystem::path& file, int year) {
    return {TAVORIN_CLI_PATH,
            "series",
            "pascha+9",
            "--name",
            "Радуница",
            "--country",
            "BLR",
            "--day-off",
            "--from",
            std::to_string(year),
            "--to",
            std::to_string(year),
            "--file",
            file.string()};
}

// The years of the file's records ("MM DD BLR 1 YYYY YYYY Радуница").
std::multiset<int> YearsInFile(const std::filesystem::path& file) {
    std::multiset<int> years;
    std::istringstream lines(ReadBytes(file));
    std::string line;
    std::getline(lines, line); // the default country
    while (std::getline(lines, line)) {
        years.insert(std::stoi(line.substr(12, 4)));
    }
    return years;
}

TEST(ManyWriters, EveryRunAtOnceAddsItsRecord) {
    ScratchDir dir;
    WriteBytes(dir.file(), "BLR\r\n");
    std::vector<std::vector<std::string>> runs;
    std::multiset<int> expected;
    for (int year = kFirstYear; year < kFirstYear + kWriters; ++year) {
        runs.push_back(SeriesOfYear(dir.file(), year));
        expected.insert(year);
    }
    const std::vector<ChildResult> results = RunProgramsTogether(runs);
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].exitCode, 0) << "run " << i << ": " << results[i].err;
        EXPECT_NE(results[i].out.find("Добавлено событий: 1\n"), std::string::npos)
            << "run " << i << ": " << results[i].out;
    }
    EXPECT_EQ(YearsInFile(dir.file()), expected);
}

} // namespace
} // namespace tavorin::testing
