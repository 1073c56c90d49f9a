#pragma once
// The file's Windows-1251 bytes meet Qt's UTF-16 here. A character that
// Windows-1251 cannot hold never reaches the file: the entry fields refuse it
// as it is typed or pasted, and encoding it anyway is an error, never a
// silent substitute.

#include <QString>
#include <QValidator>
#include <string>
#include <string_view>

class QLineEdit;

namespace tavorin::ui {

QString FromCp1251(std::string_view bytes);
// Throws ModelError when a character has no Windows-1251 byte.
std::string ToCp1251(const QString& text);
QString FromUtf8(std::string_view text);
bool IsCp1251Text(const QString& text);
// A month or day as the windows show it: two digits, "07".
QString TwoDigits(int number);

// Guards a line edit: refuses characters outside Windows-1251 and never lets
// an edit make the text longer than `maxTyped` (a paste is cut to what fits).
// A longer text set by the program stays whole; the user may shorten it but
// not lengthen it.
class Cp1251Validator : public QValidator {
    Q_OBJECT
public:
    Cp1251Validator(QLineEdit* edit, int maxTyped);
    State validate(QString& input, int& position) const override;
    // The program is about to set `text`: it is taken whole, and typing may
    // not make it longer.
    void admit(const QString& text);

private:
    int maxTyped_;
    QString lastText_; // the text before the edit being checked
};

} // namespace tavorin::ui
