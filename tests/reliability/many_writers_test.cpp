// Many tavorin-cli runs adding to one Tavorin.txt at the same moment: each
// loads the file, plans its record against it and saves. Every run must see
// the ones before it, so every record is in the file afterwards and no run
// is refused because the file changed under it.

#include "model/file/event_list.h"
#include "model/file/writer_lock.h"
#include "tests/reliability/child_process.h"
#include "tests/reliability/scratch.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <thread>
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

// A run that finds the file's lock taken for longer than it waits writes
// nothing and says why.
TEST(ManyWriters, RunThatCannotGetTheLockExitsOneAndWritesNothing) {
    ScratchDir dir;
    WriteBytes(dir.file(), "BLR\r\n");
    const WriterLock held(dir.file());
    const auto start = std::chrono::steady_clock::now();
    const ChildResult result = RunProgram(SeriesOfYear(dir.file(), kFirstYear));
    EXPECT_GE(std::chrono::steady_clock::now() - start, kWriterLockWait);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "tavorin-cli: Файл «" + dir.file().string() +
                              "» занят: его записывает другая программа. Ничего не записано; "
                              "попробуйте ещё раз позже.\n");
    EXPECT_EQ(ReadBytes(dir.file()), "BLR\r\n");
    EXPECT_EQ(StrayEntries(dir.path()), std::vector<std::string>{});
}

// A run started while another writer is between its load and its save waits
// for it and builds on what it saved: neither is refused, both records stay.
TEST(ManyWriters, RunWaitsForTheWriterBeforeItAndReadsItsSave) {
    ScratchDir dir;
    WriteBytes(dir.file(), "BLR\r\n");
    std::promise<void> taken;
    std::string otherError;
    std::thread other([&] {
        const WriterLock lock(dir.file());
        FileSnapshot read;
        EventList list = ReadFile(dir.file(), read);
        taken.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        list.append("05 09 BLR 1 1945      Victory");
        try {
            SaveEvents(list, dir.file(), "BLR", read); // refused had the run saved meanwhile
        } catch (const FileError& error) {
            otherError = error.what();
        }
    });
    taken.get_future().wait();
    const ChildResult result = RunProgram(SeriesOfYear(dir.file(), kFirstYear));
    other.join();
    EXPECT_EQ(otherError, "");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(YearsInFile(dir.file()), (std::multiset<int>{1945, kFirstYear}));
}

} // namespace
} // namespace tavorin::testing
