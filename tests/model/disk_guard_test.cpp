// The changed-on-disk guard: a save refuses to overwrite a file that another
// program changed, replaced or removed since the document read or wrote it,
// and writes over it only when told to overwrite the version found.

#include "model/file/file_io.h"
#include "model/view/document.h"
#include "tests/model/test_files.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavorin {
namespace {

namespace fs = std::filesystem;
using test::DataFileTest;
using test::ReadBytes;
using test::WriteBytes;

const std::string kOnDisk = "RUS\r\n01 07 RUS 1 1991      Xmas\r\n";
const std::string kAdded = "05 09 ALL 1 1945      Victory";
// What the document writes: the added line sorted in below.
const std::string kSaved = "RUS\r\n01 07 RUS 1 1991      Xmas\r\n" + kAdded + "\r\n";

timespec ModifiedTime(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mtim;
}

void SetModifiedTime(const fs::path& path, timespec time) {
    const timespec times[2] = {time, time};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Rewrites the file where it is (same inode), as an editor saving in place does.
void OverwriteInPlace(const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(::close(fd), 0);
}

// Another program's ways to touch the file behind the document.
void SameSizeSameTime(const fs::path& file) {
    const timespec before = ModifiedTime(file);
    std::string bytes = ReadBytes(file);
    bytes[bytes.size() - 3] = 'X'; // "Xmas" becomes "XmaX"
    OverwriteInPlace(file, bytes);
    SetModifiedTime(file, before); // the time put back: only the bytes tell
}

void Grown(const fs::path& file) {
    const timespec before = ModifiedTime(file);
    OverwriteInPlace(file, ReadBytes(file) + "12 12 RUS 1 1993      Day\r\n");
    SetModifiedTime(file, before);
}

void ReplacedByRename(const fs::path& file) {
    // The very same bytes and time in a new file: still another file.
    const fs::path other = file.parent_path() / "other.txt";
    WriteBytes(other, ReadBytes(file));
    SetModifiedTime(other, ModifiedTime(file));
    fs::rename(other, file);
}

void Removed(const fs::path& file) {
    fs::remove(file);
}

void TouchedOnly(const fs::path& file) {
    timespec later = ModifiedTime(file);
    later.tv_sec += 3600;
    SetModifiedTime(file, later);
}

struct Change {
    const char* name;
    std::function<void(const fs::path&)> apply;
    bool refused;
};

const Change kChanges[] = {
    {"content changed, same size and time", SameSizeSameTime, true}, {"size changed", Grown, true},
    {"replaced by rename (new inode)", ReplacedByRename, true},      {"removed", Removed, true},
    {"touched only (time moved, bytes kept)", TouchedOnly, false},
};

class DiskGuardTest : public DataFileTest {
protected:
    void SetUp() override {
        writeFile(kOnDisk);
        document_.load();
        document_.addLine(kAdded);
    }

    // What the file held after the other program was done; empty when removed.
    std::string otherVersion() const { return fs::exists(file()) ? fileBytes() : std::string(); }
    // Nothing but the data file (if any): a refused save leaves no temporary file.
    void expectNoTemporaryFile() const {
        for (const std::string& name : folder_.entries()) {
            EXPECT_EQ(name, "Tavorin.txt");
        }
    }
    // The save is refused: the file keeps the other program's version byte for
    // byte, the document keeps its changes; the error names the file as found.
    FileSnapshot expectRefused(const std::function<void()>& save) {
        const std::string other = otherVersion();
        const bool existed = fs::exists(file());
        try {
            save();
            ADD_FAILURE() << "the save was not refused";
            return {};
        } catch (const FileChangedError& error) {
            EXPECT_EQ(otherVersion(), other);
            EXPECT_EQ(fs::exists(file()), existed);
            EXPECT_TRUE(document_.dirty());
            expectNoTemporaryFile();
            EXPECT_EQ(error.found(), SnapshotOf(file()));
            return error.found();
        }
    }

    Document document_{file()};
};

TEST_F(DiskGuardTest, UnchangedFileIsSaved) {
    document_.save("RUS");
    EXPECT_EQ(fileBytes(), kSaved);
    EXPECT_FALSE(document_.dirty());
}

// Each change in turn: refused, the other version stays, and overwriting the
// version found writes; or, for a touch, saved at once. Either way the next
// save asks nothing.
TEST_F(DiskGuardTest, ChangeBehindTheDocument) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.name);
        writeFile(kOnDisk);
        document_.load();
        document_.addLine(kAdded);
        change.apply(file());
        if (change.refused) {
            const FileSnapshot found = expectRefused([this] { document_.save("RUS"); });
            document_.saveOver("RUS", found);
        } else {
            document_.save("RUS");
        }
        EXPECT_EQ(fileBytes(), kSaved);
        EXPECT_FALSE(document_.dirty());
        document_.addLine("12 31 ALL 0           Eve");
        EXPECT_NO_THROW(document_.save("RUS"));
    }
}

TEST_F(DiskGuardTest, OwnSavesFollowEachOther) {
    document_.save("RUS");
    document_.addLine("12 31 ALL 0           Eve");
    document_.save("BLR"); // the file is the one written just now
    EXPECT_EQ(fileBytes().substr(0, 5), "BLR\r\n");
    document_.save("RUS"); // nothing changed at all: written again
    EXPECT_EQ(fileBytes().substr(0, 5), "RUS\r\n");
}

TEST_F(DiskGuardTest, ChangeAfterOwnSaveIsRefused) {
    document_.save("RUS");
    SameSizeSameTime(file());
    document_.addLine("12 31 ALL 0           Eve");
    expectRefused([this] { document_.save("RUS"); });
}

// Overwriting is agreed for the version found, not for whatever comes next.
TEST_F(DiskGuardTest, OverwriteOfAVersionChangedAgainIsRefusedAgain) {
    Grown(file());
    const FileSnapshot found = expectRefused([this] { document_.save("RUS"); });
    SameSizeSameTime(file());
    const FileSnapshot foundAgain = expectRefused([&] { document_.saveOver("RUS", found); });
    EXPECT_NE(foundAgain, found);
    document_.saveOver("RUS", foundAgain);
    EXPECT_EQ(fileBytes(), kSaved);
}

TEST_F(DiskGuardTest, OverwriteOfARemovedFileCreatesIt) {
    Removed(file());
    const FileSnapshot found = expectRefused([this] { document_.save("RUS"); });
    EXPECT_FALSE(found.exists);
    document_.saveOver("RUS", found);
    EXPECT_EQ(fileBytes(), kSaved);
}

TEST_F(DiskGuardTest, FileCreatedByTheReadIsTheDocumentsOwn) {
    fs::remove(file());
    Document document(file());
    document.load(); // creates the file empty
    document.addLine(kAdded);
    document.save("RUS");
    EXPECT_EQ(fileBytes(), "RUS\r\n" + kAdded + "\r\n");

    fs::remove(file());
    document.load();
    WriteBytes(file(), kOnDisk); // another program fills the new empty file
    document.addLine(kAdded);
    EXPECT_THROW(document.save("RUS"), FileChangedError);
    EXPECT_EQ(fileBytes(), kOnDisk);
}

TEST(FileSnapshot, RecordsTheFileAsItIs) {
    test::TempFolder folder;
    const fs::path file = folder / "Tavorin.txt";
    EXPECT_FALSE(SnapshotOf(file).exists);
    WriteBytes(file, kOnDisk);
    const FileSnapshot snapshot = SnapshotOf(file);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_TRUE(snapshot.exists);
    EXPECT_EQ(snapshot.inode, static_cast<std::uint64_t>(info.st_ino));
    EXPECT_EQ(snapshot.size, kOnDisk.size());
    EXPECT_EQ(snapshot.modifiedNanoseconds, info.st_mtim.tv_nsec);
    EXPECT_EQ(snapshot.hash, HashOf(kOnDisk));
    EXPECT_TRUE(FileStillHolds(file, snapshot));
}

TEST(ContentHash, SameBytesSameValueHoweverSplit) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) {
        bytes += static_cast<char>(i * 37 % 251);
    }
    const std::uint64_t whole = HashOf(bytes);
    for (const std::size_t piece : {1u, 3u, 7u, 31u, 32u, 33u, 64u, 999u}) {
        ContentHash hash;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            hash.add(std::string_view(bytes).substr(at, piece));
        }
        EXPECT_EQ(hash.value(), whole) << "pieces of " << piece;
    }
}

TEST(ContentHash, TellsNearlyEqualBytesApart) {
    // Every length around xxHash's short-input cases.
    for (std::size_t size = 0; size <= 70; ++size) {
        const std::string bytes(size, 'a');
        EXPECT_NE(HashOf(bytes), HashOf(bytes + 'a')) << size;
        for (std::size_t at = 0; at < size; ++at) {
            std::string changed = bytes;
            changed[at] = 'b';
            EXPECT_NE(HashOf(changed), HashOf(bytes)) << size << " at " << at;
        }
    }
    EXPECT_EQ(HashOf(""), 0x2D06800538D394C2ULL); // XXH3 of nothing, seed 0
}

} // namespace
} // namespace tavorin
