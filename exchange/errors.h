#pragma once
// A source that cannot be read as the format it claims to be in. Nothing is
// imported from it; what() says where and why, in UTF-8.

#include <stdexcept>

namespace tavorin {

class SourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tavorin
