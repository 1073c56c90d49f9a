#include "model/document.h"

#include "model/collation.h"
#include "model/errors.h"

#include <algorithm>
#include <system_error>

namespace tavorin {

Document::Document(std::filesystem::path file) : file_(std::move(file)) {}

void Document::addListener(DocumentListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void Document::removeListener(DocumentListener* listener) {
    std::erase(listeners_, listener);
}

// A listener may add or remove listeners while being told: the list is copied.
template <typename Call> void Document::tell(const Call& call, const DocumentListener* except) {
    const std::vector<DocumentListener*> listeners = listeners_;
    for (DocumentListener* listener : listeners) {
        if (listener != except &&
            std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
            call(*listener);
        }
    }
}

void Document::ReadAhead() {
    if (readAhead_.valid()) {
        return;
    }
    // The collation's locale is read from the environment here, before the
    // other thread needs it and before anyone else can change it.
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
    setSaveState(droppedBlankLines_ ? SaveState::Changed : SaveState::Saved);
}

void Document::Save(std::string_view selection) {
    disk_ = SaveEvents(list_, file_, selection, disk_);
    setSaveState(SaveState::Saved);
}

void Document::SaveOver(std::string_view selection, const FileSnapshot& found) {
    disk_ = SaveEvents(list_, file_, selection, found);
    setSaveState(SaveState::Saved);
}

void Document::setSaveState(SaveState state) {
    // A change is told every time: each one is a new ListChanged.
    if (state == state_ && state != SaveState::Changed) {
        return;
    }
    state_ = state;
    tell([state](DocumentListener& listener) { listener.saveStateChanged(state); });
}

LineRef Document::addLine(std::string text) {
    const LineRef line = list_.append(std::move(text));
    tell([line](DocumentListener& listener) { listener.lineAdded(line); });
    setSaveState(SaveState::Changed);
    return line;
}

void Document::replaceLine(LineRef line, std::string text) {
    list_.replace(line, std::move(text)); // throws when the line is gone
    tell([line](DocumentListener& listener) { listener.lineReplaced(line); });
    setSaveState(SaveState::Changed);
}

void Document::removeLine(LineRef line) {
    list_.remove(line);
    tell([line](DocumentListener& listener) { listener.lineRemoved(line); });
    setSaveState(SaveState::Changed);
}

void Document::restoreLine(LineRef line) {
    list_.restore(line);
    tell([line](DocumentListener& listener) { listener.lineAdded(line); });
    setSaveState(SaveState::Changed);
}

} // namespace tavorin
