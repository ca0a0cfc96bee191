// The main window on the offscreen platform without a head: its layout at the first size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "app/MainDlg.h"
#include "app/PageTabCtrl.h"
#include "platform/Ask.h"

namespace korva {
namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path() + "/config");
        SetAskHandler([](const AskRequest&) { return AskAnswer::Ok; });
    }
    void TearDown() override {
        window_.reset();
        SetAskHandler(nullptr);
    }
    // The window as it first opens; with no stored port it tries nothing.
    CMainDlg& Open() {
        window_ = std::make_unique<CMainDlg>();
        window_->Initialise();
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }

    QTemporaryDir dir_;
    std::unique_ptr<CMainDlg> window_;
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
        for (QToolButton* arrow : bar->findChildren<QToolButton*>())
            EXPECT_FALSE(arrow->isVisible()) << "the tab bar shows its scroll arrows";
        window_.reset();
    }
    QApplication::setFont(standard);
}

}  // namespace
}  // namespace korva
