#pragma once
// Shared by the window tests: a data folder with its own Tavorin.txt,
// Windows-1251 texts, and a driver for the modal event dialog.

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

class QWidget;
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

// Types the text key by key, any characters (QTest::keyClicks takes Latin-1 only).
void Type(QWidget* widget, const QString& text);

// What a screen reader can say for the widget: its accessible name and the
// names of the labels that label it (a combo box's name is its current entry).
QStringList SpokenNames(QWidget* widget);

// Sets the application's title and scripts every message box.
void PrepareApplication();

} // namespace tavorin::ui::test
