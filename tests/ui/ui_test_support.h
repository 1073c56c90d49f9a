#pragma once
// Shared by the window tests: a data folder with its own Tavorin.txt,
// Windows-1251 texts, and a driver for the modal event dialog.

#include <QObject>
#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

class QKeySequence;
class QWidget;
class QWindow;
class Tfrm_edit;

namespace tavorin::ui::test {

// Windows-1251 bytes of a UTF-8 text (the tests' sources are UTF-8).
std::string Cp1251(const std::string& utf8);
// The lines joined with CR LF after each, as Windows-1251 bytes.
std::string FileText(std::initializer_list<const char*> utf8Lines);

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

// Acts on the modal event dialog whenever it opens: the first time `act`
// runs (fill the fields, click), every later opening is cancelled, and so is
// a dialog that `act` left open, so a test never hangs on a modal loop.
class DialogDriver : public QObject {
    Q_OBJECT
public:
    explicit DialogDriver(std::function<void(Tfrm_edit&)> act);
    int openings() const { return openings_; }

private:
    void poll();

    std::function<void(Tfrm_edit&)> act_;
    QTimer timer_;
    int openings_ = 0;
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
// Focuses `field` as a click into it would, without the click's side effects
// (a click on a drop-down list would open it).
void FocusField(QWidget* field);

// What a screen reader can say for the widget: its accessible name and the
// names of the labels that label it (a combo box's name is its current entry).
QStringList SpokenNames(QWidget* widget);

// Sets the application's title and scripts every message box.
void PrepareApplication();

} // namespace tavorin::ui::test
