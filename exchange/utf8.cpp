#include "exchange/utf8.h"

#include "model/base/cp1251.h"

#include <array>
#include <unicode/uchar.h>

namespace tavorin {
namespace {

// The length of the well-formed UTF-8 character at `at`, 0 when none starts
// there (a stray, overlong or cut sequence, a surrogate, past U+10FFFF).
std::size_t CharacterLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80; // the range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

// The code of the well-formed character of `length` bytes at `at`.
char32_t CodeAt(std::string_view text, std::size_t at, std::size_t length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 1) {
        return lead;
    }
    char32_t code = lead & (0x7FU >> length);
    for (std::size_t i = 1; i < length; ++i) {
        code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3FU);
    }
    return code;
}

// What the UTF-8 reading of a line gives, for the guess: whether it gives
// some text (a letter, a punctuation mark, a symbol or a blank past ASCII)
// and none of what random bytes decode to (C1 controls, unassigned and
// private codes, and the letters and marks only old manuscripts use, as
// Windows-1251's "Сі" reads "ѳ").
// Medieval superscript Latin letters, and Cyrillic's old letters and marks
// (ѳ, ѣ, ѫ, the titlo); Ҋ and the letters after it are today's.
bool IsManuscriptOnly(UChar32 code) {
    return (code >= 0x0363 && code <= 0x036F) || (code >= 0x0460 && code <= 0x0489);
}

struct Utf8Reading {
    bool wellFormed = true;
    bool givesText = false;
    bool givesNoise = false;
};

Utf8Reading ReadUtf8(std::string_view text) {
    Utf8Reading reading;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharacterLength(text, at);
        if (length == 0) {
            reading.wellFormed = false;
            return reading;
        }
        if (length > 1) {
            const auto code = static_cast<UChar32>(CodeAt(text, at, length));
            const auto type = static_cast<UCharCategory>(u_charType(code));
            reading.givesNoise = reading.givesNoise || type == U_CONTROL_CHAR ||
                                 type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR ||
                                 IsManuscriptOnly(code);
            const auto mask = U_MASK(type);
            reading.givesText =
                reading.givesText ||
                (mask & (U_GC_L_MASK | U_GC_P_MASK | U_GC_S_MASK | U_GC_ZS_MASK)) != 0;
        }
        at += length;
    }
    return reading;
}

// One byte of Windows-1251 as the guess sees it.
struct Cp1251Byte {
    enum class Kind : unsigned char { Blank, Letter, Symbol } kind = Kind::Blank;
    bool upper = false;
    bool rare = false; // a letter of 0x80..0xBF (Ђ, Ї, ў...), not А..я
};

std::array<Cp1251Byte, 256> MakeCp1251Bytes() {
    std::array<Cp1251Byte, 256> bytes{};
    for (std::size_t b = 0; b < bytes.size(); ++b) {
        const char byte = static_cast<char>(b);
        const std::u16string unit = Cp1251ToUtf16(std::string_view(&byte, 1));
        const UChar32 code = unit.empty() ? 0 : unit.front();
        Cp1251Byte& entry = bytes[b];
        if (u_isalpha(code) != 0) {
            entry.kind = Cp1251Byte::Kind::Letter;
            entry.upper = u_isupper(code) != 0;
            entry.rare = b >= 0x80 && b < 0xC0;
        } else if (b >= 0x80) {
            // The no-break space too: glued to a capital, it is UTF-8's "Р".
            entry.kind = Cp1251Byte::Kind::Symbol;
        } // ASCII digits and punctuation part words as blanks do
    }
    return bytes;
}

// Whether the Windows-1251 reading reads as a name: each word holding a byte
// past ASCII is written in one case, or capitalised, and holds at most one of
// the rarer letters, and no symbol stands amid the letters. UTF-8's lead
// bytes read as a capital Р, С, Т... before each such letter or symbol.
bool ReadsAsCp1251Text(std::string_view text) {
    static const std::array<Cp1251Byte, 256> kBytes = MakeCp1251Bytes();
    bool wordPastAscii = false;
    bool firstUpper = false;
    std::size_t letters = 0;
    std::size_t uppers = 0;
    std::size_t rare = 0;
    const auto wordReads = [&] {
        const bool shaped = uppers == 0 || uppers == letters || (uppers == 1 && firstUpper);
        return !wordPastAscii || (shaped && rare <= 1);
    };
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const Cp1251Byte& entry = kBytes[byte];
        if (entry.kind == Cp1251Byte::Kind::Symbol) {
            return false;
        }
        if (entry.kind == Cp1251Byte::Kind::Blank) {
            if (!wordReads()) {
                return false;
            }
            wordPastAscii = false;
            letters = uppers = rare = 0;
            continue;
        }
        firstUpper = letters == 0 ? entry.upper : firstUpper;
        ++letters;
        uppers += entry.upper ? 1 : 0;
        rare += entry.rare ? 1 : 0;
        wordPastAscii = wordPastAscii || byte >= 0x80;
    }
    return wordReads();
}

} // namespace

bool LooksLikeUtf8Text(std::string_view bytes) {
    // ASCII reads the same both ways, and gives no text past it.
    const Utf8Reading reading = ReadUtf8(bytes);
    return reading.wellFormed && reading.givesText && !reading.givesNoise &&
           !ReadsAsCp1251Text(bytes);
}

std::optional<std::size_t> FirstNonUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharacterLength(text, at);
        if (length == 0) {
            return at;
        }
        at += length;
    }
    return std::nullopt;
}

} // namespace tavorin
