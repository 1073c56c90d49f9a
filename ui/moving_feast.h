#pragma once
// The modal "Подвижный праздник" dialog: a moving feast (Easter of either
// church and the days tied to it, or the n-th weekday of a month) for a span
// of years, previewed a line a year and added as one record a year. The
// preview and the plan are PreviewMovingFeast's, made as `tavorin-cli series`
// makes them, so a year the list already holds is skipped, and both give the
// same records.

#include "exchange/moving_feast_preview.h"
#include "model/calendar/event_entry.h"
#include "model/calendar/moving_feasts.h"
#include "model/calendar/validation.h"
#include "model/view/country_view.h"
#include "model/view/editing.h"
#include "ui/dialog_frame.h"

#include <QString>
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

class MovingFeastDialog : public DialogFrame {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 456;
    static constexpr int kClientHeight = 430;
    // Planning reads the whole list: the preview waits for a pause in the
    // typing rather than following every key.
    static constexpr int kPreviewDelayMs = 200;

    explicit MovingFeastDialog(QWidget* parent = nullptr);

    // Shows the dialog for the view's list, `country` in the country box and
    // the view's countries on offer. On "Добавить" the planned records are
    // added (ApplyImport: the records it continues, then the new ones) and their edits returned;
    // otherwise nothing changes and nothing is returned.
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

    void onAddButtonClicked();  // checks the entry, plans afresh, adds or says why not
    void onRuleOptionToggled(); // only the chosen kind's controls are enabled

private:
    void createFields();
    void createRule();
    void createYears();
    void createButtons();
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
    tavorin::MovingFeastPreview preview_;
};

} // namespace tavorin::ui
