// The geometry pages end to end: the real main window on the offscreen platform against
// korva-headsim over a pseudo-terminal. The pages show what the head holds after going online;
// a drag and a typed value make the head store the new device values (asked back by the test);
// Save reaches the head.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <string>

#include "geometry/BeamStopPage.h"
#include "geometry/ProjectionPage.h"
#include "geometry/ScanfailPage.h"
#include "geometry/WindowRequests.h"
#include "session/DeviceSession.h"
#include "tests/geometry/PageTestSupport.h"
#include "tests/support/PanelFixture.h"

namespace korva {
namespace {

using testing::Becomes;
using testing::Eventually;
using testing::HandleCentre;

class GeometryEndToEnd : public testing::PanelFixture {
protected:
    // Asks the head with `query` through the page's own request and returns the head's answer
    // from its traffic log.
    std::string ReadBack(CRequest& request, const std::string& query) {
        const int from = static_cast<int>(Head().Lines().size());
        request.QueueCommand(Command(query).AwaitingAcknowledge(query));
        request.SetActive(true);
        int at = -1;
        EXPECT_TRUE(Eventually([&] { return (at = Head().FindSent(query + " ", from)) >= 0; }))
            << query;
        return at < 0 ? std::string() : Head().Lines()[static_cast<std::size_t>(at)].text;
    }
    void ShowTab(const char* name) {
        Window().Tabs()->ShowPageByName(QString::fromLatin1(name));
        QCoreApplication::processEvents();
    }
    bool Received(const std::string& command) { return Head().FindReceived(command) >= 0; }
};

TEST_F(GeometryEndToEnd, PagesShowTheHeadsValuesAfterGoingOnline) {
    StartOnline();
    auto* beamStop = FindPage<CBeamStopPage>();
    auto* scanfail = FindPage<CScanfailPage>();
    auto* projection = FindPage<CProjectionPage>();
    ASSERT_TRUE(beamStop && scanfail && projection);
    // The head starts with ?BL L229 R25 U229 O25, ?WD L242 R13 U242 O13, ?GAIN X255 Y255.
    EXPECT_TRUE(
        Becomes([&] { return beamStop->Field(Edge::Left)->text(); }, QStringLiteral("-80")));
    EXPECT_EQ(beamStop->Field(Edge::Upper)->text(), QStringLiteral("80"));
    EXPECT_TRUE(
        Becomes([&] { return scanfail->Field(Edge::Right)->text(); }, QStringLiteral("90")));
    EXPECT_EQ(scanfail->Field(Edge::Lower)->text(), QStringLiteral("-90"));
    EXPECT_TRUE(Becomes([&] { return projection->YField()->text(); }, QStringLiteral("100")));
    EXPECT_EQ(beamStop->Editor()->accessibleDescription(),
              QStringLiteral("Left -80, Upper 80, Right 80, Lower -80"));
    // Showing the values sends none back.
    EXPECT_EQ(Head().CountReceived("!BL"), 0);
    EXPECT_EQ(Head().CountReceived("!WD"), 0);
    EXPECT_EQ(Head().CountReceived("!GAIN"), 0);
}

TEST_F(GeometryEndToEnd, DragAndTypingReachTheHead) {
    StartOnline();
    auto* beamStop = FindPage<CBeamStopPage>();
    ASSERT_TRUE(
        Becomes([&] { return beamStop->Field(Edge::Left)->text(); }, QStringLiteral("-80")));
    ShowTab("Beam Stop");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(beamStop->Editor()));
    // The left edge 11 pixels further right: 10 % of the 220-pixel field, -70 %.
    CWindowEditor* editor = beamStop->Editor();
    testing::DragEditor(editor, HandleCentre(editor, 3), {{5, 0}, {6, 0}}, [] {});
    EXPECT_EQ(beamStop->Field(Edge::Left)->text(), QStringLiteral("-70"));
    EXPECT_TRUE(Eventually([&] { return Received("!BLL 217"); }));

    auto* scanfail = FindPage<CScanfailPage>();
    ShowTab("Scanfail");
    testing::TypeInto(scanfail->Field(Edge::Upper), QStringLiteral("40"));
    EXPECT_TRUE(Eventually([&] { return Received("!WDO 77"); }));

    auto* projection = FindPage<CProjectionPage>();
    ShowTab("Projection");
    testing::TypeInto(projection->XField(), QStringLiteral("50"));
    EXPECT_TRUE(Eventually([&] { return Received("!GAINX 127"); }));

    EXPECT_EQ(ReadBack(PageRequest<CBeamStopRequest>(), "?BL"), "?BL L217 R25 U229 O25 ACK");
    EXPECT_EQ(ReadBack(PageRequest<CScanfailRequest>(), "?WD"), "?WD L242 R13 U242 O77 ACK");
    EXPECT_EQ(ReadBack(PageRequest<CGainRequest>(), "?GAIN"), "?GAIN X127 Y255 ACK");
    // The read-back gain shows one less and is not sent again.
    EXPECT_TRUE(Becomes([&] { return projection->XField()->text(); }, QStringLiteral("49")));
    // Anything sent in reply would be queued before the next question and reach the head first.
    EXPECT_EQ(ReadBack(PageRequest<CGainRequest>(), "?GAIN"), "?GAIN X127 Y255 ACK");
    EXPECT_EQ(Head().CountReceived("!GAINX"), 1);
}

TEST_F(GeometryEndToEnd, NegativeGainShowsAnInvertedWindow) {
    StartOnline({"--gain-x", "-127"});
    auto* projection = FindPage<CProjectionPage>();
    ASSERT_TRUE(Becomes([&] { return projection->XField()->text(); }, QStringLiteral("-49")));
    const PixelRect window = projection->Editor()->Geometry().Window();
    EXPECT_GT(window.left, window.right);
    EXPECT_TRUE(PlanDrawing(projection->Editor()->Geometry()).pictureMirrorX);
    EXPECT_EQ(projection->Editor()->accessibleDescription(), QStringLiteral("X -49, Y 100"));
    EXPECT_EQ(Head().CountReceived("!GAIN"), 0);
}

TEST_F(GeometryEndToEnd, SaveReachesTheHead) {
    StartOnline();
    const struct {
        const char* tab;
        QPushButton* save;
        const char* command;
    } cases[] = {
        {"Beam Stop", FindPage<CBeamStopPage>()->SaveButton(), "!BLS"},
        {"Scanfail", FindPage<CScanfailPage>()->SaveButton(), "!WDS"},
        {"Projection", FindPage<CProjectionPage>()->SaveButton(), "!GAINS"},
    };
    for (const auto& c : cases) {
        ShowTab(c.tab);
        QTest::mouseClick(c.save, Qt::LeftButton);
        EXPECT_TRUE(Eventually([&] {
            return Head().FindSent(std::string(c.command) + " ACK") >= 0;
        })) << c.command;
    }
}

}  // namespace
}  // namespace korva
