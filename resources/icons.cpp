/*
 * Fills a QIcon from PNG resources and passes it to QIcon::fromTheme as the fallback for a name
 * the desktop theme lacks.
 */
#include "resources/icons.h"

#include <QFile>
#include <QString>

namespace tavorin {

QIcon ThemedIcon(const char* freedesktopName) {
    const QString name = QString::fromLatin1(freedesktopName);
    QIcon bundled;
    const QString small = QStringLiteral(":/icons/%1.png").arg(name);
    // A name without a bundled picture leaves the fallback an empty icon, with no paths to absent
    // files in it.
    if (QFile::exists(small)) {
        bundled.addFile(small, QSize(16, 16));
        // Drawn again at 32 x 32 for screens scaled to 200 %.
        bundled.addFile(QStringLiteral(":/icons/%1@2x.png").arg(name), QSize(32, 32));
    }
    return QIcon::fromTheme(name, bundled);
}

QIcon AppIcon() {
    QIcon bundled;
    for (const int size : {16, 32, 48}) {
        bundled.addFile(QStringLiteral(":/icons/tavorin-%1.png").arg(size), QSize(size, size));
    }
    return QIcon::fromTheme(QStringLiteral("tavorin"), bundled);
}

} // namespace tavorin
