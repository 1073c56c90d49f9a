/*
 * Runs one callback when Esc is pressed in a window, by filtering the events of the whole
 * application. A filter on qApp sees the key before the widget it is sent to; other keys pass
 * through untouched.
 */
#include "ui/escape_key.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

namespace tavorin::ui {

EscapeKeyPreview::EscapeKeyPreview(QWidget* window, std::function<void()> onEscape)
    : QObject(window), window_(window), onEscape_(std::move(onEscape)) {
    qApp->installEventFilter(this);
}

EscapeKeyPreview::~EscapeKeyPreview() {
    qApp->removeEventFilter(this);
}

bool EscapeKeyPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) {
        return false;
    }
    QWidget* top = static_cast<QWidget*>(watched)->window();
    // Esc in another top-level window, such as a dialog, stays with that window unless it is the
    // drop-down of a combo box in this one.
    if (top != window_) {
        QComboBox* box = droppedDownBox(top);
        if (box == nullptr) {
            return false;
        }
        box->hidePopup();
    }
    onEscape_();
    // True ends the delivery, so the focused control does not act on the same Esc.
    return true;
}

// The window's combo box whose drop-down `top` is: a pop-up whose parent is
// the combo box.
QComboBox* EscapeKeyPreview::droppedDownBox(QWidget* top) const {
    if (top->windowType() != Qt::Popup) {
        return nullptr;
    }
    auto* box = qobject_cast<QComboBox*>(top->parentWidget());
    return box != nullptr && box->window() == window_ ? box : nullptr;
}

} // namespace tavorin::ui
