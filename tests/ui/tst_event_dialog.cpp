// The event dialog on its own: what each mode shows, the entry checks as the
// user meets them, the field limits, the country completion, Esc and Cancel,
// and where the dialog appears.

#include "model/view/country_view.h"
#include "tests/model/entry_check_cases.h"
#include "tests/ui/ui_test_support.h"
#include "ui/edit.h"
#include "ui/message_box.h"
#include "ui/year_edit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <map>

using tavorin::ui::MessageBox;
using namespace tavorin::ui::test;

// Each test opens the real dialog over a small data file. ShowAddDialog and ShowEditDialog do not
// return until the dialog closes, so a test first makes a DialogDriver whose callback acts on the
// open dialog, and checks the outcome once the call is back.
class EventDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once, and init and cleanup around each test function and each of
    // its data rows. A slot ending in _data supplies the rows for the slot of the same name.
    void initTestCase();
    void init();
    void cleanup();
    void fillsTheFieldsPerMode();
    void editConvertsTheDayAsTheLoadDid();
    void entryChecks_data();
    void entryChecks();
    void acceptingStoresTheEntry();
    void enterAcceptsFromAnyField_data();
    void enterAcceptsFromAnyField();
    void emptyYearsAreStoredAsBlanks();
    void leavingStoresNothing_data();
    void leavingStoresNothing();
    void nameField();
    void pasteKeepsWhatFits_data();
    void pasteKeepsWhatFits();
    void countryBox_data();
    void countryBox();
    void dropDownsShowTheirCount_data();
    void dropDownsShowTheirCount();
    void placement();
    void controlsHaveNames_data();
    void controlsHaveNames();

private:
    void selectRowOf(const char* key);
    void showForTyping();
    // Only declared here, because it holds a Fields, which is defined further down; a member
    // function may name an incomplete return type in its declaration.
    struct AcceptedEdit;
    AcceptedEdit acceptEditAsShown(const char* key);

    // Declared in the order init builds them: the folder gives the document its file and the
    // document gives the view its rows. The dialog gets the view as an argument each time it is
    // shown.
    std::unique_ptr<DataFolder> folder_;
    std::unique_ptr<tavorin::Document> document_;
    std::unique_ptr<tavorin::CountryView> view_;
    std::unique_ptr<Tfrm_edit> dialog_;
};

namespace {

// The first line is a country, the others are events with fixed columns. The "07 3 " row has a
// blank after its one-digit day, so its key is "073 RUS" and not "0703RUS".
const std::string kFile = FileText({
    "RUS",
    "01 07 RUS 1 1991      Рождество",
    "03 08 ALL 0           Женский день",
    "07 3  RUS 0 1990      День с пробелом",
    "07 03 BLR 1 1944      День Независимости",
});

// A copy of what the dialog showed, taken while it was open, so that the checks can run after it
// has closed.
struct Fields {
    bool countryFocused = false; // where typing goes
    QString country, name;
    // List positions counted from 0, with -1 for nothing chosen: 7 January is month 0, day 6.
    int month = -1, day = -1;
    bool nonWorking = false;
    QString yearIntroduced, yearWithdrawn;
    QString title, yesCaption;
};

// Asks the dialog for its own focus widget, which it remembers even when its window is not the
// active one. The ancestor test covers a combo box whose inner line edit holds the focus.
bool HasFocus(const Tfrm_edit& dialog, const QWidget* field) {
    const QWidget* focused = dialog.focusWidget();
    return focused == field || field->isAncestorOf(focused);
}

Fields Read(const Tfrm_edit& dialog) {
    // The values follow the order of the members in Fields, so a change to one needs the same
    // change in the other. The years are read as displayed, which makes an empty one "____".
    return {HasFocus(dialog, dialog.cmb_Region),
            dialog.cmb_Region->currentText(),
            dialog.txt_Name->text(),
            dialog.txt_Month->currentIndex(),
            dialog.txt_Day->currentIndex(),
            dialog.chk_Vih->isChecked(),
            dialog.txt_YearVvoda->displayText(),
            dialog.txt_YearVivoda->displayText(),
            dialog.windowTitle(),
            dialog.cmd_Yes->text()};
}

// Uses the setters, not keystrokes, and takes month and day as list positions. The non-working
// check box is left as it is, so a test that needs it ticked does that itself.
void Fill(Tfrm_edit& dialog, const QString& country, const QString& name, int month, int day,
          const QString& yearIntroduced = {}, const QString& yearWithdrawn = {}) {
    dialog.cmb_Region->setEditText(country);
    dialog.txt_Name->setText(name);
    dialog.txt_Month->setCurrentIndex(month);
    dialog.txt_Day->setCurrentIndex(day);
    dialog.txt_YearVvoda->setYearText(yearIntroduced);
    dialog.txt_YearVivoda->setYearText(yearWithdrawn);
}

} // namespace

void EventDialogTest::initTestCase() {
    PrepareApplication();
}

// Boxes recorded by an earlier test are dropped first, so counts of shown boxes start from zero.
// Every test then gets its own copy of the file and a dialog that has not been used.
void EventDialogTest::init() {
    MessageBox::clearShown();
    folder_ = std::make_unique<DataFolder>(kFile);
    document_ = std::make_unique<tavorin::Document>(folder_->file());
    view_ = std::make_unique<tavorin::CountryView>(*document_);
    view_->LoadEvents({}, 0);
    dialog_ = std::make_unique<Tfrm_edit>();
}

void EventDialogTest::cleanup() {
    dialog_.reset();
    view_.reset();
    folder_.reset();
}

// Selects the first row with this key. QFAIL marks the test as failed but returns from this helper
// alone, so the caller goes on running unless it checks for that.
void EventDialogTest::selectRowOf(const char* key) {
    for (std::size_t row = 0; row < view_->rowCount(); ++row) {
        if (view_->row(row).key() == key) {
            view_->selectRow(row);
            return;
        }
    }
    QFAIL(key);
}

// The dialog shown without its modal loop, for typing into its fields.
void EventDialogTest::showForTyping() {
    dialog_->show();
    // Waits until the window is really on screen before a test sends it keys.
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
}

// Filled in two stages: shown comes from the open dialog, the other members from after it has
// closed.
struct EventDialogTest::AcceptedEdit {
    bool accepted = false; // what ShowEditDialog returned
    int openings = 0;
    Fields shown;
    std::string stored; // the row's line afterwards
};

// Edits the row with `key`, accepting the dialog with the fields it showed.
EventDialogTest::AcceptedEdit EventDialogTest::acceptEditAsShown(const char* key) {
    selectRowOf(key);
    // Without this check a missing key would lead to dereferencing a selection that may not exist
    // two lines below.
    if (QTest::currentTestFailed()) {
        return {};
    }
    // Taken before the edit, so that the stored text can be looked up afterwards without relying
    // on which row is selected by then.
    const tavorin::LineRef line = view_->row(*view_->selectedRow()).line();
    AcceptedEdit edit;
    // Must exist before ShowEditDialog is called, since that call blocks. The fields are read
    // before the click, while they still show what the row was turned into.
    DialogDriver driver([&](Tfrm_edit& dialog) {
        edit.shown = Read(dialog);
        Click(dialog.cmd_Yes);
    });
    edit.accepted = dialog_->ShowEditDialog(*view_).has_value();
    edit.openings = driver.openings();
    edit.stored = std::string(view_->list().line(line));
    return edit;
}

// Uses one dialog object for an edit and then an add, to show that nothing from the first use
// remains in the second. Neither callback presses a button, and both calls must return no value.
void EventDialogTest::fillsTheFieldsPerMode() {
    selectRowOf("0107RUS");
    Fields edit, add;
    QStringList offered;
    {
        // The inner block ends this driver before the one for the add is made, so that the two
        // never overlap.
        DialogDriver driver([&](Tfrm_edit& dialog) {
            edit = Read(dialog);
            for (int i = 0; i < dialog.cmb_Region->count(); ++i) {
                offered << dialog.cmb_Region->itemText(i);
            }
            FocusField(dialog.txt_YearVivoda); // the next use starts over
        });
        QVERIFY(!dialog_->ShowEditDialog(*view_));
    }
    QVERIFY(edit.countryFocused);
    QCOMPARE(edit.country, "RUS");
    QCOMPARE(edit.name, QString::fromUtf8("Рождество"));
    QCOMPARE(edit.month, 0);
    QCOMPARE(edit.day, 6);
    QVERIFY(edit.nonWorking);
    QCOMPARE(edit.yearIntroduced, "1991");
    QCOMPARE(edit.yearWithdrawn, "____");
    QCOMPARE(edit.title, QString::fromUtf8("Событие [редактирование]"));
    QCOMPARE(edit.yesCaption, QString::fromUtf8("Применить"));
    // This is the order in which the event rows of kFile first name each country.
    QCOMPARE(offered, QStringList({"RUS", "ALL", "BLR"}));

    // An add after the edit starts from empty fields, in the first one.
    DialogDriver driver([&](Tfrm_edit& dialog) { add = Read(dialog); });
    QVERIFY(!dialog_->ShowAddDialog(*view_));
    // The edit left the focus in txt_YearVivoda, so finding it in the country box shows that the
    // add moved it back.
    QVERIFY(add.countryFocused);
    QCOMPARE(add.country, "");
    QCOMPARE(add.name, "");
    QCOMPARE(add.month, -1);
    QCOMPARE(add.day, -1);
    QVERIFY(!add.nonWorking);
    QCOMPARE(add.yearIntroduced, "____");
    QCOMPARE(add.yearWithdrawn, "____");
    QCOMPARE(add.title, QString::fromUtf8("Событие [добавление]"));
    QCOMPARE(add.yesCaption, QString::fromUtf8("Добавить"));
}

// The load accepted a day text with a trailing blank; editing that row must
// work too, and storing it writes the day as the dialog shows it.
void EventDialogTest::editConvertsTheDayAsTheLoadDid() {
    // The day text "3 " is read as 3 and shown at list position 2. Accepting the dialog unchanged
    // writes it back as "03", so the stored line differs from the loaded one although nothing was
    // typed.
    const AcceptedEdit edit = acceptEditAsShown("073 RUS");
    QVERIFY(edit.accepted);
    QCOMPARE(edit.openings, 1);
    QCOMPARE(edit.shown.day, 2);
    QVERIFY(MessageBox::shown().empty());
    QCOMPARE(edit.stored, Cp1251("07 03 RUS 0 1990      День с пробелом"));
}

void EventDialogTest::entryChecks_data() {
    QTest::addColumn<int>("row"); // of the table the model's checks read too
    // A data row carries just an index into the shared table, and the case's name serves as its
    // tag. New cases in that table are picked up here without further changes.
    for (std::size_t row = 0; row < std::size(tavorin::test::kEntryCheckCases); ++row) {
        QTest::newRow(tavorin::test::kEntryCheckCases[row].name) << int(row);
    }
}

// Each failure shows one box of its kind, focuses its field and keeps the
// dialog open; an entry that passes is taken and closes the dialog.
void EventDialogTest::entryChecks() {
    // Runs one case through the dialog in three steps: the fields must hold the expected entry,
    // then a case without a failure must add a row, and one with a failure must show its message
    // and change nothing.
    QFETCH(int, row);
    const tavorin::test::EntryCheckCase& entryCase = tavorin::test::kEntryCheckCases[row];
    const auto text = [](std::u16string_view s) {
        return QString::fromUtf16(s.data(), qsizetype(s.size()));
    };
    // Used for the failure text below; it converts the Windows-1251 strings to UTF-8 so that they
    // can be read in the test output.
    const auto describe = [](const tavorin::EventEntry& e) {
        const auto utf8 = [](const std::string& s) {
            return QString::fromStdString(tavorin::Cp1251ToUtf8(s));
        };
        return QString("[%1|%2|%3|%4|%5|%6]")
            .arg(utf8(e.country), utf8(e.name))
            .arg(e.month)
            .arg(e.day)
            .arg(utf8(e.yearIntroduced), utf8(e.yearWithdrawn));
    };
    // Ties each field the model can name to its widget, so that the focus can be compared with the
    // field the failure names.
    const std::map<tavorin::EntryField, QWidget*> fields = {
        {tavorin::EntryField::Country, dialog_->cmb_Region},
        {tavorin::EntryField::Name, dialog_->txt_Name},
        {tavorin::EntryField::Month, dialog_->txt_Month},
        {tavorin::EntryField::Day, dialog_->txt_Day},
        {tavorin::EntryField::YearIntroduced, dialog_->txt_YearVvoda},
        {tavorin::EntryField::YearWithdrawn, dialog_->txt_YearVivoda}};
    const std::size_t rows = view_->rowCount();
    tavorin::EventEntry held;
    bool stayedOpen = false;
    // Stays -1 if none of the six widgets has the focus, which cannot match a field taken from the
    // map.
    int focused = -1; // the EntryField holding the focus
    DialogDriver driver([&](Tfrm_edit& dialog) {
        Fill(dialog, text(entryCase.country), text(entryCase.eventName), entryCase.month,
             entryCase.day, text(entryCase.yearIntroduced), text(entryCase.yearWithdrawn));
        // Read before the click, so it is the very entry that pressing the button submits.
        held = dialog.entry();
        Click(dialog.cmd_Yes);
        // The click is handled before this line runs, so the dialog is already hidden if the entry
        // was taken and still visible if it was refused.
        stayedOpen = dialog.isVisible();
        for (const auto& [field, widget] : fields) {
            if (HasFocus(dialog, widget)) {
                focused = int(field);
            }
        }
    });
    const bool accepted = dialog_->ShowAddDialog(*view_).has_value();
    // The fields must hold what the model's checks were given for this row.
    const tavorin::EventEntry expected = tavorin::test::EntryOf(entryCase);
    QVERIFY2(held == expected, qPrintable(QString("the dialog held %1, the model checked %2")
                                              .arg(describe(held), describe(expected))));
    if (!entryCase.failure) {
        QVERIFY(accepted);
        QVERIFY(!stayedOpen);
        QCOMPARE(MessageBox::shown().size(), 0u);
        QCOMPARE(view_->rowCount(), rows + 1);
        QVERIFY(view_->dirty());
        return;
    }
    const tavorin::test::EntryCheckFailure& failure = *entryCase.failure;
    QVERIFY(!accepted);
    QVERIFY(stayedOpen);
    QCOMPARE(focused, int(failure.focus));
    QCOMPARE(MessageBox::shown().size(), 1u);
    const MessageBox::Shown& box = MessageBox::shown().front();
    // An ErrorBox failure must come up as a Plain box titled "Ошибка"; another kind must be a
    // SimpleMessage box titled "Tavorin".
    const bool errorBox = failure.kind == tavorin::MessageKind::ErrorBox;
    QCOMPARE(int(box.kind),
             int(errorBox ? MessageBox::Kind::Plain : MessageBox::Kind::SimpleMessage));
    QCOMPARE(box.title, errorBox ? QString::fromUtf8("Ошибка") : QStringLiteral("Tavorin"));
    QCOMPARE(box.text,
             QString::fromUtf8(failure.message.data(), qsizetype(failure.message.size())));
    // A refused entry must leave no trace: the same number of rows, and nothing waiting to be
    // saved.
    QCOMPARE(view_->rowCount(), rows);
    QVERIFY(!view_->dirty());
}

void EventDialogTest::acceptingStoresTheEntry() {
    const std::size_t rows = view_->rowCount();
    DialogDriver driver([](Tfrm_edit& dialog) {
        // Positions 1 and 28 stand for 29 February, stored as "02 29". The blanks around the name
        // are dropped, while the lower-case country and the blank inside the year "1 91" are kept
        // as given.
        Fill(dialog, "ukr", QString::fromUtf8("  Новое событие "), 1, 28, "1 91", "2024");
        dialog.chk_Vih->setChecked(true);
        Click(dialog.cmd_Yes);
    });
    QVERIFY(dialog_->ShowAddDialog(*view_));
    QVERIFY(MessageBox::shown().empty());
    QCOMPARE(view_->rowCount(), rows + 1);
    // Relies on the add leaving the new row selected.
    const tavorin::EventRow& added = view_->row(*view_->selectedRow());
    QCOMPARE(view_->list().line(added.line()), Cp1251("02 29 ukr 1 1 91 2024 Новое событие"));
    QVERIFY(view_->dirty());
}

void EventDialogTest::enterAcceptsFromAnyField_data() {
    QTest::addColumn<QString>("field");
    for (const char* field : {"country", "name", "month", "day", "check box", "year"}) {
        QTest::newRow(field) << field;
    }
}

void EventDialogTest::enterAcceptsFromAnyField() {
    QFETCH(QString, field);
    const std::size_t rows = view_->rowCount();
    DialogDriver driver([&](Tfrm_edit& dialog) {
        // A complete, valid entry for 7 July, so that the only thing that differs between the data
        // rows is the field in which Enter is pressed.
        Fill(dialog, "BLR", QString::fromUtf8("Купалье"), 6, 6);
        const std::map<QString, QWidget*> fields = {
            {"country", dialog.cmb_Region}, {"name", dialog.txt_Name},
            {"month", dialog.txt_Month},    {"day", dialog.txt_Day},
            {"check box", dialog.chk_Vih},  {"year", dialog.txt_YearVvoda}};
        FocusField(fields.at(field));
        Key(&dialog, Qt::Key_Return);
        if (dialog.isVisible()) {
            Click(dialog.cmd_No); // Enter did nothing: leave, and fail below
        }
    });
    QVERIFY(dialog_->ShowAddDialog(*view_));
    QCOMPARE(view_->rowCount(), rows + 1);
    QVERIFY(MessageBox::shown().empty());
}

void EventDialogTest::emptyYearsAreStoredAsBlanks() {
    const AcceptedEdit edit = acceptEditAsShown("0308ALL");
    QVERIFY(edit.accepted);
    QCOMPARE(edit.openings, 1);
    QCOMPARE(edit.shown.yearIntroduced, "____");
    QCOMPARE(edit.shown.yearWithdrawn, "____");
    // In a stored line the month starts at column 0, the day at 3, the country at 6, the flag at
    // 10, the years at 12 and 17 and the name at 22. The "____" seen in the dialog must be stored
    // as four blanks.
    QCOMPARE(edit.stored.substr(12, 4), "    ");
    QCOMPARE(edit.stored.substr(17, 4), "    ");
}

// Both results mean that nothing is stored, but they differ: Esc and the Cancel button end with
// No, the close box with Cancel.
void EventDialogTest::leavingStoresNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("Esc") << "esc" << int(Tfrm_edit::No);
    QTest::newRow("Esc in the open month list") << "esc-in-list" << int(Tfrm_edit::No);
    QTest::newRow("Cancel") << "cancel" << int(Tfrm_edit::No);
    QTest::newRow("close box") << "close" << int(Tfrm_edit::Cancel);
}

void EventDialogTest::leavingStoresNothing() {
    QFETCH(QString, how);
    QFETCH(int, result);
    selectRowOf("0107RUS");
    const std::string before = std::string(view_->list().line(view_->row(0).line()));
    DialogDriver driver([&](Tfrm_edit& dialog) {
        // Differs from the selected row in country, name, date and year, so a stored edit would
        // change the line compared below.
        Fill(dialog, "BLR", QString::fromUtf8("Изменено"), 5, 5);
        if (how == "esc") {
            FocusField(dialog.txt_Name);
            Key(&dialog, Qt::Key_Escape);
        } else if (how == "esc-in-list") {
            FocusField(dialog.txt_Month);
            Key(&dialog, Qt::Key_F4);
            // The list opens with a delay, so this polls until it is visible. Esc is then sent to
            // the list itself, not to the dialog behind it.
            QTRY_VERIFY(dialog.txt_Month->view()->isVisible());
            Key(dialog.txt_Month->view(), Qt::Key_Escape);
        } else if (how == "cancel") {
            Click(dialog.cmd_No);
        } else {
            CloseBox(&dialog);
        }
    });
    QVERIFY(!dialog_->ShowEditDialog(*view_));
    QCOMPARE(dialog_->result(), result);
    QCOMPARE(std::string(view_->list().line(view_->row(0).line())), before);
    QVERIFY(!view_->dirty());
}

void EventDialogTest::nameField() {
    showForTyping();
    QLineEdit* name = dialog_->txt_Name;
    FocusField(name);
    // One letter more than the field takes: the 31st must be dropped.
    Type(dialog_.get(), QString(31, u'я'));
    QCOMPARE(name->text(), QString(30, u'я'));

    // A longer name from a row is shown whole and read back unchanged; typing
    // cannot lengthen it, deleting may shorten it.
    const QString fifty = QString(25, u'а') + QString(25, u'б');
    tavorin::EventEntry entry;
    // The entry holds Windows-1251 text, in which each of these fifty letters is one byte.
    entry.name = Cp1251(fifty.toStdString());
    dialog_->setEntry(entry);
    QCOMPARE(name->text(), fifty);
    QCOMPARE(dialog_->entry().name, entry.name);
    Key(dialog_.get(), Qt::Key_End);
    Type(dialog_.get(), "x");
    QCOMPARE(name->text(), fifty);
    // This leaves 49 characters, still over the limit of 30, so the "x" typed next is refused and
    // the text stays at 49.
    Key(dialog_.get(), Qt::Key_Backspace);
    Type(dialog_.get(), "x");
    QCOMPARE(name->text(), fifty.left(49));

    // Characters Windows-1251 cannot hold are refused, typed or pasted.
    name->clear();
    // Typed text is filtered by character: the Chinese one is refused, while the euro sign, which
    // Windows-1251 has, goes in after it.
    Type(dialog_.get(), QString::fromUtf8("a中€"));
    QCOMPARE(name->text(), QString::fromUtf8("a€"));
    QApplication::clipboard()->setText(QString::fromUtf8("b✓"));
    Keys(dialog_.get(), QKeySequence::Paste);
    // The paste is refused as a whole: the "b" is missing too, although it would have fitted by
    // itself.
    QCOMPARE(name->text(), QString::fromUtf8("a€"));
}

void EventDialogTest::pasteKeepsWhatFits_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor"); // -1: all of it selected
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("after");
    const QString twenty = QString(20, u'д');
    const QString fifty = QString(50, u'п');
    // The name takes 30 characters and the country 3. With "abcdef" already there, 24 places are
    // left, so 24 letters go in at the cursor and "def" moves behind them. Selected text gives up
    // its room, so pasting over it starts from all 30.
    QTest::newRow("50 into an empty name") << "name"
                                           << "" << 0 << fifty << fifty.left(30);
    QTest::newRow("20 onto 20") << "name" << twenty << 20 << QString(20, u'ж')
                                << twenty + QString(10, u'ж');
    QTest::newRow("into the middle") << "name"
                                     << "abcdef" << 3 << fifty << "abc" + fifty.left(24) + "def";
    QTest::newRow("over a selection") << "name" << twenty << -1 << fifty << fifty.left(30);
    QTest::newRow("a full name takes nothing")
        << "name" << QString(30, u'ы') << 30 << "x" << QString(30, u'ы');
    QTest::newRow("country: 5 into an empty field") << "country"
                                                    << "" << 0 << "ABCDE"
                                                    << "ABC";
    QTest::newRow("country: 3 after one") << "country"
                                          << "R" << 1 << "USSR"
                                          << "RUS";
}

// A paste longer than the room left inserts what fits, as any length-limited
// field does.
void EventDialogTest::pasteKeepsWhatFits() {
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, clipboard);
    QFETCH(QString, after);
    showForTyping();
    // Text is set and read through the line edit, but the focus goes to the combo box as a whole,
    // which is where it is when a user types a country.
    QLineEdit* edit = field == "name" ? dialog_->txt_Name : dialog_->cmb_Region->lineEdit();
    QWidget* focused = field == "name" ? static_cast<QWidget*>(dialog_->txt_Name)
                                       : static_cast<QWidget*>(dialog_->cmb_Region);
    FocusField(focused);
    edit->setText(before);
    if (cursor < 0) {
        Keys(dialog_.get(), QKeySequence::SelectAll);
    } else {
        // setText leaves the cursor at the end, so it is first moved to the start and then stepped
        // to the wanted place.
        Key(dialog_.get(), Qt::Key_Home);
        for (int i = 0; i < cursor; ++i) {
            Key(dialog_.get(), Qt::Key_Right);
        }
    }
    QApplication::clipboard()->setText(clipboard);
    Keys(dialog_.get(), QKeySequence::Paste);
    QCOMPARE(edit->text(), after);
}

void EventDialogTest::countryBox_data() {
    // After each row's keys, text is the whole content of the field and selected is the completed
    // tail, which the next key replaces. Typing "b" gives "bLR" with "LR" selected; a following
    // "l" gives "blR" with "R" selected.
    QTest::addColumn<QString>("typed"); // '<' is Backspace
    QTest::addColumn<bool>("clickFirst");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::newRow("completed, typed case kept") << "b" << false << "bLR"
                                                << "LR";
    QTest::newRow("clicked into first") << "b" << true << "bLR"
                                        << "LR";
    QTest::newRow("upper case typed") << "R" << false << "RUS"
                                      << "US";
    QTest::newRow("second entry") << "a" << false << "aLL"
                                  << "LL";
    QTest::newRow("two letters typed") << "bl" << false << "blR"
                                       << "R";
    // The "x" replaces the selected "LR", and since no country starts with "bx" nothing is added.
    QTest::newRow("typed over the completion") << "bx" << false << "bx"
                                               << "";
    QTest::newRow("no entry matches") << "x" << false << "x"
                                      << "";
    // Backspace removes the selected "LR". Completing again at that point would bring it straight
    // back, and the user could never delete it.
    QTest::newRow("deleting completes nothing") << "b<" << false << "b"
                                                << "";
    QTest::newRow("a fourth character is refused") << "ABCD" << false << "ABC"
                                                   << "";
    // The refused character must leave the completion from "R" untouched, including its selection.
    QTest::newRow("not Windows-1251") << "R中" << false << "RUS"
                                      << "US";
}

// Typed as a keyboard types: the keys reach the combo box, which has the focus.
void EventDialogTest::countryBox() {
    QFETCH(QString, typed);
    QFETCH(bool, clickFirst);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    // Set in the callback, so the check after the dialog closes fails if the callback never ran.
    QLineEdit* edit = nullptr;
    DialogDriver driver([&](Tfrm_edit& dialog) {
        edit = dialog.cmb_Region->lineEdit();
        if (clickFirst) {
            Click(edit);
        }
        QVERIFY(HasFocus(dialog, dialog.cmb_Region));
        // Sent one at a time, so that the completion can react to each key before the next
        // arrives.
        for (const QChar c : typed) {
            if (c == u'<') {
                Key(&dialog, Qt::Key_Backspace);
            } else {
                Type(&dialog, QString(c));
            }
        }
        QCOMPARE(edit->text(), text);
        QCOMPARE(edit->selectedText(), selected);
    });
    dialog_->ShowAddDialog(*view_);
    QVERIFY(edit != nullptr);
}

void EventDialogTest::dropDownsShowTheirCount_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("shown");
    QTest::newRow("month") << "txt_Month" << 12;
    QTest::newRow("day") << "txt_Day" << 14;
}

// An open drop-down shows its set number of entries and scrolls the rest.
void EventDialogTest::dropDownsShowTheirCount() {
    QFETCH(QString, list);
    QFETCH(int, shown);
    int visibleRows = 0;
    DialogDriver driver([&](Tfrm_edit& dialog) {
        // Found by object name, so the names in the data rows must match those set on the widgets.
        auto* box = dialog.findChild<QComboBox*>(list);
        QVERIFY(box != nullptr);
        FocusField(box);
        Key(&dialog, Qt::Key_F4);
        QAbstractItemView* view = box->view();
        QTRY_VERIFY(view->isVisible());
        // Looks up the entries just inside the top and bottom edges of the visible area. With the
        // month list, positions 0 and 11 give 11 - 0 + 1 = 12 rows.
        const int first = view->indexAt(QPoint(1, 1)).row();
        const int last = view->indexAt(QPoint(1, view->viewport()->height() - 2)).row();
        visibleRows = last - first + 1;
        Key(view, Qt::Key_Escape);
    });
    dialog_->ShowAddDialog(*view_);
    QCOMPARE(visibleRows, shown);
}

// Checks the two places the dialog may open: in the middle of the primary screen when no other
// window is active, and centred over the active window otherwise.
void EventDialogTest::placement() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QPoint first;
    QSize size;
    {
        DialogDriver driver([&](Tfrm_edit& dialog) {
            first = dialog.frameGeometry().topLeft();
            size = dialog.frameGeometry().size();
        });
        dialog_->ShowAddDialog(*view_);
    }
    QCOMPARE(first, QPoint(screen.x() + (screen.width() - size.width()) / 2,
                           screen.y() + (screen.height() - size.height()) / 2));

    QWidget active;
    active.setGeometry(31, 47, 601, 333); // odd sizes: halves round toward zero
    active.show();
    active.activateWindow();
    // The window must be active before the dialog is shown, as that is what the second position
    // depends on.
    QVERIFY(QTest::qWaitForWindowActive(&active));
    const QRect over = active.frameGeometry();
    selectRowOf("0107RUS");
    QPoint edit;
    DialogDriver driver([&](Tfrm_edit& dialog) { edit = dialog.frameGeometry().topLeft(); });
    dialog_->ShowEditDialog(*view_);
    // Uses the dialog size measured at the first showing. Integer division drops the fraction: for
    // a dialog 400 high, (333 - 400) / 2 is -33, not -34.
    QCOMPARE(edit, QPoint(over.x() + (over.width() - size.width()) / 2,
                          over.y() + (over.height() - size.height()) / 2));
}

void EventDialogTest::controlsHaveNames_data() {
    // The first column is the widget's object name, the second the Russian name that must be among
    // those SpokenNames gives for it.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("cmb_Region") << "cmb_Region"
                                << "Страна";
    QTest::newRow("txt_Name") << "txt_Name"
                              << "Название";
    QTest::newRow("txt_Month") << "txt_Month"
                               << "Месяц";
    QTest::newRow("txt_Day") << "txt_Day"
                             << "День";
    QTest::newRow("chk_Vih") << "chk_Vih"
                             << "Не рабочий день";
    QTest::newRow("txt_YearVvoda") << "txt_YearVvoda"
                                   << "Год ввода";
    QTest::newRow("txt_YearVivoda") << "txt_YearVivoda"
                                    << "Год вывода";
    QTest::newRow("cmd_No") << "cmd_No"
                            << "Отмена";
}

void EventDialogTest::controlsHaveNames() {
    QFETCH(QString, control);
    QFETCH(QString, spoken);
    QWidget* widget = dialog_->findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    // One match is enough, as a control may have several names; on failure the message lists those
    // that were found.
    QVERIFY2(
        SpokenNames(widget).contains(spoken),
        qPrintable(QString("\"%1\" is not among %2").arg(spoken, SpokenNames(widget).join('|'))));
}

// Supplies main, which creates the application and runs the slots. The .moc include after it is
// needed because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(EventDialogTest)
#include "tst_event_dialog.moc"
