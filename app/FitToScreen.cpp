#include "app/FitToScreen.h"

#include <QBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>

#include "app/WindowFit.h"

namespace korva {

namespace {
// The window's frame is not known before the window manager has framed it: room for a title
// bar and thin borders.
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 40;
// Less of the pages than this would not be worth a look.
constexpr int kMinimumPage = 120;

FitSize FromQt(const QSize& size) {
    return FitSize{size.width(), size.height()};
}

// Moves `widget` into `parent`, hidden or shown as it was.
void MoveInto(QWidget* widget, QWidget* parent) {
    const bool hidden = widget->isHidden();
    widget->setParent(parent);
    widget->setVisible(!hidden);
}
}  // namespace

bool ScrollPagesToFit(QWidget* window, QBoxLayout* tabsRow, QWidget* tabs, QWidget* cover) {
    const QScreen* screen = window->screen();
    if (!screen) return false;
    const QSize available = screen->availableGeometry().size();
    const FitSize room{available.width() - kFrameWidth, available.height() - kFrameHeight};
    const int scrollBar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const WindowFit fit = FitMainWindow(FromQt(window->sizeHint()), FromQt(tabs->size()), room,
                                        scrollBar, kMinimumPage);
    if (!fit.scrolls) return false;

    auto* view = new QScrollArea(tabs->parentWidget());
    view->setObjectName(QStringLiteral("main.pageView"));
    view->setFrameShape(QFrame::NoFrame);
    // Not a Tab stop of its own: Tab goes on to the controls on the pages, and the view scrolls
    // to the one that takes the focus.
    view->setFocusPolicy(Qt::NoFocus);
    // The pages keep their size: the view shows a part of them and scrolls.
    auto* pages = new QWidget;
    pages->setFixedSize(tabs->size());
    delete tabsRow->replaceWidget(tabs, view);
    MoveInto(tabs, pages);
    tabs->move(0, 0);
    // The covering page takes the tabs' geometry in their parent, which is now `pages`.
    if (cover) MoveInto(cover, pages);
    view->setWidget(pages);
    view->setFixedSize(fit.pageArea.width, fit.pageArea.height);
    return true;
}

}  // namespace korva
