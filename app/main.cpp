// The program unit Tavorin: one copy per executable name, then the two windows
// and the loop until the main window closes.

#include "app/instance_guard.h"
#include "app/startup.h"
#include "model/file/data_file.h"
#include "model/view/document.h"
#include "model/view/read_ahead.h"
#include "resources/icons.h"
#include "ui/edit.h"
#include "ui/hol.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <csignal>

using namespace tavorin::app;

namespace {

// A later copy waits no longer than this for the running one to take the message.
constexpr std::chrono::milliseconds kWakeTimeout{1000};

void InstallQtTranslation(QApplication& app, QTranslator& translator) {
    if (translator.load(QStringLiteral("qtbase_ru"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app.installTranslator(&translator);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Writing past a file-size limit must fail as a write error, not kill us.
    std::signal(SIGXFSZ, SIG_IGN);

    const std::filesystem::path executable = tavorin::ExecutablePath(argc > 0 ? argv[0] : nullptr);
    const QString instanceName = InstanceName(executable);
    const InstancePaths paths = InstancePathsFor(RuntimeFolder(), instanceName);
    const InstanceLock lock(paths.lockFile);
    if (lock.anotherCopyRuns()) {
        // This copy ends either way, and well: the running one holds the file.
        // One that did not take the message in time is still starting, and
        // its window comes up by itself.
        static_cast<void>(WakeRunningCopy(paths.channel, kWakeTimeout));
        return 0;
    }

    // The document outlives every window that shows it. Its file is read on
    // the other core while Qt starts; the main window's first load takes it.
    tavorin::Document document(tavorin::DataFileFor(executable));
    tavorin::ReadAhead readAhead(document.file());

    // Qt sees only the program name: the one argument the program takes is the
    // month, and words like -reverse must not restyle the windows.
    char fallbackName[] = "Tavorin";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 ? argv[0] : fallbackName, nullptr};
    QApplication app(qtArgc, qtArgv);
    // The name, not the display name: a display name would be appended to every
    // window caption.
    QApplication::setApplicationName(ApplicationTitle(instanceName));
    QApplication::setWindowIcon(tavorin::AppIcon());
    QApplication::setDesktopFileName(QStringLiteral("tavorin")); // the menu entry's name
    QTranslator qtTranslation;
    InstallQtTranslation(app, qtTranslation);
    ActivationListener listener(paths.channel);

    frm_hol = new Tfrm_hol(document, ArgumentsAfterProgramName(argc, argv), &readAhead);
    const QPointer<Tfrm_hol> mainWindow = frm_hol;
    CentreOnScreen(*frm_hol);
    frm_hol->show();
    frm_edit = new Tfrm_edit(frm_hol);
    listener.setHandler([] {
        if (frm_hol != nullptr) {
            frm_hol->bringToFront();
        }
    });

    const int exitCode = QApplication::exec();
    delete mainWindow;
    frm_hol = nullptr;
    frm_edit = nullptr;
    return exitCode;
}
