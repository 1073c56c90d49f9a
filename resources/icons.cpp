#include "icons.h"

#include <QString>

namespace tavorin {

QIcon ThemedIcon(const char* freedesktopName) {
    const QString name = QString::fromLatin1(freedesktopName);
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/%1.png").arg(name)));
}

} // namespace tavorin
