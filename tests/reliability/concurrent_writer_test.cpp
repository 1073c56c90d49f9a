// Another program rewrites Tavorin.txt over and over while the editor saves.
// What can be shown: once the other program has written a version the
// document never saw, no save of the document goes through and its version
// stays in the file, however the saves and the writes interleave; told to
// overwrite the version found once the other program is done, the save writes.
// (A write of a program that takes no writer lock and lands between a save's
// last look and its rename, microseconds apart, would be lost; no test can aim
// at that window from outside. Another Tavorin waits for the save's lock:
// many_writers_test.cpp.)

#include "model/file/file_io.h"
#include "model/view/document.h"
#include "tests/reliability/child_process.h"
#include "tests/reliability/scratch.h"

#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tavorin::testing {
namespace {

// One version of the other program's file. The document's own is "AAAAAA":
// no mix of two numbered versions can look like it.
std::string Version(const std::string& tag) {
    return "RUS\r\n01 01 ALL 0           v" + tag + "\r\n";
}

std::string Numbered(unsigned number) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%06u", number % 1000000);
    return Version(tag);
}

// The other program, ending only when killed: in place with the old
// modification time put back, or as a new file renamed over the old one.
[[noreturn]] void RewriteForever(const std::filesystem::path& file, bool inPlace) {
    struct stat original {};
    ::stat(file.c_str(), &original);
    const timespec times[2] = {original.st_mtim, original.st_mtim};
    const std::string spare = file.string() + ".other";
    for (unsigned number = 1;; ++number) {
        const std::string bytes = Numbered(number);
        const std::string& path = inPlace ? file.string() : spare;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), 0);
            ::close(fd);
            ::utimensat(AT_FDCWD, path.c_str(), times, 0);
            if (!inPlace) {
                ::rename(spare.c_str(), file.c_str());
            }
        }
    }
}

constexpr int kAttempts = 100;

// Stops the other program however the test ends.
class WriterProcess {
public:
    WriterProcess(const std::filesystem::path& file, bool inPlace) : pid_(::fork()) {
        if (pid_ == 0) {
            RewriteForever(file, inPlace);
        }
    }
    ~WriterProcess() { stop(); }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;
    bool started() const { return pid_ > 0; }
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            WaitForExit(pid_);
            pid_ = -1;
        }
    }

private:
    pid_t pid_;
};

class ConcurrentWriter : public ::testing::TestWithParam<bool> {};

TEST_P(ConcurrentWriter, NoSaveGoesThroughWhileTheFileIsNotTheDocuments) {
    const bool inPlace = GetParam();
    ScratchDir dir;
    const std::string mine = Version("AAAAAA");
    WriteBytes(dir.file(), mine);
    Document document(dir.file());
    document.load();
    document.addLine("05 09 ALL 1 1945      Victory");

    WriterProcess writer(dir.file(), inPlace);
    ASSERT_TRUE(writer.started());
    while (ReadBytes(dir.file()) == mine) {
        ::sched_yield(); // until the other program has written once
    }
    int refused = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        try {
            document.save("RUS");
        } catch (const FileChangedError&) {
            ++refused;
        }
        const std::string now = ReadBytes(dir.file());
        ASSERT_EQ(now.find("Victory"), std::string::npos) << "attempt " << attempt;
    }
    writer.stop();
    EXPECT_EQ(refused, kAttempts);
    EXPECT_TRUE(document.dirty());

    FileSnapshot found;
    try {
        document.save("RUS");
        ADD_FAILURE() << "the other program's last version was overwritten unasked";
    } catch (const FileChangedError& error) {
        found = error.found();
    }
    document.saveOver("RUS", found);
    EXPECT_NE(ReadBytes(dir.file()).find("Victory"), std::string::npos);
    std::filesystem::remove(dir.file().string() + ".other");
    EXPECT_TRUE(StrayEntries(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Writers, ConcurrentWriter, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "InPlace" : "ByRename"; });

} // namespace
} // namespace tavorin::testing
