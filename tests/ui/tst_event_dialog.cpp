// The event dialog on its own: what each mode shows, the entry checks as the
// user meets them, the field limits, the country completion, Esc and Cancel,
// and where the dialog appears.

#include "country_view.h"
#include "edit.h"
#include "message_box.h"
#include "ui_test_support.h"
#include "year_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <map>

using tavorin::ui::MessageBox;
using namespace tavorin::ui::test;

class EventDialogTest : public QObject {
    Q_OBJECT
private slots:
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
    void countryBox_data();
    void countryBox();
    void placement();
    void controlsHaveNames_data();
    void controlsHaveNames();

private:
    void selectRowOf(const char* key);
    struct AcceptedEdit;
    AcceptedEdit acceptEditAsShown(const char* key);

    std::unique_ptr<DataFolder> folder_;
    std::unique_ptr<tavorin::CountryView> view_;
    std::unique_ptr<Tfrm_edit> dialog_;
};

namespace {

const std::string kFile = FileText({
    "RUS",
    "01 07 RUS 1 1991      Рождество",
    "03 08 ALL 0           Женский день",
    "07 3  RUS 0 1990      День с пробелом",
    "07 03 BLR 1 1944      День Независимости",
});

struct Fields {
    QString country, name;
    int month = -1, day = -1;
    bool nonWorking = false;
    QString yearIntroduced, yearWithdrawn;
    QString title, yesCaption;
};

Fields Read(const Tfrm_edit& dialog) {
    return {dialog.cmb_Region->currentText(),
            dialog.txt_Name->text(),
            dialog.txt_Month->currentIndex(),
            dialog.txt_Day->currentIndex(),
            dialog.chk_Vih->isChecked(),
            dialog.txt_YearVvoda->displayText(),
            dialog.txt_YearVivoda->displayText(),
            dialog.windowTitle(),
            dialog.cmd_Yes->text()};
}

void Fill(Tfrm_edit& dialog, const QString& country, const QString& name, int month, int day,
          const QString& yearIntroduced = {}, const QString& yearWithdrawn = {}) {
    dialog.cmb_Region->setEditText(country);
    dialog.txt_Name->setText(name);
    dialog.txt_Month->setCurrentIndex(month);
    dialog.txt_Day->setCurrentIndex(day);
    dialog.txt_YearVvoda->setYearText(yearIntroduced);
    dialog.txt_YearVivoda->setYearText(yearWithdrawn);
}

bool HasFocus(const Tfrm_edit& dialog, const QWidget* field) {
    const QWidget* focused = dialog.focusWidget();
    return focused == field || field->isAncestorOf(focused);
}

} // namespace

void EventDialogTest::initTestCase() {
    PrepareApplication();
}

void EventDialogTest::init() {
    MessageBox::clearShown();
    folder_ = std::make_unique<DataFolder>(kFile);
    view_ = std::make_unique<tavorin::CountryView>(folder_->file());
    view_->LoadEvents({}, 0);
    dialog_ = std::make_unique<Tfrm_edit>();
}

void EventDialogTest::cleanup() {
    dialog_.reset();
    view_.reset();
    folder_.reset();
}

void EventDialogTest::selectRowOf(const char* key) {
    for (std::size_t row = 0; row < view_->rowCount(); ++row) {
        if (view_->row(row).key() == key) {
            view_->selectRow(row);
            return;
        }
    }
    QFAIL(key);
}

struct EventDialogTest::AcceptedEdit {
    bool accepted = false; // what ShowEditDialog returned
    int openings = 0;
    Fields shown;
    std::string stored; // the row's line afterwards
};

// Edits the row with `key`, accepting the dialog with the fields it showed.
EventDialogTest::AcceptedEdit EventDialogTest::acceptEditAsShown(const char* key) {
    selectRowOf(key);
    if (QTest::currentTestFailed())
        return {};
    const tavorin::LineRef line = view_->row(*view_->selectedRow()).line();
    AcceptedEdit edit;
    DialogDriver driver([&](Tfrm_edit& dialog) {
        edit.shown = Read(dialog);
        dialog.cmd_Yes->click();
    });
    edit.accepted = dialog_->ShowEditDialog(*view_);
    edit.openings = driver.openings();
    edit.stored = std::string(view_->list().line(line));
    return edit;
}

void EventDialogTest::fillsTheFieldsPerMode() {
    selectRowOf("0107RUS");
    Fields edit, add;
    QStringList offered;
    {
        DialogDriver driver([&](Tfrm_edit& dialog) {
            edit = Read(dialog);
            for (int i = 0; i < dialog.cmb_Region->count(); ++i)
                offered << dialog.cmb_Region->itemText(i);
        });
        QVERIFY(!dialog_->ShowEditDialog(*view_));
    }
    QCOMPARE(edit.country, "RUS");
    QCOMPARE(edit.name, QString::fromUtf8("Рождество"));
    QCOMPARE(edit.month, 0);
    QCOMPARE(edit.day, 6);
    QVERIFY(edit.nonWorking);
    QCOMPARE(edit.yearIntroduced, "1991");
    QCOMPARE(edit.yearWithdrawn, "____");
    QCOMPARE(edit.title, QString::fromUtf8("Событие [редактирование]"));
    QCOMPARE(edit.yesCaption, QString::fromUtf8("Применить"));
    QCOMPARE(offered, QStringList({"RUS", "ALL", "BLR"}));

    // An add after the edit starts from empty fields.
    DialogDriver driver([&](Tfrm_edit& dialog) { add = Read(dialog); });
    QVERIFY(!dialog_->ShowAddDialog(*view_));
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
    const AcceptedEdit edit = acceptEditAsShown("073 RUS");
    QVERIFY(edit.accepted);
    QCOMPARE(edit.openings, 1);
    QCOMPARE(edit.shown.day, 2);
    QVERIFY(MessageBox::shown().empty());
    QCOMPARE(edit.stored, Cp1251("07 03 RUS 0 1990      День с пробелом"));
}

void EventDialogTest::entryChecks_data() {
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("yearIntroduced");
    QTest::addColumn<QString>("yearWithdrawn");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const int plain = int(MessageBox::Kind::Plain);
    const int simple = int(MessageBox::Kind::SimpleMessage);
    const QString country = QString::fromUtf8("Название страны должно состоять из 3 символов");
    QTest::newRow("two letters, all else empty") << "RU"
                                                 << "" << -1 << -1 << ""
                                                 << "" << plain << country << "country";
    QTest::newRow("a blank and two letters") << " RU"
                                             << "Имя" << 0 << 0 << ""
                                             << "" << plain << country << "country";
    QTest::newRow("name of blanks") << "RUS"
                                    << "   " << 0 << 0 << ""
                                    << "" << plain << "Введите название события"
                                    << "name";
    QTest::newRow("no month") << "RUS"
                              << "Имя" << -1 << 0 << ""
                              << "" << plain << "Укажите месяц"
                              << "month";
    QTest::newRow("no day") << "RUS"
                            << "Имя" << 1 << -1 << ""
                            << "" << plain << "Укажите день"
                            << "day";
    QTest::newRow("30 February") << "RUS"
                                 << "Имя" << 1 << 29 << ""
                                 << "" << simple
                                 << "Для выбранного месяца максимальное количество дней=29"
                                 << "day";
    QTest::newRow("31 November") << "RUS"
                                 << "Имя" << 10 << 30 << ""
                                 << "" << simple
                                 << "Для выбранного месяца максимальное количество дней=30"
                                 << "day";
    QTest::newRow("both years short: the first is named")
        << "RUS"
        << "Имя" << 1 << 28 << "19"
        << "1" << plain << "Год ввода указан не верно"
        << "yearIntroduced";
    QTest::newRow("withdrawal of a blank and three digits")
        << "RUS"
        << "Имя" << 1 << 28 << "1 91"
        << " 991" << plain << "Год вывода указан не верно"
        << "yearWithdrawn";
}

// Each failure shows one box of its kind, focuses its field and keeps the
// dialog open.
void EventDialogTest::entryChecks() {
    QFETCH(QString, country);
    QFETCH(QString, name);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, yearIntroduced);
    QFETCH(QString, yearWithdrawn);
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    const std::map<QString, QWidget*> fields = {{"country", dialog_->cmb_Region},
                                                {"name", dialog_->txt_Name},
                                                {"month", dialog_->txt_Month},
                                                {"day", dialog_->txt_Day},
                                                {"yearIntroduced", dialog_->txt_YearVvoda},
                                                {"yearWithdrawn", dialog_->txt_YearVivoda}};
    bool stayedOpen = false;
    bool focused = false;
    DialogDriver driver([&](Tfrm_edit& dialog) {
        Fill(dialog, country, name, month, day, yearIntroduced, yearWithdrawn);
        dialog.cmd_Yes->click();
        stayedOpen = dialog.isVisible();
        focused = HasFocus(dialog, fields.at(focus));
    });
    QVERIFY(!dialog_->ShowAddDialog(*view_));
    QVERIFY(stayedOpen);
    QVERIFY(focused);
    QCOMPARE(MessageBox::shown().size(), 1u);
    const MessageBox::Shown& box = MessageBox::shown().front();
    QCOMPARE(int(box.kind), kind);
    QCOMPARE(box.title, kind == int(MessageBox::Kind::Plain) ? QString::fromUtf8("Ошибка")
                                                             : QStringLiteral("Tavorin"));
    QCOMPARE(box.text, message);
    QVERIFY(!view_->dirty());
}

void EventDialogTest::acceptingStoresTheEntry() {
    const std::size_t rows = view_->rowCount();
    DialogDriver driver([](Tfrm_edit& dialog) {
        Fill(dialog, "ukr", QString::fromUtf8("  Новое событие "), 1, 28, "1 91", "2024");
        dialog.chk_Vih->setChecked(true);
        dialog.cmd_Yes->click();
    });
    QVERIFY(dialog_->ShowAddDialog(*view_));
    QVERIFY(MessageBox::shown().empty());
    QCOMPARE(view_->rowCount(), rows + 1);
    const tavorin::EventRow& added = view_->row(*view_->selectedRow());
    QCOMPARE(view_->list().line(added.line()), Cp1251("02 29 ukr 1 1 91 2024 Новое событие"));
    QVERIFY(view_->dirty());
}

void EventDialogTest::enterAcceptsFromAnyField_data() {
    QTest::addColumn<QString>("field");
    for (const char* field : {"country", "name", "month", "day", "check box", "year"})
        QTest::newRow(field) << field;
}

void EventDialogTest::enterAcceptsFromAnyField() {
    QFETCH(QString, field);
    const std::size_t rows = view_->rowCount();
    DialogDriver driver([&](Tfrm_edit& dialog) {
        Fill(dialog, "BLR", QString::fromUtf8("Купалье"), 6, 6);
        const std::map<QString, QWidget*> fields = {{"country", dialog.cmb_Region->lineEdit()},
                                                    {"name", dialog.txt_Name},
                                                    {"month", dialog.txt_Month},
                                                    {"day", dialog.txt_Day},
                                                    {"check box", dialog.chk_Vih},
                                                    {"year", dialog.txt_YearVvoda}};
        fields.at(field)->setFocus();
        QTest::keyClick(fields.at(field), Qt::Key_Return);
        if (dialog.isVisible())
            dialog.cmd_No->click(); // Enter did nothing: leave, and fail below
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
    QCOMPARE(edit.stored.substr(12, 4), "    ");
    QCOMPARE(edit.stored.substr(17, 4), "    ");
}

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
        Fill(dialog, "BLR", QString::fromUtf8("Изменено"), 5, 5);
        if (how == "esc") {
            QTest::keyClick(dialog.txt_Name, Qt::Key_Escape);
        } else if (how == "esc-in-list") {
            dialog.txt_Month->showPopup();
            QTest::keyClick(dialog.txt_Month->view(), Qt::Key_Escape);
        } else if (how == "cancel") {
            dialog.cmd_No->click();
        } else {
            dialog.close();
        }
    });
    QVERIFY(!dialog_->ShowEditDialog(*view_));
    QCOMPARE(dialog_->result(), result);
    QCOMPARE(std::string(view_->list().line(view_->row(0).line())), before);
    QVERIFY(!view_->dirty());
}

void EventDialogTest::nameField() {
    QLineEdit* name = dialog_->txt_Name;
    Type(name, QString(31, u'я'));
    QCOMPARE(name->text(), QString(30, u'я'));

    // A longer name from a row is shown whole and read back unchanged; typing
    // cannot lengthen it, deleting may shorten it.
    const QString fifty = QString(25, u'а') + QString(25, u'б');
    tavorin::EventEntry entry;
    entry.name = Cp1251(fifty.toStdString());
    dialog_->setEntry(entry);
    QCOMPARE(name->text(), fifty);
    QCOMPARE(dialog_->entry().name, entry.name);
    name->end(false);
    QTest::keyClicks(name, "x");
    QCOMPARE(name->text(), fifty);
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClicks(name, "x");
    QCOMPARE(name->text(), fifty.left(49));

    // Characters Windows-1251 cannot hold are refused, typed or pasted.
    name->clear();
    Type(name, QString::fromUtf8("a中€"));
    QCOMPARE(name->text(), QString::fromUtf8("a€"));
    QApplication::clipboard()->setText(QString::fromUtf8("b✓"));
    QTest::keySequence(name, QKeySequence::Paste);
    QCOMPARE(name->text(), QString::fromUtf8("a€"));
}

void EventDialogTest::countryBox_data() {
    QTest::addColumn<QString>("typed"); // '<' is Backspace
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::newRow("completed, typed case kept") << "b"
                                                << "bLR"
                                                << "LR";
    QTest::newRow("two letters typed") << "bl"
                                       << "blR"
                                       << "R";
    QTest::newRow("first matching entry wins") << "A"
                                               << "ALL"
                                               << "LL";
    QTest::newRow("no entry matches") << "x"
                                      << "x"
                                      << "";
    QTest::newRow("deleting completes nothing") << "b<"
                                                << "b"
                                                << "";
    QTest::newRow("a fourth character is refused") << "ABCD"
                                                   << "ABC"
                                                   << "";
    QTest::newRow("not Windows-1251") << "R中"
                                      << "RUS"
                                      << "US";
}

void EventDialogTest::countryBox() {
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QLineEdit* edit = nullptr;
    DialogDriver driver([&](Tfrm_edit& dialog) {
        edit = dialog.cmb_Region->lineEdit();
        for (const QChar c : typed) {
            if (c == u'<')
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                Type(edit, QString(c));
        }
        QCOMPARE(edit->text(), text);
        QCOMPARE(edit->selectedText(), selected);
    });
    dialog_->ShowAddDialog(*view_);
    QVERIFY(edit != nullptr);
}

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
    QVERIFY(QTest::qWaitForWindowActive(&active));
    const QRect over = active.frameGeometry();
    selectRowOf("0107RUS");
    QPoint edit;
    DialogDriver driver([&](Tfrm_edit& dialog) { edit = dialog.frameGeometry().topLeft(); });
    dialog_->ShowEditDialog(*view_);
    QCOMPARE(edit, QPoint(over.x() + (over.width() - size.width()) / 2,
                          over.y() + (over.height() - size.height()) / 2));
}

void EventDialogTest::controlsHaveNames_data() {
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
    QVERIFY2(SpokenNames(widget).contains(spoken), qPrintable(SpokenNames(widget).join('|')));
}

QTEST_MAIN(EventDialogTest)
#include "tst_event_dialog.moc"
