// Saves killed with SIGKILL at random moments: the file is always the whole old
// or the whole new content, and killed saves leave no temporary files behind
// once a save completes.

#include "bench/generator.h"
#include "tests/reliability/child_process.h"
#include "tests/reliability/scratch.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <signal.h>
#include <string>
#include <thread>

namespace tavorin::testing {
namespace {

using Clock = std::chrono::steady_clock;

// TAVORIN_KILL_ROUNDS raises the count for a longer run by hand.
int Rounds() {
    const char* asked = std::getenv("TAVORIN_KILL_ROUNDS");
    return asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 30;
}

// Runs a save to completion; how long it took.
Clock::duration CompleteSave(const std::filesystem::path& file, const std::string& country) {
    const auto start = Clock::now();
    const ChildResult result = RunProgram({TAVORIN_BENCH_PATH, "save", file.string(), country});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return Clock::now() - start;
}

TEST(KilledSave, LeavesTheWholeOldOrTheWholeNewFile) {
    ScratchDir dir;
    ScratchDir reference;
    bench::GenerateOptions options;
    options.records = 20000;
    options.blankPercent = 5;
    WriteBytes(dir.file(), bench::GenerateFileBytes(options));

    bench::SplitMix64 random(2024);
    int keptOld = 0;
    int becameNew = 0;
    int killedWhileWriting = 0;
    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round) {
        const std::string old = ReadBytes(dir.file());
        // A country other than the file's own changes the file on every save.
        const std::string country = old.starts_with("UKR") ? "RUS" : "UKR";
        WriteBytes(reference.file(), old);
        const auto saveTime = CompleteSave(reference.file(), country);
        const std::string saved = ReadBytes(reference.file());
        ASSERT_TRUE(saved != old) << "round " << round << ": the save changed nothing";

        const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(saveTime) *
                           random.below(120) / 100;
        const pid_t pid = StartProgram({TAVORIN_BENCH_PATH, "save", dir.file().string(), country});
        std::this_thread::sleep_for(delay);
        kill(pid, SIGKILL);
        WaitForExit(pid);

        const std::string now = ReadBytes(dir.file());
        if (now == old) {
            ++keptOld;
        } else {
            ASSERT_EQ(now.size(), saved.size()) << "round " << round << ": a torn file";
            ASSERT_TRUE(now == saved) << "round " << round << ": neither the old nor the new file";
            ++becameNew;
        }
        // Only the killed save's own temporary file may be left; earlier ones are gone.
        const std::size_t stray = StrayEntries(dir.path()).size();
        ASSERT_LE(stray, 1u) << "round " << round;
        killedWhileWriting += static_cast<int>(stray);
    }
    CompleteSave(dir.file(), "ALL");
    EXPECT_EQ(StrayEntries(dir.path()), std::vector<std::string>{});
    std::cout << "rounds=" << rounds << " old=" << keptOld << " new=" << becameNew
              << " killed-while-writing=" << killedWhileWriting << '\n';
}

} // namespace
} // namespace tavorin::testing
