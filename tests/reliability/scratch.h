#pragma once
// A folder of its own for each fault test, and the file helpers they share.

#include <filesystem>
#include <string>
#include <vector>

namespace tavorin::testing {

// A fresh folder under the system's temporary folder, open to every user
// (the unprivileged tests need to reach it); removed with all it holds.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file() const { return path_ / "Tavorin.txt"; }

private:
    std::filesystem::path path_;
};

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
// Names in `folder` other than Tavorin.txt and its lock file, sorted: what a
// save left behind.
std::vector<std::string> StrayEntries(const std::filesystem::path& folder);

} // namespace tavorin::testing
