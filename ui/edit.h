#pragma once
// The modal event dialog: a new event or the selected one, checked by the
// entry rules before the main window's list takes it.

#include "model/calendar/event_entry.h"
#include "model/calendar/validation.h"
#include "model/view/country_view.h"
#include "model/view/editing.h"

#include <QDialog>
#include <QPointer>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tavorin::ui {
class Cp1251Validator;
class YearEdit;
} // namespace tavorin::ui

class Tfrm_edit : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 456;
    static constexpr int kClientHeight = 205;
    // The close box gives Cancel; only Yes changes anything.
    enum Result { Cancel = QDialog::Rejected, Yes = QDialog::Accepted, No = 2 };

    explicit Tfrm_edit(QWidget* parent = nullptr);
    ~Tfrm_edit() override;

    // Both return the change made when the user accepted and the event was
    // stored (for the undo history), nothing otherwise.
    std::optional<tavorin::EditRecord> ShowAddDialog(tavorin::CountryView& view);
    // Only with a row selected.
    std::optional<tavorin::EditRecord> ShowEditDialog(tavorin::CountryView& view);

    // The fields as the entry checks and the list read them.
    tavorin::EventEntry entry() const;
    void setEntry(const tavorin::EventEntry& entry);

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* cmb_Region = nullptr;
    QLineEdit* txt_Name = nullptr;
    QComboBox* txt_Month = nullptr;
    QComboBox* txt_Day = nullptr;
    QCheckBox* chk_Vih = nullptr;
    tavorin::ui::YearEdit* txt_YearVvoda = nullptr;
    tavorin::ui::YearEdit* txt_YearVivoda = nullptr;
    QToolButton* cmd_Yes = nullptr;
    QToolButton* cmd_No = nullptr;

    void cmd_YesClick();
    void cmd_NoClick();
    void FormKeyDown(int key); // sees Esc before any control does

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // However the dialog ends, the keyboard goes back to the window it was
    // opened from.
    void done(int result) override;

private:
    void createFields();
    void createButtons();
    QWidget* fieldOf(tavorin::EntryField field) const;
    void showFailure(const tavorin::ValidationFailure& failure);
    bool duplicateDeclined();
    void fillCountryList(const std::vector<std::string>& countries);
    int showModal();
    void centreOnScreen();
    void centreOverActiveWindow();
    void activateOpener();

    tavorin::ui::Cp1251Validator* nameValidator_ = nullptr;
    // The list the entry goes into, and the line it replaces (kNoLine for an
    // add): the duplicate check needs both.
    const tavorin::EventList* list_ = nullptr;
    tavorin::LineRef editedLine_ = tavorin::kNoLine;
    bool everShown_ = false;
    QPointer<QWidget> opener_; // the window active when the dialog opened
};

extern Tfrm_edit* frm_edit;
