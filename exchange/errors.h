#pragma once
// A source that cannot be read as the format it claims to be in. Nothing is
// imported from it; what() says where and why, in UTF-8, and kind() what
// sort of failure it is, for whoever words it for the user.

#include <cstddef>
#include <stdexcept>
#include <string>

namespace tavorin {

enum class SourceErrorKind {
    Fault,       // a fault inside a source of its format
    NotCalendar, // no iCalendar calendar at all; what() begins with kNotCalendar
    Encoding,    // a text that is not UTF-8
    Country,     // the records' country cannot be told (a production calendar's has no code)
};

class SourceError : public std::runtime_error {
public:
    explicit SourceError(const std::string& what, SourceErrorKind kind = SourceErrorKind::Fault)
        : std::runtime_error(what), kind_(kind) {}

    SourceErrorKind kind() const noexcept { return kind_; }
    // Which of the sources read together it came from (see ReadImportSources).
    std::size_t source() const noexcept { return source_; }
    void setSource(std::size_t index) noexcept { source_ = index; }

private:
    SourceErrorKind kind_;
    std::size_t source_ = 0;
};

} // namespace tavorin
