#pragma once
// The open Tavorin.txt: its lines, where it lives, and whether the file holds
// what is in memory. Every window shares the one document; each change is
// told to every listener. Line edits are reversible: what each returns, or
// the handle it was given, is enough to take it back.

#include "model/file/event_list.h"
#include "model/file/writer_lock.h"
#include "model/view/clean_point.h"
#include "model/view/subscription.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

class ReadAhead; // model/view/read_ahead.h

// Told of every change to the document. Every method has an empty default.
class DocumentListener {
public:
    virtual ~DocumentListener() = default;
    // The file was read again: every line and handle is new.
    virtual void documentReloaded() {}
    virtual void lineAdded(LineRef /*line*/) {} // a new line, or a removed one brought back
    virtual void lineReplaced(LineRef /*line*/) {}
    virtual void lineRemoved(LineRef /*line*/) {}
    virtual void saveStateChanged(SaveState /*state*/) {}
};

class Document {
public:
    explicit Document(std::filesystem::path file);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const std::filesystem::path& file() const { return file_; }
    const EventList& list() const { return list_; }

    // Told until the subscription ends, which must be before the document goes.
    [[nodiscard]] Subscription addListener(DocumentListener& listener) {
        return listeners_.subscribe(listener);
    }
    std::size_t listenerCount() const { return listeners_.size(); }

    // Walks the lines of a fresh read before its blank record lines go, and
    // names those it met: the country view builds its rows there, so that one
    // walk over a large file does both.
    using FirstWalk = std::function<std::vector<LineRef>(const EventList& asRead)>;
    // What a load means, for the editor and every command alike: the lines
    // become a fresh read of the file (see ReadFile), or the read `ahead`
    // holds of it when it holds one; the blank record lines go, as `walk`
    // names them or, without one, as the load finds them itself; the state
    // becomes Changed if any went, Saved otherwise; and every listener but
    // `reader` is told of the reload (the one that asked follows by itself).
    // On a read error the document holds the empty list that may never be
    // saved, no one is told, and the error is thrown on.
    void load(ReadAhead* ahead = nullptr, const DocumentListener* reader = nullptr,
              const FirstWalk& walk = {});

    // Writes the file (see SaveEvents: under the file's writer lock, or
    // FileBusyError) and the state becomes Saved. On failure nothing changes. A file that another
    // program changed, replaced or removed since this document last read or wrote it is left alone:
    // FileChangedError, whose found() saveOver takes.
    void save(std::string_view selection);
    // The same over the file as `found` by a refused save: the user chose to
    // overwrite that version, and that one only (changed again, it is refused again).
    void saveOver(std::string_view selection, const FileSnapshot& found);

    // Takes the file's writer lock (see WriterLock) and holds it until the
    // document goes: for a command whose plan is made from what it loads, so
    // that between its load and its save no other writer can change the file
    // (the next one waits, then loads what this one saved). The editor, whose
    // load stays open for as long as the user edits, takes it only for each
    // save. Throws FileBusyError when another writer keeps it.
    void holdWriterLock();

    SaveState saveState() const { return cleanPoint_.state(); }
    // The unsaved-changes flag.
    bool dirty() const { return cleanPoint_.dirty(); }
    // The undo history's moves (see CleanPoint): a new step at `index`, an
    // undo or redo to `index`, the history emptied.
    void historyPushed(int index);
    void historyMoved(int index);
    void historyCleared() { cleanPoint_.historyCleared(); }
    // The country just loaded is not the file's default yet: Switched,
    // unless dropped blank lines keep the list Changed.
    void countrySwitched();
    // The user declined to save: the changes are dropped by the next load.
    void discardChanges();

    // Line edits; each makes the state Changed. Each throws ListIndexError for
    // a handle that designates no present (or, for restoreLine, no removed) line.
    // A replace is undone by replacing again with the text the line had.
    LineRef addLine(std::string text); // undone by removeLine
    void replaceLine(LineRef line, std::string text);
    void removeLine(LineRef line); // undone by restoreLine
    void restoreLine(LineRef line);

private:
    template <typename Call> void tell(const Call& call, const DocumentListener* except = nullptr) {
        listeners_.tell(call, except);
    }
    // Tells the save state when `news` (what CleanPoint's steps return).
    void tellSaveState(bool news);

    std::filesystem::path file_;
    EventList list_;
    CleanPoint cleanPoint_;
    // The file as last read or written here; none when the read failed.
    std::optional<FileSnapshot> disk_;
    std::optional<WriterLock> writerLock_; // held from holdWriterLock on
    ListenerList<DocumentListener> listeners_;
};

} // namespace tavorin
