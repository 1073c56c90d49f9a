#include "country_completion.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace tavorin::ui {

CountryCompletion::CountryCompletion(QComboBox* box) : QObject(box), box_(box) {
    box_->setCompleter(nullptr); // Qt's own completion would change the typed letters' case
    box_->lineEdit()->installEventFilter(this);
    connect(box_->lineEdit(), &QLineEdit::textEdited, this, &CountryCompletion::complete);
}

bool CountryCompletion::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        lastKeyTyped_ = !key->text().isEmpty() && key->text().front().isPrint() &&
                        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    }
    return false;
}

void CountryCompletion::complete(const QString& typed) {
    QLineEdit* edit = box_->lineEdit();
    const bool typedAtEnd = lastKeyTyped_ && edit->cursorPosition() == typed.size();
    lastKeyTyped_ = false;
    if (!typedAtEnd || typed.isEmpty())
        return;
    for (int i = 0; i < box_->count(); ++i) {
        const QString entry = box_->itemText(i);
        if (!entry.startsWith(typed, Qt::CaseInsensitive))
            continue;
        if (entry.size() > typed.size()) {
            edit->setText(typed + entry.mid(typed.size()));
            edit->setSelection(static_cast<int>(typed.size()),
                               static_cast<int>(entry.size() - typed.size()));
        }
        return;
    }
}

} // namespace tavorin::ui
