#pragma once
// Files read and replaced safely: a replacement is written beside the old
// file and renamed over it, so a failure at any point leaves the old one whole.
// Failures are FileErrors with the texts the user sees.

#include "model/base/errors.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavorin {

// An open file descriptor, closed when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, reporting whether the close succeeded.
    bool reset();
    // Hands the descriptor over, to be closed by whoever takes it.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// The path made absolute for messages (as given when that fails).
std::string AbsolutePath(const std::filesystem::path& path);

// "Cannot open file "<path>". <reason>"
[[noreturn]] void ThrowCannotOpen(const std::filesystem::path& path, int error);
// "Cannot create file "<path>". <reason>"
[[noreturn]] void ThrowCannotCreate(const std::filesystem::path& path, int error);
// "Stream write error"
[[noreturn]] void ThrowWriteError();

// The file a save of `path` replaces: a symbolic link is followed to its final
// target, so the link stays and its target gets the new contents.
std::filesystem::path ResolveLinks(const std::filesystem::path& path);

// The whole of a regular file, never waiting on a pipe. Throws "Cannot open
// file ..." for a missing or unreadable file, a folder, a device or a pipe.
std::string ReadWholeFile(const std::filesystem::path& path);

// Writes all of `bytes`, however many calls it takes; ThrowWriteError on failure.
void WriteAll(int fd, std::string_view bytes);

// A fast 64-bit hash of a file's bytes (xxHash's XXH3), fed in pieces: the
// same bytes give the same value however they are split. It tells whether a
// file still holds what was read or written, not a defence against forgery.
class ContentHash {
public:
    ContentHash();
    ~ContentHash();
    ContentHash(const ContentHash&) = delete;
    ContentHash& operator=(const ContentHash&) = delete;
    void add(std::string_view bytes);
    std::uint64_t value() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The same as a ContentHash fed `bytes`, in one call that needs no memory.
std::uint64_t HashOf(std::string_view bytes) noexcept;

// What a file was when this program last read or wrote it: enough to tell
// whether another program has changed, replaced or removed it since.
struct FileSnapshot {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::uint64_t hash = 0; // ContentHash of the bytes
    bool operator==(const FileSnapshot&) const = default;
};

// The file at `path` now, links followed, its bytes hashed; a missing file
// gives `exists` false.
FileSnapshot SnapshotOf(const std::filesystem::path& path);

// Whether the file at `path` still holds what `known` recorded: the same file
// (device and inode) with the same bytes, or still no file. Only when identity
// and size match are the bytes read and hashed: then they decide, whatever the
// time says, so a touch alone is no change and neither can a rewrite that puts
// the old time back hide one. A file written to while it is hashed has changed.
[[nodiscard]] bool FileStillHolds(const std::filesystem::path& path, const FileSnapshot& known);

// A save refused because another program changed, replaced or removed the
// file since this one last read or wrote it. `found` is the file as it is now:
// a save told to overwrite that version passes it back as the one expected.
class FileChangedError : public FileError {
public:
    FileChangedError(const std::filesystem::path& path, FileSnapshot found);
    const FileSnapshot& found() const { return found_; }

private:
    FileSnapshot found_;
};

// Where a replacement's bytes go: the new file, each byte hashed on the way.
// What is written is handed to the disk as it comes, so the flush at the end
// waits only for the last of it.
class ContentWriter {
public:
    explicit ContentWriter(int fd) : fd_(fd) {}
    void write(std::string_view bytes); // all of it; ThrowWriteError on failure
    std::uint64_t hash() const { return hash_.value(); }

private:
    int fd_;
    ContentHash hash_;
    std::uint64_t written_ = 0;    // bytes in the file
    std::uint64_t handedOver_ = 0; // of them, already on their way to the disk
};

// Throws FileError when `output` is the data file itself: the same file
// on the same device, under its own name, a symbolic link or a hard link.
// A command's output written there would replace the list with a listing
// of part of it. An output that is not there yet is never the data file.
void RequireOtherThanDataFile(const std::filesystem::path& output,
                              const std::filesystem::path& dataFile);

// Replaces the file at `path` with what `writeContents` writes: a new file in
// the same folder, flushed to disk, then renamed over the old one (its
// permission bits kept, a symbolic link's target replaced), then the folder
// flushed. A file the user may not write, or that no one may write (root
// included), is refused. With `expected`, the save is refused with
// FileChangedError when, just before the rename, the file is no longer what
// `expected` recorded (see FileStillHolds). On failure the old file is left
// byte for byte and the new one removed. Returns the new file's snapshot.
using WriteContents = std::function<void(ContentWriter& out)>;
FileSnapshot WriteFileAtomically(const std::filesystem::path& path,
                                 const WriteContents& writeContents,
                                 const std::optional<FileSnapshot>& expected = std::nullopt);
FileSnapshot WriteFileAtomically(const std::filesystem::path& path, std::string_view contents);

} // namespace tavorin
