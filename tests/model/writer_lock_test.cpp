// The writer lock: one writer at a time for a data file, waited for a
// bounded time; the lock file is made safely and refused when it is not one.
// Another writer is another thread here (the lock is the thread's); the
// reliability tests have other processes.

#include "model/base/errors.h"
#include "model/file/file_io.h"
#include "model/file/writer_lock.h"
#include "model/view/document.h"
#include "tests/model/test_files.h"

#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tavorin {
namespace {

namespace fs = std::filesystem;
using test::DataFileTest;
using test::ReadBytes;

constexpr std::chrono::milliseconds kShortWait{200};

const std::string kOnDisk = "RUS\r\n01 07 RUS 1 1991      Xmas\r\n";
// What another writer saves while it holds the lock.
const std::string kOthers =
    "RUS\r\n01 07 RUS 1 1991      Xmas\r\n05 09 ALL 1 1945      Victory\r\n";

std::string BusyMessage(const fs::path& file) {
    return "Файл «" + file.string() +
           "» занят: его записывает другая программа. Ничего не записано; попробуйте ещё раз "
           "позже.";
}

// What taking the lock on another thread ends with: "" once taken, else the error.
std::string TakeOnAnotherThread(const fs::path& file) {
    return std::async(std::launch::async,
                      [&] {
                          try {
                              const WriterLock lock(file, kShortWait);
                              return std::string(lock.held() ? "" : "not held");
                          } catch (const FileError& error) {
                              return std::string(error.what());
                          }
                      })
        .get();
}

// Another writer on a thread of its own: it takes the lock, lets the test go
// on, and after a pause saves kOthers and lets the lock go.
class OtherWriter {
public:
    explicit OtherWriter(const fs::path& file)
        : thread_([this, file] {
              const WriterLock lock(file);
              taken_.set_value();
              std::this_thread::sleep_for(std::chrono::milliseconds(150));
              WriteFileAtomically(file, kOthers);
          }) {
        taken_.get_future().wait();
    }
    ~OtherWriter() { thread_.join(); }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;

private:
    std::promise<void> taken_;
    std::thread thread_;
};

class WriterLockTest : public DataFileTest {};

TEST_F(WriterLockTest, OneHolderAtATimeAcrossReplacementsOfTheFile) {
    writeFile(kOnDisk);
    {
        const WriterLock lock(file());
        ASSERT_TRUE(lock.held());
        EXPECT_TRUE(fs::is_regular_file(folder_ / ".Tavorin.txt.lock"));
        EXPECT_EQ(TakeOnAnotherThread(file()), BusyMessage(file()));

        // The file replaced by a rename (this thread's save shares the lock):
        // the lock is still the one the other thread waits for.
        EventList list = ReadFile(file());
        SaveEvents(list, file(), "ALL");
        EXPECT_EQ(ReadBytes(file()).substr(0, 5), "ALL\r\n");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(TakeOnAnotherThread(file()), BusyMessage(file()));
        EXPECT_GE(std::chrono::steady_clock::now() - start, kShortWait);
    }
    EXPECT_EQ(TakeOnAnotherThread(file()), "");
}

TEST_F(WriterLockTest, LinksToOneFileShareItsLock) {
    writeFile(kOnDisk);
    const fs::path link = folder_ / "link.txt";
    fs::create_symlink("Tavorin.txt", link);
    EXPECT_EQ(WriterLockFile(link), folder_ / ".Tavorin.txt.lock");
    const WriterLock lock(link);
    EXPECT_EQ(TakeOnAnotherThread(file()), BusyMessage(file()));
}

// What stands where the lock file goes, and the reason it is refused with.
struct InTheWay {
    const char* name;
    std::function<void(const fs::path& lockFile, const fs::path& elsewhere)> make;
    int error;
};

void PrintTo(const InTheWay& param, std::ostream* out) {
    *out << param.name;
}

class LockFileInTheWay : public DataFileTest, public ::testing::WithParamInterface<InTheWay> {};

TEST_P(LockFileInTheWay, IsRefusedAndNothingIsMadeElsewhere) {
    writeFile(kOnDisk);
    const fs::path lockFile = folder_ / ".Tavorin.txt.lock";
    const fs::path elsewhere = folder_ / "elsewhere";
    GetParam().make(lockFile, elsewhere);
    try {
        const WriterLock lock(file());
        ADD_FAILURE() << "locked through " << GetParam().name;
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + lockFile.string() + "\". " +
                                                 SystemErrorText(GetParam().error));
    }
    EventList list = ReadFile(file());
    EXPECT_THROW(SaveEvents(list, file(), "ALL"), FileError);
    EXPECT_EQ(fileBytes(), kOnDisk);
    EXPECT_FALSE(fs::exists(elsewhere));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockFileInTheWay,
    ::testing::Values(
        InTheWay{"SymbolicLink",
                 [](const fs::path& lock, const fs::path& elsewhere) {
                     fs::create_symlink(elsewhere, lock); // dangling: opening would create it
                 },
                 ELOOP},
        InTheWay{"Folder",
                 [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }, EISDIR},
        InTheWay{"Pipe",
                 [](const fs::path& lock, const fs::path&) {
                     ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0);
                 },
                 EINVAL}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WriterLockTest, NewLockFileGetsNoMoreThanTheListsBits) {
    const mode_t oldMask = ::umask(022);
    for (const auto& [list, lock] :
         {std::pair<mode_t, mode_t>{0640, 0640}, {0600, 0600}, {0000, 0400}, {0666, 0644}}) {
        SCOPED_TRACE(list);
        writeFile(kOnDisk);
        ASSERT_EQ(::chmod(file().c_str(), list), 0);
        { const WriterLock taken(file()); }
        struct stat info {};
        ASSERT_EQ(::stat((folder_ / ".Tavorin.txt.lock").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, lock);
        fs::remove(folder_ / ".Tavorin.txt.lock");
        fs::remove(file());
    }
    ::umask(oldMask);
}

// The editor's save waits for a writer that holds the lock, then sees its
// version and leaves it alone, rather than writing first and being overwritten.
TEST_F(WriterLockTest, SaveWaitsForTheWriterThenSeesItsChange) {
    writeFile(kOnDisk);
    Document document(file());
    document.load();
    document.addLine("12 12 RUS 1 1993      Day");
    {
        const OtherWriter other(file());
        EXPECT_THROW(document.save("RUS"), FileChangedError);
    }
    EXPECT_EQ(fileBytes(), kOthers);
    EXPECT_TRUE(document.dirty());
}

// A missing file is created only while it is still missing: made meanwhile by
// a writer that held the lock, it is read.
TEST_F(WriterLockTest, MissingFileMadeByTheWriterMeanwhileIsRead) {
    std::vector<std::string> lines;
    {
        const OtherWriter other(file());
        const EventList list = ReadFile(file());
        for (const std::string_view line : list.lines()) {
            lines.emplace_back(line);
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"RUS", "01 07 RUS 1 1991      Xmas",
                                               "05 09 ALL 1 1945      Victory"}));
    EXPECT_EQ(fileBytes(), kOthers);
}

// A command holds the lock from its load to its save: another writer waits
// for all of it.
TEST_F(WriterLockTest, DocumentHoldsTheLockFromItsLoadOn) {
    writeFile(kOnDisk);
    Document document(file());
    document.holdWriterLock();
    document.load();
    EXPECT_EQ(TakeOnAnotherThread(file()), BusyMessage(file()));
    document.addLine("12 12 RUS 1 1993      Day");
    document.save("RUS");
    EXPECT_EQ(TakeOnAnotherThread(file()), BusyMessage(file()));
}

} // namespace
} // namespace tavorin
