/*
 * Converts between Windows-1251 bytes and UTF-16 or UTF-8 through a pair of lookup tables, filled
 * from ICU on first use and only read after that. The byte-to-unit table serves the decoders, the
 * reverse one the encoder and the encodability test. Look-alikes are a separate fixed mapping that
 * the encoder does not apply, so a caller that wants them has to substitute them before encoding.
 */
#include "model/base/cp1251.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <unicode/ucnv.h>
#include <vector>

namespace tavorin {
namespace {

struct Tables {
    std::array<char16_t, 256> toUtf16{};
    // Indexed by a whole UTF-16 unit, hence 0x10000 entries; 16 bits signed hold both 0 to 255 and
    // the -1 for "no byte".
    std::vector<std::int16_t> fromUtf16 = std::vector<std::int16_t>(0x10000, -1);
};

// Asks ICU once for every byte. A byte ICU cannot map (none today; 0x98 comes
// back as U+0098) keeps its own value so that no byte is ever lost.
Tables BuildTables() {
    Tables tables;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("windows-1251", &status);
    if (U_FAILURE(status)) {
        throw std::runtime_error("ICU has no windows-1251 converter");
    }
    // ICU's default callback would put U+FFFD for an unmapped byte and report success, so the
    // fallback below would not be taken.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    for (int byte = 0; byte < 256; ++byte) {
        const char in = static_cast<char>(byte);
        UChar out[4];
        // ICU calls do nothing when handed a failed status, so one unmapped byte would spoil every
        // later one without this reset.
        status = U_ZERO_ERROR;
        const int32_t length = ucnv_toUChars(converter, out, 4, &in, 1, &status);
        const char16_t unit =
            (U_SUCCESS(status) && length == 1) ? out[0] : static_cast<char16_t>(byte);
        tables.toUtf16[byte] = unit;
        tables.fromUtf16[unit] = static_cast<std::int16_t>(byte);
    }
    ucnv_close(converter);
    return tables;
}

const Tables& GetTables() {
    // Built once even when threads race here; if BuildTables throws, the next call tries again.
    static const Tables tables = BuildTables();
    return tables;
}

// Encodes one unit by itself, without joining surrogate pairs. U+0416 takes the two-byte branch
// and gives 0xD0 0x96.
void AppendUtf8(std::string& out, char16_t unit) {
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

} // namespace

void Cp1251ToUtf16(std::string_view bytes, std::u16string& out) {
    const auto& table = GetTables().toUtf16;
    out.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A plain char may be signed, and bytes from 0x80 up would then index before the table.
        out[i] = table[static_cast<unsigned char>(bytes[i])];
    }
}

std::u16string Cp1251ToUtf16(std::string_view bytes) {
    std::u16string text;
    Cp1251ToUtf16(bytes, text);
    return text;
}

std::string Cp1251ToUtf8(std::string_view bytes) {
    const auto& table = GetTables().toUtf16;
    std::string text;
    // Two bytes hold a Cyrillic letter; a text with many three-byte characters, such as dashes,
    // just grows further.
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        AppendUtf8(text, table[static_cast<unsigned char>(byte)]);
    }
    return text;
}

std::optional<std::string> Utf16ToCp1251(std::u16string_view text) {
    const auto& table = GetTables().fromUtf16;
    std::string bytes(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::int16_t byte = table[text[i]];
        // One unit without a byte refuses the whole text, and so does a surrogate pair, as neither
        // half has an entry.
        if (byte < 0) {
            return std::nullopt;
        }
        bytes[i] = static_cast<char>(byte);
    }
    return bytes;
}

bool IsCp1251Encodable(char16_t unit) {
    return GetTables().fromUtf16[unit] >= 0;
}

char16_t Cp1251LookAlike(char16_t unit) {
    switch (unit) {
    case u'\u02B9': // modifier letter prime
    case u'\u02BB': // turned comma: Uzbek oʻ, gʻ
    case u'\u02BC': // apostrophe
    case u'\u02BE': // right half ring
    case u'\u02BF': // left half ring
    case u'\u02C8': // vertical line
    case u'\u2032': // prime
    case u'\u201B': // reversed single quote
        return u'\'';
    case u'\u2010': // hyphen
    case u'\u2011': // non-breaking hyphen
    case u'\u2012': // figure dash
    case u'\u2015': // horizontal bar
    case u'\u2212': // minus
        return u'-';
    case u'\u2033': // double prime
    case u'\u201F': // reversed double quote
        return u'"';
    case u'\u2002':
    case u'\u2003':
    case u'\u2004':
    case u'\u2005':
    case u'\u2006':
    case u'\u2007':
    case u'\u2008':
    case u'\u2009':
    case u'\u200A':
    case u'\u202F':
    case u'\u205F':
        return u' ';
    default:
        return 0;
    }
}

} // namespace tavorin
