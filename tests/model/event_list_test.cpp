/*
 * Checks how a list of event lines is split from bytes, addressed by lasting handles, read from a
 * file and saved back. Splitting and handles are tested on lists built straight from bytes; the
 * two fixtures work on a real file, where a list is loaded, changed and saved, and then the file's
 * bytes, the list's lines and the folder's entries are compared. After a failed save the tests
 * look for the old bytes still in place and no temporary file beside them. Some tests change
 * settings of the whole process, such as the current folder or the umask, and put them back
 * themselves.
 */
#include "model/base/errors.h"
#include "model/file/event_list.h"
#include "tests/model/test_files.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavorin {
namespace {

using namespace std::string_literals;
using test::DataFileTest;
using test::ReadBytes;
using test::WriteBytes;

// Copies the lines out in the list's present order, without the removed ones, so that whole lists
// can be compared and the result outlives later changes to the list.
std::vector<std::string> Lines(const EventList& list) {
    const auto views = list.lines();
    return {views.begin(), views.end()};
}

// CR LF, a lone CR and a lone LF each end a line, while LF CR is two breaks with an empty line
// between them. A break at the very end starts no further line. NUL bytes, blanks and a byte order
// mark are ordinary content and stay in the line.
TEST(EventListSplit, LineBreaks) {
    const struct {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"a\r\r", {"a", ""}},
        {"\r\r\n", {"", ""}},
        {" x \r\n\tb", {" x ", "\tb"}},
        {"a\0b\nc\0"s, {"a\0b"s, "c\0"s}},
        {"\xEF\xBB\xBFRUS\r\n", {"\xEF\xBB\xBFRUS"}},
    };
    // Shifted by up to two blocks of sixteen bytes: breaks found a block at
    // a time, at every place in a block and across two blocks.
    for (const auto& c : cases) {
        // At shift 14 the bytes "a\r\n" put CR at offset 15 and LF at 16, so the pair lies across
        // a block border and must still count as one break.
        for (std::size_t shift = 0; shift <= 33; ++shift) {
            std::vector<std::string> lines = c.lines;
            // Empty input has no line to take the prefix, but the shifted bytes do form one, so an
            // empty line is put in for it.
            if (lines.empty()) {
                lines.emplace_back();
            }
            lines.front().insert(0, std::string(shift, 'x'));
            // Without a shift that extra line would be wrong: empty bytes give no lines, not one
            // empty line.
            if (shift == 0) {
                lines = c.lines;
            }
            EXPECT_EQ(Lines(EventList::FromBytes(std::string(shift, 'x') + c.bytes)), lines)
                << testing::PrintToString(c.bytes) << " shifted by " << shift;
        }
    }
}

// Handles are given in reading order from 0 and do not move when other lines go. Here "c" keeps 3
// after 1 and 2 are removed.
TEST(EventListLines, RemovedLinesLeaveOtherRefsValid) {
    EventList list = EventList::FromBytes("RUS\na\nb\nc\n");
    list.remove(1);
    list.remove(2);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.line(3), "c");
    EXPECT_FALSE(list.contains(1));
    EXPECT_TRUE(list.contains(3));
    // A new line takes the next unused handle, 4, and not the freed 1 or 2; otherwise an old
    // handle could come to mean another line.
    const LineRef added = list.append("d");
    EXPECT_EQ(added, 4u);
    list.replace(3, "C");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"RUS", "C", "d"}));
    list.remove(0);
    EXPECT_EQ(list.first(), 3u);
}

TEST(EventListLines, MissingLinesThrowListIndexError) {
    EventList list = EventList::FromBytes("RUS\na\n");
    list.remove(1);
    // Comparing with a std::string compares the text, not the pointers. ADD_FAILURE records a
    // missing error and lets the other calls be tried.
    const auto expectIndexError = [](auto&& action, const std::string& message) {
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const ListIndexError& error) {
            EXPECT_EQ(error.what(), message);
        }
    };
    // A removed handle and one never given out, 7, fail in the same way, and the message carries
    // the handle asked for.
    expectIndexError([&] { list.line(1); }, "List index out of bounds (1)");
    expectIndexError([&] { list.replace(7, "x"); }, "List index out of bounds (7)");
    expectIndexError([&] { list.remove(1); }, "List index out of bounds (1)");
    EXPECT_EQ(list.size(), 1u);
}

// The lines as the rule gives them, one byte at a time: the yardstick.
std::vector<std::string> LinesByTheRule(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] != '\r' && bytes[at] != '\n') {
            line += bytes[at];
            continue;
        }
        lines.push_back(line);
        line.clear();
        // The bound is tested before the next byte is read, so a CR at the very end is a break of
        // its own.
        if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') {
            ++at; // CR LF is one break
        }
    }
    // Bytes after the last break are a line only if there are some: "a\n" gives one line, "a\nb"
    // two.
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// Any mix of breaks, over more than a megabyte, comes out as the rule says.
TEST(EventListLines, RandomBreaksSplitAsTheRuleSays) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(11);
    const std::string alphabet = "ab \r\n";
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        std::string bytes(std::size_t{3} << 19, 'x');
        for (char& byte : bytes) {
            // Two of the five characters are breaks, so CR LF pairs, lone breaks and runs of empty
            // lines all come up often.
            byte = alphabet[random() % alphabet.size()];
        }
        EXPECT_EQ(Lines(EventList::FromBytes(bytes)), LinesByTheRule(bytes));
    }
}

// A line of 8 MB or more does not fit a slot of the index: it is kept apart,
// and the lines around it are as ever.
TEST(EventListLines, LineOfEightMegabytesOrMore) {
    // 9 << 20 is 9,437,184 bytes, past the limit of 8 MB. The short lines on both sides show that
    // their own places in the index are not disturbed.
    const std::string huge(std::size_t{9} << 20, 'h');
    EventList list = EventList::FromBytes("RUS\r\n" + huge + "\r\nafter\r\n");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"RUS", huge, "after"}));
    list.replace(2, "later");
    EXPECT_EQ(list.line(1).size(), huge.size());
    EXPECT_EQ(list.line(2), "later");
}

class ReadFileTest : public DataFileTest {};

// The list holds "ALL" although the new file has no bytes: the default line exists in memory only
// until a save writes it.
TEST_F(ReadFileTest, MissingFileIsCreatedEmpty) {
    const EventList list = ReadFile(file());
    EXPECT_EQ(Lines(list), std::vector<std::string>{"ALL"});
    ASSERT_TRUE(std::filesystem::is_regular_file(file()));
    EXPECT_EQ(std::filesystem::file_size(file()), 0u);
    EXPECT_EQ(folder_.entries(), std::vector<std::string>{"Tavorin.txt"});
}

// An existing empty file gets the same default, and reading does not write it back.
TEST_F(ReadFileTest, EmptyFileGivesAll) {
    writeFile("");
    EXPECT_EQ(Lines(ReadFile(file())), std::vector<std::string>{"ALL"});
    EXPECT_EQ(fileBytes(), "");
}

TEST_F(ReadFileTest, ReadsLinesUnchanged) {
    writeFile("RUS\n 01 01 ALL 0 1991 2000 x \n");
    EXPECT_EQ(Lines(ReadFile(file())),
              (std::vector<std::string>{"RUS", " 01 01 ALL 0 1991 2000 x "}));
}

// A file of ten megabytes comes out whole: records, a line of megabytes and a
// last line without a break.
TEST_F(ReadFileTest, LargeFileComesOutWhole) {
    const std::size_t size = std::size_t{10} << 20;
    const std::string record = "01 07 RUS 1 1991      Rozhdestvo";
    std::string bytes;
    std::vector<std::string> lines;
    while (bytes.size() < size / 4) {
        bytes += record + "\r\n";
        lines.push_back(record);
    }
    // This line brings the text up to half the size, its CR LF lying just beyond, and the next one
    // fills the rest exactly. Each is megabytes long but below the 8 MB that would keep it apart
    // from the index.
    lines.emplace_back(size / 2 - bytes.size(), 'a');
    bytes += lines.back() + "\r\n";
    lines.emplace_back(size - bytes.size(), 'b');
    bytes += lines.back();
    ASSERT_EQ(bytes.size(), size);
    writeFile(bytes);
    EXPECT_EQ(Lines(ReadFile(file())), lines);
}

// A folder under the file's name is reported as a failed creation, and it must survive the
// attempt.
TEST_F(ReadFileTest, FolderInTheWayCannotBeCreated) {
    std::filesystem::create_directory(file());
    try {
        ReadFile(file());
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.what(),
                  "Cannot create file \"" + file().string() + "\". " + std::strerror(EISDIR));
    }
    EXPECT_TRUE(std::filesystem::is_directory(file()));
    EXPECT_EQ(folder_.entries(), std::vector<std::string>{"Tavorin.txt"}) << "temporary file left";
}

TEST_F(ReadFileTest, UnopenableFileReportsWhy) {
    writeFile("x");
    // A path that runs through a file is a failed open with ENOTDIR, whereas the missing parent
    // folder in the next test is a failed creation with ENOENT.
    const auto path = file() / "Tavorin.txt"; // its parent is a file
    try {
        ReadFile(path);
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.what(),
                  "Cannot open file \"" + path.string() + "\". " + std::strerror(ENOTDIR));
    }
}

TEST_F(ReadFileTest, RelativePathIsReportedInFull) {
    const auto previous = std::filesystem::current_path();
    // The current folder belongs to the whole process, so the message is only stored here and
    // checked after the old folder is back. If nothing is thrown it stays empty and the comparison
    // fails.
    std::filesystem::current_path(folder_.path());
    std::string message;
    try {
        ReadFile("missing/Tavorin.txt");
    } catch (const FileError& error) {
        message = error.what();
    }
    std::filesystem::current_path(previous);
    EXPECT_EQ(message, "Cannot create file \"" + (folder_.path() / "missing/Tavorin.txt").string() +
                           "\". " + std::strerror(ENOENT));
}

class SaveEventsTest : public DataFileTest {
protected:
    // Goes through the disk, so that list and file start from the same content.
    EventList load(const std::string& bytes) {
        writeFile(bytes);
        return ReadFile(file());
    }
};

TEST_F(SaveEventsTest, WritesSortedLinesWithCrLf) {
    const struct {
        std::string name;
        std::string before;
        std::string selection;
        std::string after;
    } cases[] = {
        {"EmptyFile", "", "", "ALL\r\n"},
        {"SelectionReplacesFirstLine", "RUS\r\n01 01 ALL 0 1991      A\r\n", "BLR",
         "BLR\r\n01 01 ALL 0 1991      A\r\n"},
        {"EmptySelectionMeansAll", "RUS\n", "", "ALL\r\n"},
        {"LfOnlyComesBackCrLf", "RUS\n02 01 ALL 0      B\n01 01 ALL 0      A\n", "RUS",
         "RUS\r\n01 01 ALL 0      A\r\n02 01 ALL 0      B\r\n"},
        {"LowerCaseAmongUpperCase", "ALL\r\n05 01 UKR 0 x\r\n05 01 rus 0 x\r\n05 01 BLR 0 x\r\n",
         "ALL", "ALL\r\n05 01 BLR 0 x\r\n05 01 rus 0 x\r\n05 01 UKR 0 x\r\n"},
        {"NulBytesKept", "ALL\r\n02 01 a\0b\r\n01 01 c\0\r\n"s, "KAZ",
         "KAZ\r\n01 01 c\0\r\n02 01 a\0b\r\n"s},
        {"CountryFirstWhateverItsOrder", "ALL\r\n12 31 ALL\r\nzzz\r\n", "aaa",
         "aaa\r\n12 31 ALL\r\nzzz\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventList list = load(c.before);
        SaveEvents(list, file(), c.selection);
        EXPECT_EQ(fileBytes(), c.after);
        EXPECT_EQ(folder_.entries(), std::vector<std::string>{"Tavorin.txt"});
    }
}

TEST_F(SaveEventsTest, ListTakesTheSavedOrderAndRefsStay) {
    EventList list = load("ALL\r\n03 01 ALL c\r\n\r\n01 01 ALL a\r\n02 01 ALL b\r\n");
    std::vector<std::string> before;
    // Keeps the text under each handle as it was before the save; endRef is one past the last
    // handle.
    for (LineRef ref = 0; ref < list.endRef(); ++ref) {
        before.emplace_back(list.line(ref));
    }
    list.remove(2);
    const LineRef added = list.append("00 00 ALL new");
    SaveEvents(list, file(), "RUS");

    EXPECT_EQ(list.line(0), "RUS") << "line 0 takes the selection";
    for (LineRef ref : {1u, 3u, 4u}) {
        EXPECT_EQ(list.line(ref), before[ref]);
    }
    EXPECT_EQ(list.line(added), "00 00 ALL new");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"RUS", "00 00 ALL new", "01 01 ALL a",
                                                     "02 01 ALL b", "03 01 ALL c"}));
    // The save reorders the list itself but not the handles. The added line got 5, so the sorted
    // order reads 0, 5, 3, 4, 1.
    EXPECT_EQ(list.refs(), (std::vector<LineRef>{0, added, 3, 4, 1}));

    // A line removed before the save comes back under its handle, and the
    // next save puts it in its place.
    list.restore(2);
    EXPECT_EQ(list.line(2), "");
    list.remove(2);
    // The next save leaves this line out of the file. After restore the last save must put it back
    // between "00 00" and "02 01".
    list.remove(3);
    SaveEvents(list, file(), "RUS");
    list.restore(3);
    EXPECT_EQ(list.line(3), "01 01 ALL a");
    SaveEvents(list, file(), "RUS");
    EXPECT_EQ(fileBytes(), "RUS\r\n00 00 ALL new\r\n01 01 ALL a\r\n02 01 ALL b\r\n03 01 ALL c\r\n");
}

TEST_F(SaveEventsTest, ListWithoutLinesIsRefused) {
    EventList list = load("RUS\r\n");
    list.remove(0);
    try {
        SaveEvents(list, file(), "RUS");
        FAIL() << "no error";
    } catch (const ListIndexError& error) {
        EXPECT_STREQ(error.what(), "List index out of bounds (0)");
    }
    EXPECT_EQ(fileBytes(), "RUS\r\n");
}

// A list whose read failed may lack the file's records, so saving it would lose them. The refusal
// also leaves the list alone: the selection is not put in.
TEST_F(SaveEventsTest, ListOfAFailedReadIsRefused) {
    writeFile("RUS\r\n01 01 RUS 0      keep\r\n");
    EventList list;
    list.markReadFailed();
    list.append("02 02 ALL 0      added");
    EXPECT_THROW(SaveEvents(list, file(), "RUS"), FileError);
    EXPECT_EQ(fileBytes(), "RUS\r\n01 01 RUS 0      keep\r\n");
    EXPECT_EQ(Lines(list), std::vector<std::string>{"02 02 ALL 0      added"});
}

// Writing past the file size limit fails with EFBIG (the signal ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // SIGXFSZ ends the process by default, so it is ignored before the limit is lowered; the
        // write then returns an error instead.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        // Only the soft limit is lowered, because a process without privileges could not raise the
        // hard one again.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // The limit goes back first, so that no write can meet it with the old signal handling in
        // force.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(SaveEventsTest, FailedWriteLeavesTheOldFile) {
    const std::string old = "RUS\r\n01 01 ALL 0      A\r\n";
    EventList list = load(old);
    list.append(std::string(200, 'x'));
    {
        // The added line alone takes 200 bytes, so the new content cannot fit into 64. The limit
        // holds for every file the process writes, hence the narrow block.
        const FileSizeLimit limit(64);
        try {
            SaveEvents(list, file(), "BLR");
            FAIL() << "no error";
        } catch (const FileError& error) {
            EXPECT_STREQ(error.what(), "Stream write error");
        }
    }
    EXPECT_EQ(fileBytes(), old);
    EXPECT_EQ(folder_.entries(), std::vector<std::string>{"Tavorin.txt"});
    // The first line is still "RUS", not "BLR": the list takes the selection only if the save
    // succeeds.
    EXPECT_EQ(Lines(list),
              (std::vector<std::string>{"RUS", "01 01 ALL 0      A", std::string(200, 'x')}));
}

TEST_F(SaveEventsTest, FailedRenameReportsCannotCreate) {
    EventList list = load("RUS\r\n");
    std::filesystem::remove(file());
    // A file cannot be renamed onto a folder, so the save fails at its last step, after the new
    // content has been written elsewhere.
    std::filesystem::create_directories(file() / "inside");
    try {
        SaveEvents(list, file(), "RUS");
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_TRUE(std::string(error.what())
                        .starts_with("Cannot create file \"" + file().string() + "\". "))
            << error.what();
    }
    EXPECT_EQ(folder_.entries(), std::vector<std::string>{"Tavorin.txt"});
    EXPECT_TRUE(std::filesystem::is_directory(file() / "inside"));
    EXPECT_EQ(Lines(list), std::vector<std::string>{"RUS"});
}

// The save must replace the file the link leads to. Replacing the link itself would leave the
// target with the old lines and turn the link into a plain file.
TEST_F(SaveEventsTest, SymbolicLinkKeepsPointingAtTheReplacedTarget) {
    test::TempFolder elsewhere;
    const auto target = elsewhere / "real.txt";
    WriteBytes(target, "RUS\n");
    std::filesystem::permissions(target, std::filesystem::perms(0640));
    std::filesystem::create_symlink(target, file());

    EventList list = ReadFile(file());
    SaveEvents(list, file(), "UKR");

    EXPECT_TRUE(std::filesystem::is_symlink(file()));
    EXPECT_EQ(std::filesystem::read_symlink(file()), target);
    EXPECT_EQ(ReadBytes(target), "UKR\r\n");
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(elsewhere.entries(), std::vector<std::string>{"real.txt"});
}

TEST_F(SaveEventsTest, PermissionBitsAreKept) {
    EventList list = load("RUS\r\n");
    // The common umasks do not lead to 0604, so finding it afterwards shows that the old file's
    // bits were carried over.
    std::filesystem::permissions(file(), std::filesystem::perms(0604));
    SaveEvents(list, file(), "RUS");
    EXPECT_EQ(std::filesystem::status(file()).permissions(), std::filesystem::perms(0604));
}

// A file without a write bit is refused for every user, root included, whom
// the kernel would let write it: replacing it would undo the user's choice.
TEST_F(SaveEventsTest, FileWithoutAnyWriteBitIsRefused) {
    const std::string old = "RUS\r\n01 01 ALL 0      A\r\n";
    for (const unsigned mode : {0444u, 0400u, 0000u}) {
        SCOPED_TRACE(::testing::Message() << std::oct << mode);
        EventList list = load(old);
        std::filesystem::permissions(file(), std::filesystem::perms(mode));
        try {
            SaveEvents(list, file(), "BLR");
            ADD_FAILURE() << "saved over a read-only file";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot create file \"" + file().string() + "\". " + std::strerror(EACCES));
        }
        EXPECT_EQ(std::filesystem::status(file()).permissions(), std::filesystem::perms(mode));
        // Mode 0000 would keep an ordinary user from reading the file for the next check, and the
        // next round's load has to write it.
        std::filesystem::permissions(file(), std::filesystem::perms(0600));
        EXPECT_EQ(fileBytes(), old);
        EXPECT_EQ(folder_.entries(), std::vector<std::string>{"Tavorin.txt"});
    }
}

TEST_F(SaveEventsTest, WriteBitOfAnyoneLetsTheSaveThrough) {
    // One write bit each: the owner's, the group's, the others'. For an owner who is not root the
    // kernel looks at the owner's bits alone, so only 0200 gets past the test below.
    for (const unsigned mode : {0200u, 0464u, 0446u}) {
        SCOPED_TRACE(::testing::Message() << std::oct << mode);
        EventList list = load("RUS\r\n");
        std::filesystem::permissions(file(), std::filesystem::perms(mode));
        if (::access(file().c_str(), W_OK) != 0) {
            continue; // not root: the kernel refuses, as tested elsewhere
        }
        SaveEvents(list, file(), "BLR");
        std::filesystem::permissions(file(), std::filesystem::perms(0600));
        EXPECT_EQ(fileBytes(), "BLR\r\n");
    }
}

TEST_F(SaveEventsTest, NewFileFollowsTheUmask) {
    // A new file asks for 0666, and 027 takes away the group's write bit and all bits of the
    // others, leaving 0640. The umask is the process's own and is put back before the check.
    const mode_t previous = ::umask(027);
    ReadFile(file());
    ::umask(previous);
    EXPECT_EQ(std::filesystem::status(file()).permissions(), std::filesystem::perms(0640));
}

} // namespace
} // namespace tavorin
