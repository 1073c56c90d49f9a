// Parse against the plain restatement of the column layout: every field, the
// row key, the month number, and which field's conversion fails.

#include "fuzz/reference.h"
#include "model/base/cp1251.h"
#include "model/base/errors.h"
#include "model/file/event_line.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace tavorin::fuzz;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::string NotAnInteger(std::string_view text) {
    return "'" + tavorin::Cp1251ToUtf8(text) + "' is not a valid integer value";
}

std::string_view YearShown(std::string_view year) {
    return year == "0000" ? std::string_view{} : year;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::string_view text = ReferenceTrim(line);
    const std::string_view month = ReferenceColumn(text, 1, 2);
    const std::string_view day = ReferenceColumn(text, 4, 2);
    const auto monthNumber = ReferenceStrToInt(month);
    const auto dayNumber = ReferenceStrToInt(ReferenceTrim(day));

    tavorin::ParsedLine parsed;
    try {
        parsed = tavorin::Parse(line);
    } catch (const tavorin::ConversionError& error) {
        // The month is converted first, then the day (trimmed).
        Check(!monthNumber || !dayNumber);
        // what() ends at a NUL byte of the text, as any C string would.
        const std::string message =
            !monthNumber ? NotAnInteger(month) : NotAnInteger(ReferenceTrim(day));
        Check(std::string_view(error.what()) == message.c_str());
        return 0;
    }
    Check(monthNumber && dayNumber);
    Check(parsed.monthNumber == *monthNumber);
    Check(parsed.key ==
          std::string(month) + std::string(day) + std::string(ReferenceColumn(text, 7, 3)));
    using tavorin::Field;
    const auto& fields = parsed.fields;
    Check(fields[Field::Month] == (*monthNumber == 0 ? "00" : month));
    Check(fields[Field::Day] == (*dayNumber == 0 ? "00" : day));
    Check(fields[Field::Country] == ReferenceColumn(text, 7, 3));
    Check(fields[Field::NonWorking] == ReferenceColumn(text, 11, 1));
    Check(fields[Field::YearIntroduced] == YearShown(ReferenceColumn(text, 13, 4)));
    Check(fields[Field::YearWithdrawn] == YearShown(ReferenceColumn(text, 18, 4)));
    Check(fields[Field::Name] == ReferenceColumn(text, 23, 50));
    return 0;
}
