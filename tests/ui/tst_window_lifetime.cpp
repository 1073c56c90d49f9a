// The main window and the windows it opens come and go cleanly: whatever is
// open when the main window closes or is destroyed, every subscription of
// theirs ends with them (a development build stops on one that outlives what
// it watches, a sanitizer build on any use after free), and a new window over
// the same document starts afresh.

#include "model/view/document.h"
#include "tests/ui/ui_test_support.h"
#include "ui/edit.h"
#include "ui/find.h"
#include "ui/hol.h"
#include "ui/message_box.h"
#include "ui/year_calendar.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <memory>

using tavorin::ui::FindWindow;
using tavorin::ui::MessageBox;
using tavorin::ui::YearCalendarWindow;
using namespace tavorin::ui::test;

class WindowLifetimeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void openAndClose_data();
    void openAndClose();
};

void WindowLifetimeTest::initTestCase() {
    PrepareApplication();
    MessageBox::setScripted(true);
}

void WindowLifetimeTest::openAndClose_data() {
    QTest::addColumn<bool>("calendar");
    QTest::addColumn<bool>("find");
    QTest::addColumn<bool>("editDialog");
    QTest::addColumn<bool>("closeFirst"); // by the close box, else destroyed while shown
    QTest::newRow("alone, closed") << false << false << false << true;
    QTest::newRow("calendar open, closed") << true << false << false << true;
    QTest::newRow("calendar open, destroyed") << true << false << false << false;
    QTest::newRow("find open, destroyed") << false << true << false << false;
    QTest::newRow("edit dialog used, closed") << false << false << true << true;
    QTest::newRow("everything, closed") << true << true << true << true;
    QTest::newRow("everything, destroyed") << true << true << true << false;
}

void WindowLifetimeTest::openAndClose() {
    QFETCH(bool, calendar);
    QFETCH(bool, find);
    QFETCH(bool, editDialog);
    QFETCH(bool, closeFirst);
    DataFolder folder(kSampleList);
    tavorin::Document document(folder.file());
    for (int round = 1; round <= 2; ++round) {
        auto window = std::make_unique<Tfrm_hol>(document, QStringList{"5"});
        Tfrm_hol& w = *window;
        auto modelTester = TestModelOf(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(SwitchTo(w));
        QCOMPARE(KeysOf(w), kRusKeys);
        QCOMPARE(document.listenerCount(), 2u); // the window and its view
        if (calendar) {
            Keys(&w, QKeySequence(Qt::CTRL | Qt::Key_K));
            QVERIFY(w.findChild<YearCalendarWindow*>() != nullptr);
            QVERIFY(SwitchTo(w));
        }
        if (find) {
            Keys(&w, QKeySequence(Qt::CTRL | Qt::Key_F));
            QVERIFY(w.findChild<FindWindow*>() != nullptr);
            QVERIFY(SwitchTo(w));
        }
        if (editDialog) {
            DialogDriver driver([](Tfrm_edit& dialog) { Key(&dialog, Qt::Key_Escape); });
            Key(&w, Qt::Key_Return);
            QCOMPARE(driver.openings(), 1);
            QVERIFY(SwitchTo(w));
        }
        // A change and its undo, told to every window that watches the list.
        MessageBox::setNextAnswer(true);
        Key(&w, Qt::Key_Delete);
        QCOMPARE(KeysOf(w).size(), kRusKeys.size() - 1);
        Keys(&w, QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(KeysOf(w), kRusKeys);
        QVERIFY(!document.dirty());
        if (closeFirst) {
            CloseBox(&w);
            QVERIFY(!w.isVisible());
        }
        MessageBox::clearShown();
        modelTester.reset();
        window.reset();
        QCOMPARE(document.listenerCount(), 0u);
        QCOMPARE(frm_edit, nullptr);
        QCOMPARE(frm_hol, nullptr);
    }
    QCOMPARE(folder.read(), kSampleList);
}

QTEST_MAIN(WindowLifetimeTest)
#include "tst_window_lifetime.moc"
