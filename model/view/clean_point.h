#pragma once
// Whether the file holds what the document holds, followed through the undo
// history. The history's steps are numbered as an undo stack numbers them:
// index 0 before the first step, n after n steps. The clean point is the
// step the file holds; back there by undo or redo, the state is named as it
// was when the file was written (Saved, or Switched after a country switch);
// at any other step the list is Changed. A load without dropped blank lines
// makes the current step the clean point; a load that dropped blank lines
// leaves none, since no step of the history is what the file holds.

#include "model/base/check.h"

namespace tavorin {

// Whether the file holds what the document holds, as the Save button shows it.
enum class SaveState {
    Saved,    // the file holds it all
    Changed,  // edits not yet written (the unsaved-changes flag is set)
    Switched, // nothing unsaved, but the country shown is not yet the file's default
};

// The Save caption turns red for anything the file does not hold yet: edits,
// or a country shown that is not yet the file's default.
inline bool FileHoldsWhatIsShown(SaveState state) {
    return state == SaveState::Saved;
}

class CleanPoint {
public:
    SaveState state() const { return state_; }
    bool dirty() const { return state_ == SaveState::Changed; }

    // Each returns whether the state is news: a different one, or a further
    // change (every edit is told, even to a list changed already).

    // A line was edited, as a step of the history or not (an apply that
    // changed nothing is no step, yet the list counts as changed).
    bool changed() {
        state_ = SaveState::Changed;
        return true;
    }
    // A new step, now at `index`: the steps after the one before it are
    // gone, and with them a clean point among them.
    bool pushed(int index) {
        TAVORIN_CHECK(index == index_ + 1, "a step is pushed after the current one");
        if (clean_ >= index) {
            clean_ = kNone;
        }
        return moveTo(index);
    }
    // Undone or redone to `index`; nothing when it is where the history was.
    bool movedTo(int index) {
        TAVORIN_CHECK(index >= 0, "a history index");
        return index != index_ && moveTo(index);
    }
    // The history was emptied (as before a load): index 0 is its clean point.
    void historyCleared() {
        index_ = 0;
        clean_ = 0;
        checkState();
    }
    // The file was written: the current step is what it holds.
    bool saved() { return markClean(SaveState::Saved); }
    // Another country is shown, just loaded from the file but not yet its
    // default. Dropped blank lines are still unsaved: the list stays Changed.
    bool countrySwitched() {
        return state_ != SaveState::Changed && markClean(SaveState::Switched);
    }
    // The file was read again into the current step.
    bool loaded(bool blankLinesDropped) {
        if (blankLinesDropped) {
            clean_ = kNone;
            return changed();
        }
        return markClean(SaveState::Saved);
    }
    // The user declined to save: the changes go with the next load, and
    // nothing is asked meanwhile.
    bool declined() { return markClean(SaveState::Saved); }

private:
    bool moveTo(int index) {
        index_ = index;
        return become(clean_ == index_ ? cleanState_ : SaveState::Changed);
    }
    bool markClean(SaveState state) {
        clean_ = index_;
        cleanState_ = state;
        return become(state);
    }
    bool become(SaveState state) {
        const bool news = state != state_;
        state_ = state;
        checkState();
        return news;
    }
    void checkState() const {
        TAVORIN_CHECK(state_ == SaveState::Changed || clean_ == index_,
                      "a list the file holds is at the history's clean point");
        TAVORIN_CHECK(cleanState_ != SaveState::Changed, "the clean point names a saved state");
    }

    SaveState state_ = SaveState::Saved;
    SaveState cleanState_ = SaveState::Saved; // the state at the clean point
    int index_ = 0;
    static constexpr int kNone = -1; // no step is what the file holds
    int clean_ = 0;
};

} // namespace tavorin
