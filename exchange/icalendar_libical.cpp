/*
 * Wraps libical's stateful property and component cursors in plain vectors, and prepares the text
 * found there for comparing and reporting. The X-property lookup builds on the property walk and
 * the case-blind comparison. The vectors hold borrowed pointers, so the tree must outlive them.
 */
#include "exchange/icalendar_libical.h"

#include "model/file/event_line.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <unicode/utf8.h>

namespace tavorin::ical {

std::vector<icalproperty*> Properties(icalcomponent* component, icalproperty_kind kind) {
    std::vector<icalproperty*> found;
    for (icalproperty* property = icalcomponent_get_first_property(component, kind);
         property != nullptr; property = icalcomponent_get_next_property(component, kind)) {
        found.push_back(property);
    }
    return found;
}

std::vector<icalcomponent*> Components(icalcomponent* component, icalcomponent_kind kind) {
    std::vector<icalcomponent*> found;
    for (icalcomponent* child = icalcomponent_get_first_component(component, kind);
         child != nullptr; child = icalcomponent_get_next_component(component, kind)) {
        found.push_back(child);
    }
    return found;
}

std::vector<std::string_view> XValues(icalcomponent* component, std::string_view name) {
    std::vector<std::string_view> values;
    for (icalproperty* property : Properties(component, ICAL_X_PROPERTY)) {
        const char* written = icalproperty_get_x_name(property);
        const char* value = icalproperty_get_x(property);
        // Both pointers are tested first because a string_view cannot be built from null.
        if (written != nullptr && value != nullptr && EqualsIgnoringCase(written, name)) {
            values.push_back(Trim(value));
        }
    }
    return values;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Ranges of different length are unequal, so a prefix does not match. Taking unsigned char
    // keeps bytes above 127 from reaching toupper as negative values, which is undefined.
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

std::string Displayable(std::string_view text) {
    std::string shown;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t next = 0; next < length;) {
        const std::int32_t begin = next;
        UChar32 character = 0;
        // Moves `next` past one character or one ill-formed sequence, hence no increment in the
        // loop header. The bytes 61 FF 62 come out as "a", U+FFFD, "b".
        U8_NEXT(bytes, next, length, character);
        if (character < 0) {
            shown += "\xEF\xBF\xBD";
        } else {
            shown.append(text.substr(static_cast<std::size_t>(begin),
                                     static_cast<std::size_t>(next - begin)));
        }
    }
    return shown;
}

} // namespace tavorin::ical
