#include "app/PageSet.h"

#include "link/RequestSet.h"
#include "status/BeamModePage.h"
#include "status/StatusPage.h"
#include "timers/DateTimePage.h"
#include "widgets/StartlogoPage.h"

namespace korva {

const std::vector<PageEntry>& Pages() {
    // Tab order: "Status", "Timer", "Projection", "Scanfail", "Beam Stop", "Beam Mode"; then
    // "Startlogo" without a tab. The Date/Time strip and the terminal page are not tabs.
    static const std::vector<PageEntry> pages = {
        {"101", QStringLiteral("Status"), PagePlace::Tab,
         [](PageContext& c) {
             auto* page = new CStatusPage;
             page->SetMainWindow(c.mainWindow);
             return Bind(page, c.requests.status);
         }},
        // ---- Timer, Projection, Scanfail, Beam Stop go here, in that order ----
        {"108", QStringLiteral("Beam Mode"), PagePlace::Tab,
         [](PageContext& c) { return Bind(new CBeamModePage, c.requests.level); }},
        {"142", QStringLiteral("Startlogo"), PagePlace::Hidden,
         [](PageContext&) { return new CStartlogoPage; }},
        {"107", QStringLiteral("Date/Time"), PagePlace::Strip,
         [](PageContext& c) { return Bind(new CDateTimePage, c.requests.dateTime); }},
        // ---- the Date/Time strip (PagePlace::Strip) and the terminal page
        // (PagePlace::Terminal) go here ----
    };
    return pages;
}

}  // namespace korva
