/*
 * Keeps a line edit at exactly kPositions characters, so typing overwrites a position and deleting
 * blanks it, and the others never shift. keyPressEvent() offers each key to handleEditingKey()
 * first, and only those it declines reach QLineEdit. Every change builds the full string and
 * passes it to showPositions(). Outside the control blanks are spaces, which yearText() and
 * setYearText() convert.
 */
#include "ui/year_edit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace tavorin::ui {
namespace {

// Only 0 to 9; QChar::isDigit() would also accept the digits of other scripts.
bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

YearEdit::YearEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(kPositions);
    // Every change goes through keyPressEvent; menus, drops and input methods
    // would bypass the positions.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    showPositions(QString(kPositions, kBlank), 0);
}

QString YearEdit::yearText() const {
    QString shown = text().left(kPositions);
    shown.replace(kBlank, u' ');
    return shown.leftJustified(kPositions, u' ');
}

void YearEdit::setYearText(const QString& text) {
    QString shown = text.left(kPositions).leftJustified(kPositions, u' ');
    shown.replace(u' ', kBlank);
    showPositions(shown, 0);
}

void YearEdit::keyPressEvent(QKeyEvent* event) {
    if (handleEditingKey(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event); // moving, selecting, copying; the rest goes up
}

// Returns true for every key that would change the text: those are done here
// or refused.
bool YearEdit::handleEditingKey(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return true;
    }
    if (event->matches(QKeySequence::Cut)) {
        // The copied text carries the blank marks, which paste() accepts back.
        copy();
        clearSelectedPositions();
        return true;
    }
    // QLineEdit's own versions of these would shorten the text or bypass the positions.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
        event->matches(QKeySequence::DeleteStartOfWord) ||
        event->matches(QKeySequence::DeleteEndOfWord) ||
        event->matches(QKeySequence::DeleteEndOfLine) ||
        event->matches(QKeySequence::DeleteCompleteLine)) {
        return true;
    }
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        erase(event->key() == Qt::Key_Delete);
        return true;
    }
    const QString typed = event->text();
    // Keys without printable text, such as the arrows, and Ctrl or Alt combinations are left to
    // QLineEdit.
    if (typed.isEmpty() || !typed.front().isPrint() ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        return false;
    }
    if (typed.size() == 1 && IsDigit(typed.front())) {
        typeDigit(typed.front());
    }
    return true;
}

void YearEdit::typeDigit(QChar digit) {
    // Also moves the cursor to the selection's start, so the digit lands there.
    clearSelectedPositions();
    const int position = cursorPosition();
    if (position >= kPositions) {
        return;
    }
    QString shown = text();
    shown[position] = digit;
    showPositions(shown, position + 1);
}

void YearEdit::erase(bool forward) {
    if (hasSelectedText()) {
        clearSelectedPositions();
        return;
    }
    // With the cursor at 2, Delete blanks position 2 and stays; Backspace blanks position 1 and
    // moves there.
    const int position = forward ? cursorPosition() : cursorPosition() - 1;
    if (position < 0 || position >= kPositions) {
        return;
    }
    QString shown = text();
    shown[position] = kBlank;
    showPositions(shown, position);
}

// Pastes digits and blanks over the positions from the cursor on; any other
// character refuses the whole paste.
void YearEdit::paste() {
    const QString pasted = QGuiApplication::clipboard()->text();
    // Checked in full before anything changes, so a refused paste leaves text and selection as
    // they were.
    for (const QChar c : pasted) {
        if (!IsDigit(c) && c != u' ' && c != kBlank) {
            return;
        }
    }
    clearSelectedPositions();
    QString shown = text();
    int position = cursorPosition();
    for (const QChar c : pasted) {
        if (position >= kPositions) {
            break;
        }
        shown[position++] = IsDigit(c) ? c : kBlank;
    }
    showPositions(shown, position);
}

void YearEdit::clearSelectedPositions() {
    if (!hasSelectedText()) {
        return;
    }
    // Kept for the cursor, because setting the text drops the selection.
    const int start = selectionStart();
    QString shown = text();
    for (int i = start; i < start + selectionLength() && i < kPositions; ++i) {
        shown[i] = kBlank;
    }
    showPositions(shown, start);
}

void YearEdit::showPositions(const QString& positions, int cursor) {
    setText(positions);
    // After setText(), which moves the cursor to the end.
    setCursorPosition(cursor);
}

} // namespace tavorin::ui
