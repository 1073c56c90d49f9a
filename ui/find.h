#pragma once
// The find window: a small window beside the main one, open while the user
// works in the list. Enter or F3 selects the next row whose name holds the
// text (or, for a text typed as "dd.mm", the next row of that date), Shift+F3
// the previous one, round the ends of the list; the main window scrolls to it.
// It opens beside the main window where the screen has room, and steps aside
// whenever the row it found would be under it.

#include "model/view/search.h"
#include "ui/dialog_frame.h"

#include <optional>

class QLabel;
class QLineEdit;
class QTableView;

namespace tavorin {
class CountryView;
}

namespace tavorin::ui {

class FindWindow : public DialogFrame {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 300;
    static constexpr int kClientHeight = 58;

    // Searches the rows of `view`, which outlives the window's searches.
    FindWindow(tavorin::CountryView& view, QWidget* parent);

    // Opens the window, or brings it forward, with the field's text selected.
    void showFindWindow();
    // Selects the next row the field's text finds; "Не найдено" when none.
    // Without text there is nothing to search for. True when a row was found.
    [[nodiscard]] bool findAgain(tavorin::Direction direction);
    bool hasText() const;

    QLabel* findLabel = nullptr;
    QLineEdit* findField = nullptr;
    QLabel* notFoundLabel = nullptr; // "Не найдено"

    void onFindFieldTextChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    void placeBesideOwner();
    void keepClearOfSelectedRow(tavorin::Direction heading);
    std::optional<QRect> selectedRowArea() const; // on the screen, while in sight
    QRect frameAt(QPoint topLeft) const;
    QRect availableScreen() const;

    tavorin::CountryView& view_;
    QTableView* list_ = nullptr; // the owner's list, whose selected row stays in sight
    bool placed_ = false;
};

} // namespace tavorin::ui
