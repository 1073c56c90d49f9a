#include "ui/undo_commands.h"

#include "model/base/check.h"

namespace tavorin::ui {

EditCommand::EditCommand(CountryView& view, std::vector<EditRecord> edits)
    : view_(view), edits_(std::move(edits)) {}

// The stack alternates the two, from a redo() on push.
void EditCommand::undo() {
    TAVORIN_CHECK(pushed_ && made_, "only a step that is made is undone");
    UndoEdits(view_, edits_);
    made_ = false;
}

void EditCommand::redo() {
    if (!pushed_) {
        pushed_ = true;
        return;
    }
    TAVORIN_CHECK(!made_, "only a step undone is redone");
    RedoEdits(view_, edits_);
    made_ = true;
}

} // namespace tavorin::ui
