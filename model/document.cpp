#include "model/document.h"

#include "model/collation.h"
#include "model/errors.h"
#include "model/fast_paths.h"

#include <system_error>

namespace tavorin {

Document::Document(std::filesystem::path file) : file_(std::move(file)) {}

void Document::ReadAhead() {
    if (readAhead_.valid() || !TrickOn(Trick::ReadAhead)) {
        return;
    }
    // The rows' case-sensitive collation reads its locale from the environment
    // here, before the other thread orders rows with it and before anyone else
    // can change it. (The ignore-case order of a save is first used later, on
    // this thread.)
    CompareCaseSensitive({}, {});
    try {
        readAhead_ = std::async(std::launch::async, [file = file_] {
            ReadResult result;
            result.list = ReadFile(file, result.snapshot);
            // The first load shows the file's default country: its rows are
            // built here as well.
            try {
                result.rows = BuildViewRows(result.list, result.list.line(result.list.first()));
            } catch (...) {
                // (out of memory) the load builds them itself
            }
            return result;
        });
    } catch (const std::system_error&) {
        // No thread to be had: Read() reads the file itself.
    }
}

void Document::Read() {
    droppedBlankLines_ = false;
    disk_.reset();
    rowsAhead_.reset();
    try {
        ReadResult read;
        if (readAhead_.valid()) {
            read = readAhead_.get();
        } else {
            read.list = ReadFile(file_, read.snapshot);
        }
        list_ = std::move(read.list);
        disk_ = read.snapshot;
        rowsAhead_ = std::move(read.rows);
    } catch (const FileError&) {
        list_ = EventList();
        list_.markReadFailed();
        throw;
    }
}

std::optional<ViewRows> Document::takeRowsBuiltAhead(std::string_view country) {
    std::optional<ViewRows> rows = std::move(rowsAhead_);
    rowsAhead_.reset();
    if (rows && rows->country != country) {
        rows.reset();
    }
    return rows;
}

void Document::dropBlankLine(LineRef line) {
    list_.remove(line);
    droppedBlankLines_ = true;
}

void Document::FinishRead(const DocumentListener* reader) {
    tell([](DocumentListener& listener) { listener.documentReloaded(); }, reader);
    tellSaveState(cleanPoint_.loaded(droppedBlankLines_));
}

void Document::Save(std::string_view selection) {
    disk_ = SaveEvents(list_, file_, selection, disk_);
    tellSaveState(cleanPoint_.saved());
}

void Document::SaveOver(std::string_view selection, const FileSnapshot& found) {
    disk_ = SaveEvents(list_, file_, selection, found);
    tellSaveState(cleanPoint_.saved());
}

void Document::tellSaveState(bool news) {
    if (news) {
        tell([state = saveState()](DocumentListener& listener) {
            listener.saveStateChanged(state);
        });
    }
}

void Document::historyPushed(int index) {
    tellSaveState(cleanPoint_.pushed(index));
}

void Document::historyMoved(int index) {
    tellSaveState(cleanPoint_.movedTo(index));
}

void Document::countrySwitched() {
    tellSaveState(cleanPoint_.countrySwitched());
}

void Document::discardChanges() {
    tellSaveState(cleanPoint_.declined());
}

LineRef Document::addLine(std::string text) {
    const LineRef line = list_.append(std::move(text));
    tell([line](DocumentListener& listener) { listener.lineAdded(line); });
    tellSaveState(cleanPoint_.changed());
    return line;
}

void Document::replaceLine(LineRef line, std::string text) {
    list_.replace(line, std::move(text)); // throws when the line is gone
    tell([line](DocumentListener& listener) { listener.lineReplaced(line); });
    tellSaveState(cleanPoint_.changed());
}

void Document::removeLine(LineRef line) {
    list_.remove(line);
    tell([line](DocumentListener& listener) { listener.lineRemoved(line); });
    tellSaveState(cleanPoint_.changed());
}

void Document::restoreLine(LineRef line) {
    list_.restore(line);
    tell([line](DocumentListener& listener) { listener.lineAdded(line); });
    tellSaveState(cleanPoint_.changed());
}

} // namespace tavorin
