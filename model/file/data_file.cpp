#include "model/file/data_file.h"

#include <string_view>
#include <system_error>

namespace tavorin {

std::filesystem::path ExecutablePath(const char* argv0) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::filesystem::absolute(argv0 != nullptr ? argv0 : "", error);
    }
    // The kernel marks a replaced executable (say, upgraded while running) so;
    // the name it was started under is still the one that counts.
    constexpr std::string_view kDeleted = " (deleted)";
    const std::string& native = path.native();
    if (native.ends_with(kDeleted) && !std::filesystem::exists(path, error)) {
        path = native.substr(0, native.size() - kDeleted.size());
    }
    return path;
}

std::filesystem::path DataFileFor(const std::filesystem::path& executable) {
    return executable.parent_path() / "Tavorin.txt";
}

} // namespace tavorin
