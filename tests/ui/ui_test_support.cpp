#include "ui_test_support.h"

#include "cp1251.h"
#include "edit.h"
#include "message_box.h"

#include <QAccessible>
#include <QDir>
#include <QGuiApplication>
#include <QTest>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavorin::ui::test {

std::string Cp1251(const std::string& utf8) {
    const QString text = QString::fromStdString(utf8);
    auto bytes = Utf16ToCp1251(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
    if (!bytes)
        throw std::invalid_argument("not Windows-1251: " + utf8);
    return *bytes;
}

std::string FileText(std::initializer_list<const char*> utf8Lines) {
    std::string bytes;
    for (const char* line : utf8Lines)
        bytes += Cp1251(line) + "\r\n";
    return bytes;
}

DataFolder::DataFolder(const std::string& bytes) {
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    write(bytes);
}

std::filesystem::path DataFolder::file() const {
    return std::filesystem::path(dir_.path().toStdString()) / "Tavorin.txt";
}

std::string DataFolder::read() const {
    std::ifstream in(file(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void DataFolder::write(const std::string& bytes) const {
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << bytes;
}

void DataFolder::removeFolder() {
    std::filesystem::remove_all(file().parent_path());
}

void DataFolder::restoreFolder() {
    std::filesystem::create_directories(file().parent_path());
}

DialogDriver::DialogDriver(std::function<void(Tfrm_edit&)> act) : act_(std::move(act)) {
    connect(&timer_, &QTimer::timeout, this, &DialogDriver::poll);
    timer_.start(0);
}

void DialogDriver::poll() {
    Tfrm_edit* dialog = frm_edit;
    if (dialog == nullptr || !dialog->isVisible())
        return;
    // Every opening is closed before the next poll, so each sighting is a new one.
    if (++openings_ == 1 && act_)
        act_(*dialog);
    if (dialog->isVisible())
        dialog->done(Tfrm_edit::Cancel);
}

void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void PrepareApplication() {
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tavorin"));
    MessageBox::setScripted(true);
}

QStringList SpokenNames(QWidget* widget) {
    QStringList names;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (accessible == nullptr)
        return names;
    names << accessible->text(QAccessible::Name);
    for (const auto& [label, relation] : accessible->relations(QAccessible::Label))
        names << label->text(QAccessible::Name);
    return names;
}

} // namespace tavorin::ui::test
