#pragma once
// The page host: a row of tabs over an area in which exactly one page is shown at a time. Pages
// may also be held without a tab (the start-logo page); while such a page is shown no tab is
// selected and the tab row is disabled.

#include <QString>
#include <QWidget>
#include <vector>

class QTabBar;

namespace korva {

class CPageTabCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPages = 10;

    explicit CPageTabCtrl(QWidget* parent = nullptr);

    // False when the host is full.
    bool AddPage(QWidget* page, const QString& name, bool hasTab);
    // Shows the page and hides every other; an invalid index, or the page already shown, hides
    // every page but that index and forgets the shown one (so ShowPage(-1) hides them all).
    void ShowPage(int index);
    void ShowPageByName(const QString& name);

    int PageCount() const { return static_cast<int>(pages_.size()); }
    int ShownIndex() const { return shown_; }
    QWidget* ShownPage() const;
    QString ShownName() const;
    // The tab of the shown page, or -1 when the shown page has none (or none is shown).
    int SelectedTab() const { return selectedTab_; }
    QTabBar* TabBar() const { return tabBar_; }
    // The area every page occupies, in this control's coordinates.
    QRect PageRect() const;

private:
    struct Page {
        QWidget* window;
        QString name;
        bool hasTab;
        int tab;
    };
    void OnSelChange(int tab);
    void FitPages();

    QTabBar* tabBar_;
    std::vector<Page> pages_;
    int shown_ = -1;
    int selectedTab_ = -1;
    QSize pageSize_;
};

}  // namespace korva
