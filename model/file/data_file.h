#pragma once
// Where the data file is: beside the executable, whatever the current folder.

#include <filesystem>

namespace tavorin {

// The running executable's full path, from the kernel's link rather than the
// current directory; argv[0] made absolute only when the link cannot be read.
std::filesystem::path ExecutablePath(const char* argv0);

// The data file lives beside the executable.
std::filesystem::path DataFileFor(const std::filesystem::path& executable);

} // namespace tavorin
