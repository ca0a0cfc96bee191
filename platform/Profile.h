#pragma once
// The one stored setting: the COM port last chosen. On Linux an INI file under
// $XDG_CONFIG_HOME/Lumivex/, group "Settings", key "COM-Port".

#include <QString>

namespace korva {

// The stored port name, or an empty text when none is stored or it cannot be read.
QString ReadPortName();
void WritePortName(const QString& name);

}  // namespace korva
