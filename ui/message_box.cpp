/*
 * Shows the program's modal boxes or, in scripted mode, only records them. Each showing function
 * first passes its kind, title and text to Scripted(); when that returns true the box is skipped,
 * and a question takes its result from the answer queue instead. Otherwise questions go on to
 * RunQuestion() and one-button boxes to RunOkBox(), both of which block until the box is closed.
 * The switch, the queue and the record live in one static Script, so setScripted(true) must come
 * before the answers are queued: it empties both lists.
 */
#include "ui/message_box.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <deque>

namespace tavorin::ui {
namespace {

struct Script {
    bool on = false;
    std::deque<bool> answers;
    std::vector<MessageBox::Shown> shown;
};

Script& CurrentScript() {
    static Script instance;
    return instance;
}

// Records the box in scripted mode; returns true when it must not be shown.
bool Scripted(MessageBox::Kind kind, const QString& title, const QString& text) {
    if (!CurrentScript().on) {
        return false;
    }
    CurrentScript().shown.push_back({kind, title, text});
    return true;
}

// A yes/no question must be answered with a button: Esc or the close box would
// otherwise answer it without the user choosing, and "No" drops unsaved
// changes on a close.
class QuestionBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // QMessageBox takes a lone NoRole button as its escape button, so passing Esc on would click
    // "Нет". Enter and the other keys still reach the base class.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Cancel)) {
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    // A close can still arrive from the keyboard or the window manager when the frame has no close
    // button.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// The queued answer of a scripted question; No once the queue is empty.
bool NextAnswer() {
    if (CurrentScript().answers.empty()) {
        return false;
    }
    const bool yes = CurrentScript().answers.front();
    CurrentScript().answers.pop_front();
    return yes;
}

enum class DefaultAnswer { Yes, No };

// "Да" and "Нет", and no other way out; Enter gives `enter`. True for Yes.
bool RunQuestion(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                 DefaultAnswer enter) {
    QuestionBox box(icon, title, text, QMessageBox::NoButton, parent);
    box.setWindowFlag(Qt::WindowCloseButtonHint, false);
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    box.setDefaultButton(enter == DefaultAnswer::Yes ? yes : no);
    box.exec();
    return box.clickedButton() == yes;
}

QString ApplicationTitle() {
    return QGuiApplication::applicationDisplayName();
}

void RunOkBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
              bool centreOnScreen) {
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    if (centreOnScreen) {
        // The centring needs the final size, which adjustSize() gives: on a 1920 x 1080 screen at
        // the origin a 300 x 150 box goes to (959 - 149, 539 - 74) = (810, 465).
        box.adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            box.move(screen->geometry().center() - box.rect().center());
        }
    }
    box.exec();
}

} // namespace

bool MessageBox::askYesNo(QWidget* parent, const QString& title, const QString& text) {
    if (Scripted(Kind::Question, title, text)) {
        return NextAnswer();
    }
    return RunQuestion(parent, QMessageBox::Warning, title, text, DefaultAnswer::Yes);
}

bool MessageBox::confirm(QWidget* parent, const QString& title, const QString& text) {
    if (Scripted(Kind::Confirmation, title, text)) {
        return NextAnswer();
    }
    return RunQuestion(parent, QMessageBox::Question, title, text, DefaultAnswer::No);
}

void MessageBox::showPlain(QWidget* parent, const QString& title, const QString& text) {
    if (!Scripted(Kind::Plain, title, text)) {
        RunOkBox(parent, QMessageBox::NoIcon, title, text, false);
    }
}

void MessageBox::showSimpleMessage(const QString& text) {
    if (!Scripted(Kind::SimpleMessage, ApplicationTitle(), text)) {
        RunOkBox(nullptr, QMessageBox::NoIcon, ApplicationTitle(), text, true);
    }
}

void MessageBox::showError(const QString& message) {
    // Applied before the scripted check, so the record holds the same text the user would see.
    const QString text = WithFullStop(message);
    if (!Scripted(Kind::Error, ApplicationTitle(), text)) {
        RunOkBox(QApplication::activeWindow(), QMessageBox::Critical, ApplicationTitle(), text,
                 false);
    }
}

void MessageBox::setScripted(bool on) {
    CurrentScript().on = on;
    CurrentScript().answers.clear();
    CurrentScript().shown.clear();
}

// Adds to the back of the queue: calls with true and then false answer the next two questions in
// that order.
void MessageBox::setNextAnswer(bool yes) {
    CurrentScript().answers.push_back(yes);
}

const std::vector<MessageBox::Shown>& MessageBox::shown() {
    return CurrentScript().shown;
}

void MessageBox::clearShown() {
    CurrentScript().shown.clear();
}

QString WithFullStop(const QString& message) {
    // back() needs a non-empty string, hence the order of the tests. "Готово" gains a full stop;
    // "Готово!" stays as it is, since "!" is 0x21.
    if (message.isEmpty() || message.back().unicode() <= 0x2E) {
        return message;
    }
    return message + QLatin1Char('.');
}

} // namespace tavorin::ui
