#include "ui/hol.h"

#include "exchange/import.h"
#include "model/base/errors.h"
#include "model/file/event_line.h"
#include "model/file/file_io.h"
#include "model/view/editing.h"
#include "resources/icons.h"
#include "ui/calendar_exchange.h"
#include "ui/control_names.h"
#include "ui/cp1251_text.h"
#include "ui/edit.h"
#include "ui/escape_key.h"
#include "ui/event_table_model.h"
#include "ui/file_dialogs.h"
#include "ui/find.h"
#include "ui/import.h"
#include "ui/label_fit.h"
#include "ui/message_box.h"
#include "ui/moving_feast.h"
#include "ui/picture_button.h"
#include "ui/undo_commands.h"
#include "ui/year_calendar.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QUndoStack>
#include <ctime>
#include <optional>
#include <utility>

using tavorin::ui::EventTableModel;
using tavorin::ui::FileDialogs;
using tavorin::ui::FindWindow;
using tavorin::ui::FromCp1251;
using tavorin::ui::FromUtf8;
using tavorin::ui::ImportDialog;
using tavorin::ui::MessageBox;
using tavorin::ui::MovingFeastDialog;
using tavorin::ui::RunGuarded;
using tavorin::ui::YearCalendarWindow;

Tfrm_hol* frm_hol = nullptr;

namespace {

const QColor kChangedCaption(255, 0, 0);
const QColor kSavedCaption(0, 0, 0);
const char* const kCredit = "Tavorin";
const char* const kRecordCountDesign = "Количество записей:";
const char* const kImportTitle = "Импорт";
const char* const kExportTitle = "Экспорт";
constexpr std::size_t kLeftOutShown = 20; // the box lists no more than this

// The command buttons: a picture, a caption in Arial.
QToolButton* MakeCommandButton(QWidget* parent, const char* caption, const char* icon,
                               QRect geometry) {
    QToolButton* button =
        tavorin::ui::MakePictureButton(parent, QString::fromUtf8(caption), icon, geometry);
    button->setFont(QFont(QStringLiteral("Arial"), 8));
    return button;
}

} // namespace

std::int32_t StartMonth(const QStringList& arguments) {
    if (arguments.isEmpty()) {
        return 0;
    }
    QString text = arguments.front();
    for (QChar& c : text) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + (u'a' - u'A'));
        }
    }
    if (!tavorin::ui::IsCp1251Text(text)) {
        return 0;
    }
    try {
        return tavorin::StrToInt(tavorin::ui::ToCp1251(text));
    } catch (const tavorin::ConversionError&) {
        return 0;
    }
}

Tfrm_hol::Tfrm_hol(tavorin::Document& document, QStringList arguments,
                   tavorin::ReadAhead* readAhead, QWidget* parent)
    : QMainWindow(parent), arguments_(std::move(arguments)), readAhead_(readAhead),
      view_(document) {
    if (frm_hol == nullptr) {
        frm_hol = this;
    }
    setWindowTitle(QStringLiteral("Список событий и праздников"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(kClientWidth, kClientHeight);
    model_ = std::make_unique<EventTableModel>(view_);
    documentSubscription_ = document.addListener(*this);
    createControls();
    connectSignals();
    createUndoHistory();
    new tavorin::ui::EscapeKeyPreview(this, [this] { FormKeyDown(Qt::Key_Escape); });
    FormCreate();
}

Tfrm_hol::~Tfrm_hol() {
    if (frm_hol == this) {
        frm_hol = nullptr;
    }
}

void Tfrm_hol::bringToFront() {
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
}

void Tfrm_hol::createControls() {
    auto* client = new QWidget(this);
    setCentralWidget(client);
    Label1 = new QLabel(QStringLiteral("Страна (по умолчанию для календарика)"), client);
    Label1->move(3, 8);
    cmb_Region = new QComboBox(client);
    cmb_Region->setGeometry(220, 5, 60, 21);
    tavorin::ui::FitLabel(Label1, cmb_Region->x() - Label1->x() - 2);
    cmd_edit = MakeCommandButton(client, "Редактировать", "document-edit", QRect(285, 3, 111, 25));
    cmd_add = MakeCommandButton(client, "Добавить", "list-add", QRect(401, 3, 100, 25));
    cmd_del = MakeCommandButton(client, "Удалить", "list-remove", QRect(506, 3, 100, 25));
    cmd_save = MakeCommandButton(client, "Сохранить", "document-save", QRect(611, 3, 100, 25));
    cmd_save->setToolTip(QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText));
    setSaveCaptionColor(kSavedCaption);
    createList(client);
    createStatusBar();
    createListMenu();
    Label1->setBuddy(cmb_Region);
    tavorin::ui::NameControls({
        {Label1, "Label1"},
        {cmb_Region, "cmb_Region", "Страна (по умолчанию для календарика)"},
        {cmd_edit, "cmd_edit"},
        {cmd_add, "cmd_add"},
        {cmd_del, "cmd_del"},
        {cmd_save, "cmd_save"},
        {lst_Hol, "lst_Hol", "Список событий"},
        {StatusBar1, "StatusBar1"},
        {PopupMenu1, "PopupMenu1"},
        {N1, "N1"},
        {N2, "N2"},
        {N3, "N3"},
        {importAction, "importAction"},
        {exportAction, "exportAction"},
        {undoAction, "undoAction"},
        {redoAction, "redoAction"},
        {findAction, "findAction"},
        {yearCalendarAction, "yearCalendarAction"},
        {movingFeastAction, "movingFeastAction"},
    });
}

void Tfrm_hol::createList(QWidget* client) {
    lst_Hol = new QTableView(client);
    lst_Hol->setGeometry(0, 32, kClientWidth, 364);
    lst_Hol->setModel(model_.get());
    lst_Hol->setFrameShape(QFrame::NoFrame);
    lst_Hol->setShowGrid(true);
    lst_Hol->setWordWrap(false);
    lst_Hol->setTabKeyNavigation(false);
    lst_Hol->setSelectionBehavior(QAbstractItemView::SelectRows);
    lst_Hol->setSelectionMode(QAbstractItemView::SingleSelection);
    lst_Hol->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lst_Hol->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = lst_Hol->horizontalHeader();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    lst_Hol->setSortingEnabled(false);
    lst_Hol->verticalHeader()->hide();
    lst_Hol->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lst_Hol->verticalHeader()->setDefaultSectionSize(lst_Hol->fontMetrics().height() + 4);
    // The selection stays visible when the list loses the focus.
    QPalette palette = lst_Hol->palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    palette.setColor(QPalette::Base, Qt::white); // also where no row is
    lst_Hol->setPalette(palette);
    const std::pair<int, int> widths[] = {
        {EventTableModel::MonthColumn, 50},          {EventTableModel::DayColumn, 50},
        {EventTableModel::CountryColumn, 60},        {EventTableModel::NonWorkingColumn, 75},
        {EventTableModel::YearIntroducedColumn, 75}, {EventTableModel::YearWithdrawnColumn, 75},
        {EventTableModel::NameColumn, 300}};
    for (const auto& [column, width] : widths) {
        lst_Hol->setColumnWidth(column, width);
    }
    model_->setListFont(lst_Hol->font());
    lst_Hol->installEventFilter(this);
    lst_Hol->setFocus(); // the list's keys work from the start
}

void Tfrm_hol::createStatusBar() {
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(19);
    setStatusBar(StatusBar1);
    // The panels sit side by side from the left edge. They are placed by hand:
    // the status bar's own layout would add margins and gaps between them, and
    // the window cannot be resized.
    const int widths[] = {180, 180, 50};
    int left = 0;
    for (std::size_t i = 0; i < statusPanels.size(); ++i) {
        statusPanels[i] = new QLabel(StatusBar1);
        statusPanels[i]->setGeometry(left, 0, widths[i], StatusBar1->height());
        statusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        left += widths[i];
    }
    statusPanels[0]->setText(QString::fromUtf8(kRecordCountDesign));
}

void Tfrm_hol::createListMenu() {
    PopupMenu1 = new QMenu(this);
    // The shortcuts are shown only: the list's own key handling runs them, so
    // a key never fires twice.
    N1 = PopupMenu1->addAction(tavorin::ThemedIcon("document-edit"),
                               QStringLiteral("Редактировать\tEnter"));
    N2 = PopupMenu1->addAction(tavorin::ThemedIcon("list-add"), QStringLiteral("Добавить\tIns"));
    N3 = PopupMenu1->addAction(tavorin::ThemedIcon("list-remove"), QStringLiteral("Удалить\tDel"));
    QFont bold = N1->font();
    bold.setBold(true);
    N1->setFont(bold);
    PopupMenu1->setDefaultAction(N1);
    PopupMenu1->addSeparator();
    // These work by their keys anywhere in the window, not only from the menu.
    const auto windowCommand = [this](const char* icon, const char* text,
                                      const QList<QKeySequence>& keys) {
        QAction* action = PopupMenu1->addAction(tavorin::ThemedIcon(icon), QString::fromUtf8(text));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    undoAction = windowCommand("edit-undo", "Отменить", {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    redoAction = windowCommand(
        "edit-redo", "Повторить",
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    findAction = windowCommand("edit-find", "Найти…", {QKeySequence(Qt::CTRL | Qt::Key_F)});
    yearCalendarAction =
        windowCommand("view-calendar", "Календарь на год…", {QKeySequence(Qt::CTRL | Qt::Key_K)});
    movingFeastAction = windowCommand("appointment-recurring", "Подвижный праздник…",
                                      {QKeySequence(Qt::CTRL | Qt::Key_M)});
    PopupMenu1->addSeparator();
    importAction = PopupMenu1->addAction(tavorin::ThemedIcon("document-import"),
                                         QString::fromUtf8(kImportTitle) + QStringLiteral("…"));
    exportAction = PopupMenu1->addAction(tavorin::ThemedIcon("document-export"),
                                         QString::fromUtf8(kExportTitle) + QStringLiteral("…"));
}

void Tfrm_hol::connectSignals() {
    connect(cmb_Region, &QComboBox::activated, this, &Tfrm_hol::cmb_RegionChange);
    connect(cmd_edit, &QToolButton::clicked, this, &Tfrm_hol::cmd_editClick);
    connect(cmd_add, &QToolButton::clicked, this, &Tfrm_hol::cmd_addClick);
    connect(cmd_del, &QToolButton::clicked, this, &Tfrm_hol::cmd_delClick);
    connect(cmd_save, &QToolButton::clicked, this, &Tfrm_hol::cmd_saveClick);
    // The picture buttons take no focus: Save gets the usual key as well.
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this,
            &Tfrm_hol::cmd_saveClick);
    // The last search again, from the list as from the find window.
    for (const auto& [keys, direction] :
         {std::pair{QKeySequence(Qt::Key_F3), tavorin::Direction::Forward},
          std::pair{QKeySequence(Qt::SHIFT | Qt::Key_F3), tavorin::Direction::Backward}}) {
        // Copied, not captured: clang 14 cannot capture a structured binding.
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                [this, direction = direction] {
                    RunGuarded([this, direction] { findAgainCommand(direction); });
                });
    }
    connect(N1, &QAction::triggered, this, &Tfrm_hol::N1Click);
    connect(N2, &QAction::triggered, this, &Tfrm_hol::N2Click);
    connect(N3, &QAction::triggered, this, &Tfrm_hol::N3Click);
    connect(importAction, &QAction::triggered, this, &Tfrm_hol::onImportActionTriggered);
    connect(exportAction, &QAction::triggered, this, &Tfrm_hol::onExportActionTriggered);
    connect(undoAction, &QAction::triggered, this, &Tfrm_hol::onUndoActionTriggered);
    connect(redoAction, &QAction::triggered, this, &Tfrm_hol::onRedoActionTriggered);
    connect(findAction, &QAction::triggered, this, &Tfrm_hol::onFindActionTriggered);
    connect(yearCalendarAction, &QAction::triggered, this,
            &Tfrm_hol::onYearCalendarActionTriggered);
    connect(movingFeastAction, &QAction::triggered, this, &Tfrm_hol::onMovingFeastActionTriggered);
    connect(lst_Hol, &QTableView::doubleClicked, this, &Tfrm_hol::lst_HolDblClick);
    connect(lst_Hol, &QTableView::customContextMenuRequested, this, &Tfrm_hol::popupListMenu);
    connect(lst_Hol->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Tfrm_hol::takeSelectedRow);
    connect(model_.get(), &EventTableModel::selectedRowChanged, this, &Tfrm_hol::showSelectedRow);
    connect(model_.get(), &EventTableModel::countryListChanged, this, [this] {
        if (!loading_) {
            refillCountryBox();
        }
    });
    connect(model_.get(), &EventTableModel::recordCountChanged, this, &Tfrm_hol::showRecordCount);
}

void Tfrm_hol::FormCreate() {
    RunGuarded([this] {
        lst_Hol->setColumnHidden(EventTableModel::KeyColumn, true);
        lst_Hol->setColumnHidden(EventTableModel::LineRefColumn, true);
        statusPanels[1]->setText(QStringLiteral("Сегодня: ") +
                                 QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) +
                                 QStringLiteral(" г."));
        statusPanels[2]->setText(QString::fromUtf8(kCredit));
        loadEvents({}, StartMonth(arguments_), std::exchange(readAhead_, nullptr));
    });
}

bool Tfrm_hol::FormClose() {
    bool mayClose = false;
    RunGuarded([this, &mayClose] {
        if (view_.dirty() && askSaveChanges() && !saveGuarded(selectionText())) {
            return; // the user kept the other program's file: the window stays
        }
        mayClose = true;
    });
    return mayClose;
}

void Tfrm_hol::FormKeyDown(int key) {
    if (key == Qt::Key_Escape) {
        close();
    }
}

void Tfrm_hol::closeEvent(QCloseEvent* event) {
    if (FormClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void Tfrm_hol::cmd_saveClick() {
    // A No to overwriting another program's file leaves the changes in the
    // window and the caption red: there is nothing more to do either way.
    RunGuarded([this] { static_cast<void>(saveGuarded(selectionText())); });
}

void Tfrm_hol::cmb_RegionChange(int index) {
    RunGuarded([this, index] {
        if (index < 0 || static_cast<std::size_t>(index) >= view_.countries().size()) {
            return;
        }
        const std::string chosen = view_.countries()[static_cast<std::size_t>(index)];
        if (view_.dirty()) {
            if (askSaveChanges()) {
                if (!saveGuarded(chosen)) {
                    refillCountryBox(); // the changes stay, shown for the country they were made in
                    return;
                }
            } else {
                view_.discardChanges();
            }
        }
        loadEvents(chosen, 0);
        // The chosen country is not the file's default until the user saves.
        document().countrySwitched();
    });
}

void Tfrm_hol::cmd_editClick() {
    RunGuarded([this] { editCommand(); });
}
void Tfrm_hol::cmd_addClick() {
    RunGuarded([this] { addCommand(); });
}
void Tfrm_hol::cmd_delClick() {
    RunGuarded([this] { deleteCommand(); });
}
void Tfrm_hol::N1Click() {
    RunGuarded([this] { editCommand(); });
}
void Tfrm_hol::N2Click() {
    RunGuarded([this] { addCommand(); });
}
void Tfrm_hol::N3Click() {
    RunGuarded([this] { deleteCommand(); });
}
void Tfrm_hol::onImportActionTriggered() {
    RunGuarded([this] { importCommand(); });
}
void Tfrm_hol::onExportActionTriggered() {
    RunGuarded([this] { exportCommand(); });
}

void Tfrm_hol::onUndoActionTriggered() {
    RunGuarded([this] { undoCommand(); });
}
void Tfrm_hol::onRedoActionTriggered() {
    RunGuarded([this] { redoCommand(); });
}
void Tfrm_hol::onFindActionTriggered() {
    RunGuarded([this] { findCommand(); });
}
void Tfrm_hol::onYearCalendarActionTriggered() {
    RunGuarded([this] { calendarCommand(); });
}
void Tfrm_hol::onMovingFeastActionTriggered() {
    RunGuarded([this] { movingFeastCommand(); });
}

void Tfrm_hol::lst_HolDblClick(const QModelIndex&) {
    RunGuarded([this] { editCommand(); });
}

bool Tfrm_hol::lst_HolKeyDown(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        RunGuarded([this] { editCommand(); });
        return true;
    case Qt::Key_Insert:
        RunGuarded([this] { addCommand(); });
        return true;
    case Qt::Key_Delete:
        RunGuarded([this] { deleteCommand(); });
        return true;
    case Qt::Key_Menu:
        popupListMenuAtSelection();
        return true;
    case Qt::Key_F10:
        if (event->modifiers() != Qt::ShiftModifier) {
            return false;
        }
        popupListMenuAtSelection();
        return true;
    default:
        return false;
    }
}

// Some platforms turn the menu key into a context-menu request of their own:
// from the keyboard, the menu opens at the selected row, not at the mouse.
bool Tfrm_hol::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lst_Hol && event->type() == QEvent::KeyPress) {
        return lst_HolKeyDown(static_cast<QKeyEvent*>(event));
    }
    if (watched == lst_Hol && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        popupListMenuAtSelection();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Tfrm_hol::popupListMenu(const QPoint& at) {
    PopupMenu1->popup(lst_Hol->viewport()->mapToGlobal(at));
}

// On the selected row when it is in view, else at the list's top left corner.
void Tfrm_hol::popupListMenuAtSelection() {
    QPoint at;
    if (const auto row = view_.selectedRow()) {
        const QRect cell =
            lst_Hol->visualRect(model_->index(static_cast<int>(*row), EventTableModel::NameColumn));
        if (lst_Hol->viewport()->rect().contains(cell.center())) {
            at = cell.center();
        }
    }
    popupListMenu(at);
}

void Tfrm_hol::editCommand() {
    if (!view_.selectedRow()) {
        return;
    }
    auto edit = dialog().ShowEditDialog(view_);
    lst_Hol->setFocus(Qt::OtherFocusReason); // however the dialog ended, the keys are the list's
    if (edit) {
        recordStep({std::move(*edit)});
    }
}

void Tfrm_hol::addCommand() {
    auto edit = dialog().ShowAddDialog(view_);
    lst_Hol->setFocus(Qt::OtherFocusReason);
    if (edit) {
        recordStep({std::move(*edit)});
    }
}

void Tfrm_hol::deleteCommand() {
    auto edit = tavorin::DeleteEvent(view_, [this](const tavorin::Question& question) {
        return MessageBox::askYesNo(this, FromUtf8(question.title), FromUtf8(question.text));
    });
    if (edit) {
        recordStep({std::move(*edit)});
    }
}

void Tfrm_hol::importCommand() {
    const QString title = QString::fromUtf8(kImportTitle);
    const QStringList paths =
        FileDialogs::openFiles(this, title, QString::fromUtf8(tavorin::ui::kImportFilter));
    if (paths.isEmpty()) {
        return;
    }
    tavorin::ui::ImportFile file;
    try {
        file = tavorin::ui::ReadImportFiles(paths, document().list(), cmb_Region->currentText());
    } catch (const tavorin::SourceError& error) {
        // What a spreadsheet in a Russian Windows saves: the user says how to read it.
        if (error.kind() != tavorin::SourceErrorKind::Encoding) {
            throw;
        }
        if (!MessageBox::askYesNo(this, title,
                                  QString::fromUtf8(error.what()) +
                                      QString::fromUtf8(tavorin::ui::kReadAsCp1251))) {
            return;
        }
        file = tavorin::ui::ReadImportFiles(paths, document().list(), cmb_Region->currentText(),
                                            tavorin::SourceEncoding::Cp1251);
    }
    ImportDialog dialog(this);
    recordStep(dialog.showImportDialog(view_, std::move(file)));
}

void Tfrm_hol::undoCommand() {
    undoStack_->undo();
    document().historyMoved(undoStack_->index());
}

void Tfrm_hol::redoCommand() {
    undoStack_->redo();
    document().historyMoved(undoStack_->index());
}

// The menu items are enabled only while there is something to undo or redo,
// so their keys do nothing then.
void Tfrm_hol::createUndoHistory() {
    undoStack_ = std::make_unique<QUndoStack>();
    undoAction->setEnabled(false);
    redoAction->setEnabled(false);
    connect(undoStack_.get(), &QUndoStack::canUndoChanged, undoAction, &QAction::setEnabled);
    connect(undoStack_.get(), &QUndoStack::canRedoChanged, redoAction, &QAction::setEnabled);
}

// An Apply that left the line as it was still marks the list changed, but
// it is no step: it must neither be undone nor cut off what can be redone.
void Tfrm_hol::recordStep(std::vector<tavorin::EditRecord> edits) {
    std::erase_if(edits, [](const tavorin::EditRecord& edit) { return edit.changesNothing(); });
    if (!edits.empty()) {
        undoStack_->push(new tavorin::ui::EditCommand(view_, std::move(edits)));
        document().historyPushed(undoStack_->index());
    }
}

// One find window: a second Ctrl+F brings it forward with its text selected.
void Tfrm_hol::findCommand() {
    if (find_ == nullptr) {
        find_ = std::make_unique<FindWindow>(view_, this);
    }
    find_->showFindWindow();
}

// Without a text to look for, the find window opens for one; when nothing is
// found, the find window (opened if closed) says so.
void Tfrm_hol::findAgainCommand(tavorin::Direction direction) {
    if (find_ == nullptr || !find_->hasText()) {
        findCommand();
        return;
    }
    if (!find_->findAgain(direction) && find_->isHidden()) {
        find_->showFindWindow();
    }
}

// One calendar window: a second Ctrl+K brings it forward.
void Tfrm_hol::calendarCommand() {
    if (calendar_ == nullptr) {
        calendar_ = std::make_unique<YearCalendarWindow>(view_, this);
        connect(calendar_.get(), &YearCalendarWindow::eventChosen, this, &Tfrm_hol::bringToFront);
    }
    if (calendar_->isMinimized()) {
        calendar_->showNormal();
    } else {
        calendar_->show();
    }
    calendar_->raise();
    calendar_->activateWindow();
}

// A moving feast's years join the list as one step, for the country in the box.
void Tfrm_hol::movingFeastCommand() {
    MovingFeastDialog dialog(this);
    std::vector<tavorin::EditRecord> edits =
        dialog.showMovingFeastDialog(view_, cmb_Region->currentText());
    lst_Hol->setFocus(Qt::OtherFocusReason); // however the dialog ended, the keys are the list's
    recordStep(std::move(edits));
}

// What the window shows goes out, in the order shown; the calendar is named
// after the country shown.
void Tfrm_hol::exportCommand() {
    const QString country = shownCountry();
    QString suggested = country + QStringLiteral(".ics");
    suggested.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString path =
        FileDialogs::saveFile(this, QString::fromUtf8(kExportTitle),
                              QString::fromUtf8(tavorin::ui::kExportFilter), suggested);
    if (path.isEmpty()) {
        return;
    }
    const std::vector<tavorin::Note> leftOut = tavorin::ui::ExportShownEvents(
        view_, tavorin::ui::PathOf(path), (QStringLiteral("Tavorin — ") + country).toStdString(),
        std::time(nullptr));
    if (!leftOut.empty()) {
        MessageBox::showPlain(this, QString::fromUtf8(kExportTitle),
                              QStringLiteral("Календарь сохранён без этих записей:\n") +
                                  tavorin::ui::NoteLines(leftOut, kLeftOutShown).join('\n'));
    }
}

Tfrm_edit& Tfrm_hol::dialog() {
    if (frm_edit == nullptr) {
        frm_edit = new Tfrm_edit(this);
    }
    return *frm_edit;
}

// Every save goes through here. A file another program changed, replaced or
// removed since the editor read or wrote it is overwritten only when the user
// says so, and only the version the user was asked about. False when the user
// said No: nothing was written and the changes stay.
bool Tfrm_hol::saveGuarded(const std::string& selection) {
    std::optional<tavorin::FileSnapshot> agreed;
    while (true) {
        try {
            if (agreed) {
                document().saveOver(selection, *agreed);
            } else {
                document().save(selection);
            }
            return true;
        } catch (const tavorin::FileChangedError& changed) {
            if (!askOverwriteChangedFile()) {
                return false;
            }
            agreed = changed.found();
        }
    }
}

bool Tfrm_hol::askOverwriteChangedFile() {
    const QString name = QFile::decodeName(document().file().filename().c_str());
    return MessageBox::confirm(
        this, QStringLiteral("Подтверждение"),
        QStringLiteral("Файл «%1» изменён другой программой после загрузки. Записать поверх него?")
            .arg(name));
}

bool Tfrm_hol::askSaveChanges() {
    return MessageBox::askYesNo(this, QStringLiteral("Подтверждение"),
                                QStringLiteral("Текущий список не сохранен.\nСохранить?"));
}

// The country box's text as the file holds it: the entry's own bytes.
std::string Tfrm_hol::selectionText() const {
    const int index = cmb_Region->currentIndex();
    const auto& countries = view_.countries();
    if (index < 0 || static_cast<std::size_t>(index) >= countries.size()) {
        return {};
    }
    return countries[static_cast<std::size_t>(index)];
}

void Tfrm_hol::loadEvents(std::string_view country, std::int32_t startMonth,
                          tavorin::ReadAhead* ahead) {
    // The lines the history names go with the old list.
    undoStack_->clear();
    document().historyCleared();
    // The country box is filled once the load is through (or stopped), not
    // once per code found.
    loading_ = true;
    try {
        view_.LoadEvents(country, startMonth, ahead);
    } catch (...) {
        loading_ = false;
        refillCountryBox();
        throw;
    }
    loading_ = false;
    refillCountryBox();
}

// The program's own selection: it must not count as the user's pick.
void Tfrm_hol::refillCountryBox() {
    const QSignalBlocker blocker(cmb_Region);
    cmb_Region->clear();
    for (const std::string& code : view_.countries()) {
        cmb_Region->addItem(FromCp1251(code));
    }
    const auto selected = view_.selectedCountry();
    cmb_Region->setCurrentIndex(selected ? static_cast<int>(*selected) : -1);
}

// The country whose events the list shows (the country box's entry).
QString Tfrm_hol::shownCountry() const {
    return FromCp1251(view_.shownCountry());
}

void Tfrm_hol::showSelectedRow() {
    const QScopedValueRollback guard(syncingSelection_, true);
    QItemSelectionModel* selection = lst_Hol->selectionModel();
    const auto row = view_.selectedRow();
    if (!row) {
        selection->clearSelection();
        return;
    }
    selection->setCurrentIndex(model_->index(static_cast<int>(*row), EventTableModel::MonthColumn),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (view_.selectionNeedsScroll()) {
        scrollToSelection();
    }
}

void Tfrm_hol::takeSelectedRow() {
    if (syncingSelection_ || model_->changing()) {
        return;
    }
    const QScopedValueRollback guard(syncingSelection_, true);
    const QModelIndexList selected = lst_Hol->selectionModel()->selectedIndexes();
    RunGuarded([this, &selected] {
        if (selected.isEmpty()) {
            view_.selectRow(std::nullopt);
        } else {
            view_.selectRow(static_cast<std::size_t>(selected.front().row()));
        }
    });
}

void Tfrm_hol::scrollToSelection() {
    const auto row = view_.selectedRow();
    if (row) {
        lst_Hol->scrollTo(model_->index(static_cast<int>(*row), EventTableModel::MonthColumn));
    }
}

// Red while the file does not hold what is shown: edits not saved, or a
// country chosen that is not yet the file's default.
void Tfrm_hol::saveStateChanged(tavorin::SaveState state) {
    setSaveCaptionColor(tavorin::FileHoldsWhatIsShown(state) ? kSavedCaption : kChangedCaption);
}

void Tfrm_hol::setSaveCaptionColor(const QColor& color) {
    QPalette palette = cmd_save->palette();
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::WindowText, color);
    cmd_save->setPalette(palette);
}

void Tfrm_hol::showRecordCount(qulonglong count) {
    statusPanels[0]->setText(QStringLiteral("Количество записей: ") + QString::number(count));
}
