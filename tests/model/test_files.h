/*
 * Gives each test its own directory on disk, with byte-exact writing and reading in it. The
 * fixture owns the folder as a member, so it exists before SetUp and goes after TearDown. Writes
 * and reads both use binary mode, so "\r\n" compares as written.
 */
#pragma once
// Real files in a private temporary folder, removed after each test.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace tavorin::test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavorin-XXXXXX").string();
        // Replaces the six X's in place, so pattern holds the real name only after this call.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~TempFolder() {
        // With an error code remove_all reports failure without throwing; an exception leaving a
        // destructor would end the whole run.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy's destructor would delete the folder still used by the original.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Names of everything in the folder but the writer locks' files, which
    // stay by design (model/file/writer_lock.h), sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            std::string name = entry.path().filename().string();
            // Both ends must match: ".a.lock" is skipped, "a.lock" and ".a" are listed.
            if (!(name.starts_with('.') && name.ends_with(".lock"))) {
                names.push_back(std::move(name));
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing here reveals a failed open or write, which the stream's destructor would swallow.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Keeps whitespace; an unopenable file reads as empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder with Tavorin.txt holding `bytes`.
class DataFileTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return folder_ / "Tavorin.txt"; }
    void writeFile(const std::string& bytes) const { WriteBytes(file(), bytes); }
    std::string fileBytes() const { return ReadBytes(file()); }

    TempFolder folder_;
};

} // namespace tavorin::test
