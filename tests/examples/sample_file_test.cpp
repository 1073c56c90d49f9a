// examples/Tavorin.txt is what a new user sees first: every record must be one
// the editor itself could have written, and the file must already be sorted.

#include "model/calendar/validation.h"
#include "model/file/event_line.h"
#include "model/file/event_list.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

namespace tavorin {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode so that line ends reach the comparison untouched; a file that cannot be
// opened gives an empty string.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SampleFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        dir_ = fs::temp_directory_path() / ("tavorin-sample-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        copy_ = dir_ / "Tavorin.txt";
        // The tests work on a copy because one of them saves over it; overwriting lets a copy left
        // by an interrupted run be replaced.
        fs::copy_file(TAVORIN_SAMPLE_FILE, copy_, fs::copy_options::overwrite_existing);
        original_ = ReadBytes(copy_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    fs::path copy_;
    std::string original_;
};

// Four spaces stand for no year. The size check is needed because the digit search alone would
// pass an empty or short text.
bool IsYearText(std::string_view year) {
    if (year == "    ") {
        return true;
    }
    return year.size() == 4 && year.find_first_not_of("0123456789") == std::string_view::npos;
}

// Month and day are counted from 1 in the line and from 0 in the entry, so 06 12 becomes month 5,
// day 11.
EventEntry EntryOf(const EventFields& fields) {
    EventEntry entry;
    entry.country = fields[Country];
    entry.name = fields[Name];
    entry.month = StrToInt(fields[Month]) - 1;
    entry.day = StrToInt(fields[Day]) - 1;
    entry.nonWorking = fields[NonWorking] == "1";
    entry.yearIntroduced = fields[YearIntroduced];
    entry.yearWithdrawn = fields[YearWithdrawn];
    return entry;
}

TEST_F(SampleFile, EveryRecordIsOneTheDialogAcceptsAndComposesBackUnchanged) {
    const EventList list = ReadFile(copy_);
    const auto lines = list.lines();
    // Stops the test before front() is called on an empty list, and makes sure the loop below
    // checks at least one record.
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(lines.front(), "RUS");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i) + ": " + std::string(lines[i]));
        const ParsedLine parsed = Parse(lines[i]);
        EXPECT_EQ(Compose(parsed.fields), lines[i]);
        EXPECT_EQ(ValidateEvent(EntryOf(parsed.fields)), std::nullopt);
        EXPECT_LE(parsed.fields[Name].size(), kMaxTypedName);
        // Checked on the raw text, since EntryOf turns any flag other than "1" into false and
        // would hide a stray value from ValidateEvent.
        EXPECT_TRUE(parsed.fields[NonWorking] == "0" || parsed.fields[NonWorking] == "1");
        EXPECT_TRUE(IsYearText(parsed.fields[YearIntroduced]));
        EXPECT_TRUE(IsYearText(parsed.fields[YearWithdrawn]));
    }
}

TEST_F(SampleFile, IsAlreadyInTheOrderASaveWrites) {
    EventList list = ReadFile(copy_);
    SaveEvents(list, copy_, "RUS");
    // Nothing was edited between reading and saving, so any byte that differs comes from the order
    // or form the save gives the lines.
    EXPECT_EQ(ReadBytes(copy_), original_);
}

TEST_F(SampleFile, CoversSeveralCountriesBothFlagsAndYearsOfChange) {
    const EventList list = ReadFile(copy_);
    const auto lines = list.lines();
    std::set<std::string> countries;
    std::set<std::string> flags;
    bool introduced = false;
    bool withdrawn = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const ParsedLine parsed = Parse(lines[i]);
        countries.insert(parsed.fields[Country]);
        flags.insert(parsed.fields[NonWorking]);
        introduced |= parsed.fields[YearIntroduced] != "    ";
        withdrawn |= parsed.fields[YearWithdrawn] != "    ";
    }
    // The match is exact: a sample record for another country fails here until its code is added.
    EXPECT_EQ(countries, (std::set<std::string>{"ALL", "BLR", "KAZ", "RUS", "UKR"}));
    EXPECT_EQ(flags, (std::set<std::string>{"0", "1"}));
    EXPECT_TRUE(introduced);
    EXPECT_TRUE(withdrawn);
}

} // namespace
} // namespace tavorin
