#pragma once
// One step of the main window's undo history: the changes one command made
// to the list (an add, an edit, a delete, or all the records of an import).

#include "model/view/country_view.h"
#include "model/view/editing.h"

#include <QUndoCommand>
#include <vector>

namespace tavorin::ui {

class EditCommand : public QUndoCommand {
public:
    // `edits` are already made: the first redo(), which QUndoStack::push
    // calls, does nothing. The view outlives the command. The save state
    // follows the stack's index, not the command (see CleanPoint).
    EditCommand(CountryView& view, std::vector<EditRecord> edits);

    void undo() override; // the edits taken back, the last first
    void redo() override; // made again in their order

private:
    CountryView& view_;
    std::vector<EditRecord> edits_;
    bool pushed_ = false;
    bool made_ = true;
};

} // namespace tavorin::ui
