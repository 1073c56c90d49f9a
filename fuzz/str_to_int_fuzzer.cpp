// StrToInt against the plain restatement of the integer rule: the same value,
// or the same error with the text exactly as given.

#include "fuzz/reference.h"
#include "model/base/cp1251.h"
#include "model/base/errors.h"
#include "model/file/event_line.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto expected = tavorin::fuzz::ReferenceStrToInt(text);
    try {
        const std::int32_t value = tavorin::StrToInt(text);
        if (!expected || *expected != value) {
            std::abort(); // converted what the rule refuses, or to another value
        }
    } catch (const tavorin::ConversionError& error) {
        if (expected) {
            std::abort(); // refused what the rule converts
        }
        // what() ends at a NUL byte of the text, as any C string would.
        const std::string message =
            "'" + tavorin::Cp1251ToUtf8(text) + "' is not a valid integer value";
        if (std::string_view(error.what()) != message.c_str()) {
            std::abort();
        }
    }
    return 0;
}
