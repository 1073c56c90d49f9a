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

namespace tavorin::ui {

class MovingFeastDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 456;
    static constexpr int kClientHeight = 430;
    // Planning reads the whole list: the preview waits for a pause in the
    // typing rather than following every key.
    static constexpr int kPreviewDelayMs = 200;

    explicit MovingFeastDialog(QWidget* parent = nullptr);
    ~MovingFeastDialog() override;

    // Shows the dialog for the view's list, `country` in the country box and
    // the view's countries on offer. On "Добавить" the planned records are
    // added (AddEvents) and their edits returned; otherwise nothing changes
    // and nothing is returned.
    std::vector<tavorin::EditRecord> showMovingFeastDialog(tavorin::CountryView& view,
                                                           const QString& country);

    // The rule the fields describe.
    tavorin::MovingRule rule() const;
    // The preview's text as it stands (a pending one is not waited for).
    QString previewText() const;

    QLabel* countryLabel = nullptr;
    QComboBox* countryBox = nullptr;
    QLabel* nameLabel = nullptr;
    QLineEdit* nameField = nullptr;
    QCheckBox* dayOffCheck = nullptr;
    QGroupBox* ruleGroup = nullptr;
    QRadioButton* paschaOption = nullptr;
    QRadioButton* easterOption = nullptr;
    QLabel* offsetLabel = nullptr;
    QSpinBox* offsetBox = nullptr;
    QRadioButton* weekdayOption = nullptr;
    QLabel* nthLabel = nullptr; // above each list of the weekday rule
    QComboBox* nthBox = nullptr;
    QLabel* weekdayLabel = nullptr;
    QComboBox* weekdayBox = nullptr;
    QLabel* monthLabel = nullptr;
    QComboBox* monthBox = nullptr;
    QLabel* fromYearLabel = nullptr; // "Годы с"
    QSpinBox* fromYearBox = nullptr;
    QLabel* toYearLabel = nullptr; // "по"
    QSpinBox* toYearBox = nullptr;
    QLabel* previewLabel = nullptr; // above the preview
    QPlainTextEdit* previewArea = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* cancelButton = nullptr;

    void onAddButtonClicked(); // checks the entry, plans afresh, adds or says why not
    void onCancelButtonClicked();
    void onKeyPressed(int key); // sees Esc before any control does
    void onRuleOptionToggled(); // only the chosen kind's controls are enabled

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

} // namespace tavorin::ui
