#pragma once
// Where the commands' texts go and where a source comes from: files, devices,
// pipes and the standard streams, every write checked.

#include <array>
#include <filesystem>
#include <functional>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace tavorin::cli {

// An output or a source named "-" is standard output or standard input.
inline constexpr std::string_view kStandardStream = "-";

// Writes `text` to `out` for "" or "-". A regular file, or none yet, is
// replaced as a save replaces Tavorin.txt; anything else (a device, a pipe)
// is written in place, as renaming a new file over it would destroy it.
// An output that is `dataFile`, the list the command read, is refused before
// anything is written (RequireOtherThanDataFile).
void WriteOutput(const std::string& path, const std::filesystem::path& dataFile,
                 std::string_view text, std::ostream& out);
// The same for a text made piece by piece: `produce` hands each piece to the
// writer it is given, so that a large output never stands whole in memory.
using TextWriter = std::function<void(std::string_view)>;
void WriteOutput(const std::string& path, const std::filesystem::path& dataFile,
                 const std::function<void(const TextWriter&)>& produce, std::ostream& out);

// A name (UTF-8) as a report line shows it: line breaks and other control
// characters as blanks, and no more than its first 100 characters, then "…".
std::string ReportName(std::string_view name);

// The bytes of a source: all of `in` for "-", else the regular file whole.
// A read error of `in` reaches the caller as its buffer throws it.
std::string ReadInput(const std::string& path, std::istream& in);
// How messages name a source: its path, or standard input.
std::string SourceName(const std::string& path);

// The process's standard input read straight from its descriptor: a failed
// read is thrown as a FileError with its reason, where std::cin would only
// set its state.
class StandardInput : public std::streambuf {
protected:
    int_type underflow() override;

private:
    std::array<char, 1 << 16> buffer_{};
};

// std::cout through a buffer of its own while this lives, so that a failed
// write is kept with its reason instead of being lost in the stream's state.
class CheckedStandardOutput : private std::streambuf {
public:
    CheckedStandardOutput();
    ~CheckedStandardOutput() override;
    CheckedStandardOutput(const CheckedStandardOutput&) = delete;
    CheckedStandardOutput& operator=(const CheckedStandardOutput&) = delete;

    // Flushes what is left. The exit code: `code`, or 1 with the reason on
    // std::cerr when any of the output could not be written.
    int finish(int code);

private:
    int_type overflow(int_type c) override;
    int sync() override;
    bool drain();

    std::array<char, 1 << 16> buffer_{};
    std::streambuf* previous_;
    int error_ = 0; // errno of the first failed write
};

} // namespace tavorin::cli
