#include "ui/import.h"

#include "resources/icons.h"
#include "ui/calendar_exchange.h"
#include "ui/control_names.h"
#include "ui/country_completion.h"
#include "ui/cp1251_text.h"
#include "ui/escape_key.h"
#include "ui/label_fit.h"
#include "ui/message_box.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

using tavorin::ui::FromCp1251;
using tavorin::ui::RunGuarded;

namespace {

enum AddedColumn { DateColumn, DayOffColumn, IntroducedColumn, WithdrawnColumn, NameColumn };

QString TwoDigits(int number) {
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString YearText(const std::optional<int>& year) {
    return year ? QString::number(*year) : QString();
}

// A planned record as the main list would show it: date, flag, years, name.
QTreeWidgetItem* AddedItem(const tavorin::Event& event) {
    auto* item = new QTreeWidgetItem(QStringList{
        TwoDigits(event.day) + QLatin1Char('.') + TwoDigits(event.month),
        event.dayOff ? QStringLiteral("1") : QStringLiteral("0"), YearText(event.yearIntroduced),
        YearText(event.yearWithdrawn), FromCp1251(event.name)});
    for (const int column : {DateColumn, DayOffColumn, IntroducedColumn, WithdrawnColumn}) {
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

Tfrm_import::Tfrm_import(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Импорт"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(kClientWidth, kClientHeight);
    createControls();
    createButtons();
    planTimer_.setSingleShot(true);
    planTimer_.setInterval(kPlanDelayMs);
    connect(&planTimer_, &QTimer::timeout, this, &Tfrm_import::planNow);
    new tavorin::ui::EscapeKeyPreview(this, [this] { FormKeyDown(Qt::Key_Escape); });
}

// Closing hides the box, and a box that loses the focus with a listed code
// typed signals a pick: no plan for a dialog that is going.
Tfrm_import::~Tfrm_import() {
    planTimer_.stop();
    cmb_Region->disconnect(this);
}

void Tfrm_import::createControls() {
    Label1 = new QLabel(QStringLiteral("Страна"), this);
    Label1->move(8, 12);
    // The event dialog's country box: three characters Windows-1251 can hold,
    // completed from the known codes.
    cmb_Region = tavorin::ui::NewCountryBox(this, QRect(68, 8, 73, 21));
    tavorin::ui::FitLabel(Label1, cmb_Region->x() - Label1->x() - 2);
    Label5 = MakeCaption(this, QRect(149, 8, 403, 21));
    QPalette warning = Label5->palette();
    warning.setColor(QPalette::WindowText, QColor(200, 0, 0));
    Label5->setPalette(warning);
    Label5->hide();

    Label2 = MakeCaption(this, QRect(8, 38, 544, 16));
    lst_Added = new QTreeWidget(this);
    lst_Added->setGeometry(8, 56, 544, 170);
    lst_Added->setHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Не рабочий"),
                                QStringLiteral("Год ввода"), QStringLiteral("Год вывода"),
                                QStringLiteral("Название")});
    lst_Added->setRootIsDecorated(false);
    lst_Added->setUniformRowHeights(true);
    lst_Added->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const auto& [column, width] : {std::pair{DateColumn, 50},
                                        {DayOffColumn, 75},
                                        {IntroducedColumn, 75},
                                        {WithdrawnColumn, 75}}) {
        lst_Added->setColumnWidth(column, width);
    }
    lst_Added->header()->setSectionsMovable(false);

    Label3 = MakeCaption(this, QRect(8, 234, 544, 16));
    lst_Skipped = new QListWidget(this);
    lst_Skipped->setGeometry(8, 252, 544, 82);
    lst_Skipped->setUniformItemSizes(true); // one line each: 20,000 are not measured one by one
    Label4 = MakeCaption(this, QRect(8, 342, 544, 16));
    lst_Notes = new QListWidget(this);
    lst_Notes->setGeometry(8, 360, 544, 40);
    // A note is read whole: long ones wrap rather than scroll sideways.
    lst_Notes->setWordWrap(true);
    lst_Notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lst_Notes->setResizeMode(QListView::Adjust);

    for (const auto& [label, field] : {std::pair<QLabel*, QWidget*>{Label1, cmb_Region},
                                       {Label2, lst_Added},
                                       {Label3, lst_Skipped},
                                       {Label4, lst_Notes}}) {
        label->setBuddy(field);
    }
    tavorin::ui::NameControls({
        {Label1, "Label1"},
        {cmb_Region, "cmb_Region", "Страна"},
        {Label2, "Label2"},
        {lst_Added, "lst_Added", "Будут добавлены"},
        {Label3, "Label3"},
        {lst_Skipped, "lst_Skipped", "Не будут добавлены"},
        {Label4, "Label4"},
        {lst_Notes, "lst_Notes", "Замечания"},
        {Label5, "Label5"},
    });
    connect(cmb_Region, &QComboBox::currentTextChanged, this, &Tfrm_import::cmb_RegionChange);
    connect(cmb_Region, &QComboBox::activated, this, &Tfrm_import::cmb_RegionSelect);
}

void Tfrm_import::createButtons() {
    cmd_Yes = new QPushButton(tavorin::ThemedIcon("dialog-ok"), QStringLiteral("Добавить"), this);
    cmd_Yes->setGeometry(338, 408, 105, 25);
    cmd_Yes->setDefault(true); // Enter in the country box adds
    cmd_No = new QPushButton(tavorin::ThemedIcon("dialog-cancel"), QStringLiteral("Отмена"), this);
    cmd_No->setGeometry(447, 408, 105, 25);
    tavorin::ui::NameControls({{cmd_Yes, "cmd_Yes"}, {cmd_No, "cmd_No"}});
    connect(cmd_Yes, &QPushButton::clicked, this, &Tfrm_import::cmd_YesClick);
    connect(cmd_No, &QPushButton::clicked, this, &Tfrm_import::cmd_NoClick);
}

std::vector<tavorin::EditRecord> Tfrm_import::ShowImportDialog(tavorin::CountryView& view,
                                                               tavorin::SourceRecords source,
                                                               const QString& country) {
    preview(view, std::move(source), country);
    if (exec() != QDialog::Accepted) {
        return {};
    }
    return tavorin::AddEvents(view, plan_.added);
}

void Tfrm_import::preview(tavorin::CountryView& view, tavorin::SourceRecords source,
                          const QString& country) {
    list_ = &view.list();
    source_ = std::move(source);
    fillCountryList(view.countries(), country);
    planFor(cmb_Region->currentText());
    showPlan();
    cmb_Region->setFocus(Qt::TabFocusReason); // typing replaces the country
}

// The program's own filling: no re-planning for each entry.
void Tfrm_import::fillCountryList(const std::vector<std::string>& countries,
                                  const QString& country) {
    const QSignalBlocker blocker(cmb_Region);
    cmb_Region->clear();
    for (const std::string& code : countries) {
        cmb_Region->addItem(FromCp1251(code));
    }
    cmb_Region->setCurrentIndex(-1);
    cmb_Region->setEditText(country);
}

// A calendar holds no countries: the box's code, even an empty one, is every record's.
void Tfrm_import::planFor(const QString& country) {
    planTimer_.stop();
    plan_ = {}; // nothing to add should the planning fail
    plan_ = tavorin::PlanImport(*list_, source_, {country.toStdString(), false});
}

void Tfrm_import::planNow() {
    if (list_ == nullptr) {
        return;
    }
    RunGuarded([this] { planFor(cmb_Region->currentText()); });
    showPlan();
}

// The items built apart and inserted at once, the window drawn once at the end.
void Tfrm_import::showPlan() {
    setUpdatesEnabled(false);
    lst_Added->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(plan_.added.size()));
    for (const tavorin::Event& event : plan_.added) {
        items << AddedItem(event);
    }
    lst_Added->addTopLevelItems(items);
    FillNotes(lst_Skipped, plan_.skipped);
    FillNotes(lst_Notes, plan_.notes);
    Label5->setText(tavorin::ui::FromUtf8(plan_.countryRefusal));
    tavorin::ui::FitLabel(Label5, width() - Label5->x() - 8);
    Label5->setVisible(!plan_.countryRefusal.empty());
    setUpdatesEnabled(true);
    Label2->setText(QStringLiteral("Будут добавлены: %1").arg(plan_.added.size()));
    Label3->setText(QStringLiteral("Не будут добавлены: %1").arg(plan_.skipped.size()));
    Label4->setText(QStringLiteral("Замечания: %1").arg(plan_.notes.size()));
    cmd_Yes->setEnabled(!plan_.added.empty());
}

// The plan reads the box's text as it stands once the typing pauses, not the
// one signalled: the completion changes the text while the typed letter is
// still being signalled.
void Tfrm_import::cmb_RegionChange() {
    if (list_ != nullptr) {
        planTimer_.start();
    }
}

void Tfrm_import::cmb_RegionSelect() {
    if (isVisible()) {
        planNow();
    }
}

// Enter right after typing adds what the typed code plans, not the last plan shown.
void Tfrm_import::cmd_YesClick() {
    if (planTimer_.isActive()) {
        planNow();
    }
    if (!plan_.added.empty()) {
        accept();
    }
}

void Tfrm_import::cmd_NoClick() {
    reject();
}

void Tfrm_import::FormKeyDown(int key) {
    if (key == Qt::Key_Escape) {
        reject();
    }
}
