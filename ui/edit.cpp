#include "ui/edit.h"

#include "model/calendar/duplicates.h"
#include "model/calendar/event.h"
#include "model/file/event_line.h"
#include "model/view/editing.h"
#include "ui/control_names.h"
#include "ui/country_completion.h"
#include "ui/cp1251_text.h"
#include "ui/escape_key.h"
#include "ui/label_fit.h"
#include "ui/message_box.h"
#include "ui/picture_button.h"
#include "ui/year_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

using tavorin::ui::FromCp1251;
using tavorin::ui::FromUtf8;
using tavorin::ui::MessageBox;
using tavorin::ui::RunGuarded;
using tavorin::ui::ToCp1251;
using tavorin::ui::TwoDigits;
using tavorin::ui::YearEdit;

Tfrm_edit* frm_edit = nullptr;

namespace {

// A label left of its field, kept clear of the field at `fieldLeft`.
QLabel* MakeLabel(QWidget* parent, const char* text, QPoint at, int fieldLeft) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->move(at);
    tavorin::ui::FitLabel(label, fieldLeft - at.x() - 2);
    return label;
}

QComboBox* MakeNumberList(QWidget* parent, int count, int shown, QRect geometry) {
    auto* list = new QComboBox(parent);
    for (int number = 1; number <= count; ++number) {
        list->addItem(TwoDigits(number));
    }
    list->setMaxVisibleItems(shown);
    // Styles that open the list over the current entry (Fusion among them)
    // show every entry at once; a plain drop-down honours the count.
    list->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    list->setGeometry(geometry);
    return list;
}

} // namespace

Tfrm_edit::Tfrm_edit(QWidget* parent) : QDialog(parent) {
    if (frm_edit == nullptr) {
        frm_edit = this;
    }
    setWindowTitle(QStringLiteral("Событие"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(kClientWidth, kClientHeight);
    createFields();
    createButtons();
    new tavorin::ui::EscapeKeyPreview(this, [this] { FormKeyDown(Qt::Key_Escape); });
}

Tfrm_edit::~Tfrm_edit() {
    if (frm_edit == this) {
        frm_edit = nullptr;
    }
}

void Tfrm_edit::createFields() {
    Panel1 = new QFrame(this);
    Panel1->setGeometry(8, 7, 441, 156);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    Label1 = MakeLabel(Panel1, "Страна", {11, 16}, 68);
    cmb_Region = tavorin::ui::NewCountryBox(Panel1, QRect(68, 11, 73, 21));

    Label6 = MakeLabel(Panel1, "Название", {11, 44}, 68);
    txt_Name = new QLineEdit(Panel1);
    txt_Name->setGeometry(68, 40, 361, 21);
    // No maxLength: a longer name set from a row must be shown whole.
    nameValidator_ =
        new tavorin::ui::Cp1251Validator(txt_Name, static_cast<int>(tavorin::kMaxTypedName));
    txt_Name->setValidator(nameValidator_);

    Label2 = MakeLabel(Panel1, "Месяц", {11, 72}, 68);
    txt_Month = MakeNumberList(Panel1, 12, 12, QRect(68, 68, 73, 21));
    Label3 = MakeLabel(Panel1, "День", {11, 99}, 68);
    txt_Day = MakeNumberList(Panel1, 31, 14, QRect(68, 96, 73, 21));

    chk_Vih = new QCheckBox(QStringLiteral("Не рабочий день"), Panel1);
    chk_Vih->setGeometry(68, 125, 121, 17);

    Label4 = MakeLabel(Panel1, "Год ввода", {298, 71}, 364);
    txt_YearVvoda = new YearEdit(Panel1);
    txt_YearVvoda->setGeometry(364, 68, 65, 21);
    Label5 = MakeLabel(Panel1, "Год вывода", {298, 100}, 364);
    txt_YearVivoda = new YearEdit(Panel1);
    txt_YearVivoda->setGeometry(364, 96, 65, 21);

    for (const auto& [label, field] : {std::pair<QLabel*, QWidget*>{Label1, cmb_Region},
                                       {Label6, txt_Name},
                                       {Label2, txt_Month},
                                       {Label3, txt_Day},
                                       {Label4, txt_YearVvoda},
                                       {Label5, txt_YearVivoda}}) {
        label->setBuddy(field);
    }
    tavorin::ui::NameControls({
        {Panel1, "Panel1"},
        {Label1, "Label1"},
        {Label2, "Label2"},
        {Label3, "Label3"},
        {Label4, "Label4"},
        {Label5, "Label5"},
        {Label6, "Label6"},
        {cmb_Region, "cmb_Region", "Страна"},
        {txt_Name, "txt_Name", "Название"},
        {txt_Month, "txt_Month", "Месяц"},
        {txt_Day, "txt_Day", "День"},
        {chk_Vih, "chk_Vih"},
        {txt_YearVvoda, "txt_YearVvoda", "Год ввода"},
        {txt_YearVivoda, "txt_YearVivoda", "Год вывода"},
    });

    QWidget* const tabOrder[] = {cmb_Region, txt_Name,      txt_Month,     txt_Day,
                                 chk_Vih,    txt_YearVvoda, txt_YearVivoda};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }
}

void Tfrm_edit::createButtons() {
    cmd_Yes = tavorin::ui::MakePictureButton(this, {}, "dialog-ok", QRect(234, 173, 105, 25));
    cmd_No = tavorin::ui::MakePictureButton(this, QStringLiteral("Отмена"), "dialog-cancel",
                                            QRect(346, 173, 105, 25));
    tavorin::ui::NameControls({{cmd_Yes, "cmd_Yes"}, {cmd_No, "cmd_No"}});
    connect(cmd_Yes, &QToolButton::clicked, this, &Tfrm_edit::cmd_YesClick);
    connect(cmd_No, &QToolButton::clicked, this, &Tfrm_edit::cmd_NoClick);
}

std::optional<tavorin::EditRecord> Tfrm_edit::ShowAddDialog(tavorin::CountryView& view) {
    setEntry(tavorin::EventEntry{});
    setWindowTitle(QStringLiteral("Событие [добавление]"));
    cmd_Yes->setText(QStringLiteral("Добавить"));
    fillCountryList(view.countries());
    list_ = &view.list();
    editedLine_ = tavorin::kNoLine;
    // An add shows the dialog where it last stood.
    if (showModal() != Yes) {
        return std::nullopt;
    }
    return tavorin::ApplyEvent(view, tavorin::ApplyMode::Add, entry());
}

std::optional<tavorin::EditRecord> Tfrm_edit::ShowEditDialog(tavorin::CountryView& view) {
    const auto selected = view.selectedRow();
    if (!selected) {
        return std::nullopt;
    }
    setEntry(tavorin::EntryFromRow(view.row(*selected)));
    centreOverActiveWindow();
    setWindowTitle(QStringLiteral("Событие [редактирование]"));
    cmd_Yes->setText(QStringLiteral("Применить"));
    fillCountryList(view.countries());
    list_ = &view.list();
    editedLine_ = view.row(*selected).line();
    if (showModal() != Yes) {
        return std::nullopt;
    }
    return tavorin::ApplyEvent(view, tavorin::ApplyMode::Edit, entry());
}

// Every use starts in the first field, whatever field the last one ended in,
// so that typing right after Insert or Enter goes into the country.
int Tfrm_edit::showModal() {
    if (!everShown_) {
        centreOnScreen(); // the frame is not known yet: corrected once shown
    }
    cmb_Region->setFocus(Qt::TabFocusReason);
    opener_ = QApplication::activeWindow();
    const int result = exec();
    list_ = nullptr; // the list may go before the dialog does
    return result;
}

void Tfrm_edit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!everShown_) {
        centreOnScreen();
    }
    everShown_ = true;
}

tavorin::EventEntry Tfrm_edit::entry() const {
    tavorin::EventEntry entry;
    entry.country = ToCp1251(cmb_Region->currentText());
    entry.name = ToCp1251(txt_Name->text());
    entry.month = txt_Month->currentIndex();
    entry.day = txt_Day->currentIndex();
    entry.nonWorking = chk_Vih->isChecked();
    entry.yearIntroduced = ToCp1251(txt_YearVvoda->yearText());
    entry.yearWithdrawn = ToCp1251(txt_YearVivoda->yearText());
    return entry;
}

void Tfrm_edit::setEntry(const tavorin::EventEntry& entry) {
    cmb_Region->setEditText(FromCp1251(entry.country));
    const QString name = FromCp1251(entry.name);
    nameValidator_->admit(name);
    txt_Name->setText(name);
    txt_Month->setCurrentIndex(entry.month);
    txt_Day->setCurrentIndex(entry.day);
    chk_Vih->setChecked(entry.nonWorking);
    txt_YearVvoda->setYearText(FromCp1251(entry.yearIntroduced));
    txt_YearVivoda->setYearText(FromCp1251(entry.yearWithdrawn));
}

// The drop-down offers the main window's countries; the typed text stays.
void Tfrm_edit::fillCountryList(const std::vector<std::string>& countries) {
    const QString text = cmb_Region->currentText();
    cmb_Region->clear();
    for (const std::string& code : countries) {
        cmb_Region->addItem(FromCp1251(code));
    }
    cmb_Region->setCurrentIndex(-1);
    cmb_Region->setEditText(text);
}

void Tfrm_edit::cmd_YesClick() {
    RunGuarded([this] {
        if (const auto failure = tavorin::ValidateEvent(entry())) {
            fieldOf(failure->focus)->setFocus();
            showFailure(*failure);
            return;
        }
        if (duplicateDeclined()) {
            return;
        }
        done(Yes);
    });
}

// An entry equal to another record is stored only when the user confirms it;
// declined, the name is ready to be retyped.
bool Tfrm_edit::duplicateDeclined() {
    if (list_ == nullptr ||
        !tavorin::WouldDuplicate(*list_, tavorin::EventFromEntry(entry()), editedLine_)) {
        return false;
    }
    if (MessageBox::confirm(
            this, QStringLiteral("Подтверждение"),
            QStringLiteral("Такое событие уже есть в списке. Добавить его ещё раз?"))) {
        return false;
    }
    txt_Name->setFocus(Qt::OtherFocusReason);
    txt_Name->selectAll();
    return true;
}

void Tfrm_edit::cmd_NoClick() {
    done(No);
}

// The picture buttons take no focus, so Enter in any field accepts the entry
// (an open drop-down takes its own Enter first).
void Tfrm_edit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cmd_YesClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tfrm_edit::done(int result) {
    QDialog::done(result);
    activateOpener();
}

// Left to itself, a window manager may give the focus to no window at all
// when the duplicate question and the dialog close one right after the
// other; so the opener asks for it back, whichever way the dialog ends.
void Tfrm_edit::activateOpener() {
    QWidget* opener = opener_;
    if (opener == nullptr && parentWidget() != nullptr) {
        opener = parentWidget()->window();
    }
    if (opener != nullptr && opener != this && opener->isVisible()) {
        opener->activateWindow();
    }
}

void Tfrm_edit::FormKeyDown(int key) {
    if (key == Qt::Key_Escape) {
        done(No);
    }
}

QWidget* Tfrm_edit::fieldOf(tavorin::EntryField field) const {
    switch (field) {
    case tavorin::EntryField::Country:
        return cmb_Region;
    case tavorin::EntryField::Name:
        return txt_Name;
    case tavorin::EntryField::Month:
        return txt_Month;
    case tavorin::EntryField::Day:
        return txt_Day;
    case tavorin::EntryField::YearIntroduced:
        return txt_YearVvoda;
    case tavorin::EntryField::YearWithdrawn:
        return txt_YearVivoda;
    }
    return cmb_Region;
}

void Tfrm_edit::showFailure(const tavorin::ValidationFailure& failure) {
    const QString message = FromUtf8(failure.message);
    if (failure.kind == tavorin::MessageKind::SimpleMessage) {
        MessageBox::showSimpleMessage(message);
    } else {
        MessageBox::showPlain(this, QStringLiteral("Ошибка"), message);
    }
}

void Tfrm_edit::centreOnScreen() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect desktop = screen->geometry();
    const QSize size = frameGeometry().size();
    move(desktop.x() + (desktop.width() - size.width()) / 2,
         desktop.y() + (desktop.height() - size.height()) / 2);
}

// Centred over the window active at that moment, halves rounded toward zero;
// the very first show is centred on the screen instead.
void Tfrm_edit::centreOverActiveWindow() {
    const QWidget* active = QApplication::activeWindow();
    if (!everShown_ || active == nullptr || active == this) {
        return;
    }
    const QRect over = active->frameGeometry();
    const QSize size = frameGeometry().size();
    move(over.x() + (over.width() - size.width()) / 2,
         over.y() + (over.height() - size.height()) / 2);
}
