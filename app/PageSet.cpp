#include "app/PageSet.h"

#include "geometry/BeamStopPage.h"
#include "geometry/ProjectionPage.h"
#include "geometry/ScanfailPage.h"
#include "geometry/WindowRequests.h"
#include "status/BeamModePage.h"
#include "status/LevelRequest.h"
#include "status/StatusPage.h"
#include "status/StatusRequest.h"
#include "terminal/TerminalPage.h"
#include "timers/DateTimePage.h"
#include "timers/DateTimeRequest.h"
#include "timers/TimerPage.h"
#include "timers/TimerRequest.h"
#include "widgets/StartlogoPage.h"

namespace korva {

const std::vector<PageEntry>& Pages() {
    // Tab order: "Status", "Timer", "Projection", "Scanfail", "Beam Stop", "Beam Mode"; then
    // "Startlogo" without a tab. The Date/Time strip and the terminal page are not tabs.
    // A page binds to its head's request of its kind (head/HeadRequests.cpp, with the sending
    // priorities, which are not the tab order); a request kind the head does not keep is made
    // with the priority given here.
    static const std::vector<PageEntry> pages = {
        {"status", 101, QStringLiteral("Status"), PagePlace::Tab,
         [](PageContext& c) {
             auto* page = new CStatusPage;
             page->SetStatusTextsHandler(c.statusTextsChanged);
             return Bind(page, c.requests.Get<CStatusRequest>(10));
         }},
        {"timer", 109, QStringLiteral("Timer"), PagePlace::Tab,
         [](PageContext& c) { return Bind(new CTimerPage, c.requests.Get<CTimerRequest>(70)); }},
        {"projection", 106, QStringLiteral("Projection"), PagePlace::Tab,
         [](PageContext& c) {
             return Bind(new CProjectionPage, c.requests.Get<CGainRequest>(40));
         }},
        {"scanfail", 103, QStringLiteral("Scanfail"), PagePlace::Tab,
         [](PageContext& c) {
             return Bind(new CScanfailPage, c.requests.Get<CScanfailRequest>(60));
         }},
        {"beamStop", 105, QStringLiteral("Beam Stop"), PagePlace::Tab,
         [](PageContext& c) {
             return Bind(new CBeamStopPage, c.requests.Get<CBeamStopRequest>(30));
         }},
        {"beamMode", 108, QStringLiteral("Beam Mode"), PagePlace::Tab,
         [](PageContext& c) { return Bind(new CBeamModePage, c.requests.Get<CLevelRequest>(20)); }},
        {"startlogo", 142, QStringLiteral("Startlogo"), PagePlace::Hidden,
         [](PageContext&) { return new CStartlogoPage; }},
        {"dateTime", 107, QStringLiteral("Date/Time"), PagePlace::Strip,
         [](PageContext& c) {
             return Bind(new CDateTimePage, c.requests.Get<CDateTimeRequest>(50));
         }},
        {"terminal", 170, QStringLiteral("Terminal"), PagePlace::Terminal,
         [](PageContext&) { return new CTerminalPage; }},
    };
    return pages;
}

}  // namespace korva
