// The Beam Stop and Scanfail pages on the offscreen platform with their real requests: field
// changes, editor drags with real mouse events, replies, Reset and Save, and what is queued.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>
#include <functional>

#include "geometry/BeamStopPage.h"
#include "geometry/ScanfailPage.h"
#include "geometry/WindowRequests.h"
#include "platform/Queued.h"
#include "tests/geometry/PageTestSupport.h"
#include "tests/support/TabWalk.h"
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
        request.SetLineHandler(
            QueuedLine(&page, [this](const std::string& line) { page.OnReply(line); }));
        page.SetRequest(&request);
        page.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    void Receive(const std::string& line) {
        request.OnReply(line);
        QCoreApplication::processEvents();
    }
    QString Shown(Edge edge) { return page.Field(edge)->text(); }

    // Tab from the editor through each field and its arrows to Reset and Save, working each from
    // the keyboard, on a window as large as the field. `words` are the page's commands for Left,
    // Right, Upper and Lower. In the editor Shift+arrows move the lower right corner, the arrows
    // the whole window.
    void KeyboardRun(const std::string& wholeField, const Commands& words,
                     const std::string& save) {
        Receive(wholeField);
        TakeQueued(request);
        const auto press = [&](Qt::Key key, Commands sent, Qt::KeyboardModifiers modifiers = {}) {
            return [=] {
                // An editor step is a pixel; a few make sure the numbers move.
                for (int i = 0; i < (key == Qt::Key_Space ? 1 : 4); ++i)
                    testing::PressKey(key, modifiers);
                EXPECT_EQ(testing::Words(TakeQueued(request)), sent);
            };
        };
        struct Row {
            std::string stop;
            std::function<void()> work;
        };
        std::vector<Row> rows = {{testing::StopName(page.Editor()), [&] {
                                      press(Qt::Key_Left, {words[1]}, Qt::ShiftModifier)();
                                      press(Qt::Key_Right, {words[0], words[1]})();
                                  }}};
        // Away from each edge's own border: Left and Lower up, Right and Upper down.
        const Qt::Key inward[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up};
        for (std::size_t i = 0; i < 4; ++i) {
            const Edge edge = static_cast<Edge>(i);
            rows.push_back({testing::StopName(page.Field(edge)), press(inward[i], {words[i]})});
            rows.push_back(
                {testing::StopName(page.Spin(edge)->UpButton()), press(Qt::Key_Space, {words[i]})});
            rows.push_back({testing::StopName(page.Spin(edge)->DownButton()),
                            press(Qt::Key_Space, {words[i]})});
        }
        rows.push_back({testing::StopName(page.ResetButton()), press(Qt::Key_Space, words)});
        rows.push_back({testing::StopName(page.SaveButton()), press(Qt::Key_Space, {save})});
        testing::KeyboardRun(page.Editor(), rows, [](const Row& row) { row.work(); });
    }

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
    EXPECT_EQ(queued[0]->text, "!BLU 134");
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

// The head's values rarely fall on a pixel of the editor: dragging one edge sends that edge's
// command alone, and the other edges keep the head's values.
TEST_F(BeamStopPageTest, DraggingOneEdgeSendsThatEdgeAlone) {
    CWindowEditor* editor = page.Editor();
    for (const char* reply : {"?BL L100 R20 U110 O10 ACK", "?BL L90 R5 U120 O30 ACK"}) {
        SCOPED_TRACE(reply);
        Receive(reply);
        TakeQueued(request);
        const struct {
            int handle;
            QPoint step;
            const char* word;
        } drags[] = {
            {3, {5, 0}, "!BLL"}, {4, {-5, 0}, "!BLR"}, {1, {0, 5}, "!BLO"}, {6, {0, -5}, "!BLU"}};
        for (const auto& d : drags) {
            std::vector<std::string> words;
            DragEditor(editor, HandleCentre(editor, d.handle), {d.step},
                       [&] { words = testing::Words(TakeQueued(request)); });
            EXPECT_EQ(words, (Commands{d.word}));
        }
    }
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

TEST_F(BeamStopPageTest, TabReachesEveryControlAndTheKeysWorkIt) {
    KeyboardRun("?BL L255 R0 U255 O0 ACK", {"!BLL", "!BLR", "!BLO", "!BLU"}, "!BLS");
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
    EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("beamStop.editor")), nullptr);
}

TEST_F(ScanfailPageTest, TabReachesEveryControlAndTheKeysWorkIt) {
    KeyboardRun("?WD L255 R0 U255 O0 ACK", {"!WDL", "!WDR", "!WDO", "!WDU"}, "!WDS");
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
