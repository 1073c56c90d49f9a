#include "ui/dialog_frame.h"

#include "ui/escape_key.h"

#include <QApplication>
#include <QFont>

namespace tavorin::ui {

QFont WindowFont() {
    return QFont(QStringLiteral("MS Sans Serif"), 8);
}

DialogFrame::DialogFrame(QWidget* parent, const QString& title, QSize fixedSize) : QDialog(parent) {
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(WindowFont());
    setFixedSize(fixedSize);
    previewTimer_.setSingleShot(true);
    new EscapeKeyPreview(this, [this] { onKeyPressed(Qt::Key_Escape); });
}

// Going, the dialog hides, and a control that loses the focus then may
// signal (a country box with a listed code typed signals a pick); by then
// the dialog's own part is gone, so no control signals it any more.
DialogFrame::~DialogFrame() {
    previewTimer_.stop();
    for (QObject* control : findChildren<QObject*>()) {
        control->disconnect(this);
    }
}

int DialogFrame::exec() {
    opener_ = QApplication::activeWindow();
    return QDialog::exec();
}

void DialogFrame::onCancelButtonClicked() {
    reject();
}

void DialogFrame::onKeyPressed(int key) {
    if (key == Qt::Key_Escape) {
        reject();
    }
}

void DialogFrame::setPreview(int delayMs, std::function<void()> preview) {
    previewTimer_.setInterval(delayMs);
    connect(&previewTimer_, &QTimer::timeout, this, std::move(preview));
}

void DialogFrame::previewLater() {
    previewTimer_.start();
}

void DialogFrame::cancelPreview() {
    previewTimer_.stop();
}

// A dialog run without exec (the find window) goes back to its owner.
void DialogFrame::done(int result) {
    previewTimer_.stop();
    QDialog::done(result);
    QWidget* opener = opener_;
    if (opener == nullptr && parentWidget() != nullptr) {
        opener = parentWidget()->window();
    }
    if (opener != nullptr && opener != this && opener->isVisible()) {
        opener->activateWindow();
    }
}

} // namespace tavorin::ui
