#include "ui/label_fit.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

namespace tavorin::ui {

void FitLabel(QLabel* label, int room) {
    QFont font = label->font();
    const auto width = [&] { return QFontMetrics(font).horizontalAdvance(label->text()); };
    // Hinting makes the width only roughly proportional to the stretch.
    for (int stretch = 100 * room / std::max(width(), 1); width() > room && stretch >= 50;
         --stretch) {
        font.setStretch(std::min(stretch, 100));
    }
    label->setFont(font);
    label->adjustSize();
}

} // namespace tavorin::ui
