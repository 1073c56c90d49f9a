/*
 * Lets the user preview a calendar import before anything reaches the list, and applies it only
 * once accepted. The dialog keeps a pointer to the view's list, the file and the latest plan; a
 * change of country replaces the plan, and the tables, captions and Add button are then redrawn
 * from it. Typing asks for a delayed plan, while a pick from the box plans at once. preview() has
 * to run first, because until it sets the list pointer the country handlers have nothing to plan
 * against. Accepting hands the current plan to ApplyImport, whose edits go back to the caller.
 */
#include "ui/import.h"

#include "resources/icons.h"
#include "ui/calendar_exchange.h"
#include "ui/control_names.h"
#include "ui/country_completion.h"
#include "ui/cp1251_text.h"
#include "ui/label_fit.h"
#include "ui/message_box.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace tavorin::ui {

namespace {

// The values are column indexes, so their order must match both the strings in AddedItem and the
// header labels in createControls.
enum AddedColumn {
    DateColumn,
    CountryColumn,
    DayOffColumn,
    IntroducedColumn,
    WithdrawnColumn,
    NameColumn
};

// Beside the country box: which records its code is for.
constexpr const char* kForUnnamed = "для записей, где страна не указана";
constexpr const char* kForCalendar = "для всех дней календаря";
constexpr const char* kCalendarUnnamed = "в календаре страна не указана: проверьте код";

// A missing year gives an empty cell rather than a 0 that could be read as a year.
QString YearText(const std::optional<int>& year) {
    return year ? QString::number(*year) : QString();
}

// A planned record as the main list would show it: date, country, flag, years, name.
QTreeWidgetItem* AddedItem(const tavorin::Event& event) {
    // The item is created without a parent; addTopLevelItems in showPlan passes it to the tree,
    // which deletes it on the next clear().
    auto* item = new QTreeWidgetItem(QStringList{
        TwoDigits(event.day) + QLatin1Char('.') + TwoDigits(event.month), FromCp1251(event.country),
        event.dayOff ? QStringLiteral("1") : QStringLiteral("0"), YearText(event.yearIntroduced),
        YearText(event.yearWithdrawn), FromCp1251(event.name)});
    // The name is left out and so keeps the default alignment.
    for (const int column :
         {DateColumn, CountryColumn, DayOffColumn, IntroducedColumn, WithdrawnColumn}) {
        item->setTextAlignment(column, Qt::AlignCenter);
    }
    return item;
}

// All at once: one insertion for the view to lay out, not one per note.
void FillNotes(QListWidget* list, const std::vector<tavorin::Note>& notes) {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(notes.size()));
    for (const tavorin::Note& note : notes) {
        lines << tavorin::ui::NoteText(note);
    }
    list->clear();
    list->addItems(lines);
}

QLabel* MakeCaption(QWidget* parent, QRect geometry) {
    auto* label = new QLabel(parent);
    label->setGeometry(geometry);
    return label;
}

} // namespace

ImportDialog::ImportDialog(QWidget* parent)
    : DialogFrame(parent, QStringLiteral("Импорт"), {kClientWidth, kClientHeight}) {
    createControls();
    createButtons();
    setPreview(kPlanDelayMs, [this] { planNow(); });
}

void ImportDialog::createControls() {
    countryLabel = new QLabel(QStringLiteral("Страна"), this);
    countryLabel->move(8, 12);
    // The event dialog's country box: three characters Windows-1251 can hold,
    // completed from the known codes.
    countryBox = tavorin::ui::NewCountryBox(this, QRect(68, 8, 73, 21));
    // The width passed is 68 - 8 - 2 = 58 pixels, which leaves a gap of 2 before the box.
    tavorin::ui::FitLabel(countryLabel, countryBox->x() - countryLabel->x() - 2);
    countryRefusalLabel = MakeCaption(this, QRect(149, 8, 403, 21));
    QPalette warning = countryRefusalLabel->palette();
    warning.setColor(QPalette::WindowText, QColor(200, 0, 0));
    countryRefusalLabel->setPalette(warning);
    countryRefusalLabel->hide();
    // The hint takes the same rectangle as the refusal, so the two must not be visible together;
    // showPlan switches between them.
    countryHintLabel = MakeCaption(this, countryRefusalLabel->geometry());

    addedLabel = MakeCaption(this, QRect(8, 38, 544, 16));
    addedList = new QTreeWidget(this);
    addedList->setGeometry(8, 56, 544, 170);
    addedList->setHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Страна"),
                                QStringLiteral("Не рабочий"), QStringLiteral("Год ввода"),
                                QStringLiteral("Год вывода"), QStringLiteral("Название")});
    addedList->setRootIsDecorated(false);
    addedList->setUniformRowHeights(true);
    addedList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The name column gets no width here: a tree's last section stretches over what the other five
    // leave, 544 - 325 = 219 pixels less the frame and any scroll bar. Only the first pair names
    // its type, as the type of the list is deduced from it.
    for (const auto& [column, width] : {std::pair{DateColumn, 50},
                                        {CountryColumn, 50},
                                        {DayOffColumn, 75},
                                        {IntroducedColumn, 75},
                                        {WithdrawnColumn, 75}}) {
        addedList->setColumnWidth(column, width);
    }
    addedList->header()->setSectionsMovable(false);

    skippedLabel = MakeCaption(this, QRect(8, 234, 544, 16));
    skippedList = new QListWidget(this);
    skippedList->setGeometry(8, 252, 544, 82);
    skippedList->setUniformItemSizes(true); // one line each: 20,000 are not measured one by one
    notesLabel = MakeCaption(this, QRect(8, 342, 544, 16));
    notesList = new QListWidget(this);
    notesList->setGeometry(8, 360, 544, 40);
    // A note is read whole: long ones wrap rather than scroll sideways.
    notesList->setWordWrap(true);
    // With no sideways scrolling, Adjust lays the notes out again whenever the list's width
    // changes, so that the wrapping follows it.
    notesList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notesList->setResizeMode(QListView::Adjust);

    // The pair type is written out because the fields are of different classes and have to convert
    // to a common QWidget*.
    for (const auto& [label, field] : {std::pair<QLabel*, QWidget*>{countryLabel, countryBox},
                                       {addedLabel, addedList},
                                       {skippedLabel, skippedList},
                                       {notesLabel, notesList}}) {
        label->setBuddy(field);
    }
    tavorin::ui::NameControls({
        {countryLabel, "countryLabel"},
        {countryBox, "countryBox", "Страна"},
        {addedLabel, "addedLabel"},
        {addedList, "addedList", "Будут добавлены"},
        {skippedLabel, "skippedLabel"},
        {skippedList, "skippedList", "Не будут добавлены"},
        {notesLabel, "notesLabel"},
        {notesList, "notesList", "Замечания"},
        {countryRefusalLabel, "countryRefusalLabel"},
        {countryHintLabel, "countryHintLabel"},
    });
    connect(countryBox, &QComboBox::currentTextChanged, this,
            &ImportDialog::onCountryBoxTextChanged);
    connect(countryBox, &QComboBox::activated, this, &ImportDialog::onCountryBoxActivated);
}

void ImportDialog::createButtons() {
    addButton = new QPushButton(tavorin::ThemedIcon("dialog-ok"), QStringLiteral("Добавить"), this);
    addButton->setGeometry(338, 408, 105, 25);
    addButton->setDefault(true); // Enter in the country box adds
    cancelButton =
        new QPushButton(tavorin::ThemedIcon("dialog-cancel"), QStringLiteral("Отмена"), this);
    // Both buttons are placed by literals: 447 + 105 = 552 ends 8 pixels short of the 560 client
    // width, in line with the lists.
    cancelButton->setGeometry(447, 408, 105, 25);
    tavorin::ui::NameControls({{addButton, "addButton"}, {cancelButton, "cancelButton"}});
    connect(addButton, &QPushButton::clicked, this, &ImportDialog::onAddButtonClicked);
    connect(cancelButton, &QPushButton::clicked, this, &ImportDialog::onCancelButtonClicked);
}

std::vector<tavorin::EditRecord> ImportDialog::showImportDialog(tavorin::CountryView& view,
                                                                ImportFile file) {
    // Runs before exec() and outside RunGuarded, so a planning error reaches the caller with no
    // dialog opened.
    preview(view, std::move(file));
    if (exec() != QDialog::Accepted) {
        return {};
    }
    // Uses plan_ as it stands after exec(), since onAddButtonClicked may have replaced the plan
    // first shown.
    return tavorin::ApplyImport(view, plan_.extended, plan_.added);
}

void ImportDialog::preview(tavorin::CountryView& view, ImportFile file) {
    // Set before the box is filled and planned for; from here on the country handlers are live.
    list_ = &view.list();
    file_ = std::move(file);
    // no plan for each entry
    tavorin::ui::OfferCountries(countryBox, view.countries(), file_.country);
    // An unnamed country is tested first, so its request to check the code wins even when the file
    // holds production calendars.
    const char* hint = file_.countryUnnamed          ? kCalendarUnnamed
                       : file_.productionCalendars() ? kForCalendar
                                                     : kForUnnamed;
    countryHintLabel->setText(QString::fromUtf8(hint));
    // At the 560 client width this is 560 - 149 - 8 = 403, the width the label was created with.
    tavorin::ui::FitLabel(countryHintLabel, width() - countryHintLabel->x() - 8);
    planFor(countryBox->currentText());
    showPlan();
    // Focus given with the Tab reason selects the text in the box.
    countryBox->setFocus(Qt::TabFocusReason); // typing replaces the country
}

// The box's code, even an empty one, is for the records PlanImportFile gives it.
void ImportDialog::planFor(const QString& country) {
    cancelPreview();
    plan_ = {}; // nothing to add should the planning fail
    plan_ = tavorin::ui::PlanImportFile(file_, *list_, country);
}

void ImportDialog::planNow() {
    // There is no list until preview() has been given a view.
    if (list_ == nullptr) {
        return;
    }
    // Only the planning is guarded. If it fails, planFor has already emptied plan_, so the
    // showPlan below clears the lists and disables Add instead of leaving the previous country's
    // plan on screen.
    RunGuarded([this] { planFor(countryBox->currentText()); });
    showPlan();
}

// The items built apart and inserted at once, the window drawn once at the end.
void ImportDialog::showPlan() {
    setUpdatesEnabled(false);
    addedList->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(plan_.added.size()));
    for (const tavorin::Event& event : plan_.added) {
        items << AddedItem(event);
    }
    addedList->addTopLevelItems(items);
    FillNotes(skippedList, plan_.skipped);
    FillNotes(notesList, plan_.notes);
    countryRefusalLabel->setText(tavorin::ui::FromUtf8(plan_.countryRefusal));
    tavorin::ui::FitLabel(countryRefusalLabel, width() - countryRefusalLabel->x() - 8);
    // An empty refusal means the code was accepted; the hint on the next line takes the opposite
    // condition, so exactly one of the two labels shows.
    countryRefusalLabel->setVisible(!plan_.countryRefusal.empty());
    countryHintLabel->setVisible(plan_.countryRefusal.empty());
    setUpdatesEnabled(true);
    // Extended records get no rows in the list, so the caption counts them: 3 new and 2 extended
    // read "Будут добавлены: 3, продлены: 2". With none extended, that part is dropped.
    addedLabel->setText(plan_.extended.empty()
                            ? QStringLiteral("Будут добавлены: %1").arg(plan_.added.size())
                            : QStringLiteral("Будут добавлены: %1, продлены: %2")
                                  .arg(plan_.added.size())
                                  .arg(plan_.extended.size()));
    skippedLabel->setText(QStringLiteral("Не будут добавлены: %1").arg(plan_.skipped.size()));
    notesLabel->setText(QStringLiteral("Замечания: %1").arg(plan_.notes.size()));
    // A plan that only extends existing records can be accepted too; onAddButtonClicked repeats
    // this condition.
    addButton->setEnabled(!plan_.added.empty() || !plan_.extended.empty());
}

// The plan reads the box's text as it stands once the typing pauses, not the
// one signalled: the completion changes the text while the typed letter is
// still being signalled.
void ImportDialog::onCountryBoxTextChanged() {
    if (list_ != nullptr) {
        previewLater();
    }
}

void ImportDialog::onCountryBoxActivated() {
    // A pick made while the dialog is not on screen is not planned here; preview() plans for the
    // box's text itself.
    if (isVisible()) {
        planNow();
    }
}

// Enter right after typing adds what the typed code plans, not the last plan shown.
void ImportDialog::onAddButtonClicked() {
    if (previewPending()) {
        planNow();
    }
    // Checked again because the plan just made may be empty, for instance when the typed code is
    // refused. The dialog then stays open showing that plan.
    if (!plan_.added.empty() || !plan_.extended.empty()) {
        accept();
    }
}

} // namespace tavorin::ui
