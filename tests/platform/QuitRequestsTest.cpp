// Requests from outside to end the panel, within this process: the window system's quit and a
// signal each become quitRequested() on the event loop, and neither ends an event loop itself.
// The real program under real signals: tests/app/CommandLineEndToEndTest.cpp.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <csignal>

#include "platform/QuitRequests.h"
#include "tests/support/QtWait.h"

namespace korva {
namespace {

using testing::Eventually;

TEST(QuitRequestsTest, TheWindowSystemsQuitEndsNoEventLoop) {
    CQuitRequests requests;
    QSignalSpy asked(&requests, &CQuitRequests::quitRequested);
    QEventLoop loop;
    // How the platform delivers a session manager's "die": unfiltered, it ends every loop.
    QTimer::singleShot(0, &loop, [] {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    });
    QTimer::singleShot(300, &loop, [&] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 7);
    EXPECT_EQ(asked.count(), 1);
}

TEST(QuitRequestsTest, ASignalIsTakenUpByTheEventLoopNotInTheHandler) {
    CQuitRequests requests;
    QSignalSpy asked(&requests, &CQuitRequests::quitRequested);
    ASSERT_EQ(std::raise(SIGHUP), 0);
    EXPECT_EQ(asked.count(), 0);
    EXPECT_TRUE(Eventually([&] { return asked.count() == 1; }));
    EXPECT_EQ(CQuitRequests::Signal(), SIGHUP);
}

}  // namespace
}  // namespace korva
