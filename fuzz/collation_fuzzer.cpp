// The tables' order against ICU's ucol_strcoll on two texts, in one of the
// languages whose users write Windows-1251 or the root order, either strength.
// Input: a byte choosing language and strength, a byte giving the first
// text's length, then the two texts back to back.

#include "model/base/cp1251.h"
#include "model/order/fast_collation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <unicode/ucol.h>

namespace {

using tavorin::CollationStrength;
using tavorin::FastCollation;

constexpr std::array<const char*, 6> kLocales = {"ru", "uk", "be", "kk", "", "tr"};

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct Order {
    Order(const char* locale, CollationStrength strength) : fast(locale, strength) {
        UErrorCode status = U_ZERO_ERROR;
        icu = ucol_open(locale, &status);
        Check(U_SUCCESS(status));
        ucol_setStrength(icu, strength == CollationStrength::IgnoreCase ? UCOL_SECONDARY
                                                                        : UCOL_TERTIARY);
        Check(fast.usesTables());
    }
    ~Order() { ucol_close(icu); }
    Order(const Order&) = delete;
    Order& operator=(const Order&) = delete;

    int icuSign(std::string_view a, std::string_view b) const {
        const std::u16string x = tavorin::Cp1251ToUtf16(a), y = tavorin::Cp1251ToUtf16(b);
        const int result = ucol_strcoll(icu, x.data(), static_cast<int32_t>(x.size()), y.data(),
                                        static_cast<int32_t>(y.size()));
        return (result > 0) - (result < 0);
    }

    FastCollation fast;
    UCollator* icu = nullptr;
};

const Order& OrderFor(std::size_t choice) {
    static std::array<std::unique_ptr<Order>, kLocales.size() * 2> orders;
    auto& order = orders[choice];
    if (!order) {
        order = std::make_unique<Order>(kLocales[choice / 2],
                                        choice % 2 == 0 ? CollationStrength::IgnoreCase
                                                        : CollationStrength::CaseSensitive);
    }
    return *order;
}

int Sign(int value) {
    return (value > 0) - (value < 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const Order& order = OrderFor(data[0] % (kLocales.size() * 2));
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string_view a = rest.substr(0, std::min<std::size_t>(data[1], rest.size()));
    const std::string_view b = rest.substr(a.size());

    const int expected = order.icuSign(a, b);
    Check(Sign(order.fast.compare(a, b)) == expected);
    Check(Sign(order.fast.compare(b, a)) == -expected);

    // The sort prefixes: different words order the texts, equal ones with
    // nothing beyond them make them equal.
    const auto x = order.fast.prefix(a), y = order.fast.prefix(b);
    using Prefix = FastCollation::Prefix;
    if (((x.flags | y.flags) & Prefix::kHard) == 0) {
        const auto words = [](const Prefix& p) { return std::to_array(p.words); };
        if (words(x) != words(y)) {
            Check((words(x) < words(y) ? -1 : 1) == expected);
        } else if (((x.flags | y.flags) & (Prefix::kCut | Prefix::kNotPlain)) == 0) {
            Check(expected == 0);
        }
    }
    return 0;
}
