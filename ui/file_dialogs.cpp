#include "ui/file_dialogs.h"

#include "ui/message_box.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <deque>

namespace tavorin::ui {
namespace {

// The extensions a filter names ("CSV (*.csv *.txt)": csv, txt).
QStringList ExtensionsOf(const QString& filter) {
    static const QRegularExpression pattern(QStringLiteral(R"(\*\.([^\s;()*]+))"));
    QStringList extensions;
    for (auto match = pattern.globalMatch(filter); match.hasNext();) {
        extensions << match.next().captured(1);
    }
    return extensions;
}

// What a dialog gave: the paths picked and, for a save, the filter picked.
struct Answer {
    QStringList paths; // empty: a cancel
    QString filter;
};

struct Script {
    bool on = false;
    std::deque<Answer> answers;
    std::vector<FileDialogs::Shown> shown;
};

Script& CurrentScript() {
    static Script instance;
    return instance;
}

// Where the next dialog opens: the folder of the last file picked.
QString& LastFolder() {
    static QString folder = QDir::homePath();
    return folder;
}

Answer ScriptedAnswer(const FileDialogs::Shown& shown) {
    CurrentScript().shown.push_back(shown);
    if (CurrentScript().answers.empty()) {
        return {};
    }
    Answer answer = CurrentScript().answers.front();
    CurrentScript().answers.pop_front();
    return answer;
}

Answer RunDialog(QWidget* parent, const FileDialogs::Shown& shown) {
    QFileDialog dialog(parent, shown.title, LastFolder(), shown.filter);
    if (shown.kind == FileDialogs::Kind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Lets the dialog ask about the name the file will really have: the
        // extension of the format picked.
        dialog.setDefaultSuffix(FirstExtensionOf(shown.filter));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& filter) {
                             dialog.setDefaultSuffix(FirstExtensionOf(filter));
                         });
        dialog.selectFile(shown.suggestedName);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return {dialog.selectedFiles(), dialog.selectedNameFilter()};
}

Answer Pick(QWidget* parent, const FileDialogs::Shown& shown) {
    Answer answer = CurrentScript().on ? ScriptedAnswer(shown) : RunDialog(parent, shown);
    if (!answer.paths.isEmpty()) {
        LastFolder() = QFileInfo(answer.paths.front()).absolutePath();
    }
    if (answer.filter.isEmpty()) {
        answer.filter = shown.filter.section(QStringLiteral(";;"), 0, 0);
    }
    return answer;
}

} // namespace

QStringList FileDialogs::openFiles(QWidget* parent, const QString& title, const QString& filter) {
    return Pick(parent, {Kind::Open, title, filter, {}}).paths;
}

QString FileDialogs::saveFile(QWidget* parent, const QString& title, const QString& filter,
                              const QString& suggestedName) {
    const Answer answer = Pick(parent, {Kind::Save, title, filter, suggestedName});
    if (answer.paths.isEmpty()) {
        return {};
    }
    // A platform's own dialog may ignore the default suffix, and none adds
    // it to a name that has another: the name is made to agree here, and a
    // file of the new name is not replaced unasked.
    const QString& picked = answer.paths.front();
    const QString path = WithFilterExtension(picked, answer.filter);
    if (path != picked && QFileInfo::exists(path) &&
        !MessageBox::confirm(
            parent, title,
            QStringLiteral("Файл «%1» уже есть. Заменить его?").arg(QFileInfo(path).fileName()))) {
        return {};
    }
    return path;
}

void FileDialogs::setScripted(bool on) {
    CurrentScript().on = on;
    CurrentScript().answers.clear();
    CurrentScript().shown.clear();
}

void FileDialogs::queuePath(const QString& path, const QString& filter) {
    CurrentScript().answers.push_back({{path}, filter});
}

void FileDialogs::queuePaths(const QStringList& paths) {
    CurrentScript().answers.push_back({paths, {}});
}

void FileDialogs::queueCancel() {
    CurrentScript().answers.emplace_back();
}

const std::vector<FileDialogs::Shown>& FileDialogs::shown() {
    return CurrentScript().shown;
}

QString FirstExtensionOf(const QString& filter) {
    return ExtensionsOf(filter).value(0);
}

QString WithFilterExtension(const QString& path, const QString& filter) {
    const QStringList extensions = ExtensionsOf(filter);
    const QString suffix = QFileInfo(path).suffix();
    if (extensions.isEmpty() ||
        (!suffix.isEmpty() && extensions.contains(suffix, Qt::CaseInsensitive))) {
        return path;
    }
    return path + QLatin1Char('.') + extensions.front();
}

} // namespace tavorin::ui
