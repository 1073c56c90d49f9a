// Files and folders the user may not read or write, and a folder in the way:
// the exact error the user sees, the list kept in memory, the file untouched.

#include "model/base/errors.h"
#include "model/file/event_list.h"
#include "model/view/country_view.h"
#include "model/view/editing.h"
#include "tests/reliability/child_process.h"
#include "tests/reliability/scratch.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace tavorin::testing {
namespace {

namespace fs = std::filesystem;

// The message of the ModelError `action` throws, or "" when it succeeds.
std::string ErrorOf(const std::function<void()>& action) {
    // An exception that is not a ModelError passes through, so a failure of another kind fails the
    // test instead of being compared as a message.
    try {
        action();
    } catch (const ModelError& error) {
        return error.what();
    }
    return "";
}

std::string CannotOpen(const fs::path& file, int error) {
    return "Cannot open file \"" + file.string() + "\". " + std::strerror(error);
}

std::string CannotCreate(const fs::path& file, int error) {
    return "Cannot create file \"" + file.string() + "\". " + std::strerror(error);
}

// The country line and two records make three lines, which the line counts checked below build on.
const std::string kRecords = "RUS\r\n01 07 RUS 1           Christmas\r\n"
                             "05 09 ALL 1           Victory Day\r\n";

TEST(FolderNamedTavorinTxt, LoadAndSaveCannotCreateTheFile) {
    ScratchDir dir;
    fs::create_directory(dir.file());

    Document document(dir.file());

    // The name is taken by a folder, so the load is expected to fail as a failed creation, not as
    // a file that cannot be opened.
    CountryView view(document);
    EXPECT_EQ(ErrorOf([&] { view.LoadEvents("", 0); }), CannotCreate(dir.file(), EISDIR));

    // The list comes from bytes in memory, so the error can only be the save's own. Afterwards its
    // three lines must still be there and the folder in the way must be empty, with nothing
    // written into it.
    EventList list = EventList::FromBytes(kRecords);
    EXPECT_EQ(ErrorOf([&] { SaveEvents(list, dir.file(), "RUS"); }),
              CannotCreate(dir.file(), EISDIR));
    EXPECT_EQ(list.size(), 3u);
    EXPECT_TRUE(fs::is_directory(dir.file()));
    EXPECT_TRUE(fs::is_empty(dir.file()));
    EXPECT_EQ(StrayEntries(dir.path()), std::vector<std::string>{});
}

// What the unprivileged user's session ends with: the load's error, a new
// event added, the save's error, and the state kept in memory.
std::string LoadAddSave(const fs::path& file) {
    Document document(file);
    CountryView view(document);
    const std::string load = ErrorOf([&] { view.LoadEvents("", 0); });
    EventEntry entry;
    entry.country = "ALL";
    entry.name = "Test";
    entry.month = 0;
    entry.day = 0;
    static_cast<void>(ApplyEvent(view, ApplyMode::Add, entry)); // only the save's fate is told
    const std::string save = ErrorOf([&] { view.SaveEvents("RUS"); });
    return "load=" + load + "\nsave=" + save + "\ndirty=" + (view.dirty() ? "1" : "0") +
           "\nlines=" + std::to_string(view.list().size()) + "\n";
}

struct AccessCase {
    const char* name;
    fs::perms folder;
    std::optional<fs::perms> file; // none: no file
    std::function<std::string(const fs::path&)> loadError;
    std::function<std::string(const fs::path&)> saveError;
    // Counted after the add: the three lines of kRecords and the new event make 4, and after a
    // failed load the new event stands alone, 1.
    std::size_t linesInMemory;
};

// GoogleTest finds this by its name and argument types; without it a failure would show the case
// as raw bytes.
void PrintTo(const AccessCase& param, std::ostream* out) {
    *out << param.name;
}

class Unprivileged : public ::testing::TestWithParam<AccessCase> {};

TEST_P(Unprivileged, NothingIsLost) {
    if (!CanRunUnprivileged()) {
        GTEST_SKIP() << "needs root and a \"nobody\" user, or an unprivileged run";
    }
    const AccessCase& param = GetParam();
    ScratchDir dir;
    // The file comes first and the folder's rights last: in a closed folder an ordinary user could
    // no longer create the file.
    if (param.file) {
        WriteBytes(dir.file(), kRecords);
        fs::permissions(dir.file(), *param.file);
    }
    fs::permissions(dir.path(), param.folder);

    // Root passes over permission bits, so the session runs in a child without root's rights.
    const ChildResult result = RunInChild([&] { return LoadAddSave(dir.file()); },
                                          {.fileSize = std::nullopt, .unprivileged = true});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "load=" + param.loadError(dir.file()) +
                              "\nsave=" + param.saveError(dir.file()) +
                              "\ndirty=1\nlines=" + std::to_string(param.linesInMemory) + "\n");
    // The test itself may be running as an ordinary user, so it needs its rights back before it
    // can read the file; a file set to no rights at all gets only the read right added.
    fs::permissions(dir.path(), fs::perms::owner_all);
    if (param.file) {
        fs::permissions(dir.file(), fs::perms::owner_read, fs::perm_options::add);
        EXPECT_EQ(ReadBytes(dir.file()), kRecords);
    } else {
        EXPECT_FALSE(fs::exists(dir.file()));
    }
    EXPECT_EQ(StrayEntries(dir.path()), std::vector<std::string>{});
}

// A lock file the user may not open (left by another user with a private
// umask, say): the save is refused with its name, as a file is that cannot be
// opened, rather than made without the lock.
TEST(UnprivilegedLockFile, SaveIsRefusedAndTheFileKept) {
    if (!CanRunUnprivileged()) {
        GTEST_SKIP() << "needs root and a \"nobody\" user, or an unprivileged run";
    }
    ScratchDir dir;
    WriteBytes(dir.file(), kRecords);
    fs::permissions(dir.file(), fs::perms::all);
    const fs::path lockFile = dir.path() / ".Tavorin.txt.lock";
    WriteBytes(lockFile, "");
    fs::permissions(lockFile, fs::perms::none);
    fs::permissions(dir.path(), fs::perms::all);

    const ChildResult result = RunInChild([&] { return LoadAddSave(dir.file()); },
                                          {.fileSize = std::nullopt, .unprivileged = true});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "load=\nsave=" + CannotOpen(lockFile, EACCES) + "\ndirty=1\nlines=4\n");
    EXPECT_EQ(ReadBytes(dir.file()), kRecords);
    EXPECT_EQ(StrayEntries(dir.path()), std::vector<std::string>{});
}

const fs::perms kOpenFolder = fs::perms::all;
// Closed to everyone, the owner included, so the tests also hold when not run by root.
const fs::perms kClosedFolder = fs::perms::owner_read | fs::perms::owner_exec |
                                fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec;
// In an open folder a rename could replace even this file, so the expected refusal shows that the
// save heeds the file's own bits.
const fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

std::string NoError(const fs::path&) {
    return "";
}

std::string Refused(const fs::path& file) {
    return "Cannot save: the file \"" + file.string() +
           "\" could not be read, so saving would overwrite its records";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unprivileged,
    ::testing::Values(
        AccessCase{"UnreadableFile", kOpenFolder, fs::perms::none,
                   [](const fs::path& f) { return CannotOpen(f, EACCES); }, Refused, 1},
        AccessCase{"UnwritableFolder", kClosedFolder, kReadOnly | fs::perms::owner_write, NoError,
                   [](const fs::path& f) { return CannotCreate(f, EACCES); }, 4},
        AccessCase{"ReadOnlyFile", kOpenFolder, kReadOnly, NoError,
                   [](const fs::path& f) { return CannotCreate(f, EACCES); }, 4},
        AccessCase{"MissingFileInUnwritableFolder", kClosedFolder, std::nullopt,
                   [](const fs::path& f) { return CannotCreate(f, EACCES); }, Refused, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavorin::testing
