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

QAbstractButton* ButtonCalled(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void question_data();
    void question();
    void confirmation_data();
    void confirmation();
    void errorBox();
};

void MessageBoxTest::initTestCase() {
    QApplication::setApplicationName(QStringLiteral("Tavorin"));
    MessageBox::setScripted(false);
}

void MessageBoxTest::question_data() {
    QTest::addColumn<bool>("tryToLeave"); // Esc and the close box first
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("answer");
    QTest::newRow("Да") << false << QString::fromUtf8("Да") << true;
    QTest::newRow("Нет") << false << QString::fromUtf8("Нет") << false;
    QTest::newRow("Esc and close do nothing, then Да") << true << QString::fromUtf8("Да") << true;
    QTest::newRow("Esc and close do nothing, then Нет")
        << true << QString::fromUtf8("Нет") << false;
}

void MessageBoxTest::question() {
    QFETCH(bool, tryToLeave);
    QFETCH(QString, button);
    QFETCH(bool, answer);
    bool stayedOpen = true;
    WhenBoxOpens([&](QMessageBox& box) {
        QCOMPARE(box.icon(), QMessageBox::Warning);
        QCOMPARE(box.buttons().size(), 2);
        if (tryToLeave) {
            Key(&box, Qt::Key_Escape);
            CloseBox(&box);
            stayedOpen = box.isVisible();
        }
        QAbstractButton* chosen = ButtonCalled(box, button);
        QVERIFY(chosen != nullptr);
        Click(chosen);
    });
    const bool yes = MessageBox::askYesNo(nullptr, QString::fromUtf8("Подтверждение"),
                                          QString::fromUtf8("Сохранить?"));
    QVERIFY(stayedOpen);
    QCOMPARE(yes, answer);
}

void MessageBoxTest::confirmation_data() {
    QTest::addColumn<QString>("how"); // a button's text, or a key
    QTest::addColumn<bool>("answer");
    QTest::newRow("Да") << QString::fromUtf8("Да") << true;
    QTest::newRow("Нет") << QString::fromUtf8("Нет") << false;
    QTest::newRow("Esc answers Нет") << "Esc" << false;
    QTest::newRow("Enter answers Да") << "Enter" << true;
}

// A question icon; nothing is lost by No, so Esc may answer it.
void MessageBoxTest::confirmation() {
    QFETCH(QString, how);
    QFETCH(bool, answer);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    WhenBoxOpens([&](QMessageBox& box) {
        icon = box.icon();
        for (QAbstractButton* button : box.buttons()) {
            buttons << button->text();
        }
        if (how == "Esc") {
            Key(&box, Qt::Key_Escape);
        } else if (how == "Enter") {
            Key(&box, Qt::Key_Return);
        } else {
            QAbstractButton* chosen = ButtonCalled(box, how);
            QVERIFY(chosen != nullptr);
            Click(chosen);
        }
    });
    const bool yes = MessageBox::confirm(nullptr, QString::fromUtf8("Подтверждение"),
                                         QString::fromUtf8("Добавить его ещё раз?"));
    QCOMPARE(icon, QMessageBox::Question);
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
