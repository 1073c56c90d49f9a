// Undo and redo in the main window as a user meets them: the keys from the
// list and the country box, the menu items and their enabled state, each
// command taken back and made again with its rows, selection and count, the
// Save caption and the close question, saves and country switches; and the
// event dialog's question before it stores a second record of one event.

#include "tests/ui/ui_test_support.h"
#include "ui/edit.h"
#include "ui/event_table_model.h"
#include "ui/file_dialogs.h"
#include "ui/hol.h"
#include "ui/import.h"
#include "ui/message_box.h"
#include "ui/year_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <fstream>

using tavorin::ui::EventTableModel;
using tavorin::ui::FileDialogs;
using tavorin::ui::ImportDialog;
using tavorin::ui::MessageBox;
using namespace tavorin::ui::test;

// The list as the user sees it: its keys, the highlighted row's key, the
// record count panel.
struct ListState {
    QStringList keys;
    QString selected;
    QString count;
};
Q_DECLARE_METATYPE(ListState)

class UndoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void menuItemsFollowTheHistory();
    void eachCommandUndoneAndRedone_data();
    void eachCommandUndoneAndRedone();
    void undoneToTheSavedListAsksNothingOnClose();
    void saveKeepsTheHistory();
    void countrySwitchClearsTheHistory();
    void duplicateAdd_data();
    void duplicateAdd();
    void duplicateEdit_data();
    void duplicateEdit();
    void applyThatChangesNothingIsNoStep();
    void undoBringsARowBackToItsPlace_data();
    void undoBringsARowBackToItsPlace();
    void undoTakesBackANewCountry();
    void aStepOfSeveralLeavesARowToActOn_data();
    void aStepOfSeveralLeavesARowToActOn();

private:
    Tfrm_hol& open(QStringList arguments = {});
    void press(const QString& how);
    void deleteSelected();
    void runCommand(const QString& command);
    ListState shown() const;
    QStringList shownNames() const;
    QColor saveCaption() const;
    std::vector<MessageBox::Shown> boxesOf(MessageBox::Kind kind) const;

    std::unique_ptr<MainWindowUnderTest> main_;
    std::unique_ptr<QTemporaryDir> sources_;
};

namespace {

const char* const kDuplicateQuestion = "Такое событие уже есть в списке. Добавить его ещё раз?";

// Two yearly events, of which a RUS import adds both.
const std::string kSource = "BEGIN:VCALENDAR\r\n"
                            "VERSION:2.0\r\n"
                            "PRODID:-//Test//Test//RU\r\n"
                            "BEGIN:VEVENT\r\n"
                            "UID:children@test\r\n"
                            "DTSTAMP:20240101T000000Z\r\n"
                            "DTSTART;VALUE=DATE:19500601\r\n"
                            "RRULE:FREQ=YEARLY\r\n"
                            "SUMMARY:День защиты детей\r\n"
                            "END:VEVENT\r\n"
                            "BEGIN:VEVENT\r\n"
                            "UID:russia@test\r\n"
                            "DTSTAMP:20240101T000000Z\r\n"
                            "DTSTART;VALUE=DATE:19920612\r\n"
                            "RRULE:FREQ=YEARLY\r\n"
                            "SUMMARY:День России\r\n"
                            "END:VEVENT\r\n"
                            "END:VCALENDAR\r\n";

// Picks entry `index` of a drop-down by keys, as a user without a mouse would.
void Pick(QWidget* dialog, QComboBox* list, int index) {
    FocusField(list);
    Key(dialog, Qt::Key_Home);
    for (int i = 0; i < index; ++i) {
        Key(dialog, Qt::Key_Down);
    }
}

// Replaces the text of the field with what is typed.
void Retype(QWidget* dialog, QWidget* field, const QString& text) {
    FocusField(field);
    Key(dialog, Qt::Key_A, Qt::ControlModifier);
    Key(dialog, Qt::Key_Delete);
    Type(dialog, text);
}

// A year field's positions overwritten from the first.
void TypeYear(QWidget* dialog, QWidget* field, const QString& digits) {
    FocusField(field);
    Key(dialog, Qt::Key_Home);
    Type(dialog, digits);
}

} // namespace

void UndoTest::initTestCase() {
    PrepareApplication();
}

void UndoTest::init() {
    MessageBox::setScripted(true);
    FileDialogs::setScripted(true);
    main_ = std::make_unique<MainWindowUnderTest>(kSampleList);
    sources_ = std::make_unique<QTemporaryDir>();
    QVERIFY(sources_->isValid());
}

void UndoTest::cleanup() {
    main_.reset();
    sources_.reset();
}

Tfrm_hol& UndoTest::open(QStringList arguments) {
    Tfrm_hol& w = main_->open(std::move(arguments));
    // A failure is recorded; the test goes on and fails at its next check.
    QTest::qVerify(SwitchTo(w), "SwitchTo(w)", "", __FILE__, __LINE__);
    return w;
}

ListState UndoTest::shown() const {
    const Tfrm_hol& w = *main_->window();
    ListState result;
    const QAbstractItemModel* model = w.lst_Hol->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        result.keys << model->index(row, EventTableModel::KeyColumn).data().toString();
    }
    // What the list shows as selected, not only what the view holds.
    const QModelIndexList selected = w.lst_Hol->selectionModel()->selectedRows(1);
    if (!selected.isEmpty()) {
        result.selected = result.keys.value(selected.front().row());
    }
    result.count = w.statusPanels[0]->text();
    return result;
}

QStringList UndoTest::shownNames() const {
    const QAbstractItemModel* model = main_->window()->lst_Hol->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        names << model->index(row, EventTableModel::NameColumn).data().toString();
    }
    return names;
}

QColor UndoTest::saveCaption() const {
    return main_->window()->cmd_save->palette().color(QPalette::ButtonText);
}

std::vector<MessageBox::Shown> UndoTest::boxesOf(MessageBox::Kind kind) const {
    std::vector<MessageBox::Shown> result;
    for (const auto& box : MessageBox::shown()) {
        if (box.kind == kind) {
            result.push_back(box);
        }
    }
    return result;
}

// "Ctrl+Z", "Ctrl+Y", "Ctrl+Shift+Z" pressed where the focus is; "menu:undoAction"
// or "menu:redoAction" chosen from the list's pop-up menu by the right button.
void UndoTest::press(const QString& how) {
    Tfrm_hol& w = *main_->window();
    if (how.startsWith("menu:")) {
        QAction* item = how == "menu:undoAction" ? w.undoAction : w.redoAction;
        const QPoint below(10, w.lst_Hol->viewport()->height() - 5);
        Click(w.lst_Hol->viewport(), Qt::RightButton, below);
        QTRY_VERIFY(w.PopupMenu1->isVisible());
        Click(w.PopupMenu1, Qt::LeftButton, w.PopupMenu1->actionGeometry(item).center());
        QTRY_VERIFY(!w.PopupMenu1->isVisible());
        return;
    }
    const std::map<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
        {"Ctrl+Z", {Qt::Key_Z, Qt::ControlModifier}},
        {"Ctrl+Y", {Qt::Key_Y, Qt::ControlModifier}},
        {"Ctrl+Shift+Z", {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}},
    };
    const auto& [key, modifiers] = keys.at(how);
    Key(&w, key, modifiers);
}

void UndoTest::deleteSelected() {
    MessageBox::setNextAnswer(true);
    Key(main_->window(), Qt::Key_Delete);
    QVERIFY(main_->window()->countryView().dirty());
    MessageBox::clearShown();
}

// "add", "edit", "delete" or "import", each of a known row.
void UndoTest::runCommand(const QString& command) {
    Tfrm_hol& w = *main_->window();
    if (command == "delete") {
        deleteSelected();
    } else if (command == "import") {
        const QString path = sources_->filePath("holidays.ics");
        std::ofstream(std::filesystem::path(path.toStdString()), std::ios::binary) << kSource;
        FileDialogs::queuePath(path);
        ModalDriver<ImportDialog> driver([](ImportDialog& dialog) { Click(dialog.addButton); });
        Key(&w, Qt::Key_Menu);
        QTRY_VERIFY(w.PopupMenu1->isVisible());
        Click(w.PopupMenu1, Qt::LeftButton, w.PopupMenu1->actionGeometry(w.importAction).center());
        QTRY_COMPARE(driver.openings(), 1);
    } else {
        DialogDriver driver([&command](Tfrm_edit& dialog) {
            if (command == "add") {
                Type(&dialog, "UKR");
                Retype(&dialog, dialog.txt_Name, QString::fromUtf8("День Независимости"));
                Pick(&dialog, dialog.txt_Month, 7);
                Pick(&dialog, dialog.txt_Day, 23);
            } else {
                Retype(&dialog, dialog.txt_Name, QString::fromUtf8("Конституция"));
                Pick(&dialog, dialog.txt_Month, 0); // moves the row up
            }
            Click(dialog.cmd_Yes);
        });
        Key(&w, command == "add" ? Qt::Key_Insert : Qt::Key_Return);
        QCOMPARE(driver.openings(), 1);
    }
    QVERIFY(SwitchTo(w));
}

void UndoTest::keys_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("undo");
    QTest::addColumn<QString>("redo");
    QTest::newRow("list: Ctrl+Z, Ctrl+Y") << "list"
                                          << "Ctrl+Z"
                                          << "Ctrl+Y";
    QTest::newRow("list: Ctrl+Z, Ctrl+Shift+Z") << "list"
                                                << "Ctrl+Z"
                                                << "Ctrl+Shift+Z";
    QTest::newRow("country box: Ctrl+Z, Ctrl+Y") << "country box"
                                                 << "Ctrl+Z"
                                                 << "Ctrl+Y";
    QTest::newRow("country box: Ctrl+Z, Ctrl+Shift+Z") << "country box"
                                                       << "Ctrl+Z"
                                                       << "Ctrl+Shift+Z";
    QTest::newRow("menu") << "list"
                          << "menu:undoAction"
                          << "menu:redoAction";
}

// A deletion taken back and made again; each press does exactly one step.
void UndoTest::keys() {
    QFETCH(QString, focus);
    QFETCH(QString, undo);
    QFETCH(QString, redo);
    Tfrm_hol& w = open({"5"});
    deleteSelected();
    QStringList deleted = kRusKeys;
    deleted.removeAll("0509ALL");
    if (focus == "country box") {
        FocusField(w.cmb_Region);
    }
    press(undo);
    QCOMPARE(shown().keys, kRusKeys);
    QCOMPARE(shown().selected, "0509ALL");
    QCOMPARE(shown().count, RecordCount(5));
    QCOMPARE(saveCaption(), kBlack);
    press(redo);
    QCOMPARE(shown().keys, deleted);
    QCOMPARE(shown().selected, "0703ALL");
    QCOMPARE(shown().count, RecordCount(4));
    QCOMPARE(saveCaption(), kRed);
    QCOMPARE(w.cmb_Region->currentText(), "RUS");
    QVERIFY(MessageBox::shown().empty());
}

void UndoTest::menuItemsFollowTheHistory() {
    Tfrm_hol& w = open({"5"});
    QCOMPARE(w.undoAction->text(), QString::fromUtf8("Отменить"));
    QCOMPARE(w.redoAction->text(), QString::fromUtf8("Повторить"));
    const auto enabled = [&w] {
        return std::pair(w.undoAction->isEnabled(), w.redoAction->isEnabled());
    };
    QCOMPARE(enabled(), std::pair(false, false));
    press("Ctrl+Z"); // nothing to undo: nothing happens
    press("Ctrl+Y");
    QCOMPARE(shown().keys, kRusKeys);
    QVERIFY(!w.countryView().dirty());

    deleteSelected();
    QCOMPARE(enabled(), std::pair(true, false));
    deleteSelected();
    press("Ctrl+Z");
    QCOMPARE(enabled(), std::pair(true, true));
    press("Ctrl+Z");
    QCOMPARE(enabled(), std::pair(false, true));
    press("Ctrl+Y");
    QCOMPARE(enabled(), std::pair(true, true));
    deleteSelected(); // a new step drops what could be redone
    QCOMPARE(enabled(), std::pair(true, false));
    press("Ctrl+Y");
    QCOMPARE(shown().keys, QStringList({"0107RUS", "0728RUS", "1212RUS"}));
}

void UndoTest::eachCommandUndoneAndRedone_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("startArguments");
    QTest::addColumn<ListState>("after");
    QTest::newRow("add") << "add" << QStringList{"12"}
                         << ListState{
                                {"0107RUS", "0509ALL", "0703ALL", "0728RUS", "0824UKR", "1212RUS"},
                                "0824UKR",
                                RecordCount(6)};
    QTest::newRow("edit") << "edit" << QStringList{"12"}
                          << ListState{{"0107RUS", "0112RUS", "0509ALL", "0703ALL", "0728RUS"},
                                       "0112RUS",
                                       RecordCount(5)};
    QTest::newRow("delete") << "delete" << QStringList{"7"}
                            << ListState{{"0107RUS", "0509ALL", "0703ALL", "1212RUS"},
                                         "1212RUS",
                                         RecordCount(4)};
    QTest::newRow("import, one step")
        << "import" << QStringList{"5"}
        << ListState{{"0107RUS", "0509ALL", "0601RUS", "0612RUS", "0703ALL", "0728RUS", "1212RUS"},
                     "0612RUS",
                     RecordCount(7)};
}

// Undo brings back the rows, the selected row and the count as they were
// before the command; redo as they were after it.
void UndoTest::eachCommandUndoneAndRedone() {
    QFETCH(QString, command);
    QFETCH(QStringList, startArguments);
    QFETCH(ListState, after);
    Tfrm_hol& w = open(startArguments);
    const ListState before = shown();
    runCommand(command);
    QCOMPARE(shown().keys, after.keys);
    QCOMPARE(shown().selected, after.selected);
    QCOMPARE(shown().count, after.count);

    press("Ctrl+Z");
    QCOMPARE(shown().keys, before.keys);
    QCOMPARE(shown().selected, before.selected);
    QCOMPARE(shown().count, before.count);
    QVERIFY(!w.undoAction->isEnabled());
    QCOMPARE(saveCaption(), kBlack);

    press("Ctrl+Y");
    QCOMPARE(shown().keys, after.keys);
    QCOMPARE(shown().selected, after.selected);
    QCOMPARE(shown().count, after.count);
    QCOMPARE(saveCaption(), kRed);
    QVERIFY(MessageBox::shown().empty());
}

void UndoTest::undoneToTheSavedListAsksNothingOnClose() {
    Tfrm_hol& w = open({"5"});
    deleteSelected();
    deleteSelected();
    press("Ctrl+Z");
    QCOMPARE(saveCaption(), kRed); // one deletion still not saved
    press("Ctrl+Z");
    QCOMPARE(saveCaption(), kBlack);
    QVERIFY(!w.countryView().dirty());
    CloseBox(&w);
    QVERIFY(!w.isVisible());
    QVERIFY(MessageBox::shown().empty());
    QCOMPARE(main_->folder().read(), kSampleList);
}

// A save marks where the file stands: undoing past it is a change again,
// redoing back to it is none, and the history stays.
void UndoTest::saveKeepsTheHistory() {
    Tfrm_hol& w = open({"5"});
    deleteSelected();
    Keys(&w, QKeySequence::Save);
    QCOMPARE(saveCaption(), kBlack);
    const std::string saved = main_->folder().read();
    QVERIFY(saved.find("05 09 ALL") == std::string::npos);
    QVERIFY(w.undoAction->isEnabled());

    press("Ctrl+Z");
    QCOMPARE(shown().keys, kRusKeys);
    QCOMPARE(saveCaption(), kRed);
    QVERIFY(w.countryView().dirty());
    press("Ctrl+Y");
    QCOMPARE(saveCaption(), kBlack);
    QVERIFY(!w.countryView().dirty());

    press("Ctrl+Z");
    Keys(&w, QKeySequence::Save);
    QVERIFY(main_->folder().read().find("05 09 ALL") != std::string::npos);
    press("Ctrl+Y");
    QCOMPARE(saveCaption(), kRed);
    CloseBox(&w); // answered No: the restored row stays in the file
    QCOMPARE(boxesOf(MessageBox::Kind::Question).size(), 1u);
    QVERIFY(main_->folder().read().find("05 09 ALL") != std::string::npos);
}

// Another country's list starts a history of its own; undoing back to its
// start leaves the country unsaved but nothing to ask on close.
void UndoTest::countrySwitchClearsTheHistory() {
    Tfrm_hol& w = open({"5"});
    deleteSelected();
    MessageBox::setNextAnswer(false); // the deletion is dropped
    FocusField(w.cmb_Region);
    Type(&w, "B");
    QCOMPARE(w.cmb_Region->currentText(), "BLR");
    QCOMPARE(shown().keys, QStringList({"0509ALL", "0703ALL", "0703BLR"}));
    QVERIFY(!w.undoAction->isEnabled());
    QVERIFY(!w.redoAction->isEnabled());
    press("Ctrl+Z");
    QCOMPARE(shown().keys, QStringList({"0509ALL", "0703ALL", "0703BLR"}));
    QCOMPARE(saveCaption(), kRed);

    MessageBox::clearShown();
    const QRect first = w.lst_Hol->visualRect(w.lst_Hol->model()->index(0, 1));
    Click(w.lst_Hol->viewport(), Qt::LeftButton, first.center());
    deleteSelected();
    QVERIFY(w.undoAction->isEnabled());
    press("Ctrl+Z");
    QCOMPARE(shown().keys, QStringList({"0509ALL", "0703ALL", "0703BLR"}));
    QCOMPARE(saveCaption(), kRed); // BLR is not yet the file's country
    QVERIFY(!w.countryView().dirty());
    CloseBox(&w);
    QVERIFY(!w.isVisible());
    QVERIFY(MessageBox::shown().empty());
    QCOMPARE(main_->folder().read(), kSampleList);
}

void UndoTest::duplicateAdd_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Да stores it") << true;
    QTest::newRow("Нет returns to the name") << false;
}

// The name in other letters and with blanks around it is still the event.
void UndoTest::duplicateAdd() {
    QFETCH(bool, yes);
    Tfrm_hol& w = open();
    MessageBox::setNextAnswer(yes);
    bool stayedOpen = false, nameFocused = false;
    QString selectedName;
    DialogDriver driver([&](Tfrm_edit& dialog) {
        Type(&dialog, "RUS");
        Retype(&dialog, dialog.txt_Name, QString::fromUtf8("  рОЖДЕСТВО "));
        Pick(&dialog, dialog.txt_Month, 0);
        Pick(&dialog, dialog.txt_Day, 6);
        Click(dialog.cmd_Yes);
        stayedOpen = dialog.isVisible();
        nameFocused = dialog.focusWidget() == dialog.txt_Name;
        selectedName = dialog.txt_Name->selectedText();
    });
    Key(&w, Qt::Key_Insert);
    QCOMPARE(driver.openings(), 1);
    const auto asked = boxesOf(MessageBox::Kind::Confirmation);
    QCOMPARE(asked.size(), 1u);
    QCOMPARE(asked.front().title, QString::fromUtf8("Подтверждение"));
    QCOMPARE(asked.front().text, QString::fromUtf8(kDuplicateQuestion));
    QCOMPARE(stayedOpen, !yes);
    QCOMPARE(shown().keys.count("0107RUS"), yes ? 2 : 1);
    if (!yes) {
        QVERIFY(nameFocused);
        QCOMPARE(selectedName, QString::fromUtf8("  рОЖДЕСТВО "));
    }
}

void UndoTest::duplicateEdit_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("stored"); // the edited row's key afterwards
    QTest::newRow("flag and years only") << "flag and years" << false << "0728RUS";
    QTest::newRow("name in other letters only") << "name case" << false << "0728RUS";
    QTest::newRow("into another record's fields") << "another record" << true << "0107RUS";
}

// Only a change of month, day, country or name can make the record equal to
// another; answered Да, the edit is stored.
void UndoTest::duplicateEdit() {
    QFETCH(QString, change);
    QFETCH(bool, asks);
    QFETCH(QString, stored);
    // A second record equal to the edited one: an edit that keeps the fields
    // must still not ask.
    main_->folder().write(kSampleList + Cp1251("07 28 RUS 0 1988      Крещение Руси\r\n"));
    Tfrm_hol& w = open({"7"});
    QCOMPARE(shown().selected, "0728RUS");
    MessageBox::setNextAnswer(true);
    DialogDriver driver([&change](Tfrm_edit& dialog) {
        if (change == "flag and years") {
            Click(dialog.chk_Vih);
            TypeYear(&dialog, dialog.txt_YearVvoda, "1990");
            TypeYear(&dialog, dialog.txt_YearVivoda, "2100");
        } else if (change == "name case") {
            Retype(&dialog, dialog.txt_Name, QString::fromUtf8("КРЕЩЕНИЕ РУСИ"));
        } else {
            Retype(&dialog, dialog.txt_Name, QString::fromUtf8("Рождество"));
            Pick(&dialog, dialog.txt_Month, 0);
            Pick(&dialog, dialog.txt_Day, 6);
        }
        Click(dialog.cmd_Yes);
    });
    Key(&w, Qt::Key_Return);
    QCOMPARE(driver.openings(), 1);
    QCOMPARE(boxesOf(MessageBox::Kind::Confirmation).size(), asks ? 1u : 0u);
    QCOMPARE(shown().selected, stored);
    QVERIFY(w.countryView().dirty());
}

// Enter, Enter on a row marks the list changed, but there is nothing to
// undo, and what could be redone stays so.
void UndoTest::applyThatChangesNothingIsNoStep() {
    Tfrm_hol& w = open({"5"});
    const auto lookAtTheRow = [&w] {
        DialogDriver driver([](Tfrm_edit& dialog) { Key(&dialog, Qt::Key_Return); });
        Key(&w, Qt::Key_Return);
        QCOMPARE(driver.openings(), 1);
        QVERIFY(SwitchTo(w));
    };
    lookAtTheRow();
    QCOMPARE(saveCaption(), kRed);
    QVERIFY(w.countryView().dirty());
    QVERIFY(!w.undoAction->isEnabled());

    deleteSelected();
    press("Ctrl+Z");
    QCOMPARE(shown().selected, "0509ALL");
    lookAtTheRow();
    QVERIFY(w.redoAction->isEnabled());
    press("Ctrl+Y");
    QVERIFY(!shown().keys.contains("0509ALL"));
    QVERIFY(MessageBox::shown().empty());
}

void UndoTest::undoBringsARowBackToItsPlace_data() {
    QTest::addColumn<QStringList>("startArguments");
    QTest::addColumn<int>("downs"); // from the start month's row
    QTest::addColumn<QString>("command");
    QTest::newRow("first of the 12 12 RUS pair deleted") << QStringList{"12"} << 0 << "delete";
    QTest::newRow("second of three on 1 January deleted") << QStringList{"1"} << 1 << "delete";
    QTest::newRow("first of three moved to May") << QStringList{"1"} << 0 << "move";
}

// Rows of one date and country stand in file order; undo puts a row back
// among them where it stood, not below the last of them.
void UndoTest::undoBringsARowBackToItsPlace() {
    QFETCH(QStringList, startArguments);
    QFETCH(int, downs);
    QFETCH(QString, command);
    main_->folder().write(
        FileText({"RUS", "01 01 ALL 1           Новый год",
                  "01 01 ALL 1           Новогодние каникулы", "01 01 ALL 0           Третий",
                  "12 12 RUS 1 1993      День Конституции", "12 12 RUS 0           Второй"}));
    Tfrm_hol& w = open(startArguments);
    for (int i = 0; i < downs; ++i) {
        Key(&w, Qt::Key_Down);
    }
    const QStringList before = shownNames();
    const QString selected = shown().selected;
    const int row = w.lst_Hol->selectionModel()->selectedRows().front().row();
    if (command == "delete") {
        deleteSelected();
    } else {
        DialogDriver driver([](Tfrm_edit& dialog) {
            Pick(&dialog, dialog.txt_Month, 4);
            Click(dialog.cmd_Yes);
        });
        Key(&w, Qt::Key_Return);
        QCOMPARE(driver.openings(), 1);
        QVERIFY(SwitchTo(w));
    }
    QVERIFY(shownNames() != before);
    press("Ctrl+Z");
    QCOMPARE(shownNames(), before);
    QCOMPARE(shown().selected, selected);
    QCOMPARE(w.lst_Hol->selectionModel()->selectedRows().front().row(), row);
}

// A record of a country new to the list brings its code into the country
// box; undo takes the code out again, redo brings it back.
void UndoTest::undoTakesBackANewCountry() {
    Tfrm_hol& w = open();
    const auto countries = [&w] {
        QStringList codes;
        for (int i = 0; i < w.cmb_Region->count(); ++i) {
            codes << w.cmb_Region->itemText(i);
        }
        return codes;
    };
    const QStringList before = countries();
    DialogDriver driver([](Tfrm_edit& dialog) {
        Type(&dialog, "XYZ");
        Retype(&dialog, dialog.txt_Name, QString::fromUtf8("Новая страна"));
        Pick(&dialog, dialog.txt_Month, 2);
        Pick(&dialog, dialog.txt_Day, 2);
        Click(dialog.cmd_Yes);
    });
    Key(&w, Qt::Key_Insert);
    QCOMPARE(driver.openings(), 1);
    QVERIFY(SwitchTo(w));
    QCOMPARE(countries(), before + QStringList{"XYZ"});
    press("Ctrl+Z");
    QCOMPARE(countries(), before);
    QCOMPARE(w.cmb_Region->currentText(), "RUS");
    press("Ctrl+Y");
    QCOMPARE(countries(), before + QStringList{"XYZ"});
    QCOMPARE(w.cmb_Region->currentText(), "RUS");
}

void UndoTest::aStepOfSeveralLeavesARowToActOn_data() {
    QTest::addColumn<QStringList>("startArguments");
    QTest::addColumn<QString>("how"); // "undo" or "redo"
    QTest::addColumn<QString>("key"); // Delete or Enter
    QTest::addColumn<QString>("selected");
    for (const char* key : {"Delete", "Enter"}) {
        QTest::addRow("undo, %s, a row selected before", key)
            << QStringList{"5"} << "undo" << key << "0509ALL";
        // 01.06 stood before 03.07 of ALL.
        QTest::addRow("undo, %s, none selected before", key)
            << QStringList{"0"} << "undo" << key << "0703ALL";
        QTest::addRow("redo, %s", key) << QStringList{"0"} << "redo" << key << "0612RUS";
    }
}

// After an import undone or redone a row is selected in the list: Delete
// asks about it and Enter opens it, with no click first. Undone with none
// selected before, the row where the first record stood is.
void UndoTest::aStepOfSeveralLeavesARowToActOn() {
    QFETCH(QStringList, startArguments);
    QFETCH(QString, how);
    QFETCH(QString, key);
    QFETCH(QString, selected);
    Tfrm_hol& w = open(startArguments);
    runCommand("import");
    press("Ctrl+Z");
    if (how == "redo") {
        press("Ctrl+Y");
    }
    QCOMPARE(shown().selected, selected);
    MessageBox::setNextAnswer(false);
    QString opened;
    DialogDriver driver([&opened](Tfrm_edit& dialog) {
        opened = dialog.txt_Name->text();
        Key(&dialog, Qt::Key_Escape);
    });
    Key(&w, key == "Delete" ? Qt::Key_Delete : Qt::Key_Return);
    if (key == "Delete") {
        QCOMPARE(boxesOf(MessageBox::Kind::Question).size(), 1u);
        QCOMPARE(driver.openings(), 0);
    } else {
        QVERIFY(MessageBox::shown().empty());
        QCOMPARE(driver.openings(), 1);
        QVERIFY(!opened.isEmpty());
    }
}

QTEST_MAIN(UndoTest)
#include "tst_undo.moc"
