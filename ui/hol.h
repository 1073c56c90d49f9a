#pragma once
// The main window: the events of the chosen country together with the "ALL"
// ones, the country box whose choice becomes the calendar's default country
// when saved, the Edit / Add / Delete commands, the calendar import and
// export, and the prompts that guard unsaved changes.

#include "model/view/country_view.h"
#include "model/view/editing.h"
#include "model/view/search.h"

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QModelIndex;
class QStatusBar;
class QTableView;
class QToolButton;
class QUndoStack;
class Tfrm_edit;

namespace tavorin::ui {
class EventTableModel;
class FindWindow;
class YearCalendarWindow;
} // namespace tavorin::ui

class Tfrm_hol : public QMainWindow, private tavorin::DocumentListener {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 713;
    static constexpr int kClientHeight = 414;

    // Shows `document`, which outlives the window. `arguments`: the command
    // line after the program name; the first one is the start month. Creating
    // the window loads the list (FormCreate), taking what `readAhead` read of
    // the file when given.
    Tfrm_hol(tavorin::Document& document, QStringList arguments,
             tavorin::ReadAhead* readAhead = nullptr, QWidget* parent = nullptr);
    ~Tfrm_hol() override;

    // Restores the window if minimised and brings it to the front.
    void bringToFront();

    tavorin::CountryView& countryView() { return view_; }
    tavorin::Document& document() { return view_.document(); }
    tavorin::ui::EventTableModel& tableModel() { return *model_; }

    QLabel* Label1 = nullptr;
    QComboBox* cmb_Region = nullptr;
    QToolButton* cmd_edit = nullptr;
    QToolButton* cmd_add = nullptr;
    QToolButton* cmd_del = nullptr;
    QToolButton* cmd_save = nullptr;
    QTableView* lst_Hol = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    std::array<QLabel*, 3> statusPanels{};
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    // The rest of the pop-up menu; all but import and export work by their
    // keys anywhere in the window too.
    QAction* importAction = nullptr; // a calendar or table file into the list
    QAction* exportAction = nullptr; // the rows shown, as iCalendar, CSV or JSON
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QAction* findAction = nullptr;
    QAction* yearCalendarAction = nullptr;
    QAction* movingFeastAction = nullptr;

    // Handlers. Each runs guarded: an error shows the error box and the
    // window goes on.
    void FormCreate();
    bool FormClose();          // false when the save asked for failed: the window stays
    void FormKeyDown(int key); // sees Esc before any control does
    void cmd_saveClick();
    void cmb_RegionChange(int index);
    void cmd_editClick();
    void cmd_addClick();
    void cmd_delClick();
    void lst_HolDblClick(const QModelIndex& index);
    bool lst_HolKeyDown(QKeyEvent* event); // true when the key ran a command
    void N1Click();
    void N2Click();
    void N3Click();
    void onImportActionTriggered();
    void onExportActionTriggered();
    void onUndoActionTriggered();
    void onRedoActionTriggered();
    void onFindActionTriggered();
    void onYearCalendarActionTriggered();
    void onMovingFeastActionTriggered();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createList(QWidget* client);
    void createStatusBar();
    void createListMenu();
    void connectSignals();

    void editCommand();
    void addCommand();
    void deleteCommand();
    void importCommand();
    void exportCommand();
    void undoCommand();
    void redoCommand();
    void createUndoHistory();
    void recordStep(std::vector<tavorin::EditRecord> edits); // one undo step
    void findCommand();
    void findAgainCommand(tavorin::Direction direction); // F3, Shift+F3
    void calendarCommand();
    void movingFeastCommand();
    void popupListMenu(const QPoint& at); // `at` in the list's viewport
    void popupListMenuAtSelection();
    Tfrm_edit& dialog();

    bool askSaveChanges();
    // False: the user kept the other program's file.
    [[nodiscard]] bool saveGuarded(const std::string& selection);
    bool askOverwriteChangedFile();
    std::string selectionText() const;
    void loadEvents(std::string_view country, std::int32_t startMonth,
                    tavorin::ReadAhead* ahead = nullptr);
    void refillCountryBox();
    void showSelectedRow();
    void takeSelectedRow();
    void scrollToSelection();
    QString shownCountry() const;
    void saveStateChanged(tavorin::SaveState state) override; // the Save caption follows
    void setSaveCaptionColor(const QColor& color);
    void showRecordCount(qulonglong count);

    QStringList arguments_;
    tavorin::ReadAhead* readAhead_; // for the first load only
    tavorin::CountryView view_;
    // What watches or names view_ is declared after it, so it goes first.
    std::unique_ptr<tavorin::ui::EventTableModel> model_;
    std::unique_ptr<tavorin::ui::YearCalendarWindow> calendar_; // the year at a glance, once opened
    std::unique_ptr<tavorin::ui::FindWindow> find_;             // the find window, once opened
    // Each add, edit, delete and import. Its index moves are told to the
    // document, whose CleanPoint names the save state from them.
    std::unique_ptr<QUndoStack> undoStack_;
    bool loading_ = false;
    bool syncingSelection_ = false;
    // Last: the window hears the document only while all of the above lives.
    tavorin::Subscription documentSubscription_;
};

// The start month from the command line: the first argument with A-Z lowered,
// by the file's integer rule; 0 when there is none or it is not a number.
std::int32_t StartMonth(const QStringList& arguments);

extern Tfrm_hol* frm_hol;
