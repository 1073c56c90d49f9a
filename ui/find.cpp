#include "ui/find.h"

#include "model/file/event_line.h"
#include "model/view/country_view.h"
#include "ui/control_names.h"
#include "ui/label_fit.h"
#include "ui/message_box.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QTableView>
#include <algorithm>

namespace tavorin::ui {

namespace {

const char* const kNotFound = "Не найдено";
constexpr int kGap = 8; // between the find window and what it keeps clear of

// `area` moved the least that puts it on `screen`, as far as it fits.
QRect SlidOnto(QRect area, const QRect& screen) {
    area.moveLeft(std::clamp(area.left(), screen.left(),
                             std::max(screen.left(), screen.right() + 1 - area.width())));
    area.moveTop(std::clamp(area.top(), screen.top(),
                            std::max(screen.top(), screen.bottom() + 1 - area.height())));
    return area;
}

} // namespace

// Closing it (Esc, the close box) hands the keyboard back to the main window.
FindWindow::FindWindow(tavorin::CountryView& view, QWidget* parent)
    : DialogFrame(parent, QStringLiteral("Поиск"), {kClientWidth, kClientHeight}), view_(view) {
    setModal(false);
    if (parent != nullptr) { // the list the found rows are shown in, by its control name
        list_ = parent->window()->findChild<QTableView*>(QStringLiteral("lst_Hol"));
    }
    createControls();
    connect(findField, &QLineEdit::textChanged, this, &FindWindow::onFindFieldTextChanged);
    // Ctrl+F here too: the text is selected for a new search.
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this,
            &FindWindow::showFindWindow);
}

void FindWindow::createControls() {
    constexpr int kFieldLeft = 60;
    findLabel = new QLabel(QStringLiteral("Найти:"), this);
    findLabel->move(8, 10);
    tavorin::ui::FitLabel(findLabel, kFieldLeft - findLabel->x() - 2);
    findField = new QLineEdit(this);
    findField->setGeometry(kFieldLeft, 7, kClientWidth - kFieldLeft - 8, 21);
    // The list shows no more of a name than this: a longer text finds nothing.
    findField->setMaxLength(static_cast<int>(tavorin::kMaxShownName));
    findLabel->setBuddy(findField);
    notFoundLabel = new QLabel(this);
    notFoundLabel->setGeometry(kFieldLeft, 34, findField->width(), 16);
    tavorin::ui::NameControls({
        {findLabel, "findLabel"},
        {findField, "findField", "Найти"},
        {notFoundLabel, "notFoundLabel"},
    });
}

void FindWindow::showFindWindow() {
    if (!placed_) {
        placeBesideOwner();
        placed_ = true;
    }
    keepClearOfSelectedRow(Direction::Forward);
    show();
    raise();
    activateWindow();
    findField->setFocus(Qt::ActiveWindowFocusReason);
    findField->selectAll();
}

bool FindWindow::findAgain(Direction direction) {
    const auto search = tavorin::RowSearch::FromUtf8(findField->text().toStdString());
    if (search.empty()) {
        notFoundLabel->clear();
        return false;
    }
    const auto found = tavorin::FindRow(view_, search, view_.selectedRow(), direction);
    if (!found) {
        notFoundLabel->setText(QString::fromUtf8(kNotFound));
        return false;
    }
    notFoundLabel->clear();
    view_.selectRow(*found, /*scroll*/ true);
    keepClearOfSelectedRow(direction);
    return true;
}

// Right of the main window, else below, left of or above it: the first place
// on the screen that covers none of it. Where the screen has no such room,
// over the main window's bottom right corner, clear of the selected row.
void FindWindow::placeBesideOwner() {
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const QRect screen = availableScreen();
    if (owner == nullptr || screen.isEmpty()) {
        return;
    }
    const QRect around = owner->frameGeometry();
    const QSize size = frameAt({}).size();
    const QPoint corners[] = {
        {around.right() + 1 + kGap, around.top()},
        {around.left(), around.bottom() + 1 + kGap},
        {around.left() - kGap - size.width(), around.top()},
        {around.left(), around.top() - kGap - size.height()},
    };
    for (const QPoint corner : corners) {
        const QRect place = SlidOnto(QRect(corner, size), screen);
        if (screen.contains(place) && !place.intersects(around)) {
            move(place.topLeft());
            return;
        }
    }
    const QPoint inside = around.bottomRight() - QPoint(size.width() + kGap, size.height() + kGap);
    move(SlidOnto(QRect(inside, size), screen).topLeft());
}

// A found row under the window: the window steps off it to the side the
// search comes from (above it going forward), so that the next matches are
// not under it either; to the other side where the screen ends.
void FindWindow::keepClearOfSelectedRow(Direction heading) {
    const auto row = selectedRowArea();
    const QRect frame = frameAt(pos());
    if (!row || !frame.intersects(*row)) {
        return;
    }
    QRect behind = frame;
    behind.moveBottom(row->top() - kGap);
    QRect ahead = frame;
    ahead.moveTop(row->bottom() + kGap);
    if (heading == Direction::Backward) {
        std::swap(behind, ahead);
    }
    const QRect screen = availableScreen();
    for (const QRect& place : {behind, ahead}) {
        if (screen.contains(place)) {
            move(place.topLeft());
            return;
        }
    }
}

std::optional<QRect> FindWindow::selectedRowArea() const {
    const auto row = view_.selectedRow();
    if (!row || list_ == nullptr || !list_->isVisible()) {
        return std::nullopt;
    }
    const QWidget* viewport = list_->viewport();
    const int index = static_cast<int>(*row);
    const QRect inViewport(0, list_->rowViewportPosition(index), viewport->width(),
                           list_->rowHeight(index));
    const QRect shown = inViewport.intersected(viewport->rect());
    if (shown.isEmpty()) {
        return std::nullopt;
    }
    return QRect(viewport->mapToGlobal(shown.topLeft()), shown.size());
}

// The frame with its top left corner at `topLeft`. Until the window is first
// shown its frame is not known; the main window's, drawn by the same window
// manager, stands in for it.
QRect FindWindow::frameAt(QPoint topLeft) const {
    QSize size = frameGeometry().size();
    if (size == this->size() && parentWidget() != nullptr) {
        const QWidget* owner = parentWidget()->window();
        size += owner->frameGeometry().size() - owner->size();
    }
    return {topLeft, size};
}

QRect FindWindow::availableScreen() const {
    const QWidget* anchor = parentWidget() != nullptr ? parentWidget()->window() : this;
    const QScreen* screen = anchor->screen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

bool FindWindow::hasText() const {
    return !findField->text().isEmpty();
}

// A new text: what the last one did not find says nothing about it.
void FindWindow::onFindFieldTextChanged() {
    notFoundLabel->clear();
}

// Enter and F3 go forward, with Shift backward. Other keys are the dialog's.
void FindWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3: {
        const Direction direction = event->modifiers().testFlag(Qt::ShiftModifier)
                                        ? Direction::Backward
                                        : Direction::Forward;
        // A miss shows "Не найдено" here, in the window itself.
        RunGuarded([this, direction] { static_cast<void>(findAgain(direction)); });
        return;
    }
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace tavorin::ui
