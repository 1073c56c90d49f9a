/*
 * Builds the dialog for a moving feast, previews its dates and adds the resulting records to the
 * view. A changed field leads through fieldChanged() to a delayed previewNow(), which calls
 * plan(); plan() reads the fields, stores its result in preview_ and shows the text. The Add
 * button checks the entry, plans again and accepts only when there is something to add, after
 * which showMovingFeastDialog() applies the plan left in preview_. The pointer list_ is set only
 * while the dialog runs, and without it no preview is planned.
 */
#include "ui/moving_feast.h"

#include "model/file/event_line.h"
#include "resources/icons.h"
#include "ui/control_names.h"
#include "ui/country_completion.h"
#include "ui/cp1251_text.h"
#include "ui/label_fit.h"
#include "ui/message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <optional>
#include <span>
#include <string>

namespace tavorin::ui {

namespace {

constexpr int kMaxOffset = 400; // the model's limit on days before or after Easter
constexpr int kYearsShownAtFirst = 10;

// The position in this array picks the value in kNthValues, so the two must keep the same length
// and order: "последний" at index 5 stands for -1, the last such weekday of the month.
const char* const kNthNames[] = {"первый", "второй", "третий", "четвёртый", "пятый", "последний"};
constexpr int kNthValues[] = {1, 2, 3, 4, 5, -1};
const char* const kWeekdayNames[] = {"понедельник", "вторник", "среда",      "четверг",
                                     "пятница",     "суббота", "воскресенье"};
// January comes first because rule() makes the month number from the index plus one.
const char* const kMonthNames[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                   "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};

// A label left of its field, kept clear of the field at `fieldLeft`.
QLabel* MakeLabel(QWidget* parent, const char* text, QPoint at, int fieldLeft) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->move(at);
    // Two pixels stay free before the field: "Страна" at x = 11 with its field at 84 gets 84 - 11
    // - 2 = 71 pixels.
    tavorin::ui::FitLabel(label, fieldLeft - at.x() - 2);
    return label;
}

QComboBox* MakeChoice(QWidget* parent, std::span<const char* const> names, QRect geometry) {
    auto* box = new QComboBox(parent);
    for (const char* name : names) {
        box->addItem(QString::fromUtf8(name));
    }
    // Lets the whole list open without scrolling; a combo box shows ten entries unless told
    // otherwise, and there are twelve months.
    box->setMaxVisibleItems(static_cast<int>(names.size()));
    box->setGeometry(geometry);
    return box;
}

QSpinBox* MakeNumber(QWidget* parent, int minimum, int maximum, int value, QRect geometry) {
    auto* box = new QSpinBox(parent);
    // The range has to come before the value: a new spin box runs from 0 to 99 and would cut a
    // year such as 2025 down to 99.
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setGeometry(geometry);
    return box;
}

} // namespace

MovingFeastDialog::MovingFeastDialog(QWidget* parent)
    : DialogFrame(parent, QStringLiteral("Подвижный праздник"), {kClientWidth, kClientHeight}) {
    // All the controls must exist before the tab order and the connections below use their
    // pointers.
    createFields();
    createRule();
    createYears();
    createButtons();

    QWidget* const tabOrder[] = {countryBox,   nameField, dayOffCheck,   paschaOption,
                                 easterOption, offsetBox, weekdayOption, nthBox,
                                 weekdayBox,   monthBox,  fromYearBox,   toYearBox,
                                 previewArea,  addButton, cancelButton};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }
    // createRule() checks the first option before any signal is connected, so the enabled state is
    // set by hand here. No preview starts, because list_ is still null.
    onRuleOptionToggled();

    setPreview(kPreviewDelayMs, [this] { previewNow(); });
    connect(countryBox, &QComboBox::currentTextChanged, this, &MovingFeastDialog::fieldChanged);
    connect(nameField, &QLineEdit::textChanged, this, &MovingFeastDialog::fieldChanged);
    // Moving from one option to another fires toggled twice, once for the button that goes off and
    // once for the one that goes on. The handler only reads the current state, so the second call
    // does no harm.
    for (QRadioButton* kind : {paschaOption, easterOption, weekdayOption}) {
        connect(kind, &QRadioButton::toggled, this, &MovingFeastDialog::onRuleOptionToggled);
    }
    for (QSpinBox* number : {offsetBox, fromYearBox, toYearBox}) {
        connect(number, &QSpinBox::valueChanged, this, &MovingFeastDialog::fieldChanged);
    }
    for (QComboBox* choice : {nthBox, weekdayBox, monthBox}) {
        connect(choice, &QComboBox::currentIndexChanged, this, &MovingFeastDialog::fieldChanged);
    }
}

void MovingFeastDialog::createFields() {
    countryLabel = MakeLabel(this, "Страна", {11, 15}, 84);
    countryBox = tavorin::ui::NewCountryBox(this, QRect(84, 11, 73, 21));
    nameLabel = MakeLabel(this, "Название", {11, 43}, 84);
    nameField = new QLineEdit(this);
    nameField->setGeometry(84, 39, 364, 21);
    nameField->setValidator(
        new tavorin::ui::Cp1251Validator(nameField, static_cast<int>(tavorin::kMaxTypedName)));
    dayOffCheck = new QCheckBox(QStringLiteral("Не рабочий день"), this);
    dayOffCheck->setGeometry(84, 67, 200, 17);
    countryLabel->setBuddy(countryBox);
    nameLabel->setBuddy(nameField);
    tavorin::ui::NameControls({
        {countryLabel, "countryLabel"},
        {nameLabel, "nameLabel"},
        {countryBox, "countryBox", "Страна"},
        {nameField, "nameField", "Название"},
        {dayOffCheck, "dayOffCheck"},
    });
}

// The three radio buttons share ruleGroup as their parent, which makes them exclusive: checking
// one clears the others. One is checked from the start, so rule() can take "neither weekday nor
// western" to mean Pascha. Positions in here are relative to the group box, not to the dialog.
void MovingFeastDialog::createRule() {
    ruleGroup = new QGroupBox(QStringLiteral("Правило"), this);
    ruleGroup->setGeometry(8, 92, 440, 136);
    paschaOption = new QRadioButton(QStringLiteral("Пасха (православная)"), ruleGroup);
    paschaOption->setGeometry(10, 20, 200, 19);
    paschaOption->setChecked(true);
    easterOption = new QRadioButton(QStringLiteral("Пасха (западная)"), ruleGroup);
    easterOption->setGeometry(10, 42, 200, 19);
    offsetLabel = MakeLabel(ruleGroup, "Смещение, дней", {220, 34}, 340);
    offsetBox = MakeNumber(ruleGroup, -kMaxOffset, kMaxOffset, 0, QRect(340, 30, 80, 21));
    offsetLabel->setBuddy(offsetBox);
    weekdayOption = new QRadioButton(QStringLiteral("День недели месяца"), ruleGroup);
    weekdayOption->setGeometry(10, 66, 200, 19);
    // Captions above the lists, so that a screen reader names them too.
    nthLabel = MakeLabel(ruleGroup, "Который", {28, 88}, 142);
    nthBox = MakeChoice(ruleGroup, kNthNames, QRect(28, 104, 110, 21));
    weekdayLabel = MakeLabel(ruleGroup, "День недели", {144, 88}, 288);
    weekdayBox = MakeChoice(ruleGroup, kWeekdayNames, QRect(144, 104, 140, 21));
    weekdayBox->setCurrentIndex(6); // Sunday, the usual day of a feast
    monthLabel = MakeLabel(ruleGroup, "Месяц", {290, 88}, 430);
    monthBox = MakeChoice(ruleGroup, kMonthNames, QRect(290, 104, 130, 21));
    for (const auto& [label, field] : {std::pair<QLabel*, QWidget*>{nthLabel, nthBox},
                                       {weekdayLabel, weekdayBox},
                                       {monthLabel, monthBox}}) {
        label->setBuddy(field);
    }
    tavorin::ui::NameControls({
        {ruleGroup, "ruleGroup"},
        {paschaOption, "paschaOption"},
        {easterOption, "easterOption"},
        {offsetLabel, "offsetLabel"},
        {offsetBox, "offsetBox", "Смещение, дней"},
        {weekdayOption, "weekdayOption"},
        {nthLabel, "nthLabel"},
        {weekdayLabel, "weekdayLabel"},
        {monthLabel, "monthLabel"},
        {nthBox, "nthBox", "Который"},
        {weekdayBox, "weekdayBox", "День недели"},
        {monthBox, "monthBox", "Месяц"},
    });
}

void MovingFeastDialog::createYears() {
    // In 2025 the boxes start at 2025 and 2035. Nothing here stops the user from putting the first
    // year after the last; a wrong span is reported by plan() through ruleError.
    const int thisYear = QDate::currentDate().year();
    fromYearLabel = MakeLabel(this, "Годы с", {11, 240}, 84);
    fromYearBox = MakeNumber(this, 1, 9999, thisYear, QRect(84, 236, 73, 21));
    toYearLabel = MakeLabel(this, "по", {167, 240}, 190);
    toYearBox = MakeNumber(this, 1, 9999, thisYear + kYearsShownAtFirst, QRect(190, 236, 73, 21));
    previewLabel = new QLabel(QStringLiteral("Даты"), this);
    previewLabel->move(11, 264);
    previewArea = new QPlainTextEdit(this);
    previewArea->setGeometry(8, 282, 440, 110);
    previewArea->setReadOnly(true);
    // Tab goes on to the Add button instead of being taken by the text area.
    previewArea->setTabChangesFocus(true);
    // The preview has one line a year, and wrapping would blur that.
    previewArea->setLineWrapMode(QPlainTextEdit::NoWrap);
    for (const auto& [label, field] : {std::pair<QLabel*, QWidget*>{fromYearLabel, fromYearBox},
                                       {toYearLabel, toYearBox},
                                       {previewLabel, previewArea}}) {
        label->setBuddy(field);
    }
    tavorin::ui::NameControls({
        {fromYearLabel, "fromYearLabel"},
        {toYearLabel, "toYearLabel"},
        {previewLabel, "previewLabel"},
        {fromYearBox, "fromYearBox", "Годы с"},
        {toYearBox, "toYearBox", "по"},
        {previewArea, "previewArea", "Даты"},
    });
}

void MovingFeastDialog::createButtons() {
    addButton = new QPushButton(tavorin::ThemedIcon("dialog-ok"), QStringLiteral("Добавить"), this);
    addButton->setGeometry(234, 400, 105, 25);
    addButton->setDefault(true); // Enter in any field adds
    cancelButton =
        new QPushButton(tavorin::ThemedIcon("dialog-cancel"), QStringLiteral("Отмена"), this);
    cancelButton->setGeometry(343, 400, 105, 25);
    tavorin::ui::NameControls({{addButton, "addButton"}, {cancelButton, "cancelButton"}});
    connect(addButton, &QPushButton::clicked, this, &MovingFeastDialog::onAddButtonClicked);
    connect(cancelButton, &QPushButton::clicked, this, &MovingFeastDialog::onCancelButtonClicked);
}

std::vector<tavorin::EditRecord>
MovingFeastDialog::showMovingFeastDialog(tavorin::CountryView& view, const QString& country) {
    // Set before the fields are filled and cleared right after exec(). Any preview the filling has
    // put off is dropped by previewNow(), since plan() cancels a pending one before it plans.
    list_ = &view.list();
    tavorin::ui::OfferCountries(countryBox, view.countries(), country); // no preview for each entry
    previewNow();
    nameField->setFocus(Qt::TabFocusReason); // the country is there already; the name is not
    const int result = exec();
    // From here a late field signal can neither read the list nor replace the plan that is about
    // to be applied.
    list_ = nullptr;
    if (result != QDialog::Accepted) {
        return {};
    }
    // preview_ holds the plan onAddButtonClicked() made just before accept(), so what is added
    // matches the fields as they stood at that click.
    return tavorin::ApplyImport(view, preview_.plan.extended, preview_.plan.added);
}

// Fills only the members that belong to the chosen kind; the others keep the defaults of
// MovingRule. With "последний", "воскресенье" and "март" the result is nth -1, weekday 6 and month
// 3: the last Sunday of March.
tavorin::MovingRule MovingFeastDialog::rule() const {
    tavorin::MovingRule rule;
    if (weekdayOption->isChecked()) {
        rule.kind = tavorin::MovingRule::Kind::Weekday;
        // A combo box with nothing selected has index -1, which would read before the start of the
        // array; it counts as the first entry instead.
        rule.nth = kNthValues[std::max(0, nthBox->currentIndex())];
        rule.weekday = weekdayBox->currentIndex();
        rule.month = monthBox->currentIndex() + 1;
    } else {
        rule.kind = easterOption->isChecked() ? tavorin::MovingRule::Kind::Easter
                                              : tavorin::MovingRule::Kind::Pascha;
        rule.offset = offsetBox->value();
    }
    return rule;
}

QString MovingFeastDialog::previewText() const {
    return previewArea->toPlainText();
}

// Labels are switched together with their fields, so that a greyed field never has a live caption.
// The closing fieldChanged() is needed because another kind of rule gives other dates.
void MovingFeastDialog::onRuleOptionToggled() {
    const bool weekday = weekdayOption->isChecked();
    for (QWidget* offset : std::initializer_list<QWidget*>{offsetLabel, offsetBox}) {
        offset->setEnabled(!weekday);
    }
    for (QWidget* choice : std::initializer_list<QWidget*>{nthLabel, nthBox, weekdayLabel,
                                                           weekdayBox, monthLabel, monthBox}) {
        choice->setEnabled(weekday);
    }
    fieldChanged();
}

void MovingFeastDialog::fieldChanged() {
    if (list_ != nullptr) {
        previewLater();
    }
}

// Plans at once, without the delay. The result of plan() is dropped here because the preview text
// already tells the user what is wrong; an exception ends in the error box.
void MovingFeastDialog::previewNow() {
    if (list_ != nullptr) {
        RunGuarded([this] { plan(); });
    }
}

// The years are marked only for an entry that passes the checks: before
// that nothing is planned.
bool MovingFeastDialog::plan() {
    // A pending preview would only repeat the work done below.
    cancelPreview();
    preview_ = {}; // nothing to add should the planning fail
    std::optional<std::string> country;
    // An empty result from ValidateEvent() means the entry passed. Otherwise country stays unset,
    // and the series can still show its dates for a half-filled form.
    if (!tavorin::ValidateEvent(entry())) {
        country = countryBox->currentText().toStdString();
    }
    // toStdString() gives UTF-8, so the series gets the name and the country in that encoding,
    // while entry() hands the same two fields to the checks in cp1251.
    const tavorin::MovingFeastSeries series{rule(),
                                            fromYearBox->value(),
                                            toYearBox->value(),
                                            nameField->text().toStdString(),
                                            dayOffCheck->isChecked(),
                                            std::move(country)};
    preview_ = tavorin::PreviewMovingFeast(*list_, series);
    previewArea->setPlainText(FromUtf8(preview_.text()));
    return preview_.ruleError.empty();
}

tavorin::EventEntry MovingFeastDialog::entry() const {
    tavorin::EventEntry entry;
    entry.country = ToCp1251(countryBox->currentText());
    entry.name = ToCp1251(nameField->text());
    // The rule gives the date: the checks of month and day pass for any.
    entry.month = 0;
    entry.day = 0;
    entry.nonWorking = dayOffCheck->isChecked();
    return entry;
}

// Goes from the entry checks to the rule and years, then to a refused country, then to an empty
// plan, and stops at the first that fails, leaving the dialog open. Where a field is to blame it
// gets the focus before the box opens, so that the user is back in it once the box closes.
void MovingFeastDialog::onAddButtonClicked() {
    RunGuarded([this] {
        if (const auto failure = tavorin::ValidateEvent(entry())) {
            fieldOf(failure->focus)->setFocus();
            showFailure(*failure);
            return;
        }
        // The preview can lag behind the fields by its 200 ms delay. Planning again keeps a click
        // made right after a key press from adding records for the old text.
        if (!plan()) {
            fromYearBox->setFocus();
            MessageBox::showPlain(this, QStringLiteral("Ошибка"), FromUtf8(preview_.ruleError));
            return;
        }
        if (!preview_.plan.countryRefusal.empty()) {
            countryBox->setFocus();
            MessageBox::showPlain(this, QStringLiteral("Ошибка"),
                                  FromUtf8(preview_.plan.countryRefusal));
            return;
        }
        // A plan may only continue records already in the list, so an empty added alone does not
        // mean there is nothing to do.
        if (preview_.plan.added.empty() && preview_.plan.extended.empty()) {
            tellNothingToAdd();
            return;
        }
        accept();
    });
}

// Closing silently would look like success.
void MovingFeastDialog::tellNothingToAdd() {
    QString text;
    // The order of the tests matters: one year already listed is enough for the first text. The
    // second is for a day that never falls in the span, such as a fifth Monday of February from
    // 2025 to 2027, none of them a leap year. What remains is explained line by line in the
    // preview.
    if (preview_.listedYears > 0) {
        text = QStringLiteral("Все даты этих лет уже есть в списке: добавлять нечего.");
    } else if (preview_.datedYears == 0) {
        text = QStringLiteral("В эти годы такого дня нет: добавлять нечего.");
    } else {
        text = QStringLiteral("Добавлять нечего: причина указана в списке дат.");
    }
    MessageBox::showPlain(this, windowTitle(), text);
}

QWidget* MovingFeastDialog::fieldOf(tavorin::EntryField field) const {
    // Every field but the name leads to the country box, since month and day have no field of
    // their own here. The cast gives both arms of the conditional a common type.
    return field == tavorin::EntryField::Name ? static_cast<QWidget*>(nameField) : countryBox;
}

void MovingFeastDialog::showFailure(const tavorin::ValidationFailure& failure) {
    const QString message = FromUtf8(failure.message);
    // The simple box has no parent and is centred on the screen under the application's title; the
    // other kind belongs to this dialog and is headed "Ошибка".
    if (failure.kind == tavorin::MessageKind::SimpleMessage) {
        MessageBox::showSimpleMessage(message);
    } else {
        MessageBox::showPlain(this, QStringLiteral("Ошибка"), message);
    }
}

} // namespace tavorin::ui
