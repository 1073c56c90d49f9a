#pragma once
#include <QIcon>

namespace tavorin {

// The desktop theme's icon of that freedesktop name, or our bundled 16 x 16
// picture of the same name when the theme has none.
QIcon ThemedIcon(const char* freedesktopName);

} // namespace tavorin
