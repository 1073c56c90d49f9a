/*
 * Checks how the data file is located: ExecutablePath gives the absolute path of the running
 * program, and DataFileFor replaces its last component with Tavorin.txt.
 */
#include "model/file/data_file.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

namespace fs = std::filesystem;

TEST(DataFileFor, IsTavorinTxtBesideTheExecutableWhateverItsName) {
    const struct {
        fs::path executable;
        fs::path dataFile;
    } cases[] = {
        {"/opt/tavorin/Tavorin", "/opt/tavorin/Tavorin.txt"},
        {"/usr/local/bin/tavorin-dev", "/usr/local/bin/Tavorin.txt"},
        {"/home/u/a b/\xD0\xA2\xD0\xB0\xD0\xB2", "/home/u/a b/Tavorin.txt"},
        {"/Tavorin", "/Tavorin.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DataFileFor(c.executable), c.dataFile) << c.executable;
    }
}

// The kernel's link names this test program, whatever argv[0] says.
TEST(ExecutablePath, IsTheRunningProgramNotArgv0) {
    const fs::path running = fs::canonical("/proc/self/exe");
    // A relative path to another place, an empty string and null: a result built from argv0 could
    // not equal the canonical path in these cases.
    for (const char* argv0 : {"elsewhere/Tavorin", "", static_cast<const char*>(nullptr)}) {
        const fs::path path = ExecutablePath(argv0);
        EXPECT_TRUE(path.is_absolute()) << path;
        EXPECT_EQ(path, running);
    }
}

} // namespace
} // namespace tavorin
