/*
 * Parses the program's arguments into a CommandLine whose action is Help, Version or Error, or
 * else carries the run options. Answer turns that result into output and an exit code.
 * ParseCommandLine registers every option and lets QCommandLineParser parse without exiting. It
 * then returns early for a parse failure, help, version and stray positional arguments. Finally it
 * copies the option values and checks their combinations in a fixed order, so only the first
 * problem found is reported. On a parse failure it also notes whether every unknown option is one
 * the toolkit itself consumes.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

#include "app/ControlApp.h"
#include "session/TransportRegistry.h"

namespace korva {

namespace {
// Options the toolkit's application object takes off the command line itself.
bool IsToolkitOption(const QString& name) {
    // A function-local static, built once, that lists the option names the toolkit's application
    // object takes off the command line itself.
    static const QStringList kNames{QStringLiteral("platform"),
                                    QStringLiteral("platformpluginpath"),
                                    QStringLiteral("platformtheme"),
                                    QStringLiteral("plugin"),
                                    QStringLiteral("qwindowgeometry"),
                                    QStringLiteral("qwindowicon"),
                                    QStringLiteral("qwindowtitle"),
                                    QStringLiteral("reverse"),
                                    QStringLiteral("session"),
                                    QStringLiteral("display"),
                                    QStringLiteral("geometry"),
                                    QStringLiteral("style"),
                                    QStringLiteral("stylesheet"),
                                    QStringLiteral("widgetcount"),
                                    QStringLiteral("nograb"),
                                    QStringLiteral("dograb"),
                                    QStringLiteral("sync"),
                                    QStringLiteral("name"),
                                    QStringLiteral("title"),
                                    QStringLiteral("qmljsdebugger")};
    return kNames.contains(name);
}
}  // namespace

namespace {
// The --head values read into `heads`; the reason when one is malformed or the list cannot run.
QString HeadsOption(const QStringList& values, std::vector<HeadEntry>& heads) {
    // The first malformed value stops the loop and returns its message; entries parsed before it
    // stay in heads.
    for (const QString& value : values) {
        HeadEntry entry;
        if (!ParseHeadOption(value.toLocal8Bit().toStdString(), entry))
            return QStringLiteral("--head needs NAME=LINK, not '%1'.").arg(value);
        heads.push_back(entry);
    }
    // The list is checked as a whole against the standard transport registry. An empty problem
    // means it can run, and the function returns an empty QString.
    const std::string problem = HeadListProblem(heads, MakeStandardRegistry());
    return problem.empty() ? QString()
                           : QStringLiteral("--head: %1.").arg(QString::fromStdString(problem));
}
}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // "-platform offscreen" is one option, as the toolkit reads it, not eight letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Control panel for the KORVA laser projection head on a serial line."));
    // The built-in help and version options are kept, so isSet can test them after parsing.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Use the serial port NAME (COM1 ... COM8, a device such as /dev/ttyUSB0, "
                       "Remote, or relay:REMOTE_IP[/CLIENT_IP] for a head behind a relay) for "
                       "this run, without storing it as the port to use next time."),
        QStringLiteral("NAME"));
    const QCommandLineOption log(
        QStringLiteral("log"),
        QStringLiteral("Append every line of the Messages log to FILE as it is written, with "
                       "its time stamp."),
        QStringLiteral("FILE"));
    const QCommandLineOption record(
        QStringLiteral("record"),
        QStringLiteral("Append a row to the CSV file FILE for every status report as it arrives: "
                       "time,mode,power_w,diode_current_a,diode_temp_c,heat_sink_c,nlo_c."),
        QStringLiteral("FILE"));
    const QCommandLineOption head(
        QStringLiteral("head"),
        QStringLiteral("Run the head NAME on LINK (a port name, a device path or "
                       "relay:REMOTE_IP[/CLIENT_IP]) in this run, without storing it; repeat for "
                       "several heads, which the Heads window shows side by side."),
        QStringLiteral("NAME=LINK"));
    const QCommandLineOption audit(
        QStringLiteral("audit"),
        QStringLiteral("Append the audit trail (a JSON line for every operator action and alarm) "
                       "to FILE instead of $XDG_STATE_HOME/korva/audit.jsonl."),
        QStringLiteral("FILE"));
    const QCommandLineOption alarmCommand(
        QStringLiteral("alarm-command"),
        QStringLiteral("Run PROGRAM (no shell) for every alarm raised and cleared, with the "
                       "arguments raised|cleared, the head's name, the alarm's text and its ISO "
                       "8601 time, and the same in KORVA_ALARM_EVENT, KORVA_ALARM_HEAD, "
                       "KORVA_ALARM_TEXT and KORVA_ALARM_TIME; instead of the stored one."),
        QStringLiteral("PROGRAM"));
    parser.addOption(port);
    parser.addOption(head);
    parser.addOption(log);
    parser.addOption(record);
    parser.addOption(audit);
    parser.addOption(alarmCommand);
    const QCommandLineOption mqtt(
        QStringLiteral("mqtt"),
        QStringLiteral("Publish the heads' state, alarms and the panel's presence to the MQTT "
                       "broker at URL: mqtt://[USER@]HOST[:PORT] or mqtts://... (TLS)."),
        QStringLiteral("URL"));
    const QCommandLineOption mqttPrefix(
        QStringLiteral("mqtt-prefix"),
        QStringLiteral("The topics' prefix on the broker (default korva/HOSTNAME)."),
        QStringLiteral("PREFIX"));
    const QCommandLineOption mqttCa(
        QStringLiteral("mqtt-ca"),
        QStringLiteral("Trust the certificate authority in FILE for mqtts:// (default: the "
                       "system's)."),
        QStringLiteral("FILE"));
    const QCommandLineOption mqttPassword(
        QStringLiteral("mqtt-password-file"),
        QStringLiteral("Read the broker password from the first line of FILE (or set "
                       "KORVA_MQTT_PASSWORD)."),
        QStringLiteral("FILE"));
    parser.addOptions({mqtt, mqttPrefix, mqttCa, mqttPassword});

    CommandLine line;
    // parse, unlike process, neither prints nor exits, so every outcome comes back to the caller
    // as a CommandLine.
    if (!parser.parse(arguments)) {
        line.action = CommandLine::Action::Error;
        line.text = parser.errorText();
        const QStringList unknown = parser.unknownOptionNames();
        // toolkitOptions is true only when there is at least one unknown name and all of them are
        // toolkit names. "-platform offscreen" gives true; adding "--bogus" gives false; a failure
        // with no unknown names also gives false.
        line.toolkitOptions =
            !unknown.isEmpty() && std::all_of(unknown.begin(), unknown.end(), IsToolkitOption);
        return line;
    }
    // Help is checked before version, so giving both prints the help.
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::Help;
        line.text = parser.helpText();
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
        line.text = QStringLiteral("%1 %2\n").arg(QLatin1String(CControlApp::kApplicationName),
                                                  QLatin1String(CControlApp::kVersion));
        return line;
    }
    // The program takes no positional arguments; only the first stray one is named.
    if (!parser.positionalArguments().isEmpty()) {
        line.action = CommandLine::Action::Error;
        line.text =
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
        return line;
    }
    line.options.port = parser.value(port);
    line.options.logFile = parser.value(log);
    line.options.recordFile = parser.value(record);
    line.options.auditFile = parser.value(audit);
    line.options.alarmCommand = parser.value(alarmCommand);
    // The URL and prefix are converted as UTF-8 by toStdString, while the two file names go
    // through the local 8-bit encoding.
    line.options.mqtt.url = parser.value(mqtt).toStdString();
    line.options.mqtt.prefix = parser.value(mqttPrefix).toStdString();
    line.options.mqtt.caFile = parser.value(mqttCa).toLocal8Bit().toStdString();
    line.options.mqtt.passwordFile = parser.value(mqttPassword).toLocal8Bit().toStdString();
    std::string relayProblem;
    RelaySpec relay;
    const std::string portSpec = line.options.port.toLocal8Bit().toStdString();
    // isSet is true for "--port=" even though its value is empty, which is the case caught here.
    if (parser.isSet(port) && line.options.port.isEmpty()) {
        line.action = CommandLine::Action::Error;
        line.text = QStringLiteral("--port needs a port name.");
    } else if (portSpec.rfind(kRelaySpecPrefix, 0) == 0 &&
               !ParseRelaySpec(portSpec, relay, &relayProblem)) {
        line.action = CommandLine::Action::Error;
        line.text = QStringLiteral("--port %1.").arg(QString::fromStdString(relayProblem));
    } else if (const QString heads = HeadsOption(parser.values(head), line.options.heads);
               !heads.isEmpty()) {
        line.action = CommandLine::Action::Error;
        line.text = heads;
    } else if (parser.isSet(port) && parser.isSet(head)) {
        line.action = CommandLine::Action::Error;
        line.text =
            QStringLiteral("--port and --head do not go together: name the port as a head.");
    } else if (line.options.heads.size() > 1 && (parser.isSet(log) || parser.isSet(record))) {
        line.action = CommandLine::Action::Error;
        line.text = QStringLiteral("--log and --record go with a single head.");
    } else if (parser.isSet(log) && line.options.logFile.isEmpty()) {
        line.action = CommandLine::Action::Error;
        line.text = QStringLiteral("--log needs a file name.");
    } else if (parser.isSet(record) && line.options.recordFile.isEmpty()) {
        line.action = CommandLine::Action::Error;
        line.text = QStringLiteral("--record needs a file name.");
    } else if (parser.isSet(audit) && line.options.auditFile.isEmpty()) {
        line.action = CommandLine::Action::Error;
        line.text = QStringLiteral("--audit needs a file name.");
    } else if (parser.isSet(alarmCommand) && line.options.alarmCommand.isEmpty()) {
        line.action = CommandLine::Action::Error;
        line.text = QStringLiteral("--alarm-command needs a program.");
    }
    return line;
}

// Help and version go to stdout with exit code 0, and errors go to stderr with exit code 2. Run
// prints nothing and returns 0, leaving the caller to start the program.
int Answer(const CommandLine& line) {
    switch (line.action) {
        case CommandLine::Action::Help:
        case CommandLine::Action::Version:
            std::fputs(qPrintable(line.text), stdout);
            return 0;
        case CommandLine::Action::Error:
            std::fprintf(stderr, "korva-control: %s\nTry 'korva-control --help'.\n",
                         qPrintable(line.text));
            return 2;
        case CommandLine::Action::Run:
            break;
    }
    // This is reached only for a value outside the listed actions.
    return 0;
}

}  // namespace korva
