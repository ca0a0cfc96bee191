// The Beam Stop and Scanfail pages on the offscreen platform with their real requests: field
// changes, editor drags with real mouse events, replies, Reset and Save, and what is queued.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>

#include "geometry/BeamStopPage.h"
#include "geometry/ScanfailPage.h"
#include "link/WindowRequests.h"
#include "tests/geometry/PageTestSupport.h"
#include "widgets/UpDown.h"

namespace korva {
namespace {

using testing::DragEditor;
using testing::HandleCentre;
using testing::TakeQueued;
using testing::TypeInto;
using Commands = std::vector<std::string>;

template <typename Page, typename Request>
class WindowPageTest : public ::testing::Test {
protected:
    WindowPageTest() {
        request.SetOwner(page.Target());
        page.SetRequest(&request);
        page.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    void Receive(const std::string& line) {
        request.OnReply(line);
        QCoreApplication::processEvents();
    }
    QString Shown(Edge edge) { return page.Field(edge)->text(); }

    Request request;
    Page page;
};

using BeamStopPageTest = WindowPageTest<CBeamStopPage, CBeamStopRequest>;
using ScanfailPageTest = WindowPageTest<CScanfailPage, CScanfailRequest>;

TEST_F(BeamStopPageTest, ReplyFillsTheFieldsAndSendsNothingBack) {
    // Left, Right, Lower, Upper in device units; device 0 is +100 %.
    Receive("?BL L229 R25 U229 O0 ACK");
    EXPECT_EQ(Shown(Edge::Left), QStringLiteral("-80"));
    EXPECT_EQ(Shown(Edge::Right), QStringLiteral("80"));
    EXPECT_EQ(Shown(Edge::Lower), QStringLiteral("-80"));
    EXPECT_EQ(Shown(Edge::Upper), QStringLiteral("100"));
    EXPECT_EQ(page.LastValue(Edge::Upper), 100);
    EXPECT_TRUE(TakeQueued(request).empty());
    EXPECT_EQ(page.Editor()->accessibleDescription(),
              QStringLiteral("Left -80, Upper 100, Right 80, Lower -80"));
    // The same answer again changes nothing and sends nothing.
    Receive("?BL L229 R25 U229 O0 ACK");
    EXPECT_TRUE(TakeQueued(request).empty());
    // A cut-off answer: the values up to the first without a blank after it.
    Receive("?BL L128 R0ACK");
    EXPECT_EQ(Shown(Edge::Left), QStringLiteral("0"));
    EXPECT_EQ(Shown(Edge::Right), QStringLiteral("80"));
    EXPECT_TRUE(TakeQueued(request).empty());
}

TEST_F(BeamStopPageTest, TypedLeftStopsAtRight) {
    Receive("?BL L255 R102 U255 O0 ACK");  // Right 20
    TakeQueued(request);
    TypeInto(page.Field(Edge::Left), QStringLiteral("30"));
    EXPECT_EQ(Shown(Edge::Left), QStringLiteral("20"));
    EXPECT_EQ(TakeQueued(request), Commands{"!BLL 102"});
    TypeInto(page.Field(Edge::Lower), QStringLiteral("-5"));
    const auto queued = request.OwnQueue().Snapshot();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->command, "!BLU 134");
    EXPECT_EQ(queued[0]->coalescingKey, "!BLU");
    EXPECT_EQ(queued[0]->acknowledgeKey, "!BLU");
    EXPECT_TRUE(request.IsActive());
}

TEST_F(BeamStopPageTest, DragQueuesOneCommandPerStepThatChangedTheEdge) {
    Receive("?BL L255 R0 U255 O0 ACK");  // the full field
    TakeQueued(request);
    std::vector<Commands> perStep;
    auto record = [&] { perStep.push_back(TakeQueued(request)); };
    CWindowEditor* editor = page.Editor();
    DragEditor(editor, HandleCentre(editor, 3), {{11, 0}, {0, 9}, {-30, 0}, {-5, 0}, {22, 0}},
               record);
    // +11 px = -90 %; a vertical move of the left edge changes nothing; against the border
    // the edge goes back to -100 and then stays; the pointer then is 25 px beyond it, and the
    // edge follows the next step's whole delta again.
    EXPECT_EQ(perStep, (std::vector<Commands>{{"!BLL 242"}, {}, {"!BLL 255"}, {}, {"!BLL 229"}}));
    EXPECT_EQ(Shown(Edge::Left), QStringLiteral("-80"));
    EXPECT_EQ(page.LastValue(Edge::Left), -80);

    perStep.clear();
    DragEditor(editor, HandleCentre(editor, 1), {{0, 22}}, record);
    // 80 % goes out as 26, although the head's 25 reads as 80.
    EXPECT_EQ(perStep, (std::vector<Commands>{{"!BLO 26"}}));
    EXPECT_EQ(Shown(Edge::Upper), QStringLiteral("80"));
}

TEST_F(BeamStopPageTest, ResetSendsOnlyWhatDiffers) {
    Receive("?BL L255 R0 U255 O0 ACK");
    TakeQueued(request);
    QTest::mouseClick(page.ResetButton(), Qt::LeftButton);
    EXPECT_TRUE(TakeQueued(request).empty());
    Receive("?BL L191 R0 U255 O64 ACK");  // Left -50, Upper 50
    TakeQueued(request);
    QTest::mouseClick(page.ResetButton(), Qt::LeftButton);
    EXPECT_EQ(TakeQueued(request), (Commands{"!BLL 255", "!BLO 0"}));
    EXPECT_EQ(Shown(Edge::Left), QStringLiteral("-100"));
    QTest::mouseClick(page.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(TakeQueued(request), Commands{"!BLS"});
}

TEST_F(BeamStopPageTest, ArrowsStepAndSend) {
    Receive("?BL L255 R0 U255 O0 ACK");
    TakeQueued(request);
    QTest::mouseClick(page.Spin(Edge::Right)->DownButton(), Qt::LeftButton);
    EXPECT_EQ(Shown(Edge::Right), QStringLiteral("99"));
    page.Field(Edge::Upper)->setFocus();
    QTest::keyClick(page.Field(Edge::Upper), Qt::Key_Down);
    EXPECT_EQ(TakeQueued(request), (Commands{"!BLR 1", "!BLO 1"}));
}

TEST_F(BeamStopPageTest, NothingIsSentWithoutARequest) {
    page.SetRequest(nullptr);
    TypeInto(page.Field(Edge::Left), QStringLiteral("-40"));
    QTest::mouseClick(page.SaveButton(), Qt::LeftButton);
    EXPECT_TRUE(TakeQueued(request).empty());
    request.OnReply("?BL L0 R0 U0 O0 ACK");
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown(Edge::Left), QStringLiteral("-40"));
}

TEST_F(BeamStopPageTest, FieldsAndEditorAreNamedForAssistiveTechnology) {
    const struct {
        Edge edge;
        const char* name;
    } cases[] = {{Edge::Left, "Left"},
                 {Edge::Right, "Right"},
                 {Edge::Upper, "Upper"},
                 {Edge::Lower, "Lower"}};
    for (const auto& c : cases) {
        EXPECT_EQ(page.Field(c.edge)->accessibleName(), QString::fromLatin1(c.name));
        EXPECT_EQ(page.Spin(c.edge)->UpButton()->accessibleName(),
                  QString::fromLatin1(c.name) + QStringLiteral(" up"));
        EXPECT_TRUE(page.Spin(c.edge)->UpButton()->focusPolicy() & Qt::TabFocus);
    }
    EXPECT_EQ(page.Editor()->accessibleName(), QStringLiteral("Beam Stop"));
    EXPECT_TRUE(page.ResetButton()->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(page.SaveButton()->focusPolicy() & Qt::TabFocus);
    EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("1016")), nullptr);
}

TEST_F(ScanfailPageTest, UsesItsOwnRoundingAndCommands) {
    Receive("?WD L255 R0 U255 O0 ACK");
    TakeQueued(request);
    TypeInto(page.Field(Edge::Upper), QStringLiteral("40"));
    EXPECT_EQ(TakeQueued(request), Commands{"!WDO 77"});  // Beam Stop would send 76
    QTest::mouseClick(page.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(TakeQueued(request), Commands{"!WDS"});
}

TEST_F(ScanfailPageTest, EdgesMayPassEachOther) {
    Receive("?WD L255 R102 U255 O0 ACK");  // Right 20
    TakeQueued(request);
    TypeInto(page.Field(Edge::Left), QStringLiteral("30"));
    EXPECT_EQ(Shown(Edge::Left), QStringLiteral("30"));
    EXPECT_EQ(TakeQueued(request), Commands{"!WDL 89"});
    const PixelRect window = page.Editor()->Geometry().Window();
    EXPECT_GT(window.left, window.right);  // drawn inverted

    // The editor lets the left edge pass the right one too.
    Receive("?WD L255 R0 U255 O0 ACK");
    TakeQueued(request);
    std::vector<Commands> perStep;
    CWindowEditor* editor = page.Editor();
    DragEditor(editor, HandleCentre(editor, 4), {{-160, 0}}, [] {});
    TakeQueued(request);
    DragEditor(editor, HandleCentre(editor, 3), {{150, 0}},
               [&] { perStep.push_back(TakeQueued(request)); });
    // Right at 66 px (-45), left at 156 px: trunc(-100 + 200 / 220 * 150) = 36.
    EXPECT_EQ(Shown(Edge::Right), QStringLiteral("-45"));
    EXPECT_EQ(Shown(Edge::Left), QStringLiteral("36"));
    EXPECT_EQ(perStep, std::vector<Commands>{{"!WDL 82"}});
}

TEST_F(ScanfailPageTest, ReplyEqualToTheLastSentCausesNoCommand) {
    TypeInto(page.Field(Edge::Left), QStringLiteral("-40"));
    EXPECT_EQ(TakeQueued(request), Commands{"!WDL 179"});
    Receive("?WD L179 R128 U128 O128 ACK");
    EXPECT_TRUE(TakeQueued(request).empty());
    EXPECT_EQ(Shown(Edge::Left), QStringLiteral("-40"));
}

}  // namespace
}  // namespace korva
