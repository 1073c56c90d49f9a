#pragma once
// The small pieces of the start-up sequence that do not need the windows.

#include <QStringList>
#include <filesystem>

class QWidget;

namespace tavorin::app {

// The running executable's full path, from the kernel's link rather than the
// current directory; argv[0] made absolute only when the link cannot be read.
std::filesystem::path ExecutablePath(const char* argv0);

// The data file lives beside the executable.
std::filesystem::path DataFileFor(const std::filesystem::path& executable);

// The command-line arguments after the program name, as given.
QStringList ArgumentsAfterProgramName(int argc, char** argv);

// Moves a top-level window, not yet shown, to the middle of the primary screen.
void CentreOnScreen(QWidget& window);

} // namespace tavorin::app
