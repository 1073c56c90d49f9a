/*
 * Gets file paths from the user, or from a queue of prepared answers when scripted. Both public
 * calls describe the dialog in a Shown and hand it to pick(), which chooses between the real
 * dialog and the script and remembers the folder. An empty path means a cancel all the way
 * through. The script and the folder are shared by the whole program.
 */
#include "ui/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <deque>
#include <optional>

namespace tavorin::ui {
namespace {

struct Script {
    bool on = false;
    std::deque<std::optional<QString>> answers; // none: a cancel
    std::vector<FileDialogs::Shown> shown;
};

Script& script() {
    static Script instance;
    return instance;
}

// Where the next dialog opens: the folder of the last file picked.
QString& lastFolder() {
    static QString folder = QDir::homePath();
    return folder;
}

QString scriptedAnswer(const FileDialogs::Shown& shown) {
    script().shown.push_back(shown);
    if (script().answers.empty()) {
        return {};
    }
    // Copied out before pop_front destroys the queued entry. A queued cancel then becomes an empty
    // path, just as an exhausted queue does.
    const std::optional<QString> answer = script().answers.front();
    script().answers.pop_front();
    return answer.value_or(QString());
}

QString runDialog(QWidget* parent, const FileDialogs::Shown& shown) {
    QFileDialog dialog(parent, shown.title, lastFolder(), shown.filter);
    if (shown.kind == FileDialogs::Kind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Lets the dialog ask about the name the file will really have: the
        // extension of the format picked.
        dialog.setDefaultSuffix(FirstExtensionOf(shown.filter));
        // The suffix set above fits the first format only; picking another one in the dialog has
        // to replace it.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& filter) {
                             dialog.setDefaultSuffix(FirstExtensionOf(filter));
                         });
        dialog.selectFile(shown.suggestedName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().front();
}

QString pick(QWidget* parent, const FileDialogs::Shown& shown) {
    const QString path = script().on ? scriptedAnswer(shown) : runDialog(parent, shown);
    if (!path.isEmpty()) {
        // Scripted answers move the folder too, while a cancel leaves it as it was.
        lastFolder() = QFileInfo(path).absolutePath();
    }
    return path;
}

} // namespace

QString FileDialogs::openFile(QWidget* parent, const QString& title, const QString& filter) {
    return pick(parent, {Kind::Open, title, filter, {}});
}

QString FileDialogs::saveFile(QWidget* parent, const QString& title, const QString& filter,
                              const QString& suggestedName) {
    const QString path = pick(parent, {Kind::Save, title, filter, suggestedName});
    // A platform's own dialog may ignore the default suffix.
    return path.isEmpty() ? path : WithDefaultExtension(path, FirstExtensionOf(filter));
}

void FileDialogs::setScripted(bool on) {
    script().on = on;
    // Cleared when switching on and when switching off, so no answers or records carry over from
    // one test to the next.
    script().answers.clear();
    script().shown.clear();
}

void FileDialogs::queuePath(const QString& path) {
    script().answers.emplace_back(path);
}

void FileDialogs::queueCancel() {
    script().answers.emplace_back(std::nullopt);
}

const std::vector<FileDialogs::Shown>& FileDialogs::shown() {
    // A reference to the live record: later dialogs add to it and setScripted empties it.
    return script().shown;
}

QString FirstExtensionOf(const QString& filter) {
    // Takes what follows the first "*." up to a space, semicolon, bracket or star. "All (*.*)"
    // therefore has no match and gives an empty extension, which leaves the path unchanged in
    // WithDefaultExtension.
    static const QRegularExpression pattern(QStringLiteral(R"(\*\.([^\s;()*]+))"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString WithDefaultExtension(const QString& path, const QString& extension) {
    // The suffix is whatever follows the last dot of the file name, known format or not: "plan.v2"
    // is returned as it is. Dots in folder names do not count.
    if (extension.isEmpty() || !QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    return path + QLatin1Char('.') + extension;
}

} // namespace tavorin::ui
