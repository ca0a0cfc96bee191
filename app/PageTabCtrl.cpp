#include "app/PageTabCtrl.h"
#include "widgets/ControlName.h"

#include <QAccessible>
#include <QTabBar>
#include <QToolButton>
#include <algorithm>

namespace korva {

namespace {
// Room the start-logo page needs (its picture is 344 x 311 with margins); other pages may ask
// for more.
const QSize kMinimumPageSize(360, 370);
constexpr int kPageLeft = 2;
constexpr int kPageGapBelowTabs = 3;
constexpr int kBottomMargin = 5;
}  // namespace

CPageTabCtrl::CPageTabCtrl(QWidget* parent) : QWidget(parent), tabBar_(new QTabBar(this)) {
    NameControl(this, "main.tabs", 1000);
    tabBar_->setDrawBase(true);
    tabBar_->setExpanding(false);
    // The arrows that scroll the tab row are for the mouse: the keyboard switches tabs with the
    // arrow keys on the tab bar itself, and a Tab stop on them would only be in the way.
    for (QToolButton* arrow : tabBar_->findChildren<QToolButton*>())
        arrow->setFocusPolicy(Qt::NoFocus);
    tabBar_->move(0, 0);
    pageSize_ = kMinimumPageSize;
    connect(tabBar_, &QTabBar::currentChanged, this, &CPageTabCtrl::OnSelChange);
    FitPages();
}

bool CPageTabCtrl::AddPage(QWidget* page, const QString& name, bool hasTab) {
    if (!page || PageCount() >= kMaxPages) return false;
    page->setParent(this);
    page->hide();
    int tab = -1;
    if (hasTab) {
        const QSignalBlocker block(tabBar_);
        tab = tabBar_->insertTab(tabBar_->count(), name);
    }
    pages_.push_back({page, name, hasTab, tab});
    pageSize_ = pageSize_.expandedTo(page->sizeHint());
    FitPages();
    return true;
}

void CPageTabCtrl::FitPages() {
    tabBar_->adjustSize();
    // Every tab in sight: the page area is at least as wide as the tab row needs in the font and
    // style in use. Tabs here take more room than on the platform the pages were drawn for, and a
    // tab left over would hide behind the tab bar's scroll arrows.
    pageSize_.setWidth(std::max(pageSize_.width(), tabBar_->sizeHint().width() - 2 * kPageLeft));
    const QRect area = PageRect();
    for (const Page& page : pages_) page.window->setGeometry(area);
    tabBar_->resize(area.width() + 2 * kPageLeft, tabBar_->sizeHint().height());
    setFixedSize(area.right() + 1 + kPageLeft, area.bottom() + 1 + kBottomMargin);
}

QRect CPageTabCtrl::PageRect() const {
    const int tabRow =
        tabBar_->count() > 0 ? tabBar_->tabRect(0).height() : tabBar_->sizeHint().height();
    return QRect(QPoint(kPageLeft, tabRow + kPageGapBelowTabs), pageSize_);
}

void CPageTabCtrl::ShowPage(int index) {
    if (index >= 0 && index < PageCount() && index != shown_) {
        for (int i = 0; i < PageCount(); ++i)
            if (i != index) pages_[i].window->hide();
        const Page& page = pages_[index];
        {
            const QSignalBlocker block(tabBar_);
            if (page.hasTab) tabBar_->setCurrentIndex(page.tab);
        }
        selectedTab_ = page.tab;
        tabBar_->setEnabled(page.hasTab);
        page.window->setGeometry(PageRect());
        page.window->show();
        shown_ = index;
    } else {
        for (int i = 0; i < PageCount(); ++i)
            if (i != index) pages_[i].window->hide();
        shown_ = -1;
        selectedTab_ = -1;
    }
    QAccessibleEvent event(tabBar_, QAccessible::Selection);
    QAccessible::updateAccessibility(&event);
}

void CPageTabCtrl::ShowPageByName(const QString& name) {
    int found = -1;
    for (int i = 0; i < PageCount(); ++i)
        if (pages_[i].name == name) found = i;
    ShowPage(found);
}

QWidget* CPageTabCtrl::ShownPage() const {
    return shown_ >= 0 ? pages_[shown_].window : nullptr;
}

QString CPageTabCtrl::ShownName() const {
    return shown_ >= 0 ? pages_[shown_].name : QString();
}

void CPageTabCtrl::OnSelChange(int tab) {
    for (int i = 0; i < PageCount(); ++i)
        if (pages_[i].hasTab && pages_[i].tab == tab) {
            ShowPage(i);
            return;
        }
}

}  // namespace korva
