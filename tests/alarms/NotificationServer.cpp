// A notification service of the tests' own, run on a private session bus
// (dbus-run-session -- korva-test-notification-server [--no-name | --no-answer]): it owns
// org.freedesktop.Notifications and prints every call it gets, one line each, so a test sees
// exactly what the panel asked for.
//   first line:  ready <pid> <bus address>
//   Notify       Notify\t<id>\t<app>\t<summary>\t<body>\t<urgency>
//   closing      CloseNotification\t<id>
// --no-name does not take the name (a bus without a notification service); --no-answer takes
// it and never answers a Notify (a hung service); --quiet prints the first line only (a
// benchmark that reads nothing would otherwise fill the pipe and stop the service).
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

namespace {

bool quiet = false;

void Print(const QString& line) {
    if (quiet && !line.startsWith(QStringLiteral("ready "))) return;
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class Notifications : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit Notifications(bool answer) : answer_(answer) {}

public slots:
    uint Notify(const QString& app, uint, const QString&, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int) {
        const uint id = next_++;
        Print(QStringLiteral("Notify\t%1\t%2\t%3\t%4\t%5")
                  .arg(id)
                  .arg(app, summary, body)
                  .arg(hints.value(QStringLiteral("urgency")).toInt()));
        if (!answer_) setDelayedReply(true);  // and never answered
        return id;
    }
    void CloseNotification(uint id) { Print(QStringLiteral("CloseNotification\t%1").arg(id)); }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("korva tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("korva-test-notification-server");
    }

private:
    bool answer_;
    uint next_ = 1;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool takeName = !args.contains(QStringLiteral("--no-name"));
    quiet = args.contains(QStringLiteral("--quiet"));
    Notifications service(!args.contains(QStringLiteral("--no-answer")));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no session bus\n");
        return 1;
    }
    if (takeName) {
        bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                           QDBusConnection::ExportAllSlots);
        if (!bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
            std::fprintf(stderr, "cannot own org.freedesktop.Notifications\n");
            return 1;
        }
    }
    Print(QStringLiteral("ready %1 %2")
              .arg(::getpid())
              .arg(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS")));
    return app.exec();
}

#include "NotificationServer.moc"
