#include "model/document.h"
#include "model/errors.h"
#include "tests/model/test_files.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

using test::DataFileTest;

std::vector<std::string> Lines(const Document& document) {
    const auto views = document.list().lines();
    return {views.begin(), views.end()};
}

class ReadAheadTest : public DataFileTest {};

// A read started ahead gives the next Read() exactly what a plain read gives,
// and only that one: the Read() after it reads the file again.
TEST_F(ReadAheadTest, NextReadTakesItsResult) {
    writeFile("RUS\r\n01 07 RUS 1 1991      X\r\n");
    Document ahead(file());
    ahead.ReadAhead();
    ahead.ReadAhead(); // a second call starts nothing new
    ahead.Read();
    Document plain(file());
    plain.Read();
    EXPECT_EQ(Lines(ahead), Lines(plain));
    EXPECT_EQ(Lines(ahead), (std::vector<std::string>{"RUS", "01 07 RUS 1 1991      X"}));

    writeFile("BLR\r\n");
    ahead.Read();
    EXPECT_EQ(Lines(ahead), std::vector<std::string>{"BLR"});
}

// What the read ahead found is what the guard of the next save compares with.
TEST_F(ReadAheadTest, SaveIsGuardedByTheFileAsReadAhead) {
    writeFile("RUS\r\n");
    Document document(file());
    document.ReadAhead();
    document.Read();
    document.addLine("01 07 RUS 1 1991      X");
    writeFile("BLR\r\n"); // another program, after the read
    EXPECT_THROW(document.Save("RUS"), FileChangedError);
    EXPECT_EQ(fileBytes(), "BLR\r\n");
}

// An error of the read ahead comes out of Read(), as a plain read's would:
// the list is the empty one that may never be saved.
TEST_F(ReadAheadTest, ErrorComesOutOfRead) {
    writeFile("x");
    Document document(file() / "Tavorin.txt"); // its folder is a file
    EXPECT_NO_THROW(document.ReadAhead());
    EXPECT_THROW(document.Read(), FileError);
    EXPECT_TRUE(document.list().readFailed());
}

} // namespace
} // namespace tavorin
