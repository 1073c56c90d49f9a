// The changed-on-disk guard in the main window: every way of saving asks
// before it writes over a file another program changed since the load, and
// a No writes nothing and keeps the changes in the window.

#include "tests/ui/ui_test_support.h"
#include "ui/event_table_model.h"
#include "ui/hol.h"
#include "ui/message_box.h"

#include <QComboBox>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>

using tavorin::ui::EventTableModel;
using tavorin::ui::MessageBox;
using namespace tavorin::ui::test;

class DiskGuardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveOverAChangedFile_data();
    void saveOverAChangedFile();
    void ownSaveIsNoChange_data();
    void ownSaveIsNoChange();
    void overwriteQuestionIsAnsweredByItsButtons();

private:
    Tfrm_hol& openWithAChange();
    void save(const QString& how);
    std::vector<MessageBox::Shown> confirmations() const;

    std::unique_ptr<MainWindowUnderTest> main_;
};

namespace {

// What another program left in the file: the sample with one more line.
// A function, since kSampleList, another file's global, may not be built yet
// when this file's globals are.
std::string OtherVersion() {
    return kSampleList + Cp1251("03 08 ALL 1 1913      Женский день\r\n");
}

// The sample saved without its "05 09 ALL" row, `country` on top.
std::string SavedWithoutVictoryDay(const char* country) {
    return FileText({
        country,
        "01 07 RUS 1 1991      Рождество",
        "07 03 ALL 0           Июльский день",
        "07 03 BLR 1 1944      День Независимости",
        "07 28 RUS 0 1988      Крещение Руси",
        "12 12 RUS 1 1993      День Конституции",
    });
}

void AddSaveRows() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Save button") << "button";
    QTest::newRow("Ctrl+S") << "Ctrl+S";
    QTest::newRow("close, Yes to save") << "close";
    QTest::newRow("country switch, Yes to save") << "switch";
}

} // namespace

void DiskGuardTest::initTestCase() {
    PrepareApplication();
}

void DiskGuardTest::init() {
    MessageBox::setScripted(true);
    main_ = std::make_unique<MainWindowUnderTest>(kSampleList);
}

void DiskGuardTest::cleanup() {
    main_.reset();
}

// Opens on May and deletes its first row, "05 09 ALL", leaving it unsaved.
Tfrm_hol& DiskGuardTest::openWithAChange() {
    Tfrm_hol& w = main_->open({"5"});
    MessageBox::setNextAnswer(true);
    Key(&w, Qt::Key_Delete);
    if (!w.countryView().dirty() || KeysOf(w).contains("0509ALL")) {
        qFatal("the row was not deleted");
    }
    MessageBox::clearShown();
    return w;
}

// Saves as the user does; a close or a country switch is answered Yes to
// "save the changes?" first.
void DiskGuardTest::save(const QString& how) {
    Tfrm_hol& w = *main_->window();
    if (how == "button") {
        Click(w.cmd_save);
    } else if (how == "Ctrl+S") {
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Keys(&w, QKeySequence::Save);
    } else if (how == "close") {
        CloseBox(&w);
    } else if (how == "switch") {
        FocusField(w.cmb_Region);
        Type(&w, "B"); // typing picks BLR
    } else {
        QFAIL(qPrintable("unknown way to save: " + how));
    }
}

std::vector<MessageBox::Shown> DiskGuardTest::confirmations() const {
    std::vector<MessageBox::Shown> result;
    for (const auto& box : MessageBox::shown()) {
        if (box.kind == MessageBox::Kind::Confirmation) {
            result.push_back(box);
        }
    }
    return result;
}

void DiskGuardTest::saveOverAChangedFile_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("yes");
    for (const bool yes : {true, false}) {
        const char* answer = yes ? ", overwrite: Yes" : ", overwrite: No";
        for (const char* how : {"button", "Ctrl+S", "close", "switch"}) {
            QTest::newRow(qPrintable(QString(how) + answer)) << how << yes;
        }
    }
}

void DiskGuardTest::saveOverAChangedFile() {
    QFETCH(QString, how);
    QFETCH(bool, yes);
    Tfrm_hol& w = openWithAChange();
    main_->folder().write(OtherVersion());
    if (how == "close" || how == "switch") {
        MessageBox::setNextAnswer(true); // save the changes
    }
    MessageBox::setNextAnswer(yes); // write over the other program's file
    save(how);

    const auto asked = confirmations();
    QCOMPARE(asked.size(), 1u);
    QCOMPARE(asked.front().title, QString::fromUtf8("Подтверждение"));
    QCOMPARE(asked.front().text, QString::fromUtf8("Файл «Tavorin.txt» изменён другой программой "
                                                   "после загрузки. Записать поверх него?"));
    QVERIFY(std::none_of(MessageBox::shown().begin(), MessageBox::shown().end(),
                         [](const auto& box) { return box.kind == MessageBox::Kind::Error; }));
    if (yes) {
        QCOMPARE(main_->folder().read(), SavedWithoutVictoryDay(how == "switch" ? "BLR" : "RUS"));
        QVERIFY(!w.countryView().dirty());
        QCOMPARE(w.isVisible(), how != "close");
        return;
    }
    QCOMPARE(main_->folder().read(), OtherVersion());
    QVERIFY(w.isVisible());
    QVERIFY(w.countryView().dirty());
    QCOMPARE(SaveCaption(w), kRed);
    QCOMPARE(w.cmb_Region->currentText(), "RUS"); // a switch stays where the changes are
    QStringList shown = kRusKeys;
    shown.removeAll("0509ALL");
    QCOMPARE(KeysOf(w), shown);
}

void DiskGuardTest::ownSaveIsNoChange_data() {
    AddSaveRows();
}

// The file the editor wrote is its own: the next save asks nothing.
void DiskGuardTest::ownSaveIsNoChange() {
    QFETCH(QString, how);
    Tfrm_hol& w = openWithAChange();
    Click(w.cmd_save);
    QCOMPARE(SaveCaption(w), kBlack);
    MessageBox::setNextAnswer(true);
    Key(&w, Qt::Key_Delete); // "07 03 ALL", now selected
    QVERIFY(w.countryView().dirty());
    MessageBox::clearShown();
    if (how == "close" || how == "switch") {
        MessageBox::setNextAnswer(true);
    }
    save(how);
    QVERIFY(confirmations().empty());
    QVERIFY(!w.countryView().dirty());
    QVERIFY(main_->folder().read().find("07 03 ALL") == std::string::npos);
}

// Esc and the close box leave the question open; Enter takes Нет, the
// answer that keeps the other program's file.
void DiskGuardTest::overwriteQuestionIsAnsweredByItsButtons() {
    Tfrm_hol& w = openWithAChange();
    main_->folder().write(OtherVersion());
    bool stayedOpen = false;
    ModalDriver<QMessageBox> question([&stayedOpen](QMessageBox& box) {
        if ((stayedOpen = EscAndCloseBoxLeaveItOpen(box))) {
            Key(&box, Qt::Key_Return);
        }
    });
    MessageBox::setScripted(false);
    save("Ctrl+S");
    MessageBox::setScripted(true);
    QCOMPARE(question.openings(), 1);
    QVERIFY(stayedOpen);
    QCOMPARE(main_->folder().read(), OtherVersion());
    QVERIFY(w.countryView().dirty());
}

QTEST_MAIN(DiskGuardTest)
#include "tst_disk_guard.moc"
