#pragma once
// One row of the main list: an event's key and its seven shown fields, with
// the handle of the line they came from.

#include "model/file/event_line.h"
#include "model/file/event_list.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tavorin {

// One row of the list: its key, its seven shown fields and the line it came from.
// Stored as one compact text, inside the row when short: a million rows cost
// about 80 bytes each plus the longer texts.
class EventRow {
public:
    EventRow(std::string_view key, const EventFields& fields, LineRef line);
    // A row as a load builds it: key parts and fields straight from the line.
    EventRow(const LineFields& parsed, LineRef line);
    EventRow(const EventRow& other);
    EventRow(EventRow&& other) noexcept;
    EventRow& operator=(const EventRow& other);
    EventRow& operator=(EventRow&& other) noexcept;
    ~EventRow();

    std::string_view key() const;
    std::string_view field(Field field) const;
    EventFields fields() const;
    LineRef line() const { return line_; }
    void setLine(LineRef line) { line_ = line; }

private:
    static constexpr std::size_t kInline = 56;

    template <typename Parts>
    void store(std::string_view keyParts[], std::size_t keyCount, const Parts& fields);
    std::size_t size() const { return ends_[kFieldCount]; }
    bool isInline() const { return size() <= kInline; }
    const char* data() const { return isInline() ? inline_ : heap_; }
    void release();
    void copyFrom(const EventRow& other);
    void takeFrom(EventRow& other) noexcept;

    union {
        char inline_[kInline];
        char* heap_;
    };
    std::array<std::uint16_t, kFieldCount + 1> ends_{}; // key end, then each field's end
    LineRef line_;
};

} // namespace tavorin
