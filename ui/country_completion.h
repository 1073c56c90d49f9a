#pragma once
// Completes what is typed into an editable combo box from its first entry that
// starts with the typed text, ignoring case: the typed letters keep their case,
// the rest comes from the entry and is left selected, so the next letter
// typed replaces it.

#include <QObject>
#include <QRect>
#include <string>
#include <vector>

class QComboBox;
class QWidget;

namespace tavorin::ui {

class CountryCompletion : public QObject {
    Q_OBJECT
public:
    explicit CountryCompletion(QComboBox* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void complete(const QString& typed);

    QComboBox* box_;
    bool lastKeyTyped_ = false; // deleting or pasting completes nothing
};

// The country entry of the dialogs: an editable box taking three characters
// Windows-1251 can hold, completed from its entries.
QComboBox* NewCountryBox(QWidget* parent, const QRect& geometry);

// The box offers `countries` (Windows-1251), none of them chosen, with
// `text` typed; a filling of the program's own, so the box signals none of it.
void OfferCountries(QComboBox* box, const std::vector<std::string>& countries, const QString& text);

} // namespace tavorin::ui
