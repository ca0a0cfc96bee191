#pragma once
// Names a control for whoever reads a test or walks the window with an accessibility tool
// ("beamStop.reset": the page or dialog, then the control); its number from the dialog template
// stays with it as the "controlId" property.

#include <QString>

class QWidget;

namespace korva {

void NameControl(QWidget* widget, const QString& name, int controlId);
void NameControl(QWidget* widget, const char* name, int controlId);

}  // namespace korva
