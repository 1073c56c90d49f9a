// The tables' order against ICU's own ucol_strcoll, pair by pair and in sorts,
// for the languages whose users write Windows-1251 and for the root order.

#include "model/base/cp1251.h"
#include "model/order/fast_collation.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <numeric>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <unicode/ucol.h>
#include <vector>

namespace tavorin {
namespace {

int Sign(int value) {
    return (value > 0) - (value < 0);
}

std::string Hex(std::string_view text) {
    std::string out = "\"";
    for (const char byte : text) {
        char code[4];
        std::snprintf(code, sizeof code, "%02X", static_cast<unsigned char>(byte));
        out += out.size() > 1 ? " " : "";
        out += code;
    }
    return out + "\"";
}

// ICU as the program used it before the tables: the oracle.
class IcuOrder {
public:
    IcuOrder(const std::string& locale, CollationStrength strength) {
        UErrorCode status = U_ZERO_ERROR;
        collator_ = ucol_open(locale.c_str(), &status);
        if (U_FAILURE(status)) {
            throw std::runtime_error("no ICU collator for " + locale);
        }
        ucol_setStrength(collator_, strength == CollationStrength::IgnoreCase ? UCOL_SECONDARY
                                                                              : UCOL_TERTIARY);
    }
    ~IcuOrder() { ucol_close(collator_); }
    IcuOrder(const IcuOrder&) = delete;
    IcuOrder& operator=(const IcuOrder&) = delete;

    int operator()(std::string_view a, std::string_view b) const {
        const std::u16string x = Cp1251ToUtf16(a), y = Cp1251ToUtf16(b);
        return Sign(ucol_strcoll(collator_, x.data(), static_cast<int32_t>(x.size()), y.data(),
                                 static_cast<int32_t>(y.size())));
    }

private:
    UCollator* collator_ = nullptr;
};

// Random Windows-1251 texts leaning towards what sorts in interesting ways:
// letters of both scripts and cases, digits, spaces, ё and Ё, №, ignorable
// bytes, the bytes that expand into several elements and those of
// contractions and contexts.
class TextMaker {
public:
    // Without `contexts`, the bytes of contractions and contexts come only as
    // often as any other byte.
    TextMaker(const FastCollation& collation, unsigned seed, bool contexts = true) : random_(seed) {
        for (int byte = 0; byte < 256; ++byte) {
            if (collation.elementCount(static_cast<unsigned char>(byte)) > 1) {
                special_ += static_cast<char>(byte);
            }
        }
        if (contexts) {
            special_ += collation.contextBytes();
        }
        special_ += "\xA8\xB8\xB9\xB9 \x01\x7F\xAD\x98\t-.";
    }

    std::size_t below(std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
    }

    char byte() {
        switch (below(12)) {
        case 0:
        case 1:
        case 2:
        case 3:
            return static_cast<char>(0xC0 + below(64)); // А..я
        case 4:
        case 5:
            return static_cast<char>((below(2) != 0 ? 'a' : 'A') + below(26));
        case 6:
            return static_cast<char>('0' + below(10));
        case 7:
            return ' ';
        case 8:
        case 9:
            return special_[below(special_.size())];
        default:
            return static_cast<char>(below(256));
        }
    }

    std::string text(std::size_t maxLength = 40) {
        std::string out(below(maxLength + 1), '\0');
        for (char& c : out) {
            c = byte();
        }
        return out;
    }

    // `text` with one to three small edits, so that the two often agree on
    // their primary weights and differ further down.
    std::string variant(std::string text) {
        for (std::size_t edits = 1 + below(3); edits > 0; --edits) {
            const std::size_t at = text.empty() ? 0 : below(text.size());
            switch (below(6)) {
            case 0:
                if (!text.empty()) {
                    text[at] = OtherCase(text[at]);
                }
                break;
            case 1:
                if (!text.empty()) {
                    text[at] = OtherE(text[at]);
                }
                break;
            case 2:
                text.insert(at, 1, special_[below(special_.size())]);
                break;
            case 3:
                if (!text.empty()) {
                    text.erase(at, 1);
                }
                break;
            case 4:
                text += byte();
                break;
            default:
                if (!text.empty()) {
                    text[at] = byte();
                }
            }
        }
        return text;
    }

    // `text` with the same primary weights, mostly: other case, е for ё, an
    // ignorable byte more.
    std::string twin(std::string text) {
        switch (below(4)) {
        case 0:
            std::transform(text.begin(), text.end(), text.begin(), OtherCase);
            break;
        case 1: {
            const auto e = std::find_if(text.begin(), text.end(),
                                        [](char c) { return OtherE(c) != OtherCase(c); });
            if (e != text.end()) {
                *e = OtherE(*e);
                break;
            }
            text += below(2) != 0 ? "\xE5" : "\xB8";
            break;
        }
        case 2:
            if (!text.empty()) {
                const std::size_t at = below(text.size());
                text[at] = OtherCase(text[at]);
            }
            break;
        default:
            text.insert(below(text.size() + 1), 1, "\x01\xAD\x98"[below(3)]);
        }
        return text;
    }

private:
    static char OtherCase(char c) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0xC0 || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            return static_cast<char>(b ^ 0x20);
        }
        return b == 0xA8 || b == 0xB8 ? static_cast<char>(b ^ 0x10) : c; // Ё, ё
    }
    static char OtherE(char c) {
        switch (static_cast<unsigned char>(c)) {
        case 0xE5:
            return '\xB8'; // е -> ё
        case 0xB8:
            return '\xE5';
        case 0xC5:
            return '\xA8'; // Е -> Ё
        case 0xA8:
            return '\xC5';
        default:
            return OtherCase(c);
        }
    }

    std::mt19937 random_;
    std::string special_;
};

std::vector<std::string> SampleFileLines() {
    std::ifstream in(TAVORIN_SAMPLE_FILE, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

struct Language {
    const char* locale;
    CollationStrength strength;
};

void PrintTo(const Language& language, std::ostream* out) {
    *out << '"' << language.locale << "\" "
         << (language.strength == CollationStrength::IgnoreCase ? "ignoring case"
                                                                : "case-sensitive");
}

std::string LanguageName(const testing::TestParamInfo<Language>& info) {
    const std::string locale = *info.param.locale == '\0' ? "root" : info.param.locale;
    return locale + (info.param.strength == CollationStrength::IgnoreCase ? "_IgnoreCase"
                                                                          : "_CaseSensitive");
}

class FastCollationOrder : public testing::TestWithParam<Language> {
protected:
    // The tables from the start: ICU would otherwise do the first comparisons.
    FastCollationOrder()
        : fast_(GetParam().locale, GetParam().strength),
          icu_(GetParam().locale, GetParam().strength) {
        fast_.usesTables();
    }

    // The sign of the tables' comparison against ICU's, both ways round; the
    // first few differences are reported.
    void check(std::string_view a, std::string_view b) {
        const int expected = icu_(a, b);
        const int forward = Sign(fast_.compare(a, b));
        const int backward = Sign(fast_.compare(b, a));
        if ((forward != expected || backward != -expected) && ++mismatches_ <= 10) {
            ADD_FAILURE() << Hex(a) << " vs " << Hex(b) << ": ICU " << expected << ", tables "
                          << forward << " (reversed " << backward << ")";
        }
    }

    FastCollation fast_;
    IcuOrder icu_;
    int mismatches_ = 0;
};

TEST_P(FastCollationOrder, UsesItsTables) {
    EXPECT_TRUE(fast_.usesTables());
    // "l" before "·" is a context in ICU's root order and all these tailorings.
    EXPECT_TRUE(fast_.isHard(0xB7));
    EXPECT_FALSE(fast_.isHard('l'));
    EXPECT_NE(fast_.contextBytes().find('l'), std::string::npos);
}

TEST_P(FastCollationOrder, EveryPairOfSingleBytes) {
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const char x = static_cast<char>(a), y = static_cast<char>(b);
            check(std::string_view(&x, 1), std::string_view(&y, 1));
        }
    }
}

TEST_P(FastCollationOrder, RandomTextsAndTheirVariants) {
    TextMaker maker(fast_, 20240601);
    for (int i = 0; i < 20000; ++i) {
        const std::string a = maker.text();
        check(a, maker.text());
        check(a, maker.variant(a));
        check(a, maker.twin(a));
    }
}

TEST_P(FastCollationOrder, FileLines) {
    std::vector<std::string> lines = SampleFileLines();
    ASSERT_GT(lines.size(), 40u);
    TextMaker maker(fast_, 7);
    const std::size_t fromFile = lines.size();
    for (std::size_t i = 0; i < fromFile; ++i) {
        for (int k = 0; k < 2; ++k) {
            lines.push_back(maker.variant(lines[i]));
            lines.push_back(maker.twin(lines[i]));
        }
    }
    for (const auto& a : lines) {
        for (const auto& b : lines) {
            check(a, b);
        }
    }
}

// A permutation of 0..texts.size()-1 in ICU's ascending order; with `stable`,
// texts ICU holds equal also keep their given order.
void ExpectIcuOrdered(const IcuOrder& icu, const std::vector<std::string>& texts,
                      const SortOrder& order, bool stable) {
    std::vector<std::uint32_t> sorted(order.begin(), order.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::uint32_t> all(texts.size());
    std::iota(all.begin(), all.end(), 0u);
    ASSERT_EQ(sorted, all) << "not a permutation";
    int wrong = 0;
    for (std::size_t i = 1; i < order.size() && wrong < 10; ++i) {
        const int compared = icu(texts[order[i - 1]], texts[order[i]]);
        if (compared > 0 || (stable && compared == 0 && order[i - 1] > order[i])) {
            ++wrong;
            ADD_FAILURE() << "at " << i << ": " << Hex(texts[order[i - 1]]) << " then "
                          << Hex(texts[order[i]]);
        }
    }
}

// Lines like the file's, random texts, and near copies of both, shuffled; one
// in a hundred or so holds a context that only ICU can order.
std::vector<std::string> MixedTexts(TextMaker& maker, std::size_t count) {
    const std::vector<std::string> sample = SampleFileLines();
    std::vector<std::string> texts;
    texts.reserve(count);
    while (texts.size() < count) {
        const std::string& earlier =
            texts.empty() ? sample.front() : texts[maker.below(texts.size())];
        switch (maker.below(5)) {
        case 0:
            texts.push_back(sample[maker.below(sample.size())]);
            break;
        case 1:
            texts.push_back(maker.text());
            break;
        case 2:
            texts.push_back(maker.variant(earlier));
            break;
        default:
            texts.push_back(maker.twin(earlier));
        }
        if (maker.below(400) == 0) {
            texts.back().insert(maker.below(texts.back().size() + 1), "L\xB7");
        }
    }
    std::vector<std::string> shuffled = texts;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(static_cast<unsigned>(count)));
    return shuffled;
}

TEST_P(FastCollationOrder, SortsInIcuOrder) {
    TextMaker maker(fast_, 99, false);
    std::vector<std::string> random = MixedTexts(maker, 3000);
    // More texts than one thread sorts alone.
    std::vector<std::string> many = MixedTexts(maker, 70000);
    // A sorted list with a few lines moved or added: the one-pass path.
    std::vector<std::string> nearly = random;
    {
        const auto order =
            fast_.sort(nearly.size(), [&](std::uint32_t i) { return std::string_view(nearly[i]); });
        std::vector<std::string> sorted;
        for (const auto i : order) {
            sorted.push_back(random[i]);
        }
        std::rotate(sorted.begin() + 5, sorted.begin() + 2900, sorted.begin() + 2901);
        std::swap(sorted[100], sorted[2000]);
        sorted.push_back(maker.text());
        sorted.push_back("\xB7l");
        nearly = sorted;
    }
    // Fixed columns, as in the file: most of the prefixes' bits are shared.
    // One line varies where no line of an even sample does, so the sort's
    // keys are packed a second time.
    std::vector<std::string> columns;
    for (std::size_t i = 0; i < 12000; ++i) {
        char head[40];
        std::snprintf(head, sizeof head, "%02zu %02zu %s 0 %04zu      ", 1 + i % 12, 1 + i * 7 % 28,
                      i % 3 == 0 ? "ALL" : "RUS", 1900 + i % 97);
        columns.push_back(head + (i % 5 == 0 ? std::string("\xC4\xE5\xED\xFC") : maker.text()));
    }
    columns[1][2] = '.';
    // Too many texts only ICU can order for comparisons one by one.
    std::vector<std::string> hard = random;
    for (std::size_t i = 0; i < hard.size(); i += 4) {
        hard[i].insert(maker.below(hard[i].size() + 1), "l\xB7");
    }

    const std::vector<std::string> none;
    const struct {
        const char* what;
        const std::vector<std::string>& texts;
        bool everySort; // else only sort(), the one that uses two threads
    } inputs[] = {
        {"none", none, true},  {"random", random, true},
        {"many", many, false}, {"nearly sorted", nearly, true},
        {"hard", hard, true},  {"fixed columns", columns, true},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.what);
        const std::vector<std::string>& texts = input.texts;
        const TextAt at = [&](std::uint32_t i) { return std::string_view(texts[i]); };
        ExpectIcuOrdered(icu_, texts, fast_.sort(texts.size(), at), false);
        if (input.everySort) {
            ExpectIcuOrdered(icu_, texts, fast_.stableSort(texts.size(), at), true);
            ExpectIcuOrdered(icu_, texts, fast_.sortByIcuKeys(texts.size(), at), false);
        }
    }
}

const Language kLanguages[] = {
    {"ru", CollationStrength::IgnoreCase}, {"ru", CollationStrength::CaseSensitive},
    {"uk", CollationStrength::IgnoreCase}, {"uk", CollationStrength::CaseSensitive},
    {"be", CollationStrength::IgnoreCase}, {"be", CollationStrength::CaseSensitive},
    {"kk", CollationStrength::IgnoreCase}, {"kk", CollationStrength::CaseSensitive},
    {"", CollationStrength::IgnoreCase},   {"", CollationStrength::CaseSensitive},
    {"tr", CollationStrength::IgnoreCase}, {"tr", CollationStrength::CaseSensitive},
};
INSTANTIATE_TEST_SUITE_P(Languages, FastCollationOrder, testing::ValuesIn(kLanguages),
                         LanguageName);

// Settings a per-byte table cannot follow leave the work to ICU; the others,
// and contractions of Latin letters, keep the tables. Either way the order is
// ICU's.
TEST(FastCollationSettings, OrderIsIcuWhateverTheSettings) {
    const struct {
        const char* locale;
        bool tables;
    } cases[] = {
        {"fr_CA", false},                   // backwards secondary weights
        {"en@colBackwards=yes", false},     //
        {"en@colAlternate=shifted", false}, // spaces and punctuation ignorable
        {"en@colCaseLevel=yes", false},     //
        {"en@colNumeric=yes", false},       // digits as numbers
        {"en@colCaseFirst=upper", true},    //
        {"en@colCaseFirst=lower", true},    //
        {"en@colNormalization=yes", true},  // Windows-1251 text needs none
        {"cs", true},                       // "ch" is a letter of its own
        {"da", true},                       // so is "aa"
    };
    for (const auto& c : cases) {
        for (const auto strength :
             {CollationStrength::IgnoreCase, CollationStrength::CaseSensitive}) {
            SCOPED_TRACE(std::string(c.locale) +
                         (strength == CollationStrength::IgnoreCase ? " ignoring case" : ""));
            const FastCollation fast(c.locale, strength);
            const IcuOrder icu(c.locale, strength);
            EXPECT_EQ(fast.usesTables(), c.tables);
            TextMaker maker(fast, 3);
            int mismatches = 0;
            for (int i = 0; i < 5000 && mismatches < 10; ++i) {
                std::string a = maker.text(12);
                const std::string pairs[] = {"ch", "Ch", "aa", "Aa", "a1", "10"};
                a.insert(maker.below(a.size() + 1), pairs[maker.below(std::size(pairs))]);
                for (const std::string& b : {maker.text(12), maker.variant(a)}) {
                    if (Sign(fast.compare(a, b)) != icu(a, b)) {
                        ++mismatches;
                        ADD_FAILURE() << Hex(a) << " vs " << Hex(b);
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace tavorin
