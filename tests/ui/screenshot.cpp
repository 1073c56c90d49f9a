// Shows the main window on a data file and saves a picture of it, and
// optionally one of the event dialog editing the selected row:
//   tavorin_ui_screenshot DATA_FILE MAIN.png [month [DIALOG.png]]
// Run under Xvfb for the README's screenshot.

#include "ui/edit.h"
#include "ui/hol.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

bool GrabWhenShown(QWidget& window, const char* file) {
    if (!QTest::qWaitForWindowExposed(&window)) {
        return false;
    }
    QTest::qWait(300);
    return window.grab().save(QString::fromLocal8Bit(file));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tavorin"));
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DATA_FILE MAIN.png [month [DIALOG.png]]\n", argv[0]);
        return 2;
    }
    QStringList arguments;
    if (argc > 3) {
        arguments << QString::fromLocal8Bit(argv[3]);
    }
    tavorin::Document document(argv[1]);
    Tfrm_hol window(document, arguments);
    window.show();
    if (!GrabWhenShown(window, argv[2])) {
        return 1;
    }
    if (argc <= 4) {
        return 0;
    }
    bool saved = false;
    QTimer::singleShot(0, [&] {
        saved = frm_edit != nullptr && GrabWhenShown(*frm_edit, argv[4]);
        if (frm_edit != nullptr) {
            frm_edit->cmd_NoClick();
        }
    });
    window.cmd_editClick();
    return saved ? 0 : 1;
}
