/*
 * Packs a row's key and fields end to end into one unterminated block, kept inside the object up
 * to 56 bytes and on the heap beyond that. The ends in ends_ delimit the pieces, and the last one
 * also tells which union member is live, so block and ends must change together. Constructors fill
 * the block through store, copies duplicate it, and moves hand over a heap block.
 */
#include "model/view/event_row.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace tavorin {
namespace {

std::uint16_t CheckedEnd(std::size_t end) {
    if (end > std::numeric_limits<std::uint16_t>::max()) {
        throw std::length_error("event row longer than 65535 bytes");
    }
    return static_cast<std::uint16_t>(end);
}

} // namespace

template <typename Parts>
void EventRow::store(std::string_view keyParts[], std::size_t keyCount, const Parts& fields) {
    std::size_t keyLength = 0;
    for (std::size_t i = 0; i < keyCount; ++i) {
        keyLength += keyParts[i].size();
    }
    std::size_t end = keyLength;
    for (const auto& field : fields) {
        end += std::string_view(field).size();
    }
    char* out = inline_;
    if (end > kInline) {
        // Checked before the allocation: a throw out of a constructor skips the destructor, so a
        // block already allocated would leak. The later checks cannot fail, as no end exceeds this
        // total.
        CheckedEnd(end);
        heap_ = new char[end];
        out = heap_;
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < keyCount; ++i) {
        keyParts[i].copy(out + at, keyParts[i].size());
        at += keyParts[i].size();
    }
    // With key 0307RUS, month 03 and day 07 the ends run 7, 9, 11; an empty field repeats the end
    // before it.
    ends_[0] = CheckedEnd(at);
    for (int i = 0; i < kFieldCount; ++i) {
        const std::string_view field(fields[i]);
        field.copy(out + at, field.size());
        at += field.size();
        ends_[i + 1] = CheckedEnd(at);
    }
}

EventRow::EventRow(std::string_view key, const EventFields& fields, LineRef line) : line_(line) {
    std::string_view parts[] = {key};
    store(parts, 1, fields);
}

EventRow::EventRow(const LineFields& parsed, LineRef line) : line_(line) {
    std::string_view parts[] = {parsed.keyParts[0], parsed.keyParts[1], parsed.keyParts[2]};
    store(parts, 3, parsed.fields);
}

EventRow::EventRow(const EventRow& other) {
    copyFrom(other);
}

EventRow::EventRow(EventRow&& other) noexcept {
    takeFrom(other);
}

EventRow& EventRow::operator=(const EventRow& other) {
    if (this != &other) {
        // Copied first, so that a failed allocation leaves this row as it was.
        EventRow copy(other);
        release();
        takeFrom(copy);
    }
    return *this;
}

EventRow& EventRow::operator=(EventRow&& other) noexcept {
    if (this != &other) {
        release();
        takeFrom(other);
    }
    return *this;
}

EventRow::~EventRow() {
    release();
}

void EventRow::release() {
    if (!isInline()) {
        delete[] heap_;
    }
    // Size zero counts as inline, so a second release frees nothing.
    ends_.fill(0);
}

void EventRow::copyFrom(const EventRow& other) {
    ends_ = other.ends_;
    line_ = other.line_;
    if (other.isInline()) {
        std::memcpy(inline_, other.inline_, other.size());
    } else {
        heap_ = new char[other.size()];
        std::memcpy(heap_, other.heap_, other.size());
    }
}

// Overwrites without freeing: the target must own no heap block, being new or just released.
void EventRow::takeFrom(EventRow& other) noexcept {
    ends_ = other.ends_;
    line_ = other.line_;
    if (other.isInline()) {
        std::memcpy(inline_, other.inline_, other.size());
    } else {
        heap_ = other.heap_;
        other.ends_.fill(0); // now an empty inline row
    }
}

// The view points into the row's own storage and must not outlive the row or an assignment to it.
std::string_view EventRow::key() const {
    return {data(), ends_[0]};
}

std::string_view EventRow::field(Field field) const {
    return {data() + ends_[field], static_cast<std::size_t>(ends_[field + 1] - ends_[field])};
}

EventFields EventRow::fields() const {
    EventFields result;
    for (int i = 0; i < kFieldCount; ++i) {
        result[i] = field(static_cast<Field>(i));
    }
    return result;
}

} // namespace tavorin
