/*
 * Takes one command's list edits back and makes them again, with made_ telling whether they
 * currently stand.
 */
#include "ui/undo_commands.h"

namespace tavorin::ui {

EditCommand::EditCommand(CountryView& view, std::vector<EditRecord> edits)
    : view_(view), edits_(std::move(edits)) {}

void EditCommand::undo() {
    UndoEdits(view_, edits_);
    made_ = false;
}

void EditCommand::redo() {
    if (made_) {
        return;
    }
    RedoEdits(view_, edits_);
    made_ = true;
}

} // namespace tavorin::ui
