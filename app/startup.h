#pragma once
// The small pieces of the start-up sequence that do not need the windows.

#include <QStringList>

class QWidget;

namespace tavorin::app {

// The command-line arguments after the program name, as given.
QStringList ArgumentsAfterProgramName(int argc, char** argv);

// Moves a top-level window, not yet shown, to the middle of the primary screen.
void CentreOnScreen(QWidget& window);

} // namespace tavorin::app
