/*
 * Lets the user describe a feast by a rule (an offset from Easter, or the nth weekday of a month)
 * over a span of years, previews the date in each year and adds the resulting records to a
 * country's list. A change in a field restarts a timer; when it runs out, plan() rebuilds the
 * records, the import plan and the preview text from the fields. The add button validates the
 * entry and calls plan() again, so what is accepted matches the fields at that moment. The list is
 * changed only after the dialog has closed with acceptance, by ShowMovingFeastDialog.
 */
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

using tavorin::ui::FromCp1251;
using tavorin::ui::FromUtf8;
using tavorin::ui::MessageBox;
using tavorin::ui::RunGuarded;
using tavorin::ui::ToCp1251;

namespace {

constexpr int kMaxOffset = 400; // the model's limit on days before or after Easter
// Added to the current year, and both ends count: starting in 2026 the span is 2026 to 2036,
// eleven lines.
constexpr int kYearsShownAtFirst = 10;

// Runs parallel to kNthValues: the position picked in the box selects the value there, so both
// tables must change together.
const char* const kNthNames[] = {"первый", "второй", "третий", "четвёртый", "пятый", "последний"};
// The last entry, -1, stands for the last such weekday of the month.
constexpr int kNthValues[] = {1, 2, 3, 4, 5, -1};
// Monday comes first, and the position in the box is used directly as the rule's weekday, 0 to 6.
const char* const kWeekdayNames[] = {"понедельник", "вторник", "среда",      "четверг",
                                     "пятница",     "суббота", "воскресенье"};
// Indexed by WeekdayFromMonday, so it keeps the same Monday-first order.
const char* const kWeekdayShort[] = {"пн", "вт", "ср", "чт", "пт", "сб", "вс"};
// In calendar order: rule() takes the position plus one as the month.
const char* const kMonthNames[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                   "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};

QString TwoDigits(int number) {
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// A label left of its field, kept clear of the field at `fieldLeft`.
QLabel* MakeLabel(QWidget* parent, const char* text, QPoint at, int fieldLeft) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->move(at);
    // Two pixels are left as a gap: a label at 11 before a field at 84 gets 84 - 11 - 2 = 71.
    tavorin::ui::FitLabel(label, fieldLeft - at.x() - 2);
    return label;
}

QComboBox* MakeChoice(QWidget* parent, std::span<const char* const> names, QRect geometry) {
    auto* box = new QComboBox(parent);
    for (const char* name : names) {
        box->addItem(QString::fromUtf8(name));
    }
    // The drop-down is tall enough for the whole table, so the twelve months open without
    // scrolling.
    box->setMaxVisibleItems(static_cast<int>(names.size()));
    box->setGeometry(geometry);
    return box;
}

QSpinBox* MakeNumber(QWidget* parent, int minimum, int maximum, int value, QRect geometry) {
    auto* box = new QSpinBox(parent);
    // The range goes in before the value, since a spin box clamps a value to the range it has at
    // that moment.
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
    // The result runs parallel to source.records, one entry per record, which lets plan() use the
    // same index for both.
    std::vector<std::optional<std::string>> outcomes;
    outcomes.reserve(source.records.size());
    std::size_t added = 0;
    // The source's own skips fill the front of plan.skipped and belong to no record here, so
    // reading starts after them.
    std::size_t skipped = source.skipped.size();
    for (const tavorin::Record& record : source.records) {
        if (added < plan.added.size()) {
            // Only the next added event is compared. With records A, B, C and A and C added, A
            // matches the first event, B fails against C and takes the next skip reason, then C
            // matches.
            const tavorin::Event& event = plan.added[added];
            if (event.month == record.month && event.day == record.day &&
                event.yearIntroduced == record.introduced &&
                event.yearWithdrawn == record.withdrawn) {
                ++added;
                outcomes.emplace_back();
                continue;
            }
        }
        // Should the reasons run out, the record still counts as skipped, with an empty reason,
        // rather than reading past the end.
        outcomes.emplace_back(skipped < plan.skipped.size() ? plan.skipped[skipped++].reason
                                                            : std::string());
    }
    return outcomes;
}

} // namespace

Tfrm_moving::Tfrm_moving(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Подвижный праздник"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(kClientWidth, kClientHeight);
    createFields();
    createRule();
    createYears();
    createButtons();

    QWidget* const tabOrder[] = {cmb_Region, txt_Name,   chk_Vih,     rb_Pascha,   rb_Easter,
                                 txt_Offset, rb_Weekday, cmb_Nth,     cmb_Weekday, cmb_Month,
                                 txt_From,   txt_To,     txt_Preview, cmd_Yes,     cmd_No};
    // Qt sets the order pair by pair, so each control is linked to the one before it.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }
    // Called by hand because the signals are not connected yet: it enables the controls of the
    // rule checked at the start. No preview starts, as list_ is still null.
    rb_RuleClick();

    // Single shot: a pause in the changes gives one preview, not a repeating one.
    previewTimer_.setSingleShot(true);
    previewTimer_.setInterval(kPreviewDelayMs);
    connect(&previewTimer_, &QTimer::timeout, this, &Tfrm_moving::previewNow);
    connect(cmb_Region, &QComboBox::currentTextChanged, this, &Tfrm_moving::fieldChanged);
    connect(txt_Name, &QLineEdit::textChanged, this, &Tfrm_moving::fieldChanged);
    for (QRadioButton* kind : {rb_Pascha, rb_Easter, rb_Weekday}) {
        // Switching rules toggles two buttons, so the slot runs twice; the restarted timer still
        // makes one preview of it.
        connect(kind, &QRadioButton::toggled, this, &Tfrm_moving::rb_RuleClick);
    }
    for (QSpinBox* number : {txt_Offset, txt_From, txt_To}) {
        connect(number, &QSpinBox::valueChanged, this, &Tfrm_moving::fieldChanged);
    }
    for (QComboBox* choice : {cmb_Nth, cmb_Weekday, cmb_Month}) {
        connect(choice, &QComboBox::currentIndexChanged, this, &Tfrm_moving::fieldChanged);
    }
    new tavorin::ui::EscapeKeyPreview(this, [this] { FormKeyDown(Qt::Key_Escape); });
}

// Closing hides the country box, and a box that loses the focus may signal
// a change: no preview for a dialog that is going.
Tfrm_moving::~Tfrm_moving() {
    previewTimer_.stop();
    cmb_Region->disconnect(this);
}

void Tfrm_moving::createFields() {
    Label1 = MakeLabel(this, "Страна", {11, 15}, 84);
    cmb_Region = tavorin::ui::NewCountryBox(this, QRect(84, 11, 73, 21));
    Label2 = MakeLabel(this, "Название", {11, 43}, 84);
    txt_Name = new QLineEdit(this);
    txt_Name->setGeometry(84, 39, 364, 21);
    txt_Name->setValidator(
        new tavorin::ui::Cp1251Validator(txt_Name, static_cast<int>(tavorin::kMaxTypedName)));
    chk_Vih = new QCheckBox(QStringLiteral("Не рабочий день"), this);
    chk_Vih->setGeometry(84, 67, 200, 17);
    Label1->setBuddy(cmb_Region);
    Label2->setBuddy(txt_Name);
    tavorin::ui::NameControls({
        {Label1, "Label1"},
        {Label2, "Label2"},
        {cmb_Region, "cmb_Region", "Страна"},
        {txt_Name, "txt_Name", "Название"},
        {chk_Vih, "chk_Vih"},
    });
}

void Tfrm_moving::createRule() {
    grp_Rule = new QGroupBox(QStringLiteral("Правило"), this);
    grp_Rule->setGeometry(8, 92, 440, 136);
    // The three rule buttons share grp_Rule as parent, which is what makes Qt keep just one of
    // them checked.
    rb_Pascha = new QRadioButton(QStringLiteral("Пасха (православная)"), grp_Rule);
    rb_Pascha->setGeometry(10, 20, 200, 19);
    rb_Pascha->setChecked(true);
    rb_Easter = new QRadioButton(QStringLiteral("Пасха (западная)"), grp_Rule);
    rb_Easter->setGeometry(10, 42, 200, 19);
    Label3 = MakeLabel(grp_Rule, "Смещение, дней", {220, 34}, 340);
    // Negative values count days before Easter, positive ones after.
    txt_Offset = MakeNumber(grp_Rule, -kMaxOffset, kMaxOffset, 0, QRect(340, 30, 80, 21));
    Label3->setBuddy(txt_Offset);
    rb_Weekday = new QRadioButton(QStringLiteral("День недели месяца"), grp_Rule);
    rb_Weekday->setGeometry(10, 66, 200, 19);
    // Captions above the lists, so that a screen reader names them too.
    Label7 = MakeLabel(grp_Rule, "Который", {28, 88}, 142);
    cmb_Nth = MakeChoice(grp_Rule, kNthNames, QRect(28, 104, 110, 21));
    Label8 = MakeLabel(grp_Rule, "День недели", {144, 88}, 288);
    cmb_Weekday = MakeChoice(grp_Rule, kWeekdayNames, QRect(144, 104, 140, 21));
    cmb_Weekday->setCurrentIndex(6); // Sunday, the usual day of a feast
    Label9 = MakeLabel(grp_Rule, "Месяц", {290, 88}, 430);
    cmb_Month = MakeChoice(grp_Rule, kMonthNames, QRect(290, 104, 130, 21));
    for (const auto& [label, field] : {std::pair<QLabel*, QWidget*>{Label7, cmb_Nth},
                                       {Label8, cmb_Weekday},
                                       {Label9, cmb_Month}}) {
        label->setBuddy(field);
    }
    tavorin::ui::NameControls({
        {grp_Rule, "grp_Rule"},
        {rb_Pascha, "rb_Pascha"},
        {rb_Easter, "rb_Easter"},
        {Label3, "Label3"},
        {txt_Offset, "txt_Offset", "Смещение, дней"},
        {rb_Weekday, "rb_Weekday"},
        {Label7, "Label7"},
        {Label8, "Label8"},
        {Label9, "Label9"},
        {cmb_Nth, "cmb_Nth", "Который"},
        {cmb_Weekday, "cmb_Weekday", "День недели"},
        {cmb_Month, "cmb_Month", "Месяц"},
    });
}

void Tfrm_moving::createYears() {
    const int thisYear = QDate::currentDate().year();
    Label4 = MakeLabel(this, "Годы с", {11, 240}, 84);
    txt_From = MakeNumber(this, 1, 9999, thisYear, QRect(84, 236, 73, 21));
    Label5 = MakeLabel(this, "по", {167, 240}, 190);
    txt_To = MakeNumber(this, 1, 9999, thisYear + kYearsShownAtFirst, QRect(190, 236, 73, 21));
    Label6 = new QLabel(QStringLiteral("Даты"), this);
    // Placed above its field rather than to the left, so it needs no fitting to a width.
    Label6->move(11, 264);
    txt_Preview = new QPlainTextEdit(this);
    txt_Preview->setGeometry(8, 282, 440, 110);
    txt_Preview->setReadOnly(true);
    // Tab moves on to the buttons instead of being taken by the text box.
    txt_Preview->setTabChangesFocus(true);
    // Keeps each year on one line, however long the reason after its date.
    txt_Preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    for (const auto& [label, field] : {std::pair<QLabel*, QWidget*>{Label4, txt_From},
                                       {Label5, txt_To},
                                       {Label6, txt_Preview}}) {
        label->setBuddy(field);
    }
    tavorin::ui::NameControls({
        {Label4, "Label4"},
        {Label5, "Label5"},
        {Label6, "Label6"},
        {txt_From, "txt_From", "Годы с"},
        {txt_To, "txt_To", "по"},
        {txt_Preview, "txt_Preview", "Даты"},
    });
}

void Tfrm_moving::createButtons() {
    cmd_Yes = new QPushButton(tavorin::ThemedIcon("dialog-ok"), QStringLiteral("Добавить"), this);
    cmd_Yes->setGeometry(234, 400, 105, 25);
    cmd_Yes->setDefault(true); // Enter in any field adds
    cmd_No = new QPushButton(tavorin::ThemedIcon("dialog-cancel"), QStringLiteral("Отмена"), this);
    cmd_No->setGeometry(343, 400, 105, 25);
    tavorin::ui::NameControls({{cmd_Yes, "cmd_Yes"}, {cmd_No, "cmd_No"}});
    connect(cmd_Yes, &QPushButton::clicked, this, &Tfrm_moving::cmd_YesClick);
    connect(cmd_No, &QPushButton::clicked, this, &Tfrm_moving::cmd_NoClick);
}

std::vector<tavorin::EditRecord> Tfrm_moving::ShowMovingFeastDialog(tavorin::CountryView& view,
                                                                    const QString& country) {
    // Must be set before the first preview: without a list, fieldChanged() and previewNow() do
    // nothing.
    list_ = &view.list();
    // Filled before the preview, because the plan depends on the country in the box.
    fillCountryList(view.countries(), country);
    previewNow();
    txt_Name->setFocus(Qt::TabFocusReason); // the country is there already; the name is not
    // Noted before exec(), while the window that opened the dialog is still the active one; done()
    // hands the focus back to it.
    opener_ = QApplication::activeWindow();
    const int result = exec();
    // The list is borrowed from the view for the run only; once this is null, a late signal cannot
    // plan against it.
    list_ = nullptr;
    if (result != QDialog::Accepted) {
        return {};
    }
    // plan_ still holds what cmd_YesClick() made just before accepting.
    return tavorin::AddEvents(view, plan_.added);
}

// The program's own filling: no preview for each entry.
void Tfrm_moving::fillCountryList(const std::vector<std::string>& countries,
                                  const QString& country) {
    const QSignalBlocker blocker(cmb_Region);
    cmb_Region->clear();
    for (const std::string& code : countries) {
        cmb_Region->addItem(FromCp1251(code));
    }
    // Adding entries to an empty box selects the first one. Clearing that and setting the text
    // lets `country` be a code that is not among the entries.
    cmb_Region->setCurrentIndex(-1);
    cmb_Region->setEditText(country);
}

tavorin::MovingRule Tfrm_moving::rule() const {
    tavorin::MovingRule rule;
    if (rb_Weekday->isChecked()) {
        rule.kind = tavorin::MovingRule::Kind::Weekday;
        // No selection gives index -1, which would read before the table; it is taken as the first
        // entry. Index 5 gives -1, the last weekday of the month.
        rule.nth = kNthValues[std::max(0, cmb_Nth->currentIndex())];
        rule.weekday = cmb_Weekday->currentIndex();
        rule.month = cmb_Month->currentIndex() + 1;
    } else {
        // Pascha is what remains when neither of the other two buttons is checked.
        rule.kind = rb_Easter->isChecked() ? tavorin::MovingRule::Kind::Easter
                                           : tavorin::MovingRule::Kind::Pascha;
        rule.offset = txt_Offset->value();
    }
    return rule;
}

QString Tfrm_moving::previewText() const {
    return txt_Preview->toPlainText();
}

// Enables the controls of the chosen kind of rule and greys out the others, labels included, then
// asks for a fresh preview.
void Tfrm_moving::rb_RuleClick() {
    const bool weekday = rb_Weekday->isChecked();
    for (QWidget* offset : std::initializer_list<QWidget*>{Label3, txt_Offset}) {
        offset->setEnabled(!weekday);
    }
    for (QWidget* choice :
         std::initializer_list<QWidget*>{Label7, cmb_Nth, Label8, cmb_Weekday, Label9, cmb_Month}) {
        choice->setEnabled(weekday);
    }
    fieldChanged();
}

void Tfrm_moving::fieldChanged() {
    if (list_ != nullptr) {
        // Starting a running timer sets it back to the full delay, so the preview waits until the
        // changes stop.
        previewTimer_.start();
    }
}

void Tfrm_moving::previewNow() {
    if (list_ != nullptr) {
        RunGuarded([this] { plan(); });
    }
}

// A line a year: "2026: 21.04, вт", the year of the date added when it is
// another one, and what keeps the year out of the list. The years are marked
// only for an entry that passes the checks: before that nothing is planned.
bool Tfrm_moving::plan() {
    // A preview still waiting would only repeat this work.
    previewTimer_.stop();
    // All results are cleared first, so an early return leaves no records, error or counts from
    // the previous plan.
    plan_ = {};
    ruleError_.clear();
    datedYears_ = 0;
    listedYears_ = 0;
    const tavorin::MovingRule rule = this->rule();
    const int from = txt_From->value();
    const int to = txt_To->value();
    tavorin::SourceRecords source;
    try {
        source = tavorin::MovingFeastSource(rule, from, to, txt_Name->text().toStdString(),
                                            chk_Vih->isChecked());
    } catch (const tavorin::RuleError& error) {
        // Kept as well as shown: cmd_YesClick() puts the same text in a message. Other exceptions
        // pass through to the caller's RunGuarded.
        ruleError_ = FromUtf8(error.what());
        txt_Preview->setPlainText(ruleError_);
        return false;
    }
    std::vector<std::optional<std::string>> outcomes;
    // ValidateEvent returns a failure or nothing. If it fails, outcomes stays empty and the dates
    // below appear without marks.
    if (!tavorin::ValidateEvent(entry())) {
        plan_ = tavorin::PlanImport(
            *list_, source, {cmb_Region->currentText().toStdString(), chk_Vih->isChecked()});
        // A refused country concerns the plan as a whole, so no record is matched to a reason;
        // cmd_YesClick() reports the refusal.
        if (plan_.countryRefusal.empty()) {
            outcomes = Outcomes(source, plan_);
        }
    }

    QStringList lines;
    lines.reserve(to - from + 1);
    std::size_t record = 0;
    for (int year = from; year <= to; ++year) {
        const std::optional<tavorin::CalendarDate> date = tavorin::DateOf(rule, year);
        // An offset can carry a date out of the range of years: Easter of 9999 plus 300 days lands
        // in 10000, and is written as no such day.
        if (!date || date->year < 1 || date->year > 9999) {
            lines << QStringLiteral("%1: такого дня нет").arg(year);
            continue;
        }
        ++datedYears_;
        QString line =
            QStringLiteral("%1: %2.%3").arg(year).arg(TwoDigits(date->day), TwoDigits(date->month));
        // For example, Pascha on 12 April 2026 with an offset of 268 gives "2026: 05.01.2027, вт".
        if (date->year != year) {
            line += QStringLiteral(".%1").arg(date->year);
        }
        line += QStringLiteral(", ") +
                QString::fromUtf8(
                    kWeekdayShort[tavorin::WeekdayFromMonday(date->year, date->month, date->day)]);
        // The records run by year: the one holding this date is this or a later one.
        while (record < source.records.size() &&
               source.records[record].withdrawn.value_or(0) <= date->year) {
            // The withdrawn year is the first one a record no longer covers: a record withdrawn in
            // 2027 serves a date in 2026 and is passed at a date in 2027. The index carries over
            // from year to year, so the records are walked once.
            ++record;
        }
        // An entry without a reason means the record is to be added, and its line gets no mark.
        if (record < outcomes.size() && outcomes[record]) {
            if (*outcomes[record] == tavorin::kAlreadyInList) {
                // Counted by year, not by record, since one record may cover several years;
                // tellNothingToAdd() picks its text by it.
                ++listedYears_;
                line += QStringLiteral(" — уже есть");
            } else {
                line += QStringLiteral(" — ") + FromUtf8(*outcomes[record]);
            }
        }
        lines << line;
    }
    txt_Preview->setPlainText(lines.join(QLatin1Char('\n')));
    return true;
}

tavorin::EventEntry Tfrm_moving::entry() const {
    tavorin::EventEntry entry;
    // The check gets the text in CP1251, whereas plan() passes UTF-8 to the source and the import
    // options.
    entry.country = ToCp1251(cmb_Region->currentText());
    entry.name = ToCp1251(txt_Name->text());
    // The rule gives the date: the checks of month and day pass for any.
    entry.month = 0;
    entry.day = 0;
    entry.nonWorking = chk_Vih->isChecked();
    return entry;
}

void Tfrm_moving::cmd_YesClick() {
    RunGuarded([this] {
        if (const auto failure = tavorin::ValidateEvent(entry())) {
            // The focus moves before the message, so closing it leaves the user at the field to
            // correct.
            fieldOf(failure->focus)->setFocus();
            showFailure(*failure);
            return;
        }
        // Planned afresh even if a preview has just run, because a change may still be waiting for
        // the timer.
        if (!plan()) {
            txt_From->setFocus();
            MessageBox::showPlain(this, QStringLiteral("Ошибка"), ruleError_);
            return;
        }
        if (!plan_.countryRefusal.empty()) {
            cmb_Region->setFocus();
            MessageBox::showPlain(this, QStringLiteral("Ошибка"), FromUtf8(plan_.countryRefusal));
            return;
        }
        // Reached when the entry, rule and country are all accepted but each record was skipped or
        // none was made; the dialog stays open.
        if (plan_.added.empty()) {
            tellNothingToAdd();
            return;
        }
        // Ends exec() with Accepted; the records are added by ShowMovingFeastDialog, not here.
        accept();
    });
}

// Closing silently would look like success.
void Tfrm_moving::tellNothingToAdd() {
    QString text;
    if (listedYears_ > 0) {
        text = QStringLiteral("Все даты этих лет уже есть в списке: добавлять нечего.");
    } else if (datedYears_ == 0) {
        // Every line of the preview says there is no such day, as with a fifth weekday that the
        // month lacks in each year chosen.
        text = QStringLiteral("В эти годы такого дня нет: добавлять нечего.");
    } else {
        text = QStringLiteral("Добавлять нечего: причина указана в списке дат.");
    }
    MessageBox::showPlain(this, windowTitle(), text);
}

void Tfrm_moving::cmd_NoClick() {
    reject();
}

void Tfrm_moving::FormKeyDown(int key) {
    if (key == Qt::Key_Escape) {
        reject();
    }
}

// Left to itself, a window manager may give the focus to no window at all
// when a message and the dialog close one right after the other; so the
// opener asks for it back, whichever way the dialog ends.
void Tfrm_moving::done(int result) {
    // Both accept() and reject() come through here, so no preview fires after the dialog has
    // closed.
    previewTimer_.stop();
    QDialog::done(result);
    QWidget* opener = opener_;
    // No opener is noted if no window was active or the dialog was not run by
    // ShowMovingFeastDialog; the parent's window then takes its place.
    if (opener == nullptr && parentWidget() != nullptr) {
        opener = parentWidget()->window();
    }
    // A hidden opener is left alone, and the dialog does not activate itself.
    if (opener != nullptr && opener != this && opener->isVisible()) {
        opener->activateWindow();
    }
}

QWidget* Tfrm_moving::fieldOf(tavorin::EntryField field) const {
    // Failures other than the name's lead to the country box: entry() leaves month and day at 0,
    // which pass, and the dialog has no fields for them.
    return field == tavorin::EntryField::Name ? static_cast<QWidget*>(txt_Name) : cmb_Region;
}

void Tfrm_moving::showFailure(const tavorin::ValidationFailure& failure) {
    const QString message = FromUtf8(failure.message);
    // The failure itself says which box it belongs in; the simple one carries the application
    // title instead of the error caption.
    if (failure.kind == tavorin::MessageKind::SimpleMessage) {
        MessageBox::showSimpleMessage(message);
    } else {
        MessageBox::showPlain(this, QStringLiteral("Ошибка"), message);
    }
}
