#pragma once
// The open Tavorin.txt: its lines, where it lives, and whether the file holds
// what is in memory. Every window shares the one document; each change is
// told to every listener. Line edits are reversible: what each returns, or
// the handle it was given, is enough to take it back.

#include "model/event_list.h"
#include "model/view_rows.h"

#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

// Whether the file holds what the document holds, as the Save button shows it.
enum class SaveState {
    Saved,    // the file holds it all
    Changed,  // edits not yet written (the unsaved-changes flag is set)
    Switched, // nothing unsaved, but the country shown is not yet the file's default
};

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

    void addListener(DocumentListener* listener);
    void removeListener(DocumentListener* listener);

    // Replaces the lines with a fresh read of the file (see ReadFile). On a
    // read error the document holds the empty list that may never be saved,
    // and the error is thrown on. Listeners hear of it in FinishRead.
    void Read();
    // Starts the next Read() on another thread, so that a large file is read
    // while the program does other work; that Read() then takes its result,
    // errors included. Read() without it reads there and then. The rows of
    // the file's default country are built on that thread too.
    void ReadAhead();
    // Those rows, once, when that Read() took them and `country` is theirs.
    std::optional<ViewRows> takeRowsBuiltAhead(std::string_view country);
    // A blank record line found after a read; it goes for good.
    void dropBlankLine(LineRef line);
    // Ends a read: the state becomes Changed if blank lines were dropped,
    // Saved otherwise, and every listener but `reader` is told of the reload.
    void FinishRead(const DocumentListener* reader);

    // Writes the file (see SaveEvents) and the state becomes Saved. On
    // failure nothing changes. A file that another program changed, replaced
    // or removed since this document last read or wrote it is left alone:
    // FileChangedError, whose found() SaveOver takes.
    void Save(std::string_view selection);
    // The same over the file as `found` by a refused save: the user chose to
    // overwrite that version, and that one only (changed again, it is refused again).
    void SaveOver(std::string_view selection, const FileSnapshot& found);

    SaveState saveState() const { return state_; }
    // The unsaved-changes flag.
    bool dirty() const { return state_ == SaveState::Changed; }
    // Undo and redo name the state they return to; a country switch names
    // Switched; a declined save drops the changes by naming Saved.
    void setSaveState(SaveState state);

    // Line edits; each makes the state Changed. Each throws ListIndexError for
    // a handle that designates no present (or, for restoreLine, no removed) line.
    // A replace is undone by replacing again with the text the line had.
    LineRef addLine(std::string text); // undone by removeLine
    void replaceLine(LineRef line, std::string text);
    void removeLine(LineRef line); // undone by restoreLine
    void restoreLine(LineRef line);

private:
    template <typename Call> void tell(const Call& call, const DocumentListener* except = nullptr);

    struct ReadResult {
        EventList list;
        FileSnapshot snapshot;
        std::optional<ViewRows> rows;
    };

    std::filesystem::path file_;
    std::future<ReadResult> readAhead_;
    EventList list_;
    std::optional<ViewRows> rowsAhead_;
    SaveState state_ = SaveState::Saved;
    bool droppedBlankLines_ = false;
    // The file as last read or written here; none when the read failed.
    std::optional<FileSnapshot> disk_;
    std::vector<DocumentListener*> listeners_;
};

} // namespace tavorin
