#pragma once
// Every page of the main window in one table: how it is made, its name and number, where it goes
// (a tab, the page host without a tab, the strip below the tabs, or over the tabs in terminal
// mode), and the request it makes with its sending priority. Adding a page is one entry in
// PageSet.cpp; neither the main window nor the session changes.

#include <QString>
#include <functional>
#include <vector>

#include "head/PageRequests.h"
#include "platform/Queued.h"

class QWidget;

namespace korva {

// What a page may be handed when it is made.
struct PageContext {
    PageRequests& requests;  // where a page makes its request, with its sending priority
    // Tells the main window that the status lines' texts have changed.
    std::function<void()> statusTextsChanged;
};

enum class PagePlace {
    Tab,       // in the page host with a tab, in table order
    Hidden,    // in the page host without a tab (shown by name)
    Strip,     // below the tabs, above the COM-Port and Program boxes
    Terminal,  // over the tabs in terminal mode; the widget implements TerminalSeam
};

struct PageEntry {
    const char* name;  // objectName: "status", "beamStop", ...
    int controlId;     // the page's number from the dialog templates
    QString title;     // tab title, or the name the page is shown by
    PagePlace place;
    std::function<QWidget*(PageContext&)> make;
};

// The pages in creation order; tabs appear in this order.
const std::vector<PageEntry>& Pages();

// The usual wiring: the request hands its lines to the page (after the reply dispatch, through
// the page's event queue), and the page sends through the request.
template <typename Page, typename Request>
Page* Bind(Page* page, Request& request) {
    request.SetLineHandler(
        QueuedLine(page, [page](const std::string& line) { page->OnReply(line); }));
    page->SetRequest(&request);
    return page;
}

}  // namespace korva
