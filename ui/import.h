#pragma once
// The modal import preview: what a calendar source would add to the list
// for the country in the box, what it would not and why. The records are
// added only on "Добавить", and then as one change.

#include "exchange/import.h"
#include "model/view/country_view.h"
#include "model/view/editing.h"
#include "ui/calendar_exchange.h"
#include "ui/dialog_frame.h"

#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace tavorin::ui {

class ImportDialog : public DialogFrame {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 560;
    static constexpr int kClientHeight = 440;
    // A large list takes a moment to plan against: the plan waits for a
    // pause in the typing rather than following every key.
    static constexpr int kPlanDelayMs = 300;

    explicit ImportDialog(QWidget* parent = nullptr);

    // Plans `file` against the view's list for the country in the box (at
    // first the file's) and shows the plan (PlanImportFile); the view's
    // countries are on offer in the country box. On "Добавить" the plan is
    // applied (ApplyImport: the records it continues, then the new ones) and
    // its edits returned; otherwise nothing changes and nothing is returned.
    // Throws what PlanImport throws before anything is shown.
    std::vector<tavorin::EditRecord> showImportDialog(tavorin::CountryView& view, ImportFile file);
    // The dialog as showImportDialog opens it, the plan shown, without
    // running it. The view outlives the dialog.
    void preview(tavorin::CountryView& view, ImportFile file);

    const tavorin::ImportPlan& plan() const { return plan_; }

    QLabel* countryLabel = nullptr;
    QComboBox* countryBox = nullptr;
    QLabel* countryRefusalLabel = nullptr; // beside the box: why its code cannot be given
    QLabel* countryHintLabel = nullptr;    // beside the box otherwise: which records it is for
    QLabel* addedLabel = nullptr;
    QTreeWidget* addedList = nullptr;
    QLabel* skippedLabel = nullptr;
    QListWidget* skippedList = nullptr;
    QLabel* notesLabel = nullptr;
    QListWidget* notesList = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* cancelButton = nullptr;

    void onCountryBoxTextChanged(); // typed: plans again once the typing pauses
    void onCountryBoxActivated();   // picked from the list: plans at once
    void onAddButtonClicked();      // a plan still waiting is made first

private:
    void createControls();
    void createButtons();
    void planFor(const QString& country);
    void planNow(); // for the box's text as it stands, and shows it
    void showPlan();

    const tavorin::EventList* list_ = nullptr;
    ImportFile file_;
    tavorin::ImportPlan plan_;
};

} // namespace tavorin::ui
