#pragma once
// The editor's first load, begun early: the data file read, and the rows of
// its default country built, on another thread while the windows start. The
// program owns it and hands it to that load: Document::load takes the lines,
// and the country view the rows when they are of the country it shows. With
// the trick plain (Trick::ReadAhead) it starts nothing, and the load reads the
// file itself.

#include "model/file/event_list.h"
#include "model/file/file_io.h"
#include "model/view/view_rows.h"

#include <filesystem>
#include <future>
#include <optional>
#include <string_view>

namespace tavorin {

// A file's lines as read, and what they were read from.
struct FileRead {
    EventList list;
    FileSnapshot snapshot;
};

class ReadAhead {
public:
    // Starts reading `file` on another thread; nothing when the trick is plain
    // or no thread is to be had.
    explicit ReadAhead(std::filesystem::path file);
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ~ReadAhead() = default; // waits for the thread, if it still runs

    const std::filesystem::path& file() const { return file_; }
    // Whether a read was started and is not taken yet.
    bool pending() const { return read_.valid(); }

    // The lines read, once, waiting for them if need be; an error of the read
    // (FileError) comes out here, as a plain read would throw it. None when
    // nothing is pending, or for a load of another file. Each call lets go of
    // rows an earlier one left untaken.
    [[nodiscard]] std::optional<FileRead> takeRead(const std::filesystem::path& file);
    // The rows built over the lines the last takeRead gave, once, when
    // `country` is theirs.
    [[nodiscard]] std::optional<ViewRows> takeRows(std::string_view country);

private:
    struct Result {
        FileRead read;
        std::optional<ViewRows> rows; // none when building them failed
    };

    std::filesystem::path file_;
    std::future<Result> read_;
    std::optional<ViewRows> rows_;
};

} // namespace tavorin
