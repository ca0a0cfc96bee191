// The Date/Time strip on the offscreen platform with a real date/time request and the test's
// clock: the running time, the head's date and time lines, and the dialog's result queued as
// "/DATE" and, after the head's acknowledgement, "/TIME".
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/Queued.h"
#include "tests/support/EventCounter.h"
#include "tests/support/QtWait.h"
#include "tests/support/TabWalk.h"
#include "tests/timers/FakeLocalClock.h"
#include "timers/DateTimeDlg.h"
#include "timers/DateTimePage.h"
#include "timers/DateTimeRequest.h"
#include "timers/TimeEdit.h"
#include "widgets/CalendarCtrl.h"
#include "widgets/ReadoutLabel.h"

namespace korva {
namespace {

using testing::Becomes;

// What a screen reader says for the control.
QString SpokenName(QWidget* widget) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
    return a ? a->text(QAccessible::Name) : QString();
}

DateTime At(int year, int month, int day, int hour, int minute, int second) {
    return DateTime::FromParts(year, month, day, hour, minute, second);
}

class DateTimePageTest : public ::testing::Test {
protected:
    DateTimePageTest() : pc(At(2010, 5, 17, 23, 59, 58)) {
        page = std::make_unique<CDateTimePage>();
        request.SetLineHandler(
            QueuedLine(page.get(), [this](const std::string& line) { page->OnReply(line); }));
        page->SetRequest(&request);
        page->show();
    }

    void Receive(const std::string& line) {
        request.OnReply(line);
        QCoreApplication::processEvents();
    }
    // Presses "Clock" and lets `handle` work the dialog while it is open.
    void WithDialog(std::function<void(CDateTimeDlg&)> handle) {
        bool handled = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CDateTimeDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            handled = true;
            handle(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        QTest::mouseClick(page->ClockButton(), Qt::LeftButton);
        EXPECT_TRUE(handled);
    }
    static void PickAndConfirm(CDateTimeDlg& dialog, const DateTime& value) {
        dialog.Calendar()->SetDate(value);
        dialog.TimeBox()->setText(QStringLiteral("%1:%2:%3")
                                      .arg(value.Hour(), 2, 10, QLatin1Char('0'))
                                      .arg(value.Minute(), 2, 10, QLatin1Char('0'))
                                      .arg(value.Second(), 2, 10, QLatin1Char('0')));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("dateTimeDlg.ok")),
                          Qt::LeftButton);
    }
    std::vector<std::string> Queued() const {
        std::vector<std::string> texts;
        for (const CommandEntryPtr& entry : request.OwnQueue().Snapshot()) {
            texts.push_back(entry->text);
            EXPECT_TRUE(entry->expectsAcknowledge);
            EXPECT_EQ(entry->acknowledgeKey, entry->text.substr(0, 5));
            EXPECT_EQ(entry->coalescingKey, entry->text.substr(0, 5));
        }
        return texts;
    }

    testing::FakeLocalClock pc;
    CDateTimeRequest request;
    std::unique_ptr<CDateTimePage> page;
};

TEST_F(DateTimePageTest, ShowsThePcTimeRunningAndKeepsTheDateAcrossMidnight) {
    EXPECT_EQ(page->DateText(), QStringLiteral("2010/05/17"));
    EXPECT_EQ(page->TimeText(), QStringLiteral("23:59:58"));
    EXPECT_EQ(SpokenName(page->findChild<QWidget*>(QStringLiteral("dateTime.date"))),
              QStringLiteral("Date: 2010/05/17"));
    pc.Advance(3);
    EXPECT_TRUE(Becomes([&] { return page->TimeText(); }, QStringLiteral("00:00:01")));
    EXPECT_EQ(page->DateText(), QStringLiteral("2010/05/17"));
    EXPECT_EQ(page->ShownValue(), At(2010, 5, 18, 0, 0, 1));
    EXPECT_EQ(SpokenName(page->findChild<QWidget*>(QStringLiteral("dateTime.time"))),
              QStringLiteral("Time: 00:00:01"));
    EXPECT_TRUE(request.OwnQueue().Empty());
    EXPECT_FALSE(request.IsActive());
}

// The running time must not have the strip laid out again every second; a text that does not
// fit still gets the room it needs.
TEST_F(DateTimePageTest, RunningTimeKeepsTheStripsLayoutAndAWiderTextStillFits) {
    page->resize(800, page->height());  // room for the wider text at the end
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    auto* time = page->findChild<CReadoutLabel*>(QStringLiteral("dateTime.time"));
    ASSERT_NE(time, nullptr);
    // Away from midnight, where the date would change too.
    Receive("TIME H10 M00 S00 ACK");
    pc.Advance(1);
    ASSERT_TRUE(Becomes([&] { return page->TimeText(); }, QStringLiteral("10:00:01")));
    QCoreApplication::processEvents();
    const QRect laidOut = time->geometry();

    testing::EventCounter watch(QEvent::LayoutRequest);
    QWidget* group = time->parentWidget();
    group->installEventFilter(&watch);
    page->installEventFilter(&watch);
    for (const char* expected : {"10:00:02", "10:00:03"}) {
        pc.Advance(1);
        ASSERT_TRUE(Becomes([&] { return page->TimeText(); }, QString::fromLatin1(expected)));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(watch.count, 0);
    EXPECT_EQ(time->geometry(), laidOut);
    group->removeEventFilter(&watch);
    page->removeEventFilter(&watch);

    // A font too big for the laid-out size: the next text gets the width it needs.
    QFont big = time->font();
    big.setPixelSize(40);
    time->setFont(big);
    pc.Advance(1);
    ASSERT_TRUE(Becomes([&] { return page->TimeText(); }, QStringLiteral("10:00:04")));
    EXPECT_TRUE(testing::Eventually([&] {
        return time->contentsRect().width() >=
               time->fontMetrics().horizontalAdvance(page->TimeText());
    }));
}

TEST_F(DateTimePageTest, TakesTheHeadsDateAndTimeLines) {
    Receive("DATE D24 M12 Y2007 ACK");
    EXPECT_EQ(page->DateText(), QStringLiteral("2007/12/24"));
    EXPECT_EQ(page->TimeText(), QStringLiteral("23:59:58"));
    EXPECT_EQ(page->ShownValue(), At(2007, 12, 24, 23, 59, 58));
    Receive("TIME H07 M05 S09 ACK");
    EXPECT_EQ(page->TimeText(), QStringLiteral("07:05:09"));
    EXPECT_EQ(page->DateText(), QStringLiteral("2007/12/24"));
    EXPECT_EQ(page->ShownValue(), At(2007, 12, 24, 7, 5, 9));
    pc.Advance(1);
    EXPECT_TRUE(Becomes([&] { return page->TimeText(); }, QStringLiteral("07:05:10")));

    // Not for the strip: no acknowledgement, or the head's answer to "/TIME".
    Receive("DATE D01 M01 Y2001");
    Receive("/TIME 07 05 10 ACK");
    EXPECT_EQ(page->DateText(), QStringLiteral("2007/12/24"));
    EXPECT_TRUE(request.OwnQueue().Empty());
}

TEST_F(DateTimePageTest, AnImpossibleDateShowsItsNumbersAndNeverReachesTheHead) {
    Receive("DATE D31 M02 Y2007 ACK");
    EXPECT_EQ(page->DateText(), QStringLiteral("2007/02/31"));
    EXPECT_FALSE(page->ShownValue().IsValid());
    pc.Advance(2);
    // The strip's one-second tick has come (the PC's clock is the test's; the tick is real).
    testing::EventCounter ticks(QEvent::Timer);
    page->installEventFilter(&ticks);
    ASSERT_TRUE(testing::Eventually([&] { return ticks.count > 0; }));
    EXPECT_EQ(page->TimeText(), QStringLiteral("23:59:58"));  // not "-1:-1:-1"

    // An acknowledged "/DATE" now has no running time to send.
    Receive("/DATE 31 02 2007 ACK");
    EXPECT_TRUE(request.OwnQueue().Empty());

    // The dialog starts from the PC's clock, so what it confirms is a real date.
    WithDialog([&](CDateTimeDlg& dialog) {
        EXPECT_EQ(dialog.Calendar()->GetDate(), At(2010, 5, 18, 0, 0, 0));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("dateTimeDlg.ok")),
                          Qt::LeftButton);
    });
    EXPECT_EQ(Queued(), std::vector<std::string>{"/DATE 18 05 2010"});
    EXPECT_EQ(page->DateText(), QStringLiteral("2010/05/18"));
}

TEST_F(DateTimePageTest, AValidReportAfterAnImpossibleDateRunsTheClockAgain) {
    Receive("DATE D31 M02 Y2007 ACK");
    Receive("TIME H07 M05 S09 ACK");
    EXPECT_FALSE(page->ShownValue().IsValid());
    Receive("DATE D24 M12 Y2007 ACK");
    EXPECT_EQ(page->ShownValue(), At(2007, 12, 24, 7, 5, 9));
    // The other order: an impossible date, a real one, then the time.
    Receive("DATE D30 M02 Y2008 ACK");
    Receive("DATE D01 M03 Y2008 ACK");
    Receive("TIME H12 M00 S30 ACK");
    EXPECT_EQ(page->ShownValue(), At(2008, 3, 1, 12, 0, 30));
    EXPECT_EQ(page->DateText(), QStringLiteral("2008/03/01"));
}

TEST_F(DateTimePageTest, ConfirmingSendsTheDateThenTheTimeThatRanOn) {
    WithDialog([&](CDateTimeDlg& dialog) { PickAndConfirm(dialog, At(2003, 9, 8, 23, 58, 59)); });
    EXPECT_EQ(page->DateText(), QStringLiteral("2003/09/08"));
    EXPECT_EQ(page->TimeText(), QStringLiteral("23:58:59"));
    EXPECT_EQ(Queued(), std::vector<std::string>{"/DATE 08 09 2003"});
    EXPECT_TRUE(request.IsActive());

    // The link takes the date; three seconds later the head acknowledges it.
    request.NextCommand();
    pc.Advance(3);
    EXPECT_TRUE(Becomes([&] { return page->TimeText(); }, QStringLiteral("23:59:02")));
    Receive("/DATE 08 09 2003 ACK");
    EXPECT_EQ(Queued(), std::vector<std::string>{"/TIME 23 59 02"});
    EXPECT_TRUE(request.IsActive());
}

TEST_F(DateTimePageTest, CancelSendsNothingAndChangesNothing) {
    WithDialog([&](CDateTimeDlg& dialog) {
        dialog.Calendar()->SetDate(At(2003, 9, 8, 0, 0, 0));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("dateTimeDlg.cancel")),
                          Qt::LeftButton);
    });
    EXPECT_TRUE(request.OwnQueue().Empty());
    EXPECT_FALSE(request.IsActive());
    EXPECT_EQ(page->DateText(), QStringLiteral("2010/05/17"));
    EXPECT_EQ(page->ShownValue().Year(), 2010);
}

// The strip's one Tab stop is Clock: Space opens the Date / Time dialog, Escape leaves it and
// nothing is sent.
TEST_F(DateTimePageTest, TabReachesClockAndSpaceOpensTheDialog) {
    const struct { const char* stop; } rows[] = {{"dateTime.clock"}};
    testing::KeyboardRun(page->ClockButton(), rows, [&](const auto&) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            opened = qobject_cast<CDateTimeDlg*>(dialog) != nullptr;
            if (dialog) QTest::keyClick(dialog, Qt::Key_Escape);
        });
        testing::PressKey(Qt::Key_Space);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(request.OwnQueue().Empty());
        page->activateWindow();
        ASSERT_TRUE(
            testing::Eventually([&] { return QApplication::activeWindow() == page.get(); }));
    });
}

TEST_F(DateTimePageTest, WithoutARequestConfirmingOnlyChangesTheDisplay) {
    page->SetRequest(nullptr);
    WithDialog([&](CDateTimeDlg& dialog) { PickAndConfirm(dialog, At(2003, 9, 8, 23, 58, 59)); });
    EXPECT_EQ(page->DateText(), QStringLiteral("2003/09/08"));
    EXPECT_TRUE(request.OwnQueue().Empty());
    Receive("DATE D24 M12 Y2007 ACK");  // nor is anything read
    EXPECT_EQ(page->DateText(), QStringLiteral("2003/09/08"));
}

}  // namespace
}  // namespace korva
