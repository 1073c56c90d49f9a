/*
 * Builds the main window over a temporary data file and drives it with simulated input. Text
 * starts as UTF-8, becomes Windows-1251 bytes and reaches the disk through DataFolder;
 * MainWindowUnderTest then opens a document and window on that file. Keys and clicks go through
 * TopLevelOf, which throws unless the widget's window is shown, so a window must be open before
 * input is sent. Modal dialogs block their caller, so DialogDriver works on them from a timer that
 * their own event loop keeps running.
 */
#include "tests/ui/ui_test_support.h"

#include "model/base/cp1251.h"
#include "model/view/document.h"
#include "ui/edit.h"
#include "ui/event_table_model.h"
#include "ui/hol.h"
#include "ui/message_box.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavorin::ui::test {

std::string Cp1251(const std::string& utf8) {
    const QString text = QString::fromStdString(utf8);
    // QString already holds UTF-16, so its buffer is viewed as char16_t without a copy; `text`
    // must live until the conversion returns.
    auto bytes = Utf16ToCp1251(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
    if (!bytes) {
        throw std::invalid_argument("not Windows-1251: " + utf8);
    }
    return *bytes;
}

std::string FileText(std::initializer_list<const char*> utf8Lines) {
    std::string bytes;
    for (const char* line : utf8Lines) {
        // The last line gets its CR LF too: {"RUS"} gives the five bytes RUS, CR, LF.
        bytes += Cp1251(line) + "\r\n";
    }
    return bytes;
}

const std::string kSampleList = FileText({
    "RUS",
    "07 28 RUS 0 1988      Крещение Руси",
    "05 09 ALL 1 1945      День Победы",
    "01 07 RUS 1 1991      Рождество",
    "07 03 ALL 0           Июльский день",
    "07 03 BLR 1 1944      День Независимости",
    "12 12 RUS 1 1993      День Конституции",
});

// A key is month, day and country, so "07 28 RUS" becomes 0728RUS. The rows here are in date
// order, unlike the sample's lines, and 0703BLR is absent because a RUS list takes only RUS and
// ALL. A change to the sample must be matched here.
const QStringList kRusKeys = {"0107RUS", "0509ALL", "0703ALL", "0728RUS", "1212RUS"};

QStringList KeysOf(const Tfrm_hol& window) {
    QStringList keys;
    const QAbstractItemModel* model = window.lst_Hol->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        keys << model->index(row, EventTableModel::KeyColumn).data().toString();
    }
    return keys;
}

QColor SaveCaption(const Tfrm_hol& window) {
    return window.cmd_save->palette().color(QPalette::ButtonText);
}

QString RecordCount(int count) {
    return QString::fromUtf8("Количество записей: %1").arg(count);
}

std::unique_ptr<QAbstractItemModelTester> TestModelOf(const Tfrm_hol& window) {
    return std::make_unique<QAbstractItemModelTester>(
        window.lst_Hol->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

MainWindowUnderTest::MainWindowUnderTest(const std::string& fileBytes) : folder_(fileBytes) {}

MainWindowUnderTest::~MainWindowUnderTest() {
    if (window_) {
        window_->countryView().discardChanges(); // no close prompt from the destructor's path
    }
}

// Each call tears down in dependency order: the tester watches the window's model, and the window
// refers to the document that the next assignment destroys. References from an earlier call dangle
// afterwards, while the folder and its file carry over, so a test can reopen what it saved.
Tfrm_hol& MainWindowUnderTest::open(QStringList arguments) {
    modelTester_.reset();
    window_.reset();
    document_ = std::make_unique<tavorin::Document>(folder_.file());
    window_ = std::make_unique<Tfrm_hol>(*document_, std::move(arguments));
    modelTester_ = TestModelOf(*window_);
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get())) { // input needs the shown window
        qWarning("the main window was not exposed");
    }
    return *window_;
}

DataFolder::DataFolder(const std::string& bytes) {
    if (!dir_.isValid()) {
        throw std::runtime_error("no temporary folder");
    }
    write(bytes);
}

std::filesystem::path DataFolder::file() const {
    return std::filesystem::path(dir_.path().toStdString()) / "Tavorin.txt";
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string DataFolder::read() const {
    return ReadBytes(file());
}

void DataFolder::write(const std::string& bytes) const {
    // Binary mode keeps CR LF as given. A failed open or write raises nothing here, for instance
    // while the folder is removed.
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << bytes;
}

void DataFolder::removeFolder() {
    std::filesystem::remove_all(file().parent_path());
}

// The path is the same as before, but the data file is gone until something writes it again.
void DataFolder::restoreFolder() {
    std::filesystem::create_directories(file().parent_path());
}

DialogDriver::DialogDriver(std::function<void(Tfrm_edit&)> act)
    : DialogDriver([]() -> QDialog* { return frm_edit; },
                   [act = std::move(act)](QDialog& dialog) {
                       if (act) {
                           act(static_cast<Tfrm_edit&>(dialog));
                       }
                   }) {}

DialogDriver::DialogDriver(std::function<QDialog*()> find, std::function<void(QDialog&)> act)
    : find_(std::move(find)), act_(std::move(act)) {
    connect(&timer_, &QTimer::timeout, this, &DialogDriver::poll);
    // A zero interval fires whenever an event loop is idle, including the nested loop of a modal
    // dialog.
    timer_.start(0);
}

void DialogDriver::poll() {
    QDialog* dialog = find_();
    // `act_` may run an event loop that fires this timer again; `acting_` makes that inner poll
    // return before it counts or closes the dialog being worked on.
    if (acting_ || dialog == nullptr || !dialog->isVisible()) {
        return;
    }
    // Every opening is closed before the next poll, so each sighting is a new one.
    if (++openings_ == 1) {
        acting_ = true;
        act_(*dialog);
        acting_ = false;
    }
    // `dialog` is used again here, so `act_` may close it but must not delete it.
    if (dialog->isVisible()) {
        dialog->done(QDialog::Rejected); // the event dialog's Cancel
    }
}

QWindow* TopLevelOf(const QWidget* widget) {
    QWindow* window = widget->window()->windowHandle();
    if (window == nullptr || !window->isVisible()) {
        throw std::logic_error("input for a window that is not shown: " +
                               widget->window()->objectName().toStdString());
    }
    return window;
}

void Key(const QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(TopLevelOf(window), key, modifiers);
}

void Keys(const QWidget* window, const QKeySequence& keys) {
    QTest::keySequence(TopLevelOf(window), keys);
}

void Type(const QWidget* window, const QString& text) {
    QWindow* target = TopLevelOf(window);
    for (const QChar c : text) {
        // The key code a keyboard layout gives: the upper-case character.
        const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, target, key, QString(c), Qt::NoModifier);
    }
}

namespace {

// (-1, -1) stands for the centre. A 100 by 20 widget at (200, 50) in its window has its centre at
// (49, 9), which becomes (249, 59), since the event goes to the window and not the widget.
QPoint InWindow(const QWidget* widget, QPoint at) {
    if (at == QPoint(-1, -1)) {
        at = widget->rect().center();
    }
    return widget->mapTo(widget->window(), at);
}

} // namespace

void Click(const QWidget* widget, Qt::MouseButton button, QPoint at) {
    QTest::mouseClick(TopLevelOf(widget), button, Qt::NoModifier, InWindow(widget, at));
}

void DoubleClick(const QWidget* widget, QPoint at) {
    QTest::mouseDClick(TopLevelOf(widget), Qt::LeftButton, Qt::NoModifier, InWindow(widget, at));
}

void CloseBox(const QWidget* window) {
    TopLevelOf(window)->close(); // the close request a window manager sends
}

bool SwitchTo(QWidget& window) {
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

void FocusField(QWidget* field) {
    // With the mouse reason a line edit doesn't select its whole text, as it would when reached by
    // Tab.
    field->setFocus(Qt::MouseFocusReason);
}

QAbstractButton* ButtonCalled(const QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons()) {
        // The match is exact, including any "&" that marks a shortcut letter.
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

bool EscAndCloseBoxLeaveItOpen(QMessageBox& box) {
    Key(&box, Qt::Key_Escape);
    // Returning here also keeps CloseBox from throwing on a box that Esc has already hidden.
    if (!box.isVisible()) {
        return false;
    }
    CloseBox(&box);
    return box.isVisible();
}

void PrepareApplication() {
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tavorin"));
    MessageBox::setScripted(true);
}

QStringList SpokenNames(QWidget* widget) {
    QStringList names;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (accessible == nullptr) {
        return names;
    }
    // The widget's own name comes first, even when empty, then its labels' names.
    names << accessible->text(QAccessible::Name);
    for (const auto& [label, relation] : accessible->relations(QAccessible::Label)) {
        names << label->text(QAccessible::Name);
    }
    return names;
}

} // namespace tavorin::ui::test
