#include "model/view/read_ahead.h"

#include "model/base/check.h"
#include "model/base/fast_paths.h"
#include "model/order/collation.h"

#include <system_error>

namespace tavorin {

ReadAhead::ReadAhead(std::filesystem::path file) : file_(std::move(file)) {
    if (!TrickOn(Trick::ReadAhead)) {
        return;
    }
    // The rows' case-sensitive collation reads its locale from the environment
    // here, before the other thread orders rows with it and before anyone else
    // can change it. (The ignore-case order of a save is first used later, on
    // this thread.)
    CompareCaseSensitive({}, {});
    try {
        read_ = std::async(std::launch::async, [file = file_] {
            Result result;
            result.read.list = ReadFile(file, result.read.snapshot);
            // The first load shows the file's default country: its rows are
            // built here as well.
            try {
                const EventList& list = result.read.list;
                result.rows = BuildViewRows(list, list.line(list.first()));
            } catch (...) {
                // (out of memory) the view builds them itself
            }
            return result;
        });
    } catch (const std::system_error&) {
        // No thread to be had: the load reads the file itself.
    }
}

std::optional<FileRead> ReadAhead::takeRead(const std::filesystem::path& file) {
    rows_.reset();
    TAVORIN_CHECK(file == file_, "a read ahead is taken by a load of its own file");
    if (!read_.valid() || file != file_) {
        return std::nullopt;
    }
    Result result = read_.get(); // the read's error is thrown on from here
    rows_ = std::move(result.rows);
    return std::move(result.read);
}

std::optional<ViewRows> ReadAhead::takeRows(std::string_view country) {
    std::optional<ViewRows> rows = std::move(rows_);
    rows_.reset();
    if (rows && rows->country != country) {
        rows.reset();
    }
    return rows;
}

} // namespace tavorin
