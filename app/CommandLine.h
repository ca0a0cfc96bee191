#pragma once
// korva-control's command line: --help, --version, --port NAME (this run only, not stored),
// --head NAME=LINK (repeatable: the heads of this run),
// --log FILE (the Messages log appended to a file as it grows, for unattended runs) and
// --record FILE (a CSV row appended for each status report),
// --audit FILE (the audit trail of operator actions in FILE instead of the usual place),
// --alarm-command PROGRAM (run for every alarm raised and cleared) and
// --mqtt URL with --mqtt-prefix, --mqtt-ca, --mqtt-password-file (the heads' state on a broker).

#include <QString>
#include <QStringList>
#include <vector>

#include "head/HeadList.h"
#include "mqtt/MqttSetup.h"

namespace korva {

struct StartOptions {
    QString port;        // empty: the stored port
    QString logFile;     // empty: the log stays in its window
    QString recordFile;  // empty: the readings are kept for the Trends window only
    QString auditFile;   // empty: the audit trail in its usual place (audit/AuditTrail.h)
    // --head NAME=LINK, in the order given: the heads of this run (the stored ones otherwise).
    std::vector<HeadEntry> heads;
    QString alarmCommand;  // empty: the stored alarm command, if any
    // --mqtt and its companions, unchecked (the program checks them as it starts, like --log);
    // no URL: the settings' [MQTT] group, if any.
    MqttChoice mqtt;
};

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    StartOptions options;
    // For Help and Version the text for stdout; for Error the message for stderr.
    QString text;
    // The only fault was the toolkit's own options (-platform, -style, ...), which the
    // application object takes off the list; parse again once it exists.
    bool toolkitOptions = false;
};

// Reads `arguments` (the program's name first). Needs no application object, but the help text
// names the program only when one exists.
CommandLine ParseCommandLine(const QStringList& arguments);

// Prints the help, version or error text of `line` and returns the program's exit status
// (0 for help and version, 2 for an error).
int Answer(const CommandLine& line);

}  // namespace korva
