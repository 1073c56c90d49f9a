#include "ui/moving_feast.h"

#include "exchange/series.h"
#include "model/errors.h"
#include "model/event_line.h"
#include "model/year_view.h"
#include "resources/icons.h"
#include "ui/control_names.h"
#include "ui/country_completion.h"
#include "ui/cp1251_text.h"
#include "ui/escape_key.h"
#include "ui/label_fit.h"
#include "ui/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <optional>
#include <span>
#include <string>

namespace tavorin::ui {

namespace {

constexpr int kMaxOffset = 400; // the model's limit on days before or after Easter
constexpr int kYearsShownAtFirst = 10;

const char* const kNthNames[] = {"первый", "второй", "третий", "четвёртый", "пятый", "последний"};
constexpr int kNthValues[] = {1, 2, 3, 4, 5, -1};
const char* const kWeekdayNames[] = {"понедельник", "вторник", "среда",      "четверг",
                                     "пятница",     "суббота", "воскресенье"};
const char* const kWeekdayShort[] = {"пн", "вт", "ср", "чт", "пт", "сб", "вс"};
const char* const kMonthNames[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                   "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};

QString TwoDigits(int number) {
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// A label left of its field, kept clear of the field at `fieldLeft`.
QLabel* MakeLabel(QWidget* parent, const char* text, QPoint at, int fieldLeft) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->move(at);
    tavorin::ui::FitLabel(label, fieldLeft - at.x() - 2);
    return label;
}

QComboBox* MakeChoice(QWidget* parent, std::span<const char* const> names, QRect geometry) {
    auto* box = new QComboBox(parent);
    for (const char* name : names) {
        box->addItem(QString::fromUtf8(name));
    }
    box->setMaxVisibleItems(static_cast<int>(names.size()));
    box->setGeometry(geometry);
    return box;
}

QSpinBox* MakeNumber(QWidget* parent, int minimum, int maximum, int value, QRect geometry) {
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setGeometry(geometry);
    return box;
}

// What became of each record of `source`: none when it is added, else why
// it is skipped. PlanImport reports the source's own skips first, then each
// skipped record in turn, and adds the others in their order.
std::vector<std::optional<std::string>> Outcomes(const tavorin::SourceRecords& source,
                                                 const tavorin::ImportPlan& plan) {
    std::vector<std::optional<std::string>> outcomes;
    outcomes.reserve(source.records.size());
    std::size_t added = 0;
    std::size_t skipped = source.skipped.size();
    for (const tavorin::Record& record : source.records) {
        if (added < plan.added.size()) {
            const tavorin::Event& event = plan.added[added];
            if (event.month == record.month && event.day == record.day &&
                event.yearIntroduced == record.introduced &&
                event.yearWithdrawn == record.withdrawn) {
                ++added;
                outcomes.emplace_back();
                continue;
            }
        }
        outcomes.emplace_back(skipped < plan.skipped.size() ? plan.skipped[skipped++].reason
                                                            : std::string());
    }
    return outcomes;
}

} // namespace

MovingFeastDialog::MovingFeastDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Подвижный праздник"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(kClientWidth, kClientHeight);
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
    onRuleOptionToggled();

    previewTimer_.setSingleShot(true);
    previewTimer_.setInterval(kPreviewDelayMs);
    connect(&previewTimer_, &QTimer::timeout, this, &MovingFeastDialog::previewNow);
    connect(countryBox, &QComboBox::currentTextChanged, this, &MovingFeastDialog::fieldChanged);
    connect(nameField, &QLineEdit::textChanged, this, &MovingFeastDialog::fieldChanged);
    for (QRadioButton* kind : {paschaOption, easterOption, weekdayOption}) {
        connect(kind, &QRadioButton::toggled, this, &MovingFeastDialog::onRuleOptionToggled);
    }
    for (QSpinBox* number : {offsetBox, fromYearBox, toYearBox}) {
        connect(number, &QSpinBox::valueChanged, this, &MovingFeastDialog::fieldChanged);
    }
    for (QComboBox* choice : {nthBox, weekdayBox, monthBox}) {
        connect(choice, &QComboBox::currentIndexChanged, this, &MovingFeastDialog::fieldChanged);
    }
    new tavorin::ui::EscapeKeyPreview(this, [this] { onKeyPressed(Qt::Key_Escape); });
}

// Closing hides the country box, and a box that loses the focus may signal
// a change: no preview for a dialog that is going.
MovingFeastDialog::~MovingFeastDialog() {
    previewTimer_.stop();
    countryBox->disconnect(this);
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
    previewArea->setTabChangesFocus(true);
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
    list_ = &view.list();
    fillCountryList(view.countries(), country);
    previewNow();
    nameField->setFocus(Qt::TabFocusReason); // the country is there already; the name is not
    opener_ = QApplication::activeWindow();
    const int result = exec();
    list_ = nullptr;
    if (result != QDialog::Accepted) {
        return {};
    }
    return tavorin::AddEvents(view, plan_.added);
}

// The program's own filling: no preview for each entry.
void MovingFeastDialog::fillCountryList(const std::vector<std::string>& countries,
                                        const QString& country) {
    const QSignalBlocker blocker(countryBox);
    countryBox->clear();
    for (const std::string& code : countries) {
        countryBox->addItem(FromCp1251(code));
    }
    countryBox->setCurrentIndex(-1);
    countryBox->setEditText(country);
}

tavorin::MovingRule MovingFeastDialog::rule() const {
    tavorin::MovingRule rule;
    if (weekdayOption->isChecked()) {
        rule.kind = tavorin::MovingRule::Kind::Weekday;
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
        previewTimer_.start();
    }
}

void MovingFeastDialog::previewNow() {
    if (list_ != nullptr) {
        RunGuarded([this] { plan(); });
    }
}

// A line a year: "2026: 21.04, вт", the year of the date added when it is
// another one, and what keeps the year out of the list. The years are marked
// only for an entry that passes the checks: before that nothing is planned.
bool MovingFeastDialog::plan() {
    previewTimer_.stop();
    plan_ = {};
    ruleError_.clear();
    datedYears_ = 0;
    listedYears_ = 0;
    const tavorin::MovingRule rule = this->rule();
    const int from = fromYearBox->value();
    const int to = toYearBox->value();
    tavorin::SourceRecords source;
    try {
        source = tavorin::MovingFeastSource(rule, from, to, nameField->text().toStdString(),
                                            dayOffCheck->isChecked());
    } catch (const tavorin::RuleError& error) {
        ruleError_ = FromUtf8(error.what());
        previewArea->setPlainText(ruleError_);
        return false;
    }
    std::vector<std::optional<std::string>> outcomes;
    if (!tavorin::ValidateEvent(entry())) {
        plan_ = tavorin::PlanImport(
            *list_, source, {countryBox->currentText().toStdString(), dayOffCheck->isChecked()});
        if (plan_.countryRefusal.empty()) {
            outcomes = Outcomes(source, plan_);
        }
    }

    QStringList lines;
    lines.reserve(to - from + 1);
    std::size_t record = 0;
    for (int year = from; year <= to; ++year) {
        const std::optional<tavorin::CalendarDate> date = tavorin::DateOf(rule, year);
        if (!date || date->year < 1 || date->year > 9999) {
            lines << QStringLiteral("%1: такого дня нет").arg(year);
            continue;
        }
        ++datedYears_;
        QString line =
            QStringLiteral("%1: %2.%3").arg(year).arg(TwoDigits(date->day), TwoDigits(date->month));
        if (date->year != year) {
            line += QStringLiteral(".%1").arg(date->year);
        }
        line += QStringLiteral(", ") +
                QString::fromUtf8(
                    kWeekdayShort[tavorin::WeekdayFromMonday(date->year, date->month, date->day)]);
        // The records run by year: the one holding this date is this or a later one.
        while (record < source.records.size() &&
               source.records[record].withdrawn.value_or(0) <= date->year) {
            ++record;
        }
        if (record < outcomes.size() && outcomes[record]) {
            if (*outcomes[record] == tavorin::kAlreadyInList) {
                ++listedYears_;
                line += QStringLiteral(" — уже есть");
            } else {
                line += QStringLiteral(" — ") + FromUtf8(*outcomes[record]);
            }
        }
        lines << line;
    }
    previewArea->setPlainText(lines.join(QLatin1Char('\n')));
    return true;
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

void MovingFeastDialog::onAddButtonClicked() {
    RunGuarded([this] {
        if (const auto failure = tavorin::ValidateEvent(entry())) {
            fieldOf(failure->focus)->setFocus();
            showFailure(*failure);
            return;
        }
        if (!plan()) {
            fromYearBox->setFocus();
            MessageBox::showPlain(this, QStringLiteral("Ошибка"), ruleError_);
            return;
        }
        if (!plan_.countryRefusal.empty()) {
            countryBox->setFocus();
            MessageBox::showPlain(this, QStringLiteral("Ошибка"), FromUtf8(plan_.countryRefusal));
            return;
        }
        if (plan_.added.empty()) {
            tellNothingToAdd();
            return;
        }
        accept();
    });
}

// Closing silently would look like success.
void MovingFeastDialog::tellNothingToAdd() {
    QString text;
    if (listedYears_ > 0) {
        text = QStringLiteral("Все даты этих лет уже есть в списке: добавлять нечего.");
    } else if (datedYears_ == 0) {
        text = QStringLiteral("В эти годы такого дня нет: добавлять нечего.");
    } else {
        text = QStringLiteral("Добавлять нечего: причина указана в списке дат.");
    }
    MessageBox::showPlain(this, windowTitle(), text);
}

void MovingFeastDialog::onCancelButtonClicked() {
    reject();
}

void MovingFeastDialog::onKeyPressed(int key) {
    if (key == Qt::Key_Escape) {
        reject();
    }
}

// Left to itself, a window manager may give the focus to no window at all
// when a message and the dialog close one right after the other; so the
// opener asks for it back, whichever way the dialog ends.
void MovingFeastDialog::done(int result) {
    previewTimer_.stop();
    QDialog::done(result);
    QWidget* opener = opener_;
    if (opener == nullptr && parentWidget() != nullptr) {
        opener = parentWidget()->window();
    }
    if (opener != nullptr && opener != this && opener->isVisible()) {
        opener->activateWindow();
    }
}

QWidget* MovingFeastDialog::fieldOf(tavorin::EntryField field) const {
    return field == tavorin::EntryField::Name ? static_cast<QWidget*>(nameField) : countryBox;
}

void MovingFeastDialog::showFailure(const tavorin::ValidationFailure& failure) {
    const QString message = FromUtf8(failure.message);
    if (failure.kind == tavorin::MessageKind::SimpleMessage) {
        MessageBox::showSimpleMessage(message);
    } else {
        MessageBox::showPlain(this, QStringLiteral("Ошибка"), message);
    }
}

} // namespace tavorin::ui
