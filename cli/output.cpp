/*
 * Carries a command's text to its destination and reads its source, turning failures into errors
 * that name the file or stream. WriteOutput picks one of three routes: the given stream, writing
 * in place for devices and pipes, or atomic replacement; the overload taking `produce` does the
 * work for both. StandardInput and CheckedStandardOutput are stream buffers over the process's
 * descriptors. The first throws when a read fails; the second keeps the first write error in
 * error_, drops later output, and needs finish to be called for the exit code to show it.
 */
#include "cli/output.h"

#include "cli/commands.h"
#include "model/base/errors.h"
#include "model/file/file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace tavorin::cli {
namespace {

constexpr std::string_view kStandardInput = "стандартный ввод";
constexpr std::string_view kStandardOutput = "стандартный вывод";

bool IsStandardStream(const std::string& path) {
    return path.empty() || path == kStandardStream;
}

// Something that is there and is neither a regular file nor a folder: a
// device, a pipe or a socket, links followed.
bool IsSpecialFile(const std::string& path) {
    struct stat info {};
    // A path stat cannot reach counts as not special, so a file yet to be made goes to
    // WriteFileAtomically.
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

[[noreturn]] void ThrowCannotWrite(const std::string& path, int error) {
    throw FileError("Cannot write file \"" + AbsolutePath(path) + "\". " + SystemErrorText(error));
}

void WriteInPlace(const std::string& path, const std::function<void(const TextWriter&)>& produce) {
    // Neither O_CREAT nor O_TRUNC: only what is already there is opened. O_NOCTTY keeps a terminal
    // given as the output from becoming the controlling one.
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        ThrowCannotCreate(path, errno);
    }
    produce([&](std::string_view text) {
        try {
            WriteAll(fd.get(), text);
        } catch (const FileError&) {
            // WriteAll gets only a descriptor, so the error is thrown anew here with the path in
            // it.
            ThrowCannotWrite(path, errno);
        }
    });
    // A delayed write error may show only when the descriptor is given up, so this result counts
    // as a write failure too.
    if (!fd.reset()) {
        ThrowCannotWrite(path, errno);
    }
}

std::string ReadAll(std::istream& in) {
    std::string bytes;
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr) {
        return bytes;
    }
    std::array<char, 1 << 16> chunk{};
    while (true) {
        // The buffer itself, not the stream: the stream would swallow the
        // buffer's exception and its reason with it.
        const std::streamsize got = buffer->sgetn(chunk.data(), chunk.size());
        if (got <= 0) {
            return bytes;
        }
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
    }
}

} // namespace

void WriteOutput(const std::string& path, const std::filesystem::path& dataFile,
                 std::string_view text, std::ostream& out) {
    WriteOutput(
        path, dataFile, [text](const TextWriter& write) { write(text); }, out);
}

void WriteOutput(const std::string& path, const std::filesystem::path& dataFile,
                 const std::function<void(const TextWriter&)>& produce, std::ostream& out) {
    if (IsStandardStream(path)) {
        produce([&out](std::string_view text) { out << text; });
        return;
    }
    RequireOtherThanDataFile(path, dataFile);
    if (IsSpecialFile(path)) {
        WriteInPlace(path, produce);
    } else {
        WriteFileAtomically(path, [&produce](ContentWriter& file) {
            produce([&file](std::string_view text) { file.write(text); });
        });
    }
}

std::string ReportName(std::string_view name) {
    constexpr std::size_t kShownCharacters = 100;
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < name.size(); ++at) {
        const auto byte = static_cast<unsigned char>(name[at]);
        const bool starts = (byte & 0xC0) != 0x80;
        // The count is tested before it grows, and only at a byte that starts a character. The
        // 101st start brings the "…", so the 100th character keeps all its bytes, and a name of
        // exactly 100 characters comes back without it.
        if (starts && characters++ == kShownCharacters) {
            return shown + "…";
        }
        shown += byte < 0x20 || byte == 0x7F ? ' ' : name[at];
    }
    return shown;
}

std::string ReadInput(const std::string& path, std::istream& in) {
    return path == kStandardStream ? ReadAll(in) : ReadWholeFile(path);
}

std::string SourceName(const std::string& path) {
    return path == kStandardStream ? std::string(kStandardInput) : path;
}

StandardInput::int_type StandardInput::underflow() {
    while (true) {
        const ssize_t got = ::read(STDIN_FILENO, buffer_.data(), buffer_.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw FileError(std::string(kStandardInput) + ": " + SystemErrorText(errno));
        }
        if (got == 0) {
            return traits_type::eof();
        }
        // The whole chunk becomes readable and the first byte is returned without being consumed,
        // as underflow requires.
        setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
        return traits_type::to_int_type(buffer_[0]);
    }
}

CheckedStandardOutput::CheckedStandardOutput() : previous_(std::cout.rdbuf()) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    std::cout.rdbuf(this);
}

// Also writes what is buffered when an exception passes finish by. std::cout must get its old
// buffer back, or it would point at a destroyed one.
CheckedStandardOutput::~CheckedStandardOutput() {
    drain();
    std::cout.rdbuf(previous_);
}

int CheckedStandardOutput::finish(int code) {
    if (drain()) {
        return code;
    }
    std::cerr << "tavorin-cli: " << kStandardOutput << ": " << SystemErrorText(error_) << '\n';
    // Only kExitDone is replaced; any other code stands even if the output failed as well.
    return code == kExitDone ? kExitDataProblem : code;
}

CheckedStandardOutput::int_type CheckedStandardOutput::overflow(int_type c) {
    if (!drain()) {
        return traits_type::eof();
    }
    // drain has just emptied the buffer, so there is room for `c`. An eof here asks for a flush
    // alone, and not_eof turns it into a success value.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int CheckedStandardOutput::sync() {
    return drain() ? 0 : -1;
}

// Writes out the buffer; after a failure nothing more is written, as what
// follows a gap would mislead.
bool CheckedStandardOutput::drain() {
    const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // Reset even after a failure, so later output is dropped and the buffer never stays full.
    // `pending` still views the old bytes, which nothing overwrites before they are written.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    if (error_ == 0 && !pending.empty()) {
        try {
            WriteAll(STDOUT_FILENO, pending);
        } catch (const FileError&) {
            // error_ at 0 means no failure, so a failure that left errno at 0 is kept as EIO.
            error_ = errno != 0 ? errno : EIO;
        }
    }
    return error_ == 0;
}

} // namespace tavorin::cli
