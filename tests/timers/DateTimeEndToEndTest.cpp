// The head's clock end to end: the real main window on the offscreen platform against
// korva-headsim over a pseudo-terminal, with the test's clock. Confirming the Date / Time dialog
// sets the head's date, and only after the head has acknowledged it, its time; Cancel sends
// nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string>

#include "tests/support/PanelFixture.h"
#include "timers/DateTimeDlg.h"
#include "timers/DateTimePage.h"
#include "timers/DateTimeRequest.h"
#include "timers/TimeEdit.h"
#include "widgets/CalendarCtrl.h"

namespace korva {
namespace {

// The PC's clock as the test sets it, running on in real time from there.
class RunningTestClock {
public:
    explicit RunningTestClock(const DateTime& start) : start_(start) {
        elapsed_.start();
        SetLocalClock([this] {
            const DateTime now = start_ + DateTimeSpan{elapsed_.elapsed() / 1000};
            return LocalTime{now.Year(), now.Month(),  now.Day(),
                             now.Hour(), now.Minute(), now.Second()};
        });
    }
    ~RunningTestClock() { SetLocalClock({}); }

private:
    DateTime start_;
    QElapsedTimer elapsed_;
};

class DateTimeEndToEnd : public testing::PanelFixture {
protected:
    DateTimeEndToEnd() : clock_(DateTime::FromParts(2011, 3, 14, 9, 0, 0)) {}

    CDateTimePage* Strip() { return FindPage<CDateTimePage>(); }

    // Presses "Clock" on the strip and lets `handle` work the dialog while it is open.
    void WithDialog(std::function<void(CDateTimeDlg&)> handle) {
        bool handled = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CDateTimeDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            handled = true;
            handle(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        QTest::mouseClick(Strip()->ClockButton(), Qt::LeftButton);
        EXPECT_TRUE(handled);
    }
    static void Press(CDateTimeDlg& dialog, const char* id) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QLatin1String(id)), Qt::LeftButton);
    }

    RunningTestClock clock_;
};

TEST_F(DateTimeEndToEnd, ConfirmingSetsTheHeadsDateThenTheTimeThatRanOn) {
    StartOnline();
    ASSERT_NE(Strip(), nullptr);
    EXPECT_EQ(Strip()->DateText(), QStringLiteral("2011/03/14"));
    const int before = static_cast<int>(Head().Lines().size());

    QElapsedTimer sinceConfirmation;
    WithDialog([&](CDateTimeDlg& dialog) {
        dialog.Calendar()->SetDate(DateTime::FromParts(2003, 9, 8, 0, 0, 0));
        dialog.TimeBox()->setFocus();
        dialog.TimeBox()->selectAll();
        QTest::keyClicks(dialog.TimeBox(), QStringLiteral("23:58:59"));
        Press(dialog, "dateTimeDlg.ok");
        sinceConfirmation.start();
    });
    EXPECT_EQ(Strip()->DateText(), QStringLiteral("2003/09/08"));

    // The date first; the time only after the head's acknowledgement of it.
    ASSERT_TRUE(testing::Eventually([&] { return Head().FindReceived("/TIME", before) >= 0; }));
    const int date = Head().FindReceived("/DATE 08 09 2003", before);
    ASSERT_GE(date, 0);
    const int ack = Head().FindSent("/DATE 08 09 2003 ACK", date);
    ASSERT_GT(ack, date);
    const int time = Head().FindReceived("/TIME", before);
    EXPECT_GT(time, ack);
    // 23:58:59 and the seconds the strip's clock ran on meanwhile (at most one tick a second).
    const long ranOn = sinceConfirmation.elapsed() / 1000 + 1;
    const std::string sent = Head().Lines()[time].text;
    int h = -1, m = -1, sec = -1;
    ASSERT_EQ(std::sscanf(sent.c_str(), "/TIME %d %d %d", &h, &m, &sec), 3) << sent;
    const long sentSeconds = (h * 60L + m) * 60L + sec;
    const long confirmed = (23 * 60L + 58) * 60L + 59;
    EXPECT_GE(sentSeconds, confirmed) << sent;
    EXPECT_LE(sentSeconds, confirmed + ranOn) << sent;
    EXPECT_EQ(Head().CountReceived("/TIME", before), 1);

    // Asked with "DATE", the head answers with the date it was given; the strip shows it.
    ASSERT_TRUE(testing::Eventually([&] { return Head().FindSent("/TIME ", time) >= 0; }));
    PageRequest<CDateTimeRequest>().SetActive(true);
    ASSERT_TRUE(testing::Eventually([&] { return Head().FindSent("DATE D", time) >= 0; }));
    const int answer = Head().FindSent("DATE D", time);
    EXPECT_EQ(Head().Lines()[answer].text.substr(0, 22), "DATE D08 M09 Y2003 ACK");
    EXPECT_TRUE(
        testing::Becomes([&] { return Strip()->DateText(); }, QStringLiteral("2003/09/08")));
}

TEST_F(DateTimeEndToEnd, CancelSendsNothing) {
    StartOnline();
    ASSERT_NE(Strip(), nullptr);
    const QString dateBefore = Strip()->DateText();
    const int before = static_cast<int>(Head().Lines().size());
    WithDialog([&](CDateTimeDlg& dialog) {
        dialog.Calendar()->SetDate(DateTime::FromParts(2003, 9, 8, 0, 0, 0));
        Press(dialog, "dateTimeDlg.cancel");
    });
    // Long enough for the command pump and the link to have sent anything queued, as the
    // status polls that go on meanwhile show.
    const int polls = Head().CountReceived("?STAT", before);
    ASSERT_TRUE(
        testing::Eventually([&] { return Head().CountReceived("?STAT", before) >= polls + 2; }));
    EXPECT_EQ(Head().CountReceived("/DATE", before), 0);
    EXPECT_EQ(Head().CountReceived("/TIME", before), 0);
    EXPECT_EQ(Strip()->DateText(), dateBefore);
}

}  // namespace
}  // namespace korva
