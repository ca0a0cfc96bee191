// Renders the status page with a head's values and the error ticker with a fault into PNG files
// for the README: korva_status_screenshots [output folder, default "docs"].
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

#include "link/DeviceVersion.h"
#include "link/StatusRequest.h"
#include "status/ErrorTicker.h"
#include "status/StatusPage.h"
#include "widgets/Colors.h"

namespace {

bool Save(QWidget& widget, const QString& path) {
    const bool saved = widget.grab().save(path);
    std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "cannot write",
                 qPrintable(path));
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs"));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out.path()));
        return 1;
    }

    using namespace korva;
    DeviceVersion::Current().laserVersion = "4.2";

    CStatusRequest request;
    CStatusPage page;
    request.SetOwner(page.Target());
    page.SetRequest(&request);
    page.resize(560, 330);
    page.show();
    for (const char* line :
         {"?LEV X060 M ACK", "?STAT MDRN KYON ILOF PW100 NT25.0 DT24.5 DC01.8 HT31.2 ACK",
          "?WORK B4521600 T612000 L3283200 P2894400 ACK"}) {
        request.OnReply(line);
        QCoreApplication::processEvents();
    }

    CErrorTicker ticker;
    ticker.SetPalette(Qt::black, colors::Orange(), colors::Orange(), colors::OliveYellow(),
                      colors::Green());
    ticker.SelectColors(0, 0);
    ticker.resize(520, 25);
    ticker.show();
    ticker.SetAllowed(true);
    ticker.OnErrorAnswer("?ERROR DI0012 TE0000 NL0000 HS0200 RT0000");
    // The heat sink has cooled down meanwhile: it stays on the band in white until the pass ends.
    ticker.OnErrorAnswer("?ERROR DI0012 TE0000 NL0000 HS0000 RT0000");
    ticker.OnErrorAnswer("?ERROR DI0012 TE0000 NL0000 RT0000");
    while (ticker.ScrollOffset() < ticker.width() - 30) ticker.OnScrollTimer();

    const bool ok = Save(page, out.filePath(QStringLiteral("status-page.png"))) &&
                    Save(ticker, out.filePath(QStringLiteral("ticker-fault.png")));
    return ok ? 0 : 1;
}
