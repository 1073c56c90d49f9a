// Opens the year's calendar over a data file, as Ctrl+K does, and saves a
// picture of it:
//   tavorin_calendar_screenshot DATA_FILE CALENDAR.png [year]
// Runs on the offscreen platform too (QT_QPA_PLATFORM=offscreen).

#include "model/view/document.h"
#include "ui/hol.h"
#include "ui/year_calendar.h"

#include <QApplication>
#include <QPixmap>
#include <QSpinBox>
#include <QTest>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tavorin"));
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DATA_FILE CALENDAR.png [year]\n", argv[0]);
        return 2;
    }
    tavorin::Document document(argv[1]);
    Tfrm_hol window(document, {});
    window.show();
    window.onYearCalendarActionTriggered();
    auto* calendar = window.findChild<tavorin::ui::YearCalendarWindow*>();
    if (calendar == nullptr) {
        return 1;
    }
    if (argc > 3) {
        calendar->yearBox->setValue(QString::fromLocal8Bit(argv[3]).toInt());
    }
    if (!QTest::qWaitForWindowExposed(calendar)) {
        return 1;
    }
    QTest::qWait(300);
    return calendar->grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
