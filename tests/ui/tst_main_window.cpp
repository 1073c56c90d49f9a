// The main window driven as a user would: start-up, the list commands by
// buttons, keys, double-click and menu, saving, switching country, closing,
// and the Save caption's colour.

#include "tests/ui/ui_test_support.h"
#include "ui/edit.h"
#include "ui/event_table_model.h"
#include "ui/hol.h"
#include "ui/message_box.h"
#include "ui/year_edit.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using tavorin::ui::EventTableModel;
using tavorin::ui::MessageBox;
using namespace tavorin::ui::test;

// Drives the real main window through simulated clicks and keys, then checks the list, the
// dialogs, the Save caption and the file left on disk. Qt Test runs init() and cleanup() around
// each data row, so each row gets its own folder, sample file and window. Tests call open(), or
// openAnswering() when unsaved changes matter, act mostly through run() or the input helpers, and
// read back through selectedKey(), tableSelectedRow() and questions(). Scripted message box
// answers must be queued before the action that asks, because the question is answered while that
// action is still running.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startMonth_data();
    void startMonth();
    void startMonthRowIsScrolledIntoView();
    void startUp();
    void startUpLoadError();
    void blankLinesRemovedOnLoadAreAChange();
    void saveWritesTheSortedFile_data();
    void saveWritesTheSortedFile();
    void switchCountry_data();
    void switchCountry();
    void switchedCountryAsksNothingOnClose();
    void close_data();
    void close();
    void failedSaveOnCloseKeepsTheWindow();
    void escapeCloses_data();
    void escapeCloses();
    void deleteCommand_data();
    void deleteCommand();
    void editCommand_data();
    void editCommand();
    void addCommand_data();
    void addCommand();
    void noSelectionNoCommand_data();
    void noSelectionNoCommand();
    void keyboardReturnsToTheList_data();
    void keyboardReturnsToTheList();
    void duplicateQuestionIsAnsweredByItsButtons();
    void duplicateQuestionOnlyWhenTheYearsMeet_data();
    void duplicateQuestionOnlyWhenTheYearsMeet();
    void popupMenu();
    void selectionFollowsTheUser();
    void bringToFront();
    void controlsHaveNames_data();
    void controlsHaveNames();

private:
    // The window loads its file here and not in init(), so a test that needs other file contents
    // must write them to the folder before this call.
    Tfrm_hol& open(QStringList arguments = {});
    QString selectedKey() const;
    int tableSelectedRow() const;
    QColor saveCaption() const;
    void run(const QString& how);
    void deleteSelectedRow();
    Tfrm_hol& openAnswering(bool change, bool yes);
    void expectSaveQuestion(bool change);
    std::vector<MessageBox::Shown> questions() const;

    // Made by init() and destroyed by cleanup(), so it is null outside a running test. It owns
    // both the window and the folder; references returned by open() die with it.
    std::unique_ptr<MainWindowUnderTest> main_;
};

namespace {

// Rows for a step that must ask before dropping unsaved changes.
void AddUnsavedChangeRows() {
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("yes");
    QTest::newRow("no changes: no question") << false << false;
    QTest::newRow("changes, Yes: saved first") << true << true;
    QTest::newRow("changes, No: dropped") << true << false;
}

} // namespace

void MainWindowTest::initTestCase() {
    PrepareApplication();
}

void MainWindowTest::init() {
    // Scripting goes on before any window exists, so a box raised during loading is recorded in
    // shown() and does not wait for a user. Tests that want the real box turn it off briefly and
    // must turn it on again.
    MessageBox::setScripted(true);
    main_ = std::make_unique<MainWindowUnderTest>(kSampleList);
}

void MainWindowTest::cleanup() {
    // Destroys the window even after a failed check, since Qt Test calls cleanup() for failed rows
    // too. The next row then starts with nothing left on screen.
    main_.reset();
}

Tfrm_hol& MainWindowTest::open(QStringList arguments) {
    return main_->open(std::move(arguments));
}

// Asks the view object which row is selected, while tableSelectedRow() asks the Qt table. Tests
// compare both, because the two must move together. The key is month, day and country code, such
// as "0728RUS" for 28 July; an empty string means no selection.
QString MainWindowTest::selectedKey() const {
    const auto row = main_->window()->countryView().selectedRow();
    return row ? QString::fromLatin1(main_->window()->countryView().row(*row).key()) : QString();
}

int MainWindowTest::tableSelectedRow() const {
    // selectedRows() counts a row only when the whole row is selected, so a selection of single
    // cells would give -1 here just as no selection does.
    const QModelIndexList selected = main_->window()->lst_Hol->selectionModel()->selectedRows(1);
    return selected.isEmpty() ? -1 : selected.front().row();
}

QColor MainWindowTest::saveCaption() const {
    return SaveCaption(*main_->window());
}

// Leaves error boxes out, so a test can count questions alone. The boxes are copied, so the result
// stays valid after clearShown().
std::vector<MessageBox::Shown> MainWindowTest::questions() const {
    std::vector<MessageBox::Shown> result;
    for (const auto& box : MessageBox::shown()) {
        if (box.kind == MessageBox::Kind::Question) {
            result.push_back(box);
        }
    }
    return result;
}

// Runs a command the way a user would: "button:edit", "key:F2+ctrl",
// "shortcut:save", "menu:N3", "dblclick".
void MainWindowTest::run(const QString& how) {
    Tfrm_hol& w = *main_->window();
    const QString kind = how.section(':', 0, 0);
    const QString what = how.section(':', 1);
    if (kind == "button") {
        const std::map<QString, QToolButton*> buttons = {
            {"edit", w.cmd_edit}, {"add", w.cmd_add}, {"del", w.cmd_del}, {"save", w.cmd_save}};
        Click(buttons.at(what));
    } else if (kind == "key") {
        const std::map<QString, Qt::Key> keys = {{"Return", Qt::Key_Return},
                                                 {"Enter", Qt::Key_Enter},
                                                 {"F2", Qt::Key_F2},
                                                 {"Insert", Qt::Key_Insert},
                                                 {"Delete", Qt::Key_Delete}};
        const std::map<QString, Qt::KeyboardModifier> modifiers = {
            {"shift", Qt::ShiftModifier}, {"ctrl", Qt::ControlModifier}, {"alt", Qt::AltModifier}};
        // Empty when there is no plus sign, so "key:Delete" is sent without a modifier. One
        // modifier at most is understood: "ctrl+shift" would be looked up as a single name and
        // throw.
        const QString modifier = what.section('+', 1);
        Key(&w, keys.at(what.section('+', 0, 0)),
            modifier.isEmpty() ? Qt::NoModifier : modifiers.at(modifier));
    } else if (kind == "shortcut") {
        // Qt delivers shortcuts only to the active window, so sending the keys earlier could lose
        // them and look like a broken shortcut.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // QKeySequence::Save is the platform's own binding, so the test follows the system and
        // does not fix the keys itself.
        const QKeySequence keys(what == "save" ? QKeySequence::Save : QKeySequence::UnknownKey);
        Keys(&w, keys);
    } else if (kind == "menu") {
        // The right button on the selected row, or below the rows when none
        // is selected; then a click on the item.
        const std::map<QString, QAction*> items = {{"N1", w.N1}, {"N2", w.N2}, {"N3", w.N3}};
        const auto row = w.countryView().selectedRow();
        QWidget* viewport = w.lst_Hol->viewport();
        const QPoint at =
            row ? w.lst_Hol->visualRect(w.lst_Hol->model()->index(int(*row), 1)).center()
                : QPoint(10, viewport->height() - 5);
        // With no row selected the click must land on empty space. If the rows ever filled the
        // viewport, this point would hit one of them, the click could select it, and the "no
        // selection" rows would test something else.
        QVERIFY(row || !w.lst_Hol->indexAt(at).isValid());
        Click(viewport, Qt::RightButton, at);
        // The menu must be on screen before its geometry is used to find the item to click.
        QTRY_VERIFY(w.PopupMenu1->isVisible());
        Click(w.PopupMenu1, Qt::LeftButton, w.PopupMenu1->actionGeometry(items.at(what)).center());
    } else if (kind == "dblclick") {
        const auto row = w.countryView().selectedRow();
        // Without a selection the first row is double-clicked. The name column is used because it
        // is one of the visible ones; a hidden column has no rectangle to click.
        const QRect cell = w.lst_Hol->visualRect(
            w.lst_Hol->model()->index(row ? int(*row) : 0, EventTableModel::NameColumn));
        DoubleClick(w.lst_Hol->viewport(), cell.center());
    } else {
        QFAIL(qPrintable("unknown way to run a command: " + how));
    }
}

// A change to the list that the file does not hold yet.
void MainWindowTest::deleteSelectedRow() {
    // Answers the delete confirmation that the next line raises.
    MessageBox::setNextAnswer(true);
    run("key:Delete");
    QVERIFY(main_->window()->countryView().dirty());
    // Forgets the delete confirmation, so that a later questions() holds only what the test's own
    // step asked.
    MessageBox::clearShown();
}

// Opens on May, whose first row is an "ALL" one; with `change` that row is
// deleted and not saved. The next question is answered `yes`.
Tfrm_hol& MainWindowTest::openAnswering(bool change, bool yes) {
    Tfrm_hol& w = open({"5"});
    if (change) {
        deleteSelectedRow();
    }
    // Queued after the deletion on purpose: answers are taken in order, so queued earlier this one
    // would go to the delete confirmation. Without a change the answer is simply never asked for.
    MessageBox::setNextAnswer(yes);
    return w;
}

// Unsaved changes bring exactly one question whether to save them; none otherwise.
void MainWindowTest::expectSaveQuestion(bool change) {
    // Relies on deleteSelectedRow() having cleared the record; otherwise the delete confirmation
    // would make it two. A failure here returns to the calling test, which goes on with its
    // remaining checks.
    QCOMPARE(questions().size(), change ? 1u : 0u);
    if (change) {
        QCOMPARE(questions().front().title, QString::fromUtf8("Подтверждение"));
        QCOMPARE(questions().front().text,
                 QString::fromUtf8("Текущий список не сохранен.\nСохранить?"));
    }
}

void MainWindowTest::startMonth_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("selected"); // empty: nothing selected
    QTest::newRow("no argument") << QStringList() << "";
    // The list shows 0703ALL above 0728RUS, yet the later date is expected, because the search
    // follows the order of the file's lines and not the sorted order on screen. In the table this
    // is row 3.
    QTest::newRow("7: the first July record in file order") << QStringList{"7"} << "0728RUS";
    QTest::newRow("leading zero") << QStringList{"07"} << "0728RUS";
    QTest::newRow("leading space") << QStringList{" 5"} << "0509ALL";
    // Leading blanks are accepted but trailing ones are not, so "5 " selects nothing although " 5"
    // selects May.
    QTest::newRow("trailing space fails") << QStringList{"5 "} << "";
    // Both hexadecimal forms, X0C and $C, stand for 12 and so select the December record.
    QTest::newRow("hexadecimal, X lowered") << QStringList{"X0C"} << "1212RUS";
    QTest::newRow("hexadecimal with $") << QStringList{"$C"} << "1212RUS";
    QTest::newRow("not a number") << QStringList{"abc"} << "";
    QTest::newRow("no such month") << QStringList{"13"} << "";
    QTest::newRow("further arguments ignored") << QStringList{"1", "7"} << "0107RUS";
    // The argument has to fit the Windows-1251 code page. The Chinese character does not, and the
    // whole argument is ignored instead of being read as 7.
    QTest::newRow("not Windows-1251") << QStringList{"7中"} << "";
}

void MainWindowTest::startMonth() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, selected);
    open(arguments);
    QCOMPARE(selectedKey(), selected);
    // The expected table row comes from the key's place in kRusKeys, so "0509ALL" means row 1.
    // Both views of the selection are checked because one could be updated without the other.
    QCOMPARE(tableSelectedRow(), selected.isEmpty() ? -1 : int(kRusKeys.indexOf(selected)));
    // A bad start argument is ignored silently; no error box may greet the user.
    QVERIFY(MessageBox::shown().empty());
}

void MainWindowTest::startMonthRowIsScrolledIntoView() {
    std::string file = "RUS\r\n";
    // A hundred January rows push the single December row, number 100 counting from zero, far
    // below the visible part, so the check passes only if the window scrolls at start-up.
    for (int i = 0; i < 100; ++i) {
        file += "01 01 RUS 0 2000      January\r\n";
    }
    file += "12 31 RUS 0 2000      December\r\n";
    main_->folder().write(file);
    Tfrm_hol& w = open({"12"});
    const int last = w.lst_Hol->model()->rowCount() - 1;
    QCOMPARE(selectedKey(), "1231RUS");
    const QRect cell = w.lst_Hol->visualRect(w.lst_Hol->model()->index(last, 1));
    // The whole cell must be inside the viewport; a row cut off at the edge fails.
    QVERIFY(w.lst_Hol->viewport()->rect().contains(cell));
}

void MainWindowTest::startUp() {
    Tfrm_hol& w = open();
    QCOMPARE(w.windowTitle(), QString::fromUtf8("Список событий и праздников"));
    QCOMPARE(w.size(), QSize(713, 414));
    // Equal minimum and maximum sizes mean that the window cannot be resized, which the fixed
    // geometry checked below depends on.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(KeysOf(w), kRusKeys);
    QVERIFY(w.lst_Hol->isColumnHidden(EventTableModel::KeyColumn));
    QVERIFY(w.lst_Hol->isColumnHidden(EventTableModel::LineRefColumn));
    // Widths of columns 3 to 7, the ones the user sees; the key and line reference columns are
    // checked as hidden above.
    for (const auto& [column, width] : {std::pair{3, 60}, {4, 75}, {5, 75}, {6, 75}, {7, 300}}) {
        QCOMPARE(w.lst_Hol->columnWidth(column), width);
    }
    QVERIFY(!w.lst_Hol->horizontalHeader()->sectionsClickable());
    QCOMPARE(w.lst_Hol->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The selected row keeps its colour when the window is not active, for example while a dialog
    // is in front of it.
    QCOMPARE(w.lst_Hol->palette().color(QPalette::Inactive, QPalette::Highlight),
             w.lst_Hol->palette().color(QPalette::Active, QPalette::Highlight));
    QCOMPARE(w.cmb_Region->count(), 3);
    QCOMPARE(w.cmb_Region->currentText(), "RUS");
    QCOMPARE(w.statusPanels[0]->text(), QString::fromUtf8("Количество записей: 5"));
    QCOMPARE(w.statusPanels[1]->text(),
             QString::fromUtf8("Сегодня: %1 г.")
                 .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
    QVERIFY(!w.statusPanels[2]->text().isEmpty());
    // The panels sit side by side from the bar's left edge, with no gaps.
    QCOMPARE(w.StatusBar1->geometry(), QRect(0, 414 - 19, 713, 19));
    const QRect panels[] = {{0, 0, 180, 19}, {180, 0, 180, 19}, {360, 0, 50, 19}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(w.statusPanels[i]->geometry(), panels[i]);
    }
    // The program's own selection in the country box is no switch: black.
    QCOMPARE(saveCaption(), kBlack);
    QVERIFY(!w.countryView().dirty());
    QCOMPARE(w.focusWidget(), w.lst_Hol);
}

void MainWindowTest::startUpLoadError() {
    main_->folder().write(
        FileText({"RUS", "01 07 RUS 1 1991      Рождество", "ab 07 RUS 0 1991  x"}));
    Tfrm_hol& w = open();
    QCOMPARE(MessageBox::shown().size(), 1u);
    QCOMPARE(MessageBox::shown().front().kind, MessageBox::Kind::Error);
    QCOMPARE(MessageBox::shown().front().text, "'ab' is not a valid integer value.");
    // After a failed load the caption stays without a number, so the user is not shown a count of
    // a half-read list.
    QCOMPARE(w.statusPanels[0]->text(), QString::fromUtf8("Количество записей:"));
}

void MainWindowTest::blankLinesRemovedOnLoadAreAChange() {
    main_->folder().write(
        FileText({"RUS", "01 07 RUS 1 1991      Рождество", "", "   ", "05 09 ALL 1"}));
    Tfrm_hol& w = open();
    QCOMPARE(KeysOf(w), QStringList({"0107RUS", "0509ALL"}));
    QCOMPARE(saveCaption(), kRed);
    MessageBox::setNextAnswer(true);
    CloseBox(&w);
    QVERIFY(!w.isVisible());
    QCOMPARE(questions().size(), 1u);
    // The saved file holds the two records without the blank lines, and the country code still
    // comes first.
    QCOMPARE(main_->folder().read(),
             FileText({"RUS", "01 07 RUS 1 1991      Рождество", "05 09 ALL 1"}));
}

void MainWindowTest::saveWritesTheSortedFile_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("button") << "button:save";
    QTest::newRow("Ctrl+S") << "shortcut:save";
}

void MainWindowTest::saveWritesTheSortedFile() {
    QFETCH(QString, how);
    open({"5"});
    deleteSelectedRow();
    QCOMPARE(saveCaption(), kRed);
    run(how);
    QCOMPARE(saveCaption(), kBlack);
    QVERIFY(!main_->window()->countryView().dirty());
    // The whole file is written, not just the rows on screen: the BLR record is saved although the
    // RUS list hides it. Records with the same date are ordered by country code, so 07 03 ALL
    // comes before 07 03 BLR. The deleted 05 09 record is gone.
    QCOMPARE(main_->folder().read(), FileText({
                                         "RUS",
                                         "01 07 RUS 1 1991      Рождество",
                                         "07 03 ALL 0           Июльский день",
                                         "07 03 BLR 1 1944      День Независимости",
                                         "07 28 RUS 0 1988      Крещение Руси",
                                         "12 12 RUS 1 1993      День Конституции",
                                     }));
}

void MainWindowTest::switchCountry_data() {
    AddUnsavedChangeRows();
}

// The deleted row is an "ALL" one, so the chosen country's list shows whether
// the deletion was saved or dropped.
void MainWindowTest::switchCountry() {
    QFETCH(bool, change);
    QFETCH(bool, yes);
    // May's record is the one deleted. It belongs to "ALL", so it is shown for RUS and for BLR
    // alike.
    Tfrm_hol& w = openAnswering(change, yes);
    FocusField(w.cmb_Region);
    Type(&w, "B"); // typing picks the entry
    expectSaveQuestion(change);
    const bool saved = change && yes;
    // When the answer is No, the new list is loaded from the file, which brings the deleted row
    // back. After Yes the file no longer has it.
    QCOMPARE(KeysOf(w), saved ? QStringList({"0703ALL", "0703BLR"})
                              : QStringList({"0509ALL", "0703ALL", "0703BLR"}));
    QCOMPARE(w.cmb_Region->currentText(), "BLR");
    // Choosing a country turns the caption red even when no record differs from the file, so the
    // colour and dirty() are separate states and must not be derived from each other.
    QCOMPARE(saveCaption(), kRed);
    QVERIFY(!w.countryView().dirty());
    const std::string file = main_->folder().read();
    // Saving during the switch already writes the new country into the first line. Without a save
    // the file keeps RUS, since a switch alone writes nothing.
    QCOMPARE(file.substr(0, 5), saved ? std::string("BLR\r\n") : std::string("RUS\r\n"));
    QCOMPARE(file.find("05 09 ALL") == std::string::npos, saved);
}

void MainWindowTest::switchedCountryAsksNothingOnClose() {
    Tfrm_hol& w = open();
    FocusField(w.cmb_Region);
    Key(&w, Qt::Key_Down); // arrow keys pick too
    QCOMPARE(w.cmb_Region->currentText(), "ALL");
    QCOMPARE(saveCaption(), kRed);
    CloseBox(&w);
    QVERIFY(!w.isVisible());
    // The red caption does not lead to a question: only changed records do, and the choice of
    // country is dropped without a word, leaving the file as it was.
    QVERIFY(questions().empty());
    QCOMPARE(main_->folder().read(), kSampleList);
}

void MainWindowTest::close_data() {
    AddUnsavedChangeRows();
}

void MainWindowTest::close() {
    QFETCH(bool, change);
    QFETCH(bool, yes);
    Tfrm_hol& w = openAnswering(change, yes);
    CloseBox(&w);
    // The window closes after Yes, after No and without a question; a failed save is the one case
    // tested here that keeps it open, in failedSaveOnCloseKeepsTheWindow().
    QVERIFY(!w.isVisible());
    expectSaveQuestion(change);
    QCOMPARE(main_->folder().read().find("05 09 ALL") == std::string::npos, change && yes);
}

void MainWindowTest::failedSaveOnCloseKeepsTheWindow() {
    Tfrm_hol& w = open({"5"});
    deleteSelectedRow();
    // Takes the folder away so that the save, accepted by the user, cannot create its file.
    main_->folder().removeFolder();
    MessageBox::setNextAnswer(true);
    CloseBox(&w);
    // The window must survive a failed save together with its unsaved state, or the user's changes
    // would be lost.
    QVERIFY(w.isVisible());
    QVERIFY(w.countryView().dirty());
    QCOMPARE(MessageBox::shown().back().kind, MessageBox::Kind::Error);
    QVERIFY(MessageBox::shown().back().text.startsWith("Cannot create file"));

    main_->folder().restoreFolder();
    MessageBox::setNextAnswer(true);
    // Two questions are expected now, in this order: whether to save, then whether to create the
    // missing file.
    MessageBox::setNextAnswer(true); // the file went with its folder: write it anew
    CloseBox(&w);
    QVERIFY(!w.isVisible());
    QVERIFY(main_->folder().read().starts_with("RUS\r\n01 07 RUS"));
}

void MainWindowTest::escapeCloses_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("in the list") << "list";
    QTest::newRow("in the dropped-down country list") << "drop-down";
}

void MainWindowTest::escapeCloses() {
    QFETCH(QString, where);
    Tfrm_hol& w = open();
    if (where == "list") {
        Key(&w, Qt::Key_Escape);
    } else {
        FocusField(w.cmb_Region);
        Key(&w, Qt::Key_F4);
        QTRY_VERIFY(w.cmb_Region->view()->isVisible());
        Key(w.cmb_Region->view(), Qt::Key_Escape);
        // A single Esc must do both things: fold up the drop-down list and close the window behind
        // it.
        QVERIFY(!w.cmb_Region->view()->isVisible());
    }
    QVERIFY(!w.isVisible());
}

void MainWindowTest::deleteCommand_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("yes");
    QTest::newRow("button") << "button:del" << true;
    QTest::newRow("Delete") << "key:Delete" << true;
    QTest::newRow("Shift+Delete") << "key:Delete+shift" << true;
    QTest::newRow("Ctrl+Delete") << "key:Delete+ctrl" << true;
    QTest::newRow("Alt+Delete") << "key:Delete+alt" << true;
    QTest::newRow("menu") << "menu:N3" << true;
    QTest::newRow("declined") << "key:Delete" << false;
}

// One question per press; the row that takes the deleted one's place is
// selected in the list as well.
void MainWindowTest::deleteCommand() {
    QFETCH(QString, how);
    QFETCH(bool, yes);
    Tfrm_hol& w = open({"5"});
    MessageBox::setNextAnswer(yes);
    // If one press ran the command twice, the second question would find this answer waiting and
    // the count below would be 2. With one firing it stays unused.
    MessageBox::setNextAnswer(yes); // a second firing would take this one
    run(how);
    QCOMPARE(questions().size(), 1u);
    QCOMPARE(questions().front().title, QString::fromUtf8("Удаление"));
    QCOMPARE(questions().front().text, QString::fromUtf8("Вы хотите удалить это событие?"));
    QStringList expected = kRusKeys;
    if (yes) {
        expected.removeAll("0509ALL");
    }
    QCOMPARE(KeysOf(w), expected);
    // Deleting row 1 moves 0703ALL up into row 1, so the row number stays the same while the key
    // changes. After a refusal both stay.
    QCOMPARE(selectedKey(), yes ? QString("0703ALL") : QString("0509ALL"));
    QCOMPARE(tableSelectedRow(), 1);
    QCOMPARE(w.statusPanels[0]->text(),
             QString::fromUtf8("Количество записей: %1").arg(expected.size()));
    QCOMPARE(w.countryView().dirty(), yes);
    QCOMPARE(saveCaption(), yes ? kRed : kBlack);
}

void MainWindowTest::editCommand_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("button") << "button:edit";
    QTest::newRow("Return") << "key:Return";
    QTest::newRow("Enter") << "key:Enter";
    QTest::newRow("F2") << "key:F2";
    QTest::newRow("Ctrl+F2") << "key:F2+ctrl";
    QTest::newRow("Shift+Return") << "key:Return+shift";
    QTest::newRow("double-click") << "dblclick";
    QTest::newRow("menu") << "menu:N1";
}

void MainWindowTest::editCommand() {
    QFETCH(QString, how);
    Tfrm_hol& w = open({"12"});
    DialogDriver driver([](Tfrm_edit& dialog) {
        dialog.txt_Name->setText(QString::fromUtf8("Конституция"));
        // Index 0 is January, so the 12 December record becomes 12 January and moves from row 4 to
        // row 1. The selection has to follow the record and not stay at the old row.
        dialog.txt_Month->setCurrentIndex(0); // moves the row up
        Click(dialog.cmd_Yes);
    });
    run(how);
    QCOMPARE(driver.openings(), 1);
    QCOMPARE(KeysOf(w), QStringList({"0107RUS", "0112RUS", "0509ALL", "0703ALL", "0728RUS"}));
    QCOMPARE(selectedKey(), "0112RUS");
    QCOMPARE(tableSelectedRow(), 1);
    QCOMPARE(w.lst_Hol->model()->index(1, EventTableModel::NameColumn).data().toString(),
             QString::fromUtf8("Конституция"));
    QCOMPARE(saveCaption(), kRed);
}

void MainWindowTest::addCommand_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("button") << "button:add";
    QTest::newRow("Insert") << "key:Insert";
    QTest::newRow("Shift+Insert") << "key:Insert+shift";
    QTest::newRow("menu") << "menu:N2";
}

void MainWindowTest::addCommand() {
    QFETCH(QString, how);
    // Nothing is selected here, which also shows that adding, unlike editing and deleting, needs
    // no selection.
    Tfrm_hol& w = open();
    DialogDriver driver([](Tfrm_edit& dialog) {
        dialog.cmb_Region->setEditText("UKR");
        dialog.txt_Name->setText(QString::fromUtf8("День Независимости"));
        dialog.txt_Month->setCurrentIndex(7);
        // The indexes count from zero: 7 is August and 23 is the 24th, which gives the key
        // 0824UKR. It sorts after 0728RUS and before 1212RUS, at row 4.
        dialog.txt_Day->setCurrentIndex(23);
        Click(dialog.cmd_Yes);
    });
    run(how);
    QCOMPARE(driver.openings(), 1);
    QCOMPARE(selectedKey(), "0824UKR"); // shown until the next load filters it
    QCOMPARE(tableSelectedRow(), 4);
    QCOMPARE(w.statusPanels[0]->text(), QString::fromUtf8("Количество записей: 6"));
    QCOMPARE(w.cmb_Region->count(), 4); // the new code is on offer
    QCOMPARE(w.cmb_Region->currentText(), "RUS");
    QCOMPARE(saveCaption(), kRed);
}

void MainWindowTest::noSelectionNoCommand_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("edit button") << "button:edit";
    QTest::newRow("F2") << "key:F2";
    QTest::newRow("edit item") << "menu:N1";
    QTest::newRow("delete button") << "button:del";
    QTest::newRow("Delete") << "key:Delete";
}

void MainWindowTest::noSelectionNoCommand() {
    QFETCH(QString, how);
    open();
    // Has no steps for a dialog; it is there only to count openings, which must stay at zero.
    DialogDriver driver({});
    run(how);
    QCOMPARE(driver.openings(), 0);
    QVERIFY(MessageBox::shown().empty());
    QCOMPARE(KeysOf(*main_->window()), kRusKeys);
}

void MainWindowTest::keyboardReturnsToTheList_data() {
    QTest::addColumn<QString>("command"); // "Insert", "Enter" or "add button"
    QTest::addColumn<bool>("duplicate");  // the entry equals "01 07 RUS ... Рождество"
    QTest::addColumn<QString>("answer"); // to the duplicate question: "click Да", "keys Да", "Нет"
    QTest::addColumn<bool>("escape"); // the dialog left with Esc after that
    QTest::newRow("add accepted") << "Insert" << false << "" << false;
    QTest::newRow("add cancelled") << "Insert" << false << "" << true;
    QTest::newRow("add button clicked from the country box")
        << "add button" << false << "" << false;
    QTest::newRow("duplicate added, Да clicked") << "Insert" << true << "click Да" << false;
    QTest::newRow("duplicate added, Да by keys") << "Insert" << true << "keys Да" << false;
    QTest::newRow("duplicate declined, then Esc") << "Insert" << true << "Нет" << true;
    QTest::newRow("edited into a duplicate, Да clicked") << "Enter" << true << "click Да" << false;
}

namespace {

// Answers the real duplicate question as a user would: a click, or Tab to the
// button and Enter.
void Answer(QMessageBox& box, const QString& answer) {
    QAbstractButton* button =
        ButtonCalled(box, answer == "Нет" ? QString::fromUtf8("Нет") : QString::fromUtf8("Да"));
    QVERIFY(button != nullptr);
    if (answer.startsWith("keys")) {
        // Stops as soon as the button has the focus, and after three Tabs at most, so a box where
        // Tab never reaches it fails the check below and does not loop forever.
        for (int tabs = 0; tabs < 3 && box.focusWidget() != button; ++tabs) {
            Key(&box, Qt::Key_Tab);
        }
        QCOMPARE(box.focusWidget(), button);
        Key(&box, Qt::Key_Return);
    } else {
        Click(button);
    }
}

} // namespace

// However a dialog ends, the keys go to the list again: Delete, Enter and
// Ctrl+Z work at once, with no click into the window first.
void MainWindowTest::keyboardReturnsToTheList() {
    QFETCH(QString, command);
    QFETCH(bool, duplicate);
    QFETCH(QString, answer);
    QFETCH(bool, escape);
    // A selected row is needed from the start, because the Delete key at the end asks nothing
    // without one.
    Tfrm_hol& w = open({"7"}); // 0728RUS "Крещение Руси" selected
    QVERIFY(SwitchTo(w));
    // Both drivers must exist before the command is sent: the dialog and the question inside it
    // open and are answered while that key press or click is still being handled.
    ModalDriver<QMessageBox> question([&answer](QMessageBox& box) { Answer(box, answer); });
    DialogDriver driver([duplicate, escape](Tfrm_edit& dialog) {
        dialog.cmb_Region->setEditText("RUS");
        dialog.txt_Name->setText(QString::fromUtf8(duplicate ? "Рождество" : "Новый день"));
        dialog.txt_Month->setCurrentIndex(0);
        // Index 6 is the 7th, which matches the existing 01 07 record; index 1 is the 2nd of
        // January, which is free.
        dialog.txt_Day->setCurrentIndex(duplicate ? 6 : 1);
        MessageBox::setScripted(false); // the real question, answered by `question`
        Key(&dialog, Qt::Key_Return);
        MessageBox::setScripted(true);
        // After an accepted entry the dialog is already gone, so Esc is sent only if the dialog is
        // still there. Sent to the main window, Esc would close it.
        if (dialog.isVisible() && escape) {
            Key(&dialog, Qt::Key_Escape);
        }
    });
    if (command == "add button") {
        // Starts with the focus in the country box, so the list gets it back only if the program
        // puts it there; returning to the previous field would fail.
        FocusField(w.cmb_Region);
        Click(w.cmd_add);
    } else {
        Key(&w, command == "Insert" ? Qt::Key_Insert : Qt::Key_Return);
    }
    QCOMPARE(driver.openings(), 1);
    QCOMPARE(question.openings(), duplicate ? 1 : 0);
    QTRY_VERIFY_WITH_TIMEOUT(w.isActiveWindow(), 1000);
    QCOMPARE(QApplication::focusWidget(), w.lst_Hol);
    Keys(&w, QKeySequence(Qt::CTRL | Qt::Key_Z)); // takes back what the dialog stored
    // Holds for cancelled and declined entries too: nothing was stored then, so the undo has
    // nothing to change.
    QCOMPARE(KeysOf(w), kRusKeys);
    MessageBox::setNextAnswer(false);
    Key(&w, Qt::Key_Delete);
    // The count of one is the delete confirmation alone. The duplicate question was shown with
    // scripting off and must not be in the record.
    QCOMPARE(questions().size(), 1u);
    QCOMPARE(questions().front().title, QString::fromUtf8("Удаление"));
}

// Esc and the close box leave the question open; Enter takes Нет, the
// answer that adds nothing, and the name is ready to be retyped.
void MainWindowTest::duplicateQuestionIsAnsweredByItsButtons() {
    Tfrm_hol& w = open();
    bool stayedOpen = false;
    ModalDriver<QMessageBox> question([&stayedOpen](QMessageBox& box) {
        // Enter is sent only if the box survived Esc and the close box; otherwise there is no box
        // left to answer. The result is kept and checked after the dialog, because a failed check
        // in here would end only this function.
        if ((stayedOpen = EscAndCloseBoxLeaveItOpen(box))) {
            Key(&box, Qt::Key_Return);
        }
    });
    bool dialogStayed = false, nameFocused = false;
    DialogDriver driver([&](Tfrm_edit& dialog) {
        dialog.cmb_Region->setEditText("RUS");
        dialog.txt_Name->setText(QString::fromUtf8("Рождество"));
        dialog.txt_Month->setCurrentIndex(0);
        dialog.txt_Day->setCurrentIndex(6);
        MessageBox::setScripted(false);
        Key(&dialog, Qt::Key_Return);
        MessageBox::setScripted(true);
        dialogStayed = dialog.isVisible();
        // Read while the dialog is still alive; its fields cannot be relied on once the command
        // has returned.
        nameFocused = dialog.focusWidget() == dialog.txt_Name;
    });
    Key(&w, Qt::Key_Insert);
    QCOMPARE(question.openings(), 1);
    QVERIFY(stayedOpen);
    QVERIFY(dialogStayed);
    QVERIFY(nameFocused);
    QCOMPARE(KeysOf(w), kRusKeys);
}

void MainWindowTest::duplicateQuestionOnlyWhenTheYearsMeet_data() {
    // The list has "01 07 RUS 1 1991      Рождество": from 1991 on.
    QTest::addColumn<QString>("introduced");
    QTest::addColumn<QString>("withdrawn");
    QTest::addColumn<bool>("asked");
    QTest::newRow("up to the year before") << "1980"
                                           << "1991" << false;
    QTest::newRow("no first year, up to the year before") << ""
                                                          << "1991" << false;
    QTest::newRow("one year shared") << "1980"
                                     << "1992" << true;
    QTest::newRow("later years") << "2000"
                                 << "" << true;
    // An entry without years covers all years and so meets the existing record.
    QTest::newRow("no years at all") << ""
                                     << "" << true;
}

// Records of one event in years that do not meet (a holiday brought back,
// a moving feast kept a year a record) are no duplicate: no question.
void MainWindowTest::duplicateQuestionOnlyWhenTheYearsMeet() {
    QFETCH(QString, introduced);
    QFETCH(QString, withdrawn);
    QFETCH(bool, asked);
    Tfrm_hol& w = open();
    ModalDriver<QMessageBox> question([](QMessageBox& box) { Key(&box, Qt::Key_Return); });
    DialogDriver driver([&](Tfrm_edit& dialog) {
        dialog.cmb_Region->setEditText("RUS");
        // Written in lower case while the list has a capital letter, so the rows that expect a
        // question also show that names are compared without regard to case.
        dialog.txt_Name->setText(QString::fromUtf8("рождество"));
        dialog.txt_Month->setCurrentIndex(0);
        dialog.txt_Day->setCurrentIndex(6);
        dialog.txt_YearVvoda->setYearText(introduced);
        dialog.txt_YearVivoda->setYearText(withdrawn);
        MessageBox::setScripted(false); // the real question, answered Нет by Enter
        Key(&dialog, Qt::Key_Return);
        MessageBox::setScripted(true);
        // Still open only when the question was asked and answered Нет; Esc then leaves without
        // adding.
        if (dialog.isVisible()) {
            Key(&dialog, Qt::Key_Escape);
        }
    });
    Key(&w, Qt::Key_Insert);
    QCOMPARE(question.openings(), asked ? 1 : 0);
    QStringList expected = kRusKeys;
    if (!asked) {
        // The new record has the same key as the old one, so the key stands twice in the list, at
        // rows 0 and 1.
        expected.insert(1, "0107RUS"); // added, after the record it does not repeat
    }
    QCOMPARE(KeysOf(w), expected);
}

void MainWindowTest::popupMenu() {
    Tfrm_hol& w = open({"1"});
    // The calendar exchange items follow (see tst_exchange_commands).
    QCOMPARE(w.PopupMenu1->actions().mid(0, 3), QList<QAction*>({w.N1, w.N2, w.N3}));
    // Qt shows the text after the tab in the shortcut column. It is only a label; the keys
    // themselves are tested by the command tests.
    QCOMPARE(w.N1->text(), QString::fromUtf8("Редактировать\tEnter"));
    QCOMPARE(w.N2->text(), QString::fromUtf8("Добавить\tIns"));
    QCOMPARE(w.N3->text(), QString::fromUtf8("Удалить\tDel"));
    QVERIFY(w.N1->font().bold());
    QCOMPARE(w.PopupMenu1->defaultAction(), w.N1);
    const QRect cell = w.lst_Hol->visualRect(w.lst_Hol->model()->index(0, 7));
    // Emits the signal directly, without a mouse click. The menu must be visible as soon as the
    // call returns, so the handler may not block while the menu is open.
    emit w.lst_Hol->customContextMenuRequested(cell.center());
    QVERIFY(w.PopupMenu1->isVisible());
    w.PopupMenu1->hide();
}

void MainWindowTest::selectionFollowsTheUser() {
    Tfrm_hol& w = open();
    const QRect third = w.lst_Hol->visualRect(w.lst_Hol->model()->index(2, 7));
    Click(w.lst_Hol->viewport(), Qt::LeftButton, third.center());
    // Index 2 is the third row, 0703ALL; the Down key then moves to 0728RUS. The view object has
    // to learn of both changes, because edit and delete act on the row it reports.
    QCOMPARE(selectedKey(), kRusKeys[2]);
    Key(&w, Qt::Key_Down);
    QCOMPARE(selectedKey(), kRusKeys[3]);
}

void MainWindowTest::bringToFront() {
    Tfrm_hol& w = open();
    w.showMinimized();
    QVERIFY(w.isMinimized());
    w.bringToFront();
    QVERIFY(!w.isMinimized());
}

void MainWindowTest::controlsHaveNames_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("cmb_Region") << "cmb_Region"
                                << "Страна (по умолчанию для календарика)";
    QTest::newRow("cmd_edit") << "cmd_edit"
                              << "Редактировать";
    QTest::newRow("cmd_add") << "cmd_add"
                             << "Добавить";
    QTest::newRow("cmd_del") << "cmd_del"
                             << "Удалить";
    QTest::newRow("cmd_save") << "cmd_save"
                              << "Сохранить";
    QTest::newRow("lst_Hol") << "lst_Hol"
                             << "Список событий";
}

void MainWindowTest::controlsHaveNames() {
    QFETCH(QString, control);
    QFETCH(QString, spoken);
    // Looks the control up by its Qt object name, so renaming an object in the window breaks this
    // test even when the spoken name is unchanged.
    QWidget* widget = open().findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    // The spoken name has to match one of the collected names in full; part of a longer name is
    // not enough. On failure the message lists all names found.
    QVERIFY2(
        SpokenNames(widget).contains(spoken),
        qPrintable(QString("\"%1\" is not among %2").arg(spoken, SpokenNames(widget).join('|'))));
}

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
