// A save whose write stops short (a file-size limit on the saving process)
// reports "Stream write error" and leaves the old file byte for byte.

#include "bench/generator.h"
#include "tests/reliability/child_process.h"
#include "tests/reliability/scratch.h"

#include <gtest/gtest.h>
#include <string>

namespace tavorin::testing {
namespace {

struct LimitCase {
    const char* name;
    double shareOfFile; // the limit as a share of the saved file's size
    long long extraBytes;
    bool saves;
};

void PrintTo(const LimitCase& param, std::ostream* out) {
    *out << param.name;
}

class ShortWrite : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ShortWrite, KeepsTheOldFileWhole) {
    ScratchDir dir;
    bench::GenerateOptions options;
    options.records = 3000;
    const std::string old = bench::GenerateFileBytes(options);
    WriteBytes(dir.file(), old);
    // Without blank lines the sorted file is exactly as long as the generated one.
    const rlim_t size = old.size();
    const auto limit = static_cast<rlim_t>(
        static_cast<long long>(GetParam().shareOfFile * static_cast<double>(size)) +
        GetParam().extraBytes);

    const ChildResult result = RunProgram({TAVORIN_BENCH_PATH, "save", dir.file().string()},
                                          {.fileSize = limit, .unprivileged = false});

    if (GetParam().saves) {
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(ReadBytes(dir.file()).size(), old.size());
        EXPECT_NE(ReadBytes(dir.file()), old) << "the file was not sorted";
    } else {
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "Stream write error\n");
        EXPECT_EQ(ReadBytes(dir.file()), old);
    }
    EXPECT_EQ(StrayEntries(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Limits, ShortWrite,
                         ::testing::Values(LimitCase{"NothingFits", 0.0, 0, false},
                                           LimitCase{"OneByte", 0.0, 1, false},
                                           LimitCase{"Half", 0.5, 0, false},
                                           LimitCase{"AllButOneByte", 1.0, -1, false},
                                           LimitCase{"ExactlyEnough", 1.0, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavorin::testing
