#include "model/calendar/validation.h"
#include "tests/model/entry_check_cases.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tavorin {

// A failed comparison shows the message as text rather than its bytes.
void PrintTo(const ValidationFailure& failure, std::ostream* out) {
    *out << "{focus " << static_cast<int>(failure.focus) << ", \"" << failure.message << "\", kind "
         << static_cast<int>(failure.kind) << "}";
}

namespace test {

// Test listings show the case's name rather than its bytes.
void PrintTo(const EntryCheckCase& c, std::ostream* out) {
    *out << c.name;
}

namespace {

class Validate : public ::testing::TestWithParam<EntryCheckCase> {};

TEST_P(Validate, ReportsTheFirstFailure) {
    EXPECT_EQ(ValidateEvent(EntryOf(GetParam())), FailureOf(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Entries, Validate, ::testing::ValuesIn(kEntryCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace test
} // namespace tavorin
