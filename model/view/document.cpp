/*
 * Owns the list of event lines read from one file and announces each change to its listeners. An
 * edit changes the list first, then tells listeners which line it was, and last asks cleanPoint_
 * whether the save state has news. Loading and saving also keep disk_, the snapshot of the file
 * that the next save hands to SaveEvents.
 */
#include "model/view/document.h"

#include "model/base/errors.h"
#include "model/file/event_line.h"
#include "model/view/read_ahead.h"

namespace tavorin {

Document::Document(std::filesystem::path file) : file_(std::move(file)) {}

namespace {

// The record lines (after the default country) that hold nothing but blanks.
std::vector<LineRef> BlankRecordLines(const EventList& list) {
    std::vector<LineRef> blank;
    for (LineRef ref = list.first() + 1; ref < list.endRef(); ++ref) {
        // A handle in the range may belong to a removed line, so contains is asked before the text
        // is read.
        if (list.contains(ref) && Trim(list.line(ref)).empty()) {
            blank.push_back(ref);
        }
    }
    return blank;
}

} // namespace

void Document::load(ReadAhead* ahead, const DocumentListener* reader, const FirstWalk& walk) {
    // Dropped first, so a failed read leaves no snapshot from an earlier load.
    disk_.reset();
    try {
        std::optional<FileRead> read = ahead != nullptr ? ahead->takeRead(file_) : std::nullopt;
        if (!read) {
            read.emplace();
            read->list = ReadFile(file_, read->snapshot);
        }
        list_ = std::move(read->list);
        disk_ = read->snapshot;
    } catch (const FileError&) {
        // The old lines do not survive a failed read. The rethrow skips the walk and the
        // listeners, so no reload is announced.
        list_ = EventList();
        list_.markReadFailed();
        throw;
    }
    // The walk sees the list with its blank lines still in it and returns those to drop; without a
    // walk they are searched for here.
    const std::vector<LineRef> blankLines = walk ? walk(list_) : BlankRecordLines(list_);
    for (const LineRef blank : blankLines) {
        list_.remove(blank);
    }
    tell([](DocumentListener& listener) { listener.documentReloaded(); }, reader);
    // Dropping blank lines makes the list differ from the file, and cleanPoint_ is told so.
    tellSaveState(cleanPoint_.loaded(!blankLines.empty()));
}

void Document::save(std::string_view selection) {
    // If SaveEvents throws, neither the snapshot nor the clean point moves.
    disk_ = SaveEvents(list_, file_, selection, disk_);
    tellSaveState(cleanPoint_.saved());
}

void Document::saveOver(std::string_view selection, const FileSnapshot& found) {
    // Differs from save in the snapshot handed on: the caller's `found` in place of disk_.
    disk_ = SaveEvents(list_, file_, selection, found);
    tellSaveState(cleanPoint_.saved());
}

void Document::holdWriterLock() {
    // A repeated call keeps the lock already held.
    if (!writerLock_) {
        writerLock_.emplace(file_);
    }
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
    // Listeners hear of it after the removal, so they have to go by the handle.
    tell([line](DocumentListener& listener) { listener.lineRemoved(line); });
    tellSaveState(cleanPoint_.changed());
}

void Document::restoreLine(LineRef line) {
    list_.restore(line);
    // Told as an addition, so listeners need no separate case for a line that comes back under its
    // old handle.
    tell([line](DocumentListener& listener) { listener.lineAdded(line); });
    tellSaveState(cleanPoint_.changed());
}

} // namespace tavorin
