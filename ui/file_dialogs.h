#pragma once
// Every file the user picks goes through here: the standard open and save
// dialogs. Both open in the folder last picked from (the user's home folder
// at first). Tests switch on the scripted mode, queue the answers (a path or
// a cancel) and read back what would have been shown.

#include <QString>
#include <QStringList>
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

    // Existing files' paths, one or several picked at once; empty when the
    // user cancelled.
    static QStringList openFiles(QWidget* parent, const QString& title, const QString& filter);
    // The path to write, made to agree with the filter picked (one of
    // `filter`'s, the first at the start): a name without an extension, or
    // with one the filter does not name, gets the filter's first
    // ("iCalendar (*.ics)": "plan" and "plan.txt" become "plan.ics" and
    // "plan.txt.ics"), so that the name tells the format the filter asked
    // for. The dialog asks before an existing file is replaced. Empty when
    // the user cancelled.
    static QString saveFile(QWidget* parent, const QString& title, const QString& filter,
                            const QString& suggestedName);

    // Scripted mode for tests: no dialog is shown, each one is recorded and
    // takes the next queued answer (a cancel once the queue is empty): the
    // paths picked, and for a save the filter picked (empty: the first).
    static void setScripted(bool scripted);
    static void queuePath(const QString& path, const QString& filter = {});
    static void queuePaths(const QStringList& paths);
    static void queueCancel();
    static const std::vector<Shown>& shown();
};

// The first extension of a file filter ("Text (*.txt *.text)" gives "txt"),
// empty when it names none.
QString FirstExtensionOf(const QString& filter);
// `path` with "." + the filter's first extension appended unless its own
// is one the filter names (any letter case); unchanged for a filter without.
QString WithFilterExtension(const QString& path, const QString& filter);

} // namespace tavorin::ui
