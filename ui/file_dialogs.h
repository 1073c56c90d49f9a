#pragma once
// Every file the user picks goes through here: the standard open and save
// dialogs. Both open in the folder last picked from (the user's home folder
// at first). Tests switch on the scripted mode, queue the answers (a path or
// a cancel) and read back what would have been shown.

#include <QString>
#include <vector>

class QWidget;

namespace tavorin::ui {

class FileDialogs {
public:
    enum class Kind { Open, Save };
    struct Shown {
        Kind kind;
        QString title;
        QString filter;
        QString suggestedName; // Save only
    };

    // An existing file's path; empty when the user cancelled.
    static QString openFile(QWidget* parent, const QString& title, const QString& filter);
    // The path to write, ending in the filter's first extension when the user
    // gave none ("iCalendar (*.ics)": "plan" becomes "plan.ics"); the dialog
    // asks before an existing file is replaced. Empty when the user cancelled.
    static QString saveFile(QWidget* parent, const QString& title, const QString& filter,
                            const QString& suggestedName);

    // Scripted mode for tests: no dialog is shown, each one is recorded and
    // takes the next queued answer (a cancel once the queue is empty).
    static void setScripted(bool scripted);
    static void queuePath(const QString& path);
    static void queueCancel();
    static const std::vector<Shown>& shown();
};

// The first extension of a file filter ("Text (*.txt *.text)" gives "txt"),
// empty when it names none.
QString FirstExtensionOf(const QString& filter);
// `path` with "." + `extension` appended when its file name has no extension.
QString WithDefaultExtension(const QString& path, const QString& extension);

} // namespace tavorin::ui
