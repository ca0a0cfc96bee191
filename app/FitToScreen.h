#pragma once
// Keeps the main window within the screen it is on: when the window as laid out is larger than
// the screen's available geometry (a small screen, or a large display scale), its page area is
// put into a scrolled view of the size WindowFit allows, and the boxes and status lines below it
// stay in sight. On a screen large enough nothing changes.

class QBoxLayout;
class QWidget;

namespace korva {

// `window` is laid out at its natural size, its page area `tabs` held by `tabsRow`; `cover` (if
// any) is the page shown in the tabs' place and at their geometry, which moves along with them.
// True when the pages were put into a scrolled view; the caller then fixes its client's size
// anew.
bool ScrollPagesToFit(QWidget* window, QBoxLayout* tabsRow, QWidget* tabs, QWidget* cover);

}  // namespace korva
