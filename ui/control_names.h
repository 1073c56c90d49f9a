#pragma once
// Every control carries its program name as object name (for tests and
// tools) and a spoken name for screen readers where its own text is not one.

#include <QWidget>
#include <initializer_list>

namespace tavorin::ui {

struct ControlName {
    QObject* control;
    const char* objectName;
    const char* accessibleName = nullptr; // UTF-8; none when the control's text says it
};

inline void NameControls(std::initializer_list<ControlName> names) {
    for (const ControlName& name : names) {
        name.control->setObjectName(QString::fromLatin1(name.objectName));
        if (auto* widget = qobject_cast<QWidget*>(name.control); widget && name.accessibleName) {
            widget->setAccessibleName(QString::fromUtf8(name.accessibleName));
        }
    }
}

} // namespace tavorin::ui
