// The main window on the offscreen platform without a head: its layout at the first size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "app/AboutDlg.h"
#include "app/ControlApp.h"
#include "app/MainDlg.h"
#include "app/PageTabCtrl.h"
#include "platform/Ask.h"
#include "platform/QuitRequests.h"
#include "tests/support/PanelWindowTest.h"
#include "tests/support/TabWalk.h"

namespace korva {
namespace {

class MainWindowTest : public testing::PanelWindowTest {
protected:
    // The window as it first opens; with no stored port it tries nothing.
    CMainDlg& Open() {
        MakeWindow();
        window_->Initialise();
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }
};

TEST_F(MainWindowTest, EveryTabLiesInsideTheTabRowAtTheFirstSize) {
    const QFont standard = QApplication::font();
    QFont larger = standard;
    larger.setPointSizeF(standard.pointSizeF() * 1.5);
    const struct {
        const char* name;
        QFont font;
    } cases[] = {{"the usual font", standard}, {"a font half as large again", larger}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setFont(c.font);
        CMainDlg& window = Open();
        QTabBar* bar = window.Tabs()->TabBar();
        ASSERT_EQ(bar->count(), 6);
        for (int tab = 0; tab < bar->count(); ++tab) {
            const QRect rect = bar->tabRect(tab);
            EXPECT_TRUE(bar->rect().contains(rect))
                << bar->tabText(tab).toStdString() << " at " << rect.x() << "+" << rect.width()
                << " in a tab bar " << bar->width() << " wide";
        }
        for (QToolButton* arrow : bar->findChildren<QToolButton*>()) {
            EXPECT_FALSE(arrow->isVisible()) << "the tab bar shows its scroll arrows";
            // Were they needed (a still larger font), they would be for the mouse only.
            EXPECT_EQ(arrow->focusPolicy(), Qt::NoFocus);
        }
        window_.reset();
    }
    QApplication::setFont(standard);
}

// Tab in reading order: the tab row, the controls of the page shown, Clock, the COM-Port box,
// Exit. Before the head is online the start-logo page has no controls and the tab row is
// disabled.
TEST_F(MainWindowTest, TabGoesInReadingOrderAndTheKeysWorkTheWindowsOwnControls) {
    CMainDlg& window = Open();
    QWidget* clock = window.findChild<QWidget*>("dateTime.clock");
    EXPECT_EQ(testing::TabWalk(clock),
              (testing::Stops{"dateTime.clock", "main.port", "main.exit"}));

    // As when online: the Status page.
    window.Tabs()->ShowPage(0);
    QTabBar* bar = window.Tabs()->TabBar();
    const auto nothing = [] {};
    const struct {
        const char* stop;
        std::function<void()> work;
    } rows[] = {
        {"QTabBar",
         [&] {
             testing::PressKey(Qt::Key_Right);
             EXPECT_EQ(window.Tabs()->ShownName(), QStringLiteral("Timer"));
             testing::PressKey(Qt::Key_Left);
             EXPECT_EQ(window.Tabs()->ShownName(), QStringLiteral("Status"));
         }},
        // The page's own keys are its own tests'.
        {"status.off", nothing},
        {"status.standby", nothing},
        {"status.test", nothing},
        {"status.run", nothing},
        {"status.level", nothing},
        {"dateTime.clock",
         [&] {
             bool opened = false;
             QTimer::singleShot(0, [&] {
                 QWidget* dialog = QApplication::activeModalWidget();
                 opened = dialog && dialog->objectName() == QStringLiteral("dateTimeDlg");
                 if (dialog) QTest::keyClick(dialog, Qt::Key_Escape);
             });
             testing::PressKey(Qt::Key_Space);
             EXPECT_TRUE(opened) << "no Date / Time dialog";
             ASSERT_TRUE(testing::FocusByTab(clock));
         }},
        {"main.port", nothing},
        {"main.exit", nothing},
    };
    testing::KeyboardRun(bar, rows, [](const auto& row) { row.work(); });

    // Alt and a menu's letter open it; Escape closes it again.
    testing::PressKey(Qt::Key_M, Qt::AltModifier);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(qobject_cast<QMenu*>(menu)->title(), QStringLiteral("&Mode"));
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Ctrl+I opens the About box, whose OK is its one stop; Space closes it.
    testing::PressKey(Qt::Key_I, Qt::ControlModifier);
    ASSERT_NE(window.About(), nullptr);
    QWidget* ok = window.About()->findChild<QPushButton*>();
    EXPECT_EQ(testing::TabWalk(ok), testing::Stops{"OK"});
    testing::PressKey(Qt::Key_Space);
    EXPECT_FALSE(window.About()->isVisible());

    // Space on Exit ends the program (no port is open, so at once).
    ASSERT_TRUE(testing::FocusByTab(window.findChild<QWidget*>("main.exit")));
    testing::PressKey(Qt::Key_Space);
    EXPECT_TRUE(window.HasEnded());
}

// The session ends (or a signal comes) while the operator has the Date / Time dialog open: the
// dialog is cancelled, so that its own loop does not hold the program after the exit sequence.
TEST_F(MainWindowTest, AQuitRequestWhileADialogIsOpenCancelsItAndEnds) {
    CMainDlg& window = Open();
    CQuitRequests requests;
    EndOnQuitRequest(requests, window);
    bool cancelledByTheQuit = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QEvent quit(QEvent::Quit);  // as the platform hands on a session manager's "die"
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        cancelledByTheQuit = !dialog->isVisible();
        if (dialog->isVisible()) dialog->close();  // so that a failure cannot hang the test
    });
    QTest::mouseClick(window.findChild<QPushButton*>("dateTime.clock"), Qt::LeftButton);  // Clock
    EXPECT_TRUE(cancelledByTheQuit);
    EXPECT_TRUE(window.HasEnded());
}

}  // namespace
}  // namespace korva
