// The Projection page on the offscreen platform with its real gain request: typed and dragged
// gains and their different padding, the read-back that rounds down, Reset and Save.
#include <gtest/gtest.h>

#include <QPushButton>
#include <functional>

#include "geometry/ProjectionPage.h"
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

class ProjectionPageTest : public ::testing::Test {
protected:
    ProjectionPageTest() {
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

    CGainRequest request;
    CProjectionPage page;
};

TEST_F(ProjectionPageTest, TypedGainAndItsReadBack) {
    Receive("?GAIN X255 Y255 ACK");
    EXPECT_EQ(page.XField()->text(), QStringLiteral("100"));
    EXPECT_TRUE(TakeQueued(request).empty());
    TypeInto(page.XField(), QStringLiteral("50"));
    // "5" went first and was replaced while waiting (same command word).
    const auto queued = request.OwnQueue().Snapshot();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->coalescingKey, "!GAINX");
    EXPECT_EQ(queued[0]->acknowledgeKey, "!GAINX");
    EXPECT_EQ(TakeQueued(request), Commands{"!GAINX 127"});
    Receive("?GAIN X127 Y255 ACK");
    EXPECT_EQ(page.XField()->text(), QStringLiteral("49"));
    EXPECT_EQ(page.LastX(), 49);
    EXPECT_TRUE(TakeQueued(request).empty());
    EXPECT_EQ(page.Editor()->accessibleDescription(), QStringLiteral("X 49, Y 100"));
}

TEST_F(ProjectionPageTest, FieldsPadToThreeAndTheEditorToTwo) {
    TypeInto(page.XField(), QStringLiteral("10"));
    EXPECT_EQ(TakeQueued(request), Commands{"!GAINX  25"});
    Receive("?GAIN X255 Y255 ACK");
    TakeQueued(request);

    // The field is 220 pixels: 1.1 pixel per percent of the half-width.
    std::vector<Commands> perStep;
    CWindowEditor* editor = page.Editor();
    DragEditor(editor, HandleCentre(editor, 4), {{-99, 0}},
               [&] { perStep.push_back(TakeQueued(request)); });
    EXPECT_EQ(page.XField()->text(), QStringLiteral("10"));
    EXPECT_EQ(perStep, (std::vector<Commands>{{"!GAINX 25"}}));
    // To the centre: X = 0, padded to two characters.
    perStep.clear();
    DragEditor(editor, HandleCentre(editor, 4), {{-11, 0}},
               [&] { perStep.push_back(TakeQueued(request)); });
    EXPECT_EQ(perStep, (std::vector<Commands>{{"!GAINX  0"}}));
}

TEST_F(ProjectionPageTest, DragPastTheCentreMirrors) {
    Receive("?GAIN X255 Y255 ACK");
    TakeQueued(request);
    CWindowEditor* editor = page.Editor();
    std::vector<Commands> perStep;
    // The left edge 132 pixels to the right: 22 past the centre, X = -20.
    DragEditor(editor, HandleCentre(editor, 3), {{132, 0}},
               [&] { perStep.push_back(TakeQueued(request)); });
    EXPECT_EQ(page.XField()->text(), QStringLiteral("-20"));
    EXPECT_EQ(perStep, (std::vector<Commands>{{"!GAINX -51"}}));
    const PixelRect w = editor->Geometry().Window();
    EXPECT_GT(w.left, w.right);
    EXPECT_TRUE(PlanDrawing(editor->Geometry()).pictureMirrorX);
    // The top edge moves the bottom the other way; there is no centre handle.
    perStep.clear();
    DragEditor(editor, HandleCentre(editor, 1), {{0, 11}},
               [&] { perStep.push_back(TakeQueued(request)); });
    EXPECT_EQ(editor->Geometry().Window().bottom, 226 - 11);
    // Y = 90: 90 x 2.5499999523 = 229.49999..., so 229.
    EXPECT_EQ(perStep, (std::vector<Commands>{{"!GAINY 229"}}));
    EXPECT_FALSE(editor->Geometry().HandleExists(8));
}

TEST_F(ProjectionPageTest, OutOfRangeTypingIsNotSent) {
    TypeInto(page.YField(), QStringLiteral("150"));
    // "1" and "15" are sent (replacing each other), "150" is not.
    EXPECT_EQ(TakeQueued(request), Commands{"!GAINY  38"});
    EXPECT_EQ(page.YField()->text(), QStringLiteral("150"));
}

TEST_F(ProjectionPageTest, ResetSendsFullGainsWhereTheyDiffer) {
    Receive("?GAIN X255 Y127 ACK");
    TakeQueued(request);
    QTest::mouseClick(page.ResetButton(), Qt::LeftButton);
    EXPECT_EQ(TakeQueued(request), Commands{"!GAINY 255"});
    QTest::mouseClick(page.ResetButton(), Qt::LeftButton);
    EXPECT_TRUE(TakeQueued(request).empty());
    QTest::mouseClick(page.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(TakeQueued(request), Commands{"!GAINS"});
}

// Tab from the editor through X and Y with their arrows to Reset and Save, each worked from the
// keyboard. The window has no centre to move: the arrows move its corner, mirrored.
TEST_F(ProjectionPageTest, TabReachesEveryControlAndTheKeysWorkIt) {
    Receive("?GAIN X255 Y255 ACK");
    TakeQueued(request);
    const auto press = [&](Qt::Key key, Commands sent) {
        return [=] {
            for (int i = 0; i < (key == Qt::Key_Space ? 1 : 4); ++i) testing::PressKey(key);
            EXPECT_EQ(testing::Words(TakeQueued(request)), sent);
        };
    };
    const struct {
        const char* stop;
        std::function<void()> work;
    } rows[] = {
        {"projection.editor",
         [&] {
             press(Qt::Key_Left, {"!GAINX"})();
             press(Qt::Key_Up, {"!GAINY"})();
         }},
        {"projection.x", press(Qt::Key_Down, {"!GAINX"})},
        {"X up", press(Qt::Key_Space, {"!GAINX"})},
        {"X down", press(Qt::Key_Space, {"!GAINX"})},
        {"projection.y", press(Qt::Key_Down, {"!GAINY"})},
        {"Y up", press(Qt::Key_Space, {"!GAINY"})},
        {"Y down", press(Qt::Key_Space, {"!GAINY"})},
        {"projection.reset", press(Qt::Key_Space, {"!GAINX", "!GAINY"})},
        {"projection.save", press(Qt::Key_Space, {"!GAINS"})},
    };
    testing::KeyboardRun(page.Editor(), rows, [](const auto& row) { row.work(); });
}

TEST_F(ProjectionPageTest, NamesForAssistiveTechnology) {
    EXPECT_EQ(page.XField()->accessibleName(), QStringLiteral("X"));
    EXPECT_EQ(page.YField()->accessibleName(), QStringLiteral("Y"));
    EXPECT_EQ(page.Editor()->accessibleName(), QStringLiteral("Projektion"));
}

}  // namespace
}  // namespace korva
