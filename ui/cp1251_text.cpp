#include "ui/cp1251_text.h"

#include "model/base/cp1251.h"
#include "model/base/errors.h"

#include <QLineEdit>
#include <algorithm>

namespace tavorin::ui {
namespace {

std::u16string_view Utf16Of(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

} // namespace

QString FromCp1251(std::string_view bytes) {
    return QString::fromStdU16String(Cp1251ToUtf16(bytes));
}

std::string ToCp1251(const QString& text) {
    std::optional<std::string> bytes = Utf16ToCp1251(Utf16Of(text));
    if (!bytes) {
        throw ModelError("Текст содержит символ, которого нет в кодировке Windows-1251");
    }
    return std::move(*bytes);
}

QString TwoDigits(int number) {
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool IsCp1251Text(const QString& text) {
    for (const QChar unit : text) {
        if (!IsCp1251Encodable(unit.unicode())) {
            return false;
        }
    }
    return true;
}

Cp1251Validator::Cp1251Validator(QLineEdit* edit, int maxTyped)
    : QValidator(edit), maxTyped_(maxTyped), lastText_(edit->text()) {
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { lastText_ = text; });
}

void Cp1251Validator::admit(const QString& text) {
    lastText_ = text;
}

// An edit that would make the text too long keeps as much of what was just
// inserted (the characters before the cursor) as fits, as a length-limited
// field does with a paste; when nothing fits, the edit is refused.
QValidator::State Cp1251Validator::validate(QString& input, int& position) const {
    if (!IsCp1251Text(input)) {
        return Invalid;
    }
    const qsizetype allowed = std::max<qsizetype>(maxTyped_, lastText_.size());
    const qsizetype excess = input.size() - allowed;
    if (excess <= 0) {
        return Acceptable;
    }
    if (excess > position) {
        return Invalid;
    }
    QString fitted = input;
    fitted.remove(position - excess, excess);
    if (fitted == lastText_) {
        return Invalid;
    }
    input = fitted;
    position -= static_cast<int>(excess);
    return Acceptable;
}

} // namespace tavorin::ui
