#pragma once
// The flat buttons with a 16 x 16 picture beside their caption.

#include <QRect>
#include <QString>

class QToolButton;
class QWidget;

namespace tavorin::ui {

// `icon` is a freedesktop icon name (see ThemedIcon).
QToolButton* MakePictureButton(QWidget* parent, const QString& caption, const char* icon,
                               QRect geometry);

} // namespace tavorin::ui
