#include "app/PageSet.h"

#include "geometry/BeamStopPage.h"
#include "geometry/ProjectionPage.h"
#include "geometry/ScanfailPage.h"
#include "link/RequestSet.h"
#include "status/BeamModePage.h"
#include "status/StatusPage.h"
#include "terminal/TerminalPage.h"
#include "timers/DateTimePage.h"
#include "timers/TimerPage.h"
#include "widgets/StartlogoPage.h"

namespace korva {

const std::vector<PageEntry>& Pages() {
    // Tab order: "Status", "Timer", "Projection", "Scanfail", "Beam Stop", "Beam Mode"; then
    // "Startlogo" without a tab. The Date/Time strip and the terminal page are not tabs.
    static const std::vector<PageEntry> pages = {
        {"status", 101, QStringLiteral("Status"), PagePlace::Tab,
         [](PageContext& c) {
             auto* page = new CStatusPage;
             page->SetMainWindow(c.mainWindow);
             return Bind(page, c.requests.status);
         }},
        {"timer", 109, QStringLiteral("Timer"), PagePlace::Tab,
         [](PageContext& c) { return Bind(new CTimerPage, c.requests.timer); }},
        {"projection", 106, QStringLiteral("Projection"), PagePlace::Tab,
         [](PageContext& c) { return Bind(new CProjectionPage, c.requests.gain); }},
        {"scanfail", 103, QStringLiteral("Scanfail"), PagePlace::Tab,
         [](PageContext& c) { return Bind(new CScanfailPage, c.requests.scanfail); }},
        {"beamStop", 105, QStringLiteral("Beam Stop"), PagePlace::Tab,
         [](PageContext& c) { return Bind(new CBeamStopPage, c.requests.beamStop); }},
        {"beamMode", 108, QStringLiteral("Beam Mode"), PagePlace::Tab,
         [](PageContext& c) { return Bind(new CBeamModePage, c.requests.level); }},
        {"startlogo", 142, QStringLiteral("Startlogo"), PagePlace::Hidden,
         [](PageContext&) { return new CStartlogoPage; }},
        {"dateTime", 107, QStringLiteral("Date/Time"), PagePlace::Strip,
         [](PageContext& c) { return Bind(new CDateTimePage, c.requests.dateTime); }},
        {"terminal", 170, QStringLiteral("Terminal"), PagePlace::Terminal,
         [](PageContext&) { return new CTerminalPage; }},
    };
    return pages;
}

}  // namespace korva
