#include "ui/find.h"

#include "model/country_view.h"
#include "model/event_line.h"
#include "ui/control_names.h"
#include "ui/label_fit.h"
#include "ui/message_box.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>

using tavorin::Direction;
using tavorin::ui::RunGuarded;

namespace {

const char* const kNotFound = "Не найдено";

} // namespace

Tfrm_find::Tfrm_find(tavorin::CountryView& view, QWidget* parent) : QDialog(parent), view_(view) {
    setWindowTitle(QStringLiteral("Поиск"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(kClientWidth, kClientHeight);
    createControls();
    connect(txt_Find, &QLineEdit::textChanged, this, &Tfrm_find::txt_FindChange);
    // Ctrl+F here too: the text is selected for a new search.
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this,
            &Tfrm_find::ShowFindWindow);
}

void Tfrm_find::createControls() {
    constexpr int kFieldLeft = 60;
    Label1 = new QLabel(QStringLiteral("Найти:"), this);
    Label1->move(8, 10);
    tavorin::ui::FitLabel(Label1, kFieldLeft - Label1->x() - 2);
    txt_Find = new QLineEdit(this);
    txt_Find->setGeometry(kFieldLeft, 7, kClientWidth - kFieldLeft - 8, 21);
    // The list shows no more of a name than this: a longer text finds nothing.
    txt_Find->setMaxLength(static_cast<int>(tavorin::kMaxShownName));
    Label1->setBuddy(txt_Find);
    Label2 = new QLabel(this);
    Label2->setGeometry(kFieldLeft, 34, txt_Find->width(), 16);
    tavorin::ui::NameControls({
        {Label1, "Label1"},
        {txt_Find, "txt_Find", "Найти"},
        {Label2, "Label2"},
    });
}

void Tfrm_find::ShowFindWindow() {
    show();
    raise();
    activateWindow();
    txt_Find->setFocus(Qt::ActiveWindowFocusReason);
    txt_Find->selectAll();
}

bool Tfrm_find::FindAgain(Direction direction) {
    const auto search = tavorin::RowSearch::FromUtf8(txt_Find->text().toStdString());
    if (search.empty()) {
        Label2->clear();
        return false;
    }
    const auto found = tavorin::FindRow(view_, search, view_.selectedRow(), direction);
    if (!found) {
        Label2->setText(QString::fromUtf8(kNotFound));
        return false;
    }
    Label2->clear();
    view_.selectRow(*found, /*scroll*/ true);
    return true;
}

bool Tfrm_find::hasText() const {
    return !txt_Find->text().isEmpty();
}

// A new text: what the last one did not find says nothing about it.
void Tfrm_find::txt_FindChange() {
    Label2->clear();
}

// Enter and F3 go forward, with Shift backward. Other keys (Esc among them)
// are the dialog's.
void Tfrm_find::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3: {
        const Direction direction = event->modifiers().testFlag(Qt::ShiftModifier)
                                        ? Direction::Backward
                                        : Direction::Forward;
        RunGuarded([this, direction] { FindAgain(direction); });
        return;
    }
    default:
        QDialog::keyPressEvent(event);
    }
}

void Tfrm_find::done(int result) {
    QDialog::done(result);
    if (QWidget* owner = parentWidget()) {
        owner->window()->activateWindow();
    }
}
