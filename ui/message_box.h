#pragma once
// Every box the editor shows goes through here: the yes/no questions, the
// entry-check messages and the standard error box. Tests switch on the
// scripted mode, queue answers and read back what would have been shown.

#include <QString>
#include <QStringList>
#include <exception>
#include <vector>

class QWidget;

namespace tavorin::ui {

class MessageBox {
public:
    enum class Kind { Question, Confirmation, Plain, SimpleMessage, Error };
    struct Shown {
        Kind kind;
        QString title;
        QString text;
    };

    // The two yes/no questions are answered only by "Да" or "Нет" (Esc and
    // the close box do nothing); both return true for Yes.
    // A warning box whose Enter answers Yes.
    static bool askYesNo(QWidget* parent, const QString& title, const QString& text);
    // A question box for a step whose Yes can lose something (a second copy,
    // another program's file): Enter answers No.
    static bool confirm(QWidget* parent, const QString& title, const QString& text);
    // A plain box: no icon, one "OK".
    static void showPlain(QWidget* parent, const QString& title, const QString& text);
    // The simple message dialog: no icon, "OK", centred on the screen, the
    // application title as caption.
    static void showSimpleMessage(const QString& text);
    // The standard error box: application title, stop icon, "OK", and the
    // message with the full-stop rule applied.
    static void showError(const QString& message);

    // Scripted mode for tests: nothing is shown, every box is recorded, and
    // questions take the queued answers in turn (No once the queue is empty).
    static void setScripted(bool scripted);
    static void setNextAnswer(bool yes);
    static const std::vector<Shown>& shown();
    static void clearShown();
};

// The error box's text: a full stop is added unless the message is empty or
// its last character has a code of 0x2E or less.
QString WithFullStop(const QString& message);

// Runs a handler's body; whatever it throws ends the body and reaches the user
// in the standard error box, so no exception ever escapes into Qt.
template <class Body> void RunGuarded(Body&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        MessageBox::showError(QString::fromUtf8(error.what()));
    }
}

} // namespace tavorin::ui
