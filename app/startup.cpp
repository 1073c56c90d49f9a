/*
 * Decodes the arguments with the locale's encoding and positions a window by its outer frame.
 */
#include "app/startup.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace tavorin::app {

QStringList ArgumentsAfterProgramName(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

void CentreOnScreen(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->geometry().center());
    // move() places the frame's corner, not the client area's, so the frame rectangle is what gets
    // centred.
    window.move(frame.topLeft());
}

} // namespace tavorin::app
