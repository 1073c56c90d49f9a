#pragma once
#include <QIcon>

namespace tavorin {

// The desktop theme's icon of that freedesktop name, or our bundled 16 x 16
// picture of the same name when the theme has none.
QIcon ThemedIcon(const char* freedesktopName);

// The program's own icon (a calendar page) for the window and the taskbar:
// the theme's "tavorin" when a menu entry installed one, else the bundled sizes.
QIcon AppIcon();

} // namespace tavorin
