// The panel at rest: online against a head whose state does not change, it keeps polling as
// before, but a widget is only painted again when what it shows has changed, and a widget that
// changes (the running clock, the blinking cursor) is painted without what lies behind it.
// Counted with an application-wide event filter on the real main window (offscreen platform).
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "status/LampIndicator.h"
#include "status/StatusPage.h"
#include "tests/support/PanelFixture.h"
#include "timers/DateTimePage.h"
#include "widgets/PictureButton.h"
#include "widgets/PortComboBox.h"
#include "widgets/ReadoutLabel.h"
#include "widgets/TextPanel.h"

namespace korva {
namespace {

// Paint events per widget, while it lives.
class PaintCounter : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    int Count(const QWidget* widget) const {
        const auto found = counts_.find(widget);
        return found == counts_.end() ? 0 : found->second;
    }
    // "Class objectName: count" for every painted widget, for failure messages.
    std::string Report() const {
        std::ostringstream out;
        for (const auto& [widget, count] : counts_)
            out << widget->metaObject()->className() << " '" << widget->objectName().toStdString()
                << "': " << count << "\n";
        return out.str();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            ++counts_[static_cast<QWidget*>(watched)];
        return false;
    }

private:
    std::map<const QWidget*, int> counts_;
};

class IdlePanel : public testing::PanelFixture {
protected:
    // Waits until the head has answered `polls` more status polls and the panel has read the
    // last of them.
    void WaitForPolls(int polls) {
        const int connects = Head().CountReceived("?CHK");
        const int target = Head().CountReceived("?STAT") + polls;
        int sent = 0;  // the lines the head had sent once it answered the last poll
        ASSERT_TRUE(testing::Eventually(
            [&] {
                int polled = 0;
                sent = 0;
                bool answered = false;
                for (const testing::TrafficLine& line : Head().Lines()) {
                    if (line.received) {
                        polled += line.text.rfind("?STAT", 0) == 0;
                    } else {
                        ++sent;
                        answered = polled >= target;
                    }
                }
                return answered;
            },
            polls * 3000));
        // The head sends nothing unasked, so the panel has read the answer once its link has
        // completed as many lines and handed them on; the page is told through the event queue.
        // (A panel that lost the head for a moment dropped what was on the line and never gets
        // there; CountPaintsOverPolls measures such a stretch again.)
        const CDeviceLink& link = Window().Session().Link();
        if (testing::Eventually(
                [&] { return link.LineCounts().completed >= sent && link.ReceiveQueue().Empty(); }))
            QCoreApplication::processEvents();
        else
            EXPECT_NE(Head().CountReceived("?CHK"), connects)
                << "the answer never reached the panel";
    }
    // Paints counted over `polls` status polls of one steady connection. On a loaded machine
    // the panel may lose the head for a moment and connect again, which repaints everything;
    // such a stretch is measured again (at most three times).
    std::unique_ptr<PaintCounter> CountPaintsOverPolls(int polls) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int connects = Head().CountReceived("?CHK");
            auto paints = std::make_unique<PaintCounter>();
            WaitForPolls(polls);
            if (Head().CountReceived("?CHK") == connects && Window().Session().IsOnline())
                return paints;
            EXPECT_TRUE(testing::Eventually([&] { return Window().Session().IsOnline(); }, 10000));
            WaitForPolls(2);
        }
        ADD_FAILURE() << "the connection never stayed up for " << polls << " polls";
        return std::make_unique<PaintCounter>();
    }
};

TEST_F(IdlePanel, UnchangedStatusRepaintsNothingOnTheStatusPage) {
    StartOnline();
    auto* page = FindPage<CStatusPage>();
    ASSERT_NE(page, nullptr);
    // The first reports change every field from its start-up text (the hours and the level are
    // asked a few polls in); after that the head's state stays as it is.
    ASSERT_TRUE(testing::Eventually(
        [&] { return Head().CountReceived("?WORK") > 0 && Head().CountReceived("?LEV") > 0; },
        20000));
    WaitForPolls(1);

    const std::unique_ptr<PaintCounter> counter = CountPaintsOverPolls(3);
    const PaintCounter& paints = *counter;

    int valuePaints = 0;
    for (const CTextPanel* panel : page->findChildren<CTextPanel*>())
        valuePaints += paints.Count(panel);
    int lampPaints = 0;
    for (const CLampIndicator* lamp : page->findChildren<CLampIndicator*>())
        lampPaints += paints.Count(lamp);
    int modePaints = 0;
    for (const CPictureButton* button : page->findChildren<CPictureButton*>())
        modePaints += paints.Count(button);
    EXPECT_EQ(valuePaints, 0) << paints.Report();
    EXPECT_EQ(lampPaints, 0) << paints.Report();
    EXPECT_EQ(modePaints, 0) << paints.Report();
    EXPECT_EQ(paints.Count(Window().LaserStatusLine()), 0) << paints.Report();
    EXPECT_EQ(paints.Count(Window().BeamModeLine()), 0) << paints.Report();
    // What the page shows is still the head's report, with the head's mode lit.
    EXPECT_EQ(Window().LaserStatusLine()->Text(), QStringLiteral("Laserstatus: OFF"));
    auto* off = Control<CPictureButton>(page, "status.off");
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->State(), 2);
}

TEST_F(IdlePanel, RunningClockAndBlinkingCursorRepaintOnlyThemselves) {
    StartOnline();
    auto* strip = FindPage<CDateTimePage>();
    ASSERT_NE(strip, nullptr);
    auto* time = Control<CReadoutLabel>(strip, "dateTime.time");
    ASSERT_NE(time, nullptr);
    // The port box's edit field has the focus, so its cursor blinks.
    Window().PortBox()->lineEdit()->setFocus();
    // Until the first hours report the page still changes; from then on the head's state stays.
    ASSERT_TRUE(testing::Eventually([&] { return Head().CountReceived("?WORK") > 0; }, 20000));
    WaitForPolls(1);

    const QString before = time->text();
    const std::unique_ptr<PaintCounter> counter = CountPaintsOverPolls(3);
    const PaintCounter& paints = *counter;
    // Three polls take more than a second: the clock has moved on and been painted.
    EXPECT_NE(time->text(), before);
    EXPECT_GT(paints.Count(time), 0) << paints.Report();

    // The clock's label and the cursor's field are painted; nothing behind them is.
    EXPECT_EQ(paints.Count(&Window()), 0) << paints.Report();
    for (const QGroupBox* group : Window().findChildren<QGroupBox*>())
        EXPECT_EQ(paints.Count(group), 0) << group->title().toStdString() << "\n"
                                          << paints.Report();
    EXPECT_EQ(paints.Count(strip), 0) << paints.Report();
    EXPECT_EQ(paints.Count(Window().PortBox()), 0) << paints.Report();
}

}  // namespace
}  // namespace korva
