#include "cp1251_text.h"

#include "cp1251.h"
#include "errors.h"

#include <QLineEdit>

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
    if (!bytes)
        throw ModelError("Текст содержит символ, которого нет в кодировке Windows-1251");
    return std::move(*bytes);
}

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool IsCp1251Text(const QString& text) {
    for (const QChar unit : text) {
        if (!IsCp1251Encodable(unit.unicode()))
            return false;
    }
    return true;
}

Cp1251Validator::Cp1251Validator(QLineEdit* edit, int maxTyped)
    : QValidator(edit), maxTyped_(maxTyped), lastLength_(static_cast<int>(edit->text().size())) {
    connect(edit, &QLineEdit::textChanged, this,
            [this](const QString& text) { lastLength_ = static_cast<int>(text.size()); });
}

void Cp1251Validator::admit(const QString& text) {
    lastLength_ = static_cast<int>(text.size());
}

QValidator::State Cp1251Validator::validate(QString& input, int&) const {
    if (!IsCp1251Text(input))
        return Invalid;
    const int length = static_cast<int>(input.size());
    if (length > maxTyped_ && length > lastLength_)
        return Invalid;
    return Acceptable;
}

} // namespace tavorin::ui
