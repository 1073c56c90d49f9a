// The find window driven as a user would: Ctrl+F from the list, typing,
// Enter / F3 / Shift+F3 through the rows and round the ends, dates, "Не
// найдено", Esc, and the main window at work while the find window is open.

#include "tests/ui/ui_test_support.h"
#include "ui/find.h"
#include "ui/hol.h"
#include "ui/message_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTest>

using tavorin::ui::FindWindow;
using tavorin::ui::MessageBox;
using namespace tavorin::ui::test;

// Each test function, and each data row, gets its own main window, built by init() on kList and
// dropped by cleanup(), so no test inherits another's selection. openMain() has to come before
// openFind(), which sends its keys to the window main_ holds; a test that needs a different list
// writes it before openMain(). Keys go in through Press, Type and Key. Results are read back from
// the country view's selection, from the table's own selection, and from the find window's label,
// focus and position. Slots ending in _data supply the rows for the slot of the same name.
class FindTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ctrlFOpensTheFindWindow();
    void keysWalkTheMatchingRows_data();
    void keysWalkTheMatchingRows();
    void foundRowIsScrolledIntoView();
    void notFound();
    void escapeClosesAndKeepsTheSelection();
    void secondCtrlFSelectsTheText();
    void mainWindowWorksWhileOpen();
    void f3InTheMainWindowRepeatsTheSearch();
    void opensClearOfTheMainWindow_data();
    void opensClearOfTheMainWindow();
    void stepsAsideFromTheFoundRow_data();
    void stepsAsideFromTheFoundRow();

private:
    // Both helpers only warn when the window fails to become active, so the test goes on and its
    // own checks decide the result.
    Tfrm_hol& openMain();
    FindWindow& openFind();
    QString selectedKey() const;
    int tableCurrentRow() const;

    // Null outside the span from init() to cleanup(); the helpers above dereference it without a
    // check, so they work only inside a test.
    std::unique_ptr<MainWindowUnderTest> main_;
};

namespace {

// Shown for RUS in this order: 0107RUS, 0509ALL, 0703ALL, 1212RUS, 1225RUS, 1231RUS.
const std::string kList = FileText({
    "RUS",
    "12 31 RUS 0           Новогодняя ёлка",
    "05 09 ALL 1 1945      День Победы",
    "01 07 RUS 1 1991      Рождество",
    "07 03 ALL 0           Июльский день",
    "07 03 BLR 1 1944      День Независимости",
    "12 25 RUS 0           ЁЛОЧНЫЙ БАЗАР",
    "12 12 RUS 1 1993      День Конституции",
});

const QKeySequence kCtrlF(Qt::CTRL | Qt::Key_F);

// "Enter", "F3", "Shift+F3", "Shift+Enter", as pressed in `window`.
void Press(const QWidget& window, const QString& step) {
    const bool shift = step.startsWith("Shift+");
    const QString key = shift ? step.mid(6) : step;
    Key(&window, key == "F3" ? Qt::Key_F3 : Qt::Key_Return,
        shift ? Qt::ShiftModifier : Qt::NoModifier);
}

// The available geometry leaves out taskbars and docks, so "on the screen" in these tests means
// not behind them either.
QRect Screen(const QWidget& window) {
    return window.screen()->availableGeometry();
}

// The main window's frame moved to a corner of its screen: "top left" or
// "bottom right".
void MoveToCorner(Tfrm_hol& w, const QString& corner) {
    const QRect screen = Screen(w);
    const QSize frame = w.frameGeometry().size();
    // QRect::bottomRight() is the last point inside the rectangle, hence the extra (1, 1). With a
    // screen ending at 799 and a frame 300 wide, the left edge goes to 799 - 300 + 1 = 500 and the
    // frame covers 500 to 799.
    w.move(corner == "top left"
               ? screen.topLeft()
               : screen.bottomRight() - QPoint(frame.width(), frame.height()) + QPoint(1, 1));
    // The window system may carry out a move later, so this waits for the frame to settle. For
    // "top left" the condition is the reverse: the bottom edge must not lie on the screen's
    // bottom, which takes a window shorter than the screen.
    QTRY_COMPARE(w.frameGeometry().bottomRight().y() == screen.bottom(), corner == "bottom right");
}

// Where the list shows the row, on the screen.
QRect RowArea(const Tfrm_hol& w, int row) {
    const QWidget* viewport = w.lst_Hol->viewport();
    return {viewport->mapToGlobal(QPoint(0, w.lst_Hol->rowViewportPosition(row))),
            QSize(viewport->width(), w.lst_Hol->rowHeight(row))};
}

} // namespace

void FindTest::initTestCase() {
    PrepareApplication();
}

void FindTest::init() {
    MessageBox::setScripted(true);
    main_ = std::make_unique<MainWindowUnderTest>(kList);
}

// The check comes before clearShown(), which would otherwise empty the evidence. A message box
// that came up during a test and was left on the list fails that test, since failures in cleanup()
// count against it.
void FindTest::cleanup() {
    QVERIFY(MessageBox::shown().empty());
    MessageBox::clearShown();
    main_.reset();
}

Tfrm_hol& FindTest::openMain() {
    Tfrm_hol& w = main_->open();
    if (!SwitchTo(w)) {
        qWarning("the main window is not active");
    }
    return w;
}

// Ctrl+F in the list; the find window comes up active.
FindWindow& FindTest::openFind() {
    Tfrm_hol& w = *main_->window();
    Keys(&w, kCtrlF);
    // The find window is looked up as a child of the main window, hidden or not, so after Esc the
    // same object is found again.
    auto* find = w.findChild<FindWindow*>();
    if (find == nullptr) {
        // There is no window to return a reference to, so the whole run is aborted here.
        qFatal("Ctrl+F opened no find window");
    }
    if (!QTest::qWaitForWindowActive(find)) {
        qWarning("the find window is not active");
    }
    return *find;
}

// Gives the key from the country view behind the list, or an empty string when no row is selected.
QString FindTest::selectedKey() const {
    const auto& view = main_->window()->countryView();
    const auto row = view.selectedRow();
    return row ? QString::fromLatin1(view.row(*row).key()) : QString();
}

// Reads the table's selection, not its current index; selectedRows() reports a row only when all
// of it is selected. Gives -1 for no selection.
int FindTest::tableCurrentRow() const {
    const QModelIndexList selected = main_->window()->lst_Hol->selectionModel()->selectedRows(1);
    return selected.isEmpty() ? -1 : selected.front().row();
}

void FindTest::ctrlFOpensTheFindWindow() {
    Tfrm_hol& w = openMain();
    QCOMPARE(w.focusWidget(), w.lst_Hol);
    FindWindow& find = openFind();
    QVERIFY(find.isVisible());
    // mainWindowWorksWhileOpen() depends on this: a modal find window would block input to the
    // list.
    QVERIFY(!find.isModal());
    QCOMPARE(find.windowTitle(), QString::fromUtf8("Поиск"));
    QVERIFY(find.isActiveWindow());
    QCOMPARE(find.focusWidget(), find.findField);
    QVERIFY(find.findField->text().isEmpty());
    QVERIFY(find.notFoundLabel->text().isEmpty());
    QCOMPARE(find.findField->objectName(), "findField");
    QVERIFY(SpokenNames(find.findField).contains(QString::fromUtf8("Найти")));
}

void FindTest::keysWalkTheMatchingRows_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("steps");
    // The test loops over the steps and indexes this list with the same counter, so the two lists
    // must be equally long.
    QTest::addColumn<QStringList>("selected"); // after each step
    // The fourth match in the file, "День Независимости", belongs to BLR and is not among the rows
    // shown, so the walk goes from 0703ALL straight to 1212RUS and then wraps.
    QTest::newRow("Enter, F3 forward, round the end")
        << "день" << QStringList{"Enter", "F3", "F3", "F3"}
        << QStringList{"0509ALL", "0703ALL", "1212RUS", "0509ALL"};
    // With no row selected yet, a backward search begins at the end of the list, so the first hit
    // is the last match.
    QTest::newRow("Shift+F3 backward, round the start")
        << "день" << QStringList{"Shift+F3", "Shift+F3", "Shift+Enter", "Shift+F3"}
        << QStringList{"1212RUS", "0703ALL", "0509ALL", "1212RUS"};
    QTest::newRow("there and back") << "день" << QStringList{"F3", "F3", "Shift+F3"}
                                    << QStringList{"0509ALL", "0703ALL", "0509ALL"};
    // Only one row matches, so the second Enter goes all the way round and lands on it again
    // instead of reporting nothing found.
    QTest::newRow("Cyrillic case ignored")
        << "дЕНЬ кОНСТ" << QStringList{"Enter", "Enter"} << QStringList{"1212RUS", "1212RUS"};
    QTest::newRow("е finds ё, both cases") << "ел" << QStringList{"Enter", "Enter", "Enter"}
                                           << QStringList{"1225RUS", "1231RUS", "1225RUS"};
    QTest::newRow("ё finds е") << "рождЁство" << QStringList{"Enter"} << QStringList{"0107RUS"};
    QTest::newRow("date dd.mm") << "31.12" << QStringList{"Enter"} << QStringList{"1231RUS"};
    QTest::newRow("date d.m, both ways") << "3.7" << QStringList{"Enter", "F3", "Shift+F3"}
                                         << QStringList{"0703ALL", "0703ALL", "0703ALL"};
    // 0107RUS is 7 January. Read as month before day, "7.1" would mean 1 July, which no row has.
    QTest::newRow("day before month") << "7.1" << QStringList{"Enter"} << QStringList{"0107RUS"};
}

void FindTest::keysWalkTheMatchingRows() {
    QFETCH(QString, typed);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, selected);
    openMain();
    FindWindow& find = openFind();
    Type(&find, typed);
    QCOMPARE(find.findField->text(), typed);
    for (int i = 0; i < steps.size(); ++i) {
        Press(find, steps[i]);
        QCOMPARE(selectedKey(), selected[i]);
        // The view and the table must agree on the row. The optional can be dereferenced because
        // the comparison above has just matched a non-empty key, and would have left the function
        // otherwise.
        QCOMPARE(tableCurrentRow(), int(*main_->window()->countryView().selectedRow()));
        QVERIFY(find.notFoundLabel->text().isEmpty());
        QVERIFY(find.isActiveWindow()); // the keys stay with the find window
    }
}

void FindTest::foundRowIsScrolledIntoView() {
    std::string file = "RUS\r\n";
    for (int i = 0; i < 100; ++i) {
        file += "01 01 RUS 0 2000      January\r\n";
    }
    file += Cp1251("12 31 RUS 0 2000      Канун Нового года\r\n");
    // Replaces the list init() supplied, and so has to happen before openMain(). A hundred rows of
    // 1 January push the single 31 December row to the end, far enough down that it shows only if
    // the search scrolls to it.
    main_->folder().write(file);
    Tfrm_hol& w = openMain();
    FindWindow& find = openFind();
    Type(&find, "канун");
    Press(find, "Enter");
    const int last = w.lst_Hol->model()->rowCount() - 1;
    QCOMPARE(selectedKey(), "1231RUS");
    const QRect cell = w.lst_Hol->visualRect(w.lst_Hol->model()->index(last, 1));
    QVERIFY(w.lst_Hol->viewport()->rect().contains(cell));
}

void FindTest::notFound() {
    openMain();
    FindWindow& find = openFind();
    Type(&find, "победы");
    Press(find, "Enter");
    QCOMPARE(selectedKey(), "0509ALL");
    // The field now holds "победы!", which no row contains, while the row found for "победы" is
    // still selected.
    Type(&find, "!");
    Press(find, "F3");
    QCOMPARE(find.notFoundLabel->text(), QString::fromUtf8("Не найдено"));
    QCOMPARE(selectedKey(), "0509ALL"); // the selection stays
    Press(find, "Shift+F3");
    QCOMPARE(find.notFoundLabel->text(), QString::fromUtf8("Не найдено"));
    // Editing alone must clear the message, as no search key is pressed before the check.
    Key(&find, Qt::Key_Backspace); // a new text
    QVERIFY(find.notFoundLabel->text().isEmpty());
    Type(&find, "x");
    Press(find, "Enter");
    QCOMPARE(find.notFoundLabel->text(), QString::fromUtf8("Не найдено"));
    Key(&find, Qt::Key_A, Qt::ControlModifier);
    Type(&find, "3.7");
    Press(find, "Enter");
    QVERIFY(find.notFoundLabel->text().isEmpty());
    QCOMPARE(selectedKey(), "0703ALL");
}

void FindTest::escapeClosesAndKeepsTheSelection() {
    Tfrm_hol& w = openMain();
    FindWindow& find = openFind();
    Type(&find, "рождество");
    Press(find, "Enter");
    Key(&find, Qt::Key_Escape);
    QVERIFY(!find.isVisible());
    QVERIFY(w.isVisible()); // Esc was the find window's alone
    QCOMPARE(selectedKey(), "0107RUS");
    QCOMPARE(tableCurrentRow(), 0);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.focusWidget(), w.lst_Hol);
}

void FindTest::secondCtrlFSelectsTheText() {
    Tfrm_hol& w = openMain();
    FindWindow& first = openFind();
    Type(&first, "день");
    Press(first, "Enter");
    QVERIFY(SwitchTo(w));
    QVERIFY(first.isVisible()); // left open behind
    FindWindow& again = openFind();
    QCOMPARE(&again, &first);
    QCOMPARE(again.focusWidget(), again.findField);
    QCOMPARE(again.findField->selectedText(), QString::fromUtf8("день"));
    // Typing replaces the selected text; had Ctrl+F not selected it, the field would read
    // "деньРожд".
    Type(&again, "Рожд");
    QCOMPARE(again.findField->text(), QString::fromUtf8("Рожд"));
    // After Esc, Ctrl+F opens it again with the last text selected.
    Key(&again, Qt::Key_Escape);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(&openFind(), &first);
    QVERIFY(first.isVisible());
    QCOMPARE(first.findField->selectedText(), QString::fromUtf8("Рожд"));
}

void FindTest::mainWindowWorksWhileOpen() {
    Tfrm_hol& w = openMain();
    FindWindow& find = openFind();
    Type(&find, "день");
    Press(find, "Enter");
    QVERIFY(SwitchTo(w));
    Key(&w, Qt::Key_Down);
    QCOMPARE(selectedKey(), "0703ALL");
    Key(&w, Qt::Key_Down);
    QCOMPARE(selectedKey(), "1212RUS");
    QVERIFY(find.isVisible());
    // The next search goes on from the row the user chose.
    QVERIFY(SwitchTo(find));
    // The list's selection is at 1212RUS, the last match, so F3 wraps to 0509ALL. A search that
    // continued from its own last hit, 0509ALL, would stop at 0703ALL instead.
    Press(find, "F3");
    QCOMPARE(selectedKey(), "0509ALL");
}

void FindTest::f3InTheMainWindowRepeatsTheSearch() {
    Tfrm_hol& w = openMain();
    // No search yet: F3 opens the find window for one.
    Key(&w, Qt::Key_F3);
    FindWindow* find = w.findChild<FindWindow*>();
    QVERIFY(find != nullptr);
    QTRY_VERIFY(find->isActiveWindow());
    QCOMPARE(selectedKey(), "");
    Type(find, "день");
    Press(*find, "Enter");
    Key(find, Qt::Key_Escape);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The walk starts from 0509ALL, left selected by Enter. The third F3 wraps to the first match,
    // and Shift+F3 wraps back to the last.
    const struct {
        QString step;
        QString selected;
    } steps[] = {{"F3", "0703ALL"}, {"F3", "1212RUS"}, {"F3", "0509ALL"}, {"Shift+F3", "1212RUS"}};
    for (const auto& [step, selected] : steps) {
        Press(w, step);
        QCOMPARE(selectedKey(), selected);
        QVERIFY(!find->isVisible());
        QVERIFY(w.isActiveWindow());
    }
    // Nothing found: the find window comes up to say so.
    QCOMPARE(&openFind(), find);
    Type(find, "xyz"); // over the selected text
    // Closed without searching for "xyz", so the F3 below shows that the repeat uses the text now
    // in the field, not the last text searched for.
    Key(find, Qt::Key_Escape);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    Press(w, "F3");
    QCOMPARE(selectedKey(), "1212RUS");
    QTRY_VERIFY(find->isActiveWindow());
    QCOMPARE(find->notFoundLabel->text(), QString::fromUtf8("Не найдено"));
}

void FindTest::opensClearOfTheMainWindow_data() {
    QTest::addColumn<QString>("corner"); // of the screen, where the main window is
    QTest::newRow("main window at the top left") << "top left";
    QTest::newRow("main window at the bottom right") << "bottom right";
}

// The screen has room beside the main window: the find window covers none of
// it, and none of it is off the screen.
void FindTest::opensClearOfTheMainWindow() {
    QFETCH(QString, corner);
    Tfrm_hol& w = openMain();
    MoveToCorner(w, corner);
    FindWindow& find = openFind();
    QVERIFY2(!find.frameGeometry().intersects(w.frameGeometry()),
             qPrintable(QString("find window at %1,%2").arg(find.x()).arg(find.y())));
    // Clearing the main window is not enough: a find window pushed off the screen's edge would
    // pass the check above.
    QVERIFY(Screen(w).contains(find.frameGeometry()));
}

void FindTest::stepsAsideFromTheFoundRow_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("found"); // after each step
    QTest::addColumn<int>("under");         // the row the window is dragged over
    QTest::newRow("forward") << "Enter" << QStringList{"0107RUS", "0509ALL", "0703ALL"} << 1;
    // Row 4, "ЁЛОЧНЫЙ БАЗАР", has no "д", so the backward walk visits rows 5, 3 and 2. The window,
    // centred on row 4, is expected to get in the way of a neighbouring row.
    QTest::newRow("backward") << "Shift+F3" << QStringList{"1231RUS", "1212RUS", "0703ALL"} << 4;
}

// The user has dragged the find window over the list, where the next matches
// are: the first of them under it moves the window off the row, to where the
// rest of the walk stays in sight too, and on the screen.
void FindTest::stepsAsideFromTheFoundRow() {
    QFETCH(QString, step);
    QFETCH(QStringList, found);
    QFETCH(int, under);
    Tfrm_hol& w = openMain();
    const QRect screen = Screen(w);
    w.move(screen.center() - w.rect().center());
    FindWindow& find = openFind();
    Type(&find, QString::fromUtf8("д"));
    const QRect dragged = RowArea(w, under);
    find.move(dragged.left() + 20, dragged.center().y() - find.height() / 2);
    // Waits for the drag to take effect before the position is recorded; otherwise the drag itself
    // could be counted as a move.
    QTRY_VERIFY(find.frameGeometry().intersects(dragged));
    QPoint place = find.pos();
    int moves = 0;
    for (const QString& key : found) {
        Press(find, step);
        QCOMPARE(selectedKey(), key);
        // The row's area is worked out afresh at each step, since showing a match may scroll the
        // list.
        const int row = int(*main_->window()->countryView().selectedRow());
        QVERIFY2(!find.frameGeometry().intersects(RowArea(w, row)),
                 qPrintable(QString("row %1 under the find window at %2,%3")
                                .arg(row)
                                .arg(find.x())
                                .arg(find.y())));
        QVERIFY(screen.contains(find.frameGeometry()));
        QVERIFY(find.isActiveWindow());
        moves += find.pos() != place ? 1 : 0;
        place = find.pos();
    }
    // No move would mean the window never stood in the way; two would mean it first stepped to a
    // place that covered a later match.
    QCOMPARE(moves, 1);
}

// FindTest is declared with Q_OBJECT in a .cpp, so its generated moc code has to be included here,
// after the class; without it the program would not link.
QTEST_MAIN(FindTest)
#include "tst_find.moc"
