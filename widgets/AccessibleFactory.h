#pragma once
// Tells Qt's accessibility which interface presents one of the panel's own drawn controls, once
// per control class, the first time such a control is made.

#include <QAccessible>
#include <QLatin1String>
#include <QObject>
#include <QWidget>

namespace korva {

template <typename Widget, typename Interface>
void RegisterAccessible() {
    static const bool registered = [] {
        QAccessible::installFactory(
            [](const QString& className, QObject* object) -> QAccessibleInterface* {
                if (className == QLatin1String(Widget::staticMetaObject.className()) &&
                    object->isWidgetType())
                    return new Interface(static_cast<QWidget*>(object));
                return nullptr;
            });
        return true;
    }();
    (void)registered;
}

}  // namespace korva
