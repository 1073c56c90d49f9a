#include "ui/country_completion.h"

#include "ui/cp1251_text.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace tavorin::ui {

// The combo box is the focus widget: it receives the keys and the input
// method's text and hands them to its line edit by a direct call, which no
// event filter on the line edit would see. So the box itself is watched.
CountryCompletion::CountryCompletion(QComboBox* box) : QObject(box), box_(box) {
    box_->setCompleter(nullptr); // Qt's own completion would change the typed letters' case
    box_->installEventFilter(this);
    connect(box_->lineEdit(), &QLineEdit::textEdited, this, &CountryCompletion::complete);
}

bool CountryCompletion::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        lastKeyTyped_ = !key->text().isEmpty() && key->text().front().isPrint() &&
                        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    } else if (event->type() == QEvent::InputMethod) {
        lastKeyTyped_ = !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty();
    }
    return false;
}

void CountryCompletion::complete(const QString& typed) {
    QLineEdit* edit = box_->lineEdit();
    const bool typedAtEnd = lastKeyTyped_ && edit->cursorPosition() == typed.size();
    lastKeyTyped_ = false;
    if (!typedAtEnd || typed.isEmpty()) {
        return;
    }
    for (int i = 0; i < box_->count(); ++i) {
        const QString entry = box_->itemText(i);
        if (!entry.startsWith(typed, Qt::CaseInsensitive)) {
            continue;
        }
        if (entry.size() > typed.size()) {
            edit->setText(typed + entry.mid(typed.size()));
            edit->setSelection(static_cast<int>(typed.size()),
                               static_cast<int>(entry.size() - typed.size()));
        }
        return;
    }
}

QComboBox* NewCountryBox(QWidget* parent, const QRect& geometry) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setGeometry(geometry);
    box->lineEdit()->setMaxLength(3);
    box->lineEdit()->setValidator(new Cp1251Validator(box->lineEdit(), 3));
    new CountryCompletion(box);
    return box;
}

void OfferCountries(QComboBox* box, const std::vector<std::string>& countries,
                    const QString& text) {
    const QSignalBlocker blocker(box);
    box->clear();
    for (const std::string& code : countries) {
        box->addItem(FromCp1251(code));
    }
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

} // namespace tavorin::ui
