#pragma once
// Every failure the model reports is a ModelError whose what() is the exact
// text the user sees, in UTF-8. The window layer shows it in one place.

#include <stdexcept>
#include <string>
#include <system_error>

namespace tavorin {

class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "'%s' is not a valid integer value"
class ConversionError : public ModelError {
public:
    using ModelError::ModelError;
};

// "Cannot open file ..." / "Cannot create file ..." / "Stream write error" and the refused save.
class FileError : public ModelError {
public:
    using ModelError::ModelError;
};

// "List index out of bounds (%d)"
class ListIndexError : public ModelError {
public:
    using ModelError::ModelError;
};

// A moving feast's rule that cannot be read, or a year it cannot be reckoned
// for; the text says what is wrong.
class RuleError : public ModelError {
public:
    using ModelError::ModelError;
};

// The system's text for an errno value, as strerror words it, but safe from
// any thread (strerror may share one buffer among them).
inline std::string SystemErrorText(int error) {
    return std::generic_category().message(error);
}

} // namespace tavorin
