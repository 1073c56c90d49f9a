// The boxes as a person meets them: real QMessageBox windows, answered by a
// timer the way a user would click or press keys.

#include "tests/ui/ui_test_support.h"
#include "ui/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

using tavorin::ui::MessageBox;
using namespace tavorin::ui::test;

namespace {

// Runs `act` on the box once it is open.
void WhenBoxOpens(std::function<void(QMessageBox&)> act) {
    QTimer::singleShot(0, [act = std::move(act)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        act(*box);
    });
}

} // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void question_data();
    void question();
    void errorBox();
};

void MessageBoxTest::initTestCase() {
    QApplication::setApplicationName(QStringLiteral("Tavorin"));
    MessageBox::setScripted(false);
}

// Both kinds of question are answered only by their buttons. Enter takes
// the default: Да where it keeps the user's work (save the changes), Нет
// where Да can lose something (a second copy, another program's file).
void MessageBoxTest::question_data() {
    QTest::addColumn<QString>("kind");    // askYesNo or confirm
    QTest::addColumn<bool>("tryToLeave"); // Esc and the close box first
    QTest::addColumn<QString>("how");     // a button's text, or "Enter"
    QTest::addColumn<bool>("answer");
    for (const char* kind : {"askYesNo", "confirm"}) {
        const auto row = [kind](const char* name) {
            return &QTest::newRow(qPrintable(QString("%1: %2").arg(kind, QString::fromUtf8(name))));
        };
        *row("Да") << kind << false << QString::fromUtf8("Да") << true;
        *row("Нет") << kind << false << QString::fromUtf8("Нет") << false;
        *row("Esc and close do nothing, then Да")
            << kind << true << QString::fromUtf8("Да") << true;
        *row("Esc and close do nothing, then Нет")
            << kind << true << QString::fromUtf8("Нет") << false;
        *row("Enter") << kind << false << "Enter" << (QString(kind) == "askYesNo");
    }
}

void MessageBoxTest::question() {
    QFETCH(QString, kind);
    QFETCH(bool, tryToLeave);
    QFETCH(QString, how);
    QFETCH(bool, answer);
    bool stayedOpen = true;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool closeBoxShown = true;
    WhenBoxOpens([&](QMessageBox& box) {
        icon = box.icon();
        for (QAbstractButton* button : box.buttons()) {
            buttons << button->text();
        }
        closeBoxShown = box.windowFlags().testFlag(Qt::WindowCloseButtonHint);
        if (tryToLeave && !(stayedOpen = EscAndCloseBoxLeaveItOpen(box))) {
            return;
        }
        if (how == "Enter") {
            Key(&box, Qt::Key_Return);
            return;
        }
        QAbstractButton* chosen = ButtonCalled(box, how);
        QVERIFY(chosen != nullptr);
        Click(chosen);
    });
    const QString title = QString::fromUtf8("Подтверждение");
    const QString text = QString::fromUtf8("Добавить его ещё раз?");
    const bool yes = kind == "askYesNo" ? MessageBox::askYesNo(nullptr, title, text)
                                        : MessageBox::confirm(nullptr, title, text);
    QVERIFY(stayedOpen);
    QVERIFY(!closeBoxShown);
    QCOMPARE(icon, kind == "askYesNo" ? QMessageBox::Warning : QMessageBox::Question);
    buttons.sort(); // the style decides their order on screen
    QCOMPARE(buttons, QStringList({QString::fromUtf8("Да"), QString::fromUtf8("Нет")}));
    QCOMPARE(yes, answer);
}

void MessageBoxTest::errorBox() {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    WhenBoxOpens([&](QMessageBox& box) {
        title = box.windowTitle();
        text = box.text();
        icon = box.icon();
        for (QAbstractButton* button : box.buttons()) {
            buttons << button->text();
        }
        Key(&box, Qt::Key_Return);
    });
    MessageBox::showError(QStringLiteral("Stream write error"));
    QCOMPARE(title, QStringLiteral("Tavorin"));
    QCOMPARE(text, QStringLiteral("Stream write error."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
}

QTEST_MAIN(MessageBoxTest)
#include "tst_message_box.moc"
