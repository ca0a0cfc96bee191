#pragma once
// The real panel against korva-headsim, for end-to-end tests on the offscreen platform: each
// test gets its own settings directory (never the user's), a head started with the options it
// names, and the main window online on it.
//
//   class GainEndToEnd : public korva::testing::PanelFixture {};
//   TEST_F(GainEndToEnd, ...) { StartOnline({"--start-mode", "SL"}); ... Head().FindReceived(...) }

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/MainDlg.h"
#include "app/PageTabCtrl.h"
#include "platform/Ask.h"
#include "platform/Profile.h"
#include "tests/support/PanelWindowTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/SimulatedHead.h"
#include "widgets/TextPanel.h"

namespace korva::testing {

class PanelFixture : public PanelWindowTest {
protected:
    static constexpr int kConnectMs = 10000;

    // Starts the head with `options` and the main window on it; returns when the panel is online
    // with its Status page shown (a failed wait fails the test).
    void StartOnline(const std::vector<std::string>& options = {}) {
        StartHead(options);
        ASSERT_TRUE(head_->Started()) << "korva-headsim did not start";
        StartWindow(QString::fromStdString(head_->Link()));
        ASSERT_TRUE(Eventually(
            [&] {
                return window_->Session().IsOnline() &&
                       window_->Tabs()->ShownName() == QLatin1String("Status");
            },
            kConnectMs))
            << "ticker: " << window_->TickerLine()->Text().toStdString();
    }
    void StartHead(const std::vector<std::string>& options) {
        head_ = std::make_unique<SimulatedHead>(dir_.path().toStdString(), options);
    }
    // The main window with `port` stored, shown and exposed.
    // `beforeStart` runs once the head and its window are made, before the first connection.
    void StartWindow(const QString& port, const std::function<void()>& beforeStart = {}) {
        WritePortName(port);
        MakeWindow();
        if (beforeStart) beforeStart();
        window_->Initialise();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    // A page of the main window by class, or null.
    template <typename Page>
    Page* FindPage() const {
        return window_ ? window_->findChild<Page*>() : nullptr;
    }
    // The request of the kind a page of the table made; the test stops if none did.
    template <typename Request>
    Request& PageRequest() {
        Request* request = window_ ? window_->Requests().Find<Request>() : nullptr;
        if (!request) throw std::logic_error("no page made this request");
        return *request;
    }
    // A control by its object name ("status.nlo") within `parent`.
    template <typename Widget>
    static Widget* Control(const QObject* parent, const char* name) {
        Widget* widget = parent ? parent->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(widget, nullptr) << "control " << name;
        return widget;
    }

    CMainDlg& Window() { return *window_; }
    SimulatedHead& Head() { return *head_; }
    QString Dir() const { return dir_.path(); }

    std::unique_ptr<SimulatedHead> head_;
};

}  // namespace korva::testing
