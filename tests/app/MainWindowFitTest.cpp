// The real main window on screens of two kinds, set up for the offscreen platform before the
// application starts: a full HD screen at scale 1, where the window is laid out as ever, and a
// 1280 x 1024 screen at scale 2, where it must fit with its boxes and status lines in sight.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryFile>
#include <QTest>
#include <functional>
#include <memory>

#include "app/MainDlg.h"
#include "app/PageTabCtrl.h"
#include "tests/support/PanelWindowTest.h"
#include "tests/support/TabWalk.h"

namespace korva {
namespace {

QScreen* ScreenNamed(const char* name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == QLatin1String(name)) return screen;
    return nullptr;
}

class MainWindowFitTest : public testing::PanelWindowTest {
protected:
    CMainDlg& OpenOn(const char* screenName) {
        QScreen* screen = ScreenNamed(screenName);
        EXPECT_NE(screen, nullptr) << screenName;
        MakeWindow();
        // On that screen when laid out, and placed on it when shown.
        window_->setScreen(screen);
        window_->move(screen->availableGeometry().topLeft());
        window_->Initialise();
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }
};

TEST_F(MainWindowFitTest, AtScaleOneOnALargeScreenTheWindowIsLaidOutAsEver) {
    CMainDlg& window = OpenOn("fullhd");
    ASSERT_EQ(window.screen()->name().toStdString(), "fullhd");
    EXPECT_EQ(window.findChild<QScrollArea*>("main.pageView"), nullptr);
    EXPECT_EQ(window.size(), window.sizeHint());
    // The pages sit straight in the window's client, at their own size, with the terminal page
    // beside them.
    EXPECT_EQ(window.Tabs()->parentWidget()->parentWidget(), &window);
    EXPECT_EQ(window.findChild<QWidget*>("terminal")->parentWidget(),
              window.Tabs()->parentWidget());
    EXPECT_EQ(window.Tabs()->size(), window.Tabs()->minimumSize());
}

TEST_F(MainWindowFitTest, AtScaleTwoOnASmallScreenThePagesScrollAndTheRestStaysInSight) {
    CMainDlg& window = OpenOn("small");
    QScreen* screen = window.screen();
    ASSERT_EQ(screen->name().toStdString(), "small");
    ASSERT_EQ(window.devicePixelRatioF(), 2.0);
    const QRect available = screen->availableGeometry();
    // Laid out as on a large screen, the window would be higher than the screen.
    ASSERT_GT(window.Tabs()->height() + 200, available.height());

    EXPECT_LE(window.frameGeometry().width(), available.width());
    EXPECT_LE(window.frameGeometry().height(), available.height());
    for (const char* name : {"main.portGroup", "main.programGroup", "main.port", "main.exit",
                             "main.laserStatusLine", "main.beamModeLine", "main.errorTicker"}) {
        QWidget* control = window.findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_TRUE(control->isVisible()) << name;
        const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
        EXPECT_TRUE(available.contains(onScreen)) << name;
    }

    // The pages keep their size and scroll in a view that fits.
    auto* view = window.findChild<QScrollArea*>("main.pageView");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isAncestorOf(window.Tabs()));
    EXPECT_EQ(window.Tabs()->size(), window.Tabs()->minimumSize());
    EXPECT_LT(view->height(), window.Tabs()->height());
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);
    // The terminal page, shown at the tabs' geometry in terminal mode, moved along with them.
    QWidget* terminal = window.findChild<QWidget*>("terminal");
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(terminal->parentWidget(), window.Tabs()->parentWidget());
    EXPECT_TRUE(terminal->isHidden());
}

// Tab visits the same controls in the same order as on a large screen, and the view scrolls to
// each control on the pages as it takes the focus.
TEST_F(MainWindowFitTest, TabWalksThePagesAsEverAndTheViewFollowsTheFocus) {
    const auto walk = [this](const char* screen, std::function<void(QWidget*)> atStop) {
        CMainDlg& window = OpenOn(screen);
        window.Tabs()->ShowPage(0);  // the Status page, as when online
        testing::Stops stops;
        QWidget* first = window.Tabs()->TabBar();
        EXPECT_TRUE(testing::FocusByTab(first));
        QWidget* at = first;
        for (int limit = 60; at && limit > 0; --limit) {
            stops.push_back(testing::StopName(at));
            atStop(at);
            QTest::keyClick(at, Qt::Key_Tab);
            at = QApplication::focusWidget();
            if (at == first) break;
        }
        return stops;
    };
    const testing::Stops large = walk("fullhd", [](QWidget*) {});
    int onPages = 0;
    const testing::Stops small = walk("small", [&](QWidget* at) {
        auto* view = window_->findChild<QScrollArea*>("main.pageView");
        ASSERT_NE(view, nullptr);
        if (!view->isAncestorOf(at)) return;
        ++onPages;
        const QRect shown(at->mapTo(view->viewport(), QPoint(0, 0)), at->size());
        EXPECT_TRUE(view->viewport()->rect().intersects(shown)) << testing::StopName(at);
    });
    EXPECT_EQ(small, large);
    EXPECT_GT(onPages, 3);
    EXPECT_GT(window_->findChild<QScrollArea*>("main.pageView")->verticalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace korva

// The screens are the platform's to give, so they are set before the application is made: a
// full HD screen at scale 1 and, beside it, a 1280 x 1024 one whose doubled logical DPI gives it
// Qt's scale of 2 (640 x 512 logical), as QT_SCALE_FACTOR=2 would.
int main(int argc, char** argv) {
    QTemporaryFile config;
    if (!config.open()) return 1;
    config.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true,
        "screens": [
          {"name": "fullhd", "x": 0, "y": 0, "width": 1920, "height": 1080,
           "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
          {"name": "small", "x": 1920, "y": 0, "width": 1280, "height": 1024,
           "logicalDpi": 192, "logicalBaseDpi": 96, "dpr": 1}]})");
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
