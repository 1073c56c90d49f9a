/*
 * Builds a tool button that its parent owns and deletes. Since the button is placed by an explicit
 * rectangle in the parent's coordinates, callers choose sizes that fit icon and caption.
 */
#include "ui/picture_button.h"

#include "resources/icons.h"

#include <QToolButton>

namespace tavorin::ui {

QToolButton* MakePictureButton(QWidget* parent, const QString& caption, const char* icon,
                               QRect geometry) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setIcon(ThemedIcon(icon));
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus); // flat picture buttons never take the focus
    button->setGeometry(geometry);
    return button;
}

} // namespace tavorin::ui
