#include "ui/undo_commands.h"

#include <ranges>

namespace tavorin::ui {

EditCommand::EditCommand(CountryView& view, std::vector<EditRecord> edits)
    : view_(view), edits_(std::move(edits)) {}

void EditCommand::undo() {
    for (const EditRecord& edit : std::views::reverse(edits_)) {
        UndoEdit(view_, edit);
    }
    made_ = false;
}

void EditCommand::redo() {
    if (made_) {
        return;
    }
    for (const EditRecord& edit : edits_) {
        RedoEdit(view_, edit);
    }
    made_ = true;
}

} // namespace tavorin::ui
