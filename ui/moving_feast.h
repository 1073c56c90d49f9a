#pragma once
// The modal "Подвижный праздник" dialog: a moving feast (Easter of either
// church and the days tied to it, or the n-th weekday of a month) for a span
// of years, previewed a line a year and added as one record a year. It plans
// the records as `tavorin-cli series` does (MovingFeastSource, PlanImport),
// so a year the list already holds is skipped, and both give the same records.

#include "exchange/import.h"
#include "model/country_view.h"
#include "model/editing.h"
#include "model/event_entry.h"
#include "model/moving_feasts.h"
#include "model/validation.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class Tfrm_moving : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 456;
    static constexpr int kClientHeight = 430;
    // Planning reads the whole list: the preview waits for a pause in the
    // typing rather than following every key.
    static constexpr int kPreviewDelayMs = 200;

    explicit Tfrm_moving(QWidget* parent = nullptr);
    ~Tfrm_moving() override;

    // Shows the dialog for the view's list, `country` in the country box and
    // the view's countries on offer. On "Добавить" the planned records are
    // added (AddEvents) and their edits returned; otherwise nothing changes
    // and nothing is returned.
    std::vector<tavorin::EditRecord> ShowMovingFeastDialog(tavorin::CountryView& view,
                                                           const QString& country);

    // The rule the fields describe.
    tavorin::MovingRule rule() const;
    // The preview's text as it stands (a pending one is not waited for).
    QString previewText() const;

    QLabel* Label1 = nullptr;
    QComboBox* cmb_Region = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txt_Name = nullptr;
    QCheckBox* chk_Vih = nullptr;
    QGroupBox* grp_Rule = nullptr;
    QRadioButton* rb_Pascha = nullptr;
    QRadioButton* rb_Easter = nullptr;
    QLabel* Label3 = nullptr; // the offset's
    QSpinBox* txt_Offset = nullptr;
    QRadioButton* rb_Weekday = nullptr;
    QLabel* Label7 = nullptr; // above each list of the weekday rule
    QComboBox* cmb_Nth = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* cmb_Weekday = nullptr;
    QLabel* Label9 = nullptr;
    QComboBox* cmb_Month = nullptr;
    QLabel* Label4 = nullptr; // "Годы с"
    QSpinBox* txt_From = nullptr;
    QLabel* Label5 = nullptr; // "по"
    QSpinBox* txt_To = nullptr;
    QLabel* Label6 = nullptr; // above the preview
    QPlainTextEdit* txt_Preview = nullptr;
    QPushButton* cmd_Yes = nullptr;
    QPushButton* cmd_No = nullptr;

    void cmd_YesClick(); // checks the entry, plans afresh, adds or says why not
    void cmd_NoClick();
    void FormKeyDown(int key); // sees Esc before any control does
    void rb_RuleClick();       // only the chosen kind's controls are enabled

protected:
    // However the dialog ends, the keyboard goes back to the window it was
    // opened from.
    void done(int result) override;

private:
    void createFields();
    void createRule();
    void createYears();
    void createButtons();
    void fillCountryList(const std::vector<std::string>& countries, const QString& country);
    void fieldChanged(); // the preview follows once the typing pauses
    void previewNow();
    // Plans the fields' series against the list; false, with the preview
    // saying why, when the rule or the years are wrong.
    bool plan();
    tavorin::EventEntry entry() const; // the fields the entry checks read
    QWidget* fieldOf(tavorin::EntryField field) const;
    void showFailure(const tavorin::ValidationFailure& failure);
    void tellNothingToAdd();

    const tavorin::EventList* list_ = nullptr;
    tavorin::ImportPlan plan_;
    QString ruleError_;   // why the rule or the years give no dates
    int datedYears_ = 0;  // years of the span that have such a day
    int listedYears_ = 0; // of them, those the list already holds
    QTimer previewTimer_;
    QPointer<QWidget> opener_; // the window active when the dialog opened
};
