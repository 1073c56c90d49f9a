#pragma once
// A year field of four optional digit positions, shown as "_" while empty.
// Typing overwrites one position with a digit and refuses everything else;
// deleting leaves an empty position in place (nothing shifts).

#include <QLineEdit>

namespace tavorin::ui {

class YearEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kPositions = 4;
    static constexpr QChar kBlank = u'_';

    explicit YearEdit(QWidget* parent = nullptr);

    // Always four characters: every empty position reads as a space.
    QString yearText() const;
    // Takes the first four characters; spaces and missing positions become
    // empty ones. The program's own text is not checked for digits.
    void setYearText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool handleEditingKey(QKeyEvent* event);
    void typeDigit(QChar digit);
    void erase(bool forward);
    void paste();
    void clearSelectedPositions();
    void showPositions(const QString& positions, int cursor);
};

} // namespace tavorin::ui
