#pragma once
// The modal import preview: what a calendar source would add to the list
// for the country in the box, what it would not and why. The records are
// added only on "Добавить", and then as one change.

#include "exchange/import.h"
#include "model/country_view.h"
#include "model/editing.h"

#include <QDialog>
#include <QTimer>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

class Tfrm_import : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 560;
    static constexpr int kClientHeight = 440;
    // A large list takes a moment to plan against: the plan waits for a
    // pause in the typing rather than following every key.
    static constexpr int kPlanDelayMs = 300;

    explicit Tfrm_import(QWidget* parent = nullptr);
    ~Tfrm_import() override;

    // Plans `source` against the view's list for `country` and shows the
    // plan; the view's countries are on offer in the country box. On
    // "Добавить" the planned records are added (AddEvents) and their edits
    // returned; otherwise nothing changes and nothing is returned.
    // Throws what PlanImport throws before anything is shown.
    std::vector<tavorin::EditRecord> ShowImportDialog(tavorin::CountryView& view,
                                                      tavorin::SourceRecords source,
                                                      const QString& country);
    // The dialog as ShowImportDialog opens it, the plan shown, without
    // running it. The view outlives the dialog.
    void preview(tavorin::CountryView& view, tavorin::SourceRecords source, const QString& country);

    const tavorin::ImportPlan& plan() const { return plan_; }

    QLabel* Label1 = nullptr;
    QComboBox* cmb_Region = nullptr;
    QLabel* Label5 = nullptr; // beside the box: why its code cannot be given
    QLabel* Label2 = nullptr;
    QTreeWidget* lst_Added = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* lst_Skipped = nullptr;
    QLabel* Label4 = nullptr;
    QListWidget* lst_Notes = nullptr;
    QPushButton* cmd_Yes = nullptr;
    QPushButton* cmd_No = nullptr;

    void cmb_RegionChange(); // typed: plans again once the typing pauses
    void cmb_RegionSelect(); // picked from the list: plans at once
    void cmd_YesClick();     // a plan still waiting is made first
    void cmd_NoClick();
    void FormKeyDown(int key); // sees Esc before any control does

private:
    void createControls();
    void createButtons();
    void fillCountryList(const std::vector<std::string>& countries, const QString& country);
    void planFor(const QString& country);
    void planNow(); // for the box's text as it stands, and shows it
    void showPlan();

    const tavorin::EventList* list_ = nullptr;
    tavorin::SourceRecords source_;
    tavorin::ImportPlan plan_;
    QTimer planTimer_;
};
