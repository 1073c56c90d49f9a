#pragma once
// Shared by the window tests: a data folder with its own Tavorin.txt,
// Windows-1251 texts, and drivers for the modal dialogs.

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QObject>
#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QAbstractButton;
class QAbstractItemModelTester;
class QKeySequence;
class QMessageBox;
class QWidget;
class QWindow;
class Tfrm_edit;
class Tfrm_hol;

namespace tavorin {
class Document;
}

namespace tavorin::ui::test {

// Windows-1251 bytes of a UTF-8 text (the tests' sources are UTF-8).
std::string Cp1251(const std::string& utf8);
// The lines joined with CR LF after each, as Windows-1251 bytes.
std::string FileText(std::initializer_list<const char*> utf8Lines);

// The whole file's bytes (empty when it cannot be read).
std::string ReadBytes(const std::filesystem::path& path);

class DataFolder {
public:
    explicit DataFolder(const std::string& bytes);
    std::filesystem::path file() const;
    std::string read() const;
    void write(const std::string& bytes) const;
    void removeFolder();  // makes the next save fail
    void restoreFolder(); // an empty folder again

private:
    QTemporaryDir dir_;
};

// Qt's model tester on the main list's model, failing the running test
// through Qt Test when a change is announced other than as it was made.
// Every window test that builds the main window attaches one (through
// MainWindowUnderTest, or itself); it must go before the window.
std::unique_ptr<QAbstractItemModelTester> TestModelOf(const Tfrm_hol& window);

// The main window over a data folder, shown as a user sees it, its list's
// model under Qt's tester, and closed at the end without a question about
// what the test left unsaved.
class MainWindowUnderTest {
public:
    explicit MainWindowUnderTest(const std::string& fileBytes);
    ~MainWindowUnderTest();
    MainWindowUnderTest(const MainWindowUnderTest&) = delete;
    MainWindowUnderTest& operator=(const MainWindowUnderTest&) = delete;

    // A fresh document and window (the window loads the file), shown.
    Tfrm_hol& open(QStringList arguments = {});
    Tfrm_hol* window() const { return window_.get(); }
    DataFolder& folder() { return folder_; }

private:
    DataFolder folder_;
    std::unique_ptr<tavorin::Document> document_; // outlives the window
    std::unique_ptr<Tfrm_hol> window_;
    std::unique_ptr<QAbstractItemModelTester> modelTester_; // goes before the window
};

// The list the main window tests start from: RUS by default, rows of RUS,
// ALL and BLR; kRusKeys are the keys shown for RUS, in order.
extern const std::string kSampleList;
extern const QStringList kRusKeys;

// The keys of the main list's rows, in display order.
QStringList KeysOf(const Tfrm_hol& window);
// The Save button's caption colour: red with unsaved changes, black when saved.
QColor SaveCaption(const Tfrm_hol& window);
inline const QColor kRed(255, 0, 0);
inline const QColor kBlack(0, 0, 0);
// The status bar's first panel for `count` rows.
QString RecordCount(int count);

// Acts on the modal event dialog whenever it opens: the first time `act`
// runs (fill the fields, click), every later opening is cancelled, and so is
// a dialog that `act` left open, so a test never hangs on a modal loop.
class DialogDriver : public QObject {
    Q_OBJECT
public:
    explicit DialogDriver(std::function<void(Tfrm_edit&)> act);
    // The same for any modal dialog: `find` gives it while it is open.
    DialogDriver(std::function<QDialog*()> find, std::function<void(QDialog&)> act);
    int openings() const { return openings_; }

private:
    void poll();

    std::function<QDialog*()> find_;
    std::function<void(QDialog&)> act_;
    QTimer timer_;
    int openings_ = 0;
    bool acting_ = false; // an event loop run by `act` must not cancel its dialog
};

// A DialogDriver for the modal dialog of class `Dialog` that is open.
template <class Dialog> class ModalDriver : public DialogDriver {
public:
    explicit ModalDriver(std::function<void(Dialog&)> act)
        : DialogDriver([] { return qobject_cast<Dialog*>(QApplication::activeModalWidget()); },
                       [act = std::move(act)](QDialog& dialog) {
                           if (act) {
                               act(static_cast<Dialog&>(dialog));
                           }
                       }) {}
};

// Real input. Keys and clicks enter through the window system's interface on
// a top-level window, as a keyboard and a mouse do: keys reach that window's
// focus widget (or its open drop-down or menu) after shortcuts and event
// filters have had them, and a click lands on whatever is at that point.
// Never send events to an inner widget: that path skips all of this.
QWindow* TopLevelOf(const QWidget* widget);
// A key pressed while `window` (any widget of it) is the window typed into.
void Key(const QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void Keys(const QWidget* window, const QKeySequence& keys);
// Types the text key by key, any characters (Cyrillic too).
void Type(const QWidget* window, const QString& text);
// A click at `at` in the widget's coordinates (its centre by default).
void Click(const QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = {-1, -1});
void DoubleClick(const QWidget* widget, QPoint at);
// The window's close box.
void CloseBox(const QWidget* window);
// The user turns back to a window (a click on its title bar), as a window
// manager does once a modal dialog closes; offscreen has none, and a window's
// shortcuts need it active. False when it did not become active.
bool SwitchTo(QWidget& window);
// Focuses `field` as a click into it would, without the click's side effects
// (a click on a drop-down list would open it).
void FocusField(QWidget* field);

// The box's button with this text; null when it has none.
QAbstractButton* ButtonCalled(const QMessageBox& box, const QString& text);
// What a user who means to leave a question without answering it tries: Esc,
// then the close box. True when the box is still open after both.
bool EscAndCloseBoxLeaveItOpen(QMessageBox& box);

// What a screen reader can say for the widget: its accessible name and the
// names of the labels that label it (a combo box's name is its current entry).
QStringList SpokenNames(QWidget* widget);

// Sets the application's title and scripts every message box.
void PrepareApplication();

} // namespace tavorin::ui::test
