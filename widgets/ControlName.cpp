/*
 * Gives a widget its object name and keeps its dialog template number as the "controlId" dynamic
 * property.
 */
#include "widgets/ControlName.h"

#include <QWidget>

namespace korva {

void NameControl(QWidget* widget, const QString& name, int controlId) {
    widget->setObjectName(name);
    widget->setProperty("controlId", controlId);
}

void NameControl(QWidget* widget, const char* name, int controlId) {
    // C-string names are read as Latin-1.
    NameControl(widget, QString::fromLatin1(name), controlId);
}

}  // namespace korva
