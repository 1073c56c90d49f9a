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

Script& CurrentScript() {
    static Script instance;
    return instance;
}

// Where the next dialog opens: the folder of the last file picked.
QString& LastFolder() {
    static QString folder = QDir::homePath();
    return folder;
}

QString ScriptedAnswer(const FileDialogs::Shown& shown) {
    CurrentScript().shown.push_back(shown);
    if (CurrentScript().answers.empty()) {
        return {};
    }
    const std::optional<QString> answer = CurrentScript().answers.front();
    CurrentScript().answers.pop_front();
    return answer.value_or(QString());
}

QString RunDialog(QWidget* parent, const FileDialogs::Shown& shown) {
    QFileDialog dialog(parent, shown.title, LastFolder(), shown.filter);
    if (shown.kind == FileDialogs::Kind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().front();
}

QString Pick(QWidget* parent, const FileDialogs::Shown& shown) {
    const QString path = CurrentScript().on ? ScriptedAnswer(shown) : RunDialog(parent, shown);
    if (!path.isEmpty()) {
        LastFolder() = QFileInfo(path).absolutePath();
    }
    return path;
}

} // namespace

QString FileDialogs::openFile(QWidget* parent, const QString& title, const QString& filter) {
    return Pick(parent, {Kind::Open, title, filter, {}});
}

QString FileDialogs::saveFile(QWidget* parent, const QString& title, const QString& filter,
                              const QString& suggestedName) {
    const QString path = Pick(parent, {Kind::Save, title, filter, suggestedName});
    // A platform's own dialog may ignore the default suffix.
    return path.isEmpty() ? path : WithDefaultExtension(path, FirstExtensionOf(filter));
}

void FileDialogs::setScripted(bool on) {
    CurrentScript().on = on;
    CurrentScript().answers.clear();
    CurrentScript().shown.clear();
}

void FileDialogs::queuePath(const QString& path) {
    CurrentScript().answers.emplace_back(path);
}

void FileDialogs::queueCancel() {
    CurrentScript().answers.emplace_back(std::nullopt);
}

const std::vector<FileDialogs::Shown>& FileDialogs::shown() {
    return CurrentScript().shown;
}

QString FirstExtensionOf(const QString& filter) {
    static const QRegularExpression pattern(QStringLiteral(R"(\*\.([^\s;()*]+))"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString WithDefaultExtension(const QString& path, const QString& extension) {
    if (extension.isEmpty() || !QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    return path + QLatin1Char('.') + extension;
}

} // namespace tavorin::ui
