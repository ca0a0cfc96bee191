#pragma once
// The one stored setting: the COM port last chosen. On Linux an INI file under
// $XDG_CONFIG_HOME/Lumivex/, group "Settings", key "COM-Port".

#include <QList>
#include <QString>

namespace korva {

// The stored port name, or an empty text when none is stored or it cannot be read.
QString ReadPortName();
void WritePortName(const QString& name);

// The heads kept in the settings (group "Heads": one key a head, its name, whose value is its
// link), in the order of their names; and the same written back, replacing the group.
struct StoredHead {
    QString name;
    QString link;
};
QList<StoredHead> ReadHeads();
void WriteHeads(const QList<StoredHead>& heads);

}  // namespace korva
