// Any bytes as Tavorin.txt, loaded for a country and saved: nothing crashes,
// and every non-blank line comes back byte for byte, sorted as ICU sorts,
// with the country line on top and CR LF after every line. Each input goes
// through twice: with every speed trick forced on, however small the input,
// and with every trick plain; the two saved files must be the same bytes.

#include "fuzz/reference.h"
#include "model/base/cp1251.h"
#include "model/base/errors.h"
#include "model/base/fast_paths.h"
#include "model/file/event_list.h"
#include "model/order/collation.h"
#include "model/view/country_view.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unicode/ucol.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace tavorin::fuzz;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

// ICU itself, in this process's language, as the yardstick of the saved order.
int IcuCompareIgnoreCase(std::string_view a, std::string_view b) {
    static UCollator* const collator = [] {
        const std::string locale = tavorin::CollationLocaleFrom(
            Variable("LC_ALL"), Variable("LC_COLLATE"), Variable("LANG"));
        UErrorCode status = U_ZERO_ERROR;
        UCollator* opened = ucol_open(locale.c_str(), &status);
        Check(U_SUCCESS(status));
        ucol_setStrength(opened, UCOL_SECONDARY);
        return opened;
    }();
    const std::u16string x = tavorin::Cp1251ToUtf16(a);
    const std::u16string y = tavorin::Cp1251ToUtf16(b);
    return ucol_strcoll(collator, x.data(), static_cast<int32_t>(x.size()), y.data(),
                        static_cast<int32_t>(y.size()));
}

// One folder for the whole run, in memory when the system has one.
const fs::path& File() {
    static const fs::path file = [] {
        const fs::path base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
        std::string pattern = (base / "tavorin-fuzz-XXXXXX").string();
        Check(mkdtemp(pattern.data()) != nullptr);
        static const fs::path folder = pattern;
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        });
        return folder / "Tavorin.txt";
    }();
    return file;
}

void Write(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    Check(out.good());
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> NonBlankSorted(const std::vector<std::string_view>& lines) {
    std::vector<std::string> kept;
    for (const auto line : lines) {
        if (!IsBlankLine(line)) {
            kept.emplace_back(line);
        }
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

} // namespace

// The fast tables order every save from the first input on, however small.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const tavorin::FastPathsScope forced(tavorin::FastPaths::AllForced());
    tavorin::BuildCollationTables();
    return 0;
}

namespace {

// Loads `bytes` for the country picked by the first byte, saves, checks the
// file written and returns it.
std::string LoadAndSave(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Write(File(), bytes);
    const std::vector<std::string_view> input = ReferenceSplitLines(bytes);

    // The first byte picks the country asked for: the file's own, or one of three.
    constexpr std::array<std::string_view, 4> kCountries{"", "ALL", "RUS", "rus"};
    const std::string_view asked = kCountries[size == 0 ? 0 : data[0] % kCountries.size()];
    tavorin::Document document(File());
    tavorin::CountryView view(document);
    try {
        view.LoadEvents(asked, 0);
    } catch (const tavorin::ConversionError&) {
        // The load stops at a bad record; the list keeps every line all the same.
    }
    const std::string selection(asked.empty() ? (input.empty() ? "ALL" : input[0]) : asked);
    view.SaveEvents(selection);
    Check(!view.dirty());

    std::string saved = Read(File());
    Check(saved.ends_with("\r\n"));
    const std::vector<std::string_view> output = ReferenceSplitLines(saved);
    Check(static_cast<std::size_t>(std::count(saved.begin(), saved.end(), '\n')) == output.size());
    Check(static_cast<std::size_t>(std::count(saved.begin(), saved.end(), '\r')) == output.size());

    std::vector<std::string_view> expected(input.begin() + (input.empty() ? 0 : 1), input.end());
    const std::string top = selection.empty() ? "ALL" : selection;
    expected.push_back(top);
    Check(NonBlankSorted(output) == NonBlankSorted(expected));

    Check(IcuCompareIgnoreCase(output[0], top) == 0);
    for (std::size_t i = 2; i < output.size(); ++i) {
        Check(IcuCompareIgnoreCase(output[i - 1], output[i]) <= 0);
    }
    // A second read sees exactly what was written.
    const tavorin::EventList reread = tavorin::ReadFile(File());
    Check(reread.lines() == output);
    return saved;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string fast, plain;
    {
        const tavorin::FastPathsScope forced(tavorin::FastPaths::AllForced());
        fast = LoadAndSave(data, size);
    }
    {
        const tavorin::FastPathsScope everyTrickPlain(tavorin::FastPaths::AllPlain());
        plain = LoadAndSave(data, size);
    }
    Check(fast == plain);
    Check(tavorin::FastPathFallbacks() == 0);
    return 0;
}
