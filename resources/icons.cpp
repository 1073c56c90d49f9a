#include "icons.h"

#include <QString>

namespace tavorin {

QIcon ThemedIcon(const char* freedesktopName) {
    const QString name = QString::fromLatin1(freedesktopName);
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/%1.png").arg(name)));
}

QIcon AppIcon() {
    QIcon bundled;
    for (const int size : {16, 32, 48})
        bundled.addFile(QStringLiteral(":/icons/tavorin-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("tavorin"), bundled);
}

} // namespace tavorin
