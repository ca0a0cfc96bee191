// The window editor on the offscreen platform: real mouse drags, the change it tells of, the
// cursor over the handles, what it paints, and what it tells assistive technology.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

#include "tests/support/TabWalk.h"
#include "tests/widgets/WidgetPixels.h"
#include "widgets/WindowEditor.h"

namespace korva {
namespace {

class WindowEditorTest : public ::testing::Test {
protected:
    WindowEditorTest() {
        editor.resize(312, 312);
        editor.SetChangeHandler([this] { ++changes; });
        editor.SetValueRange(-100, 100, 100, -100);
        editor.SetColors(QColor(200, 200, 200), QColor(10, 180, 180), Qt::black, Qt::white);
        editor.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&editor));
    }
    void Configure(bool keepOrder, bool symmetric, bool showBitmap) {
        editor.Configure(6, keepOrder, symmetric, showBitmap);
    }
    // Pointer to `from`, press, then to each point in turn, release at the last.
    void Drag(QPoint from, std::initializer_list<QPoint> to) {
        QTest::mouseMove(&editor, from);
        QTest::mousePress(&editor, Qt::LeftButton, {}, from);
        QPoint at = from;
        for (QPoint p : to) {
            at = p;
            QTest::mouseMove(&editor, at);
        }
        QTest::mouseRelease(&editor, Qt::LeftButton, {}, at);
    }
    QImage Shot() {
        QImage image(editor.size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter p(&image);
        editor.Paint(p);
        return image;
    }

    int changes = 0;  // times the editor told of a change
    CWindowEditor editor;
};

TEST_F(WindowEditorTest, EveryDragStepTellsOfOneChange) {
    Configure(true, false, false);
    Drag({6, 156}, {{8, 156}, {8, 150}, {20, 156}});
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(editor.Geometry().Window().left, 20);
    EXPECT_EQ(editor.Values()[0], -90);  // trunc(-100 + 200 / 300 * 14)
    EXPECT_EQ(editor.accessibleDescription(),
              QStringLiteral("Left -90, Upper 100, Right 100, Lower -100"));
    // Moves after the release are not drag steps.
    changes = 0;
    QTest::mouseMove(&editor, QPoint(100, 100));
    EXPECT_EQ(changes, 0);
}

TEST_F(WindowEditorTest, KeysStepTheWindowAndTheFocusShows) {
    Configure(true, false, false);
    editor.SetValues({-50, 50, 50, -50});  // pixels 81 .. 231 both ways
    ASSERT_TRUE(testing::FocusByTab(&editor));
    const QImage before = testing::Render(editor);
    QTest::keyClick(&editor, Qt::Key_Right);
    QTest::keyClick(&editor, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&editor, Qt::Key_A);  // not the editor's
    EXPECT_EQ(editor.Geometry().Window(), (PixelRect{82, 81, 232, 232}));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(editor.accessibleDescription(),
              QStringLiteral("Left -49, Upper 50, Right 50, Lower -50"));
    // The keyboard's focus shows in the margin, and goes with the focus.
    EXPECT_NE(before.pixelColor(1, 1), QColor(200, 200, 200));
    editor.clearFocus();
    EXPECT_EQ(testing::Render(editor).pixelColor(1, 1), QColor(200, 200, 200));
}

TEST_F(WindowEditorTest, CursorShowsTheHandleUnderThePointer) {
    Configure(true, false, false);
    const struct {
        QPoint at;
        Qt::CursorShape shape;
    } cases[] = {{{6, 6}, Qt::SizeFDiagCursor},   {{156, 4}, Qt::SizeVerCursor},
                 {{305, 7}, Qt::SizeBDiagCursor}, {{2, 156}, Qt::SizeHorCursor},
                 {{156, 156}, Qt::SizeAllCursor}, {{100, 100}, Qt::ArrowCursor}};
    for (const auto& c : cases) {
        QTest::mouseMove(&editor, c.at);
        EXPECT_EQ(editor.cursor().shape(), c.shape) << c.at.x() << ',' << c.at.y();
    }
}

TEST_F(WindowEditorTest, PaintsMarginHatchWindowOutlineAndHandles) {
    Configure(true, false, false);
    editor.SetValues({-50, 50, 50, -50});  // window (81, 81) .. (231, 231)
    const QImage shot = Shot();
    EXPECT_EQ(shot.pixelColor(2, 100), QColor(200, 200, 200));  // margin
    EXPECT_EQ(shot.pixelColor(120, 150), QColor(Qt::white));    // window
    EXPECT_EQ(shot.pixelColor(81, 150), QColor(Qt::black));     // outline, left column
    EXPECT_EQ(shot.pixelColor(230, 150), QColor(Qt::black));    // outline, last column
    // Outside the window: the hatch colour over white, both present.
    int hatch = 0, white = 0;
    for (int x = 10; x < 70; ++x) {
        const QColor c = shot.pixelColor(x, 40);
        hatch += c == QColor(10, 180, 180);
        white += c == QColor(Qt::white);
    }
    EXPECT_GT(hatch, 5);
    EXPECT_GT(white, 20);
    // A handle: black border, white inside, drawn over the margin.
    EXPECT_EQ(shot.pixelColor(75, 75), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(80, 80), QColor(Qt::white));
    // Nothing left unpainted.
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
            ASSERT_NE(shot.pixelColor(x, y), QColor(Qt::magenta)) << x << ',' << y;
}

TEST_F(WindowEditorTest, InvertedSymmetricWindowMirrorsThePicture) {
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 50; ++x) picture.setPixelColor(x, y, Qt::red);  // red on the left
    editor.SetBackground(picture);
    editor.SetValueRange(-100, -100, 100, 100);
    Configure(false, true, true);
    editor.SetValues({-100, -100, 100, 100});
    QImage shot = Shot();
    EXPECT_EQ(shot.pixelColor(40, 100), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(270, 100), QColor(Qt::blue));
    editor.SetValues({100, -100, -100, 100});  // X = -100: mirrored over the whole field
    shot = Shot();
    EXPECT_EQ(shot.pixelColor(40, 100), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(270, 100), QColor(Qt::red));
    // No centre handle in symmetric mode: the centre shows the picture.
    EXPECT_NE(shot.pixelColor(156, 156), QColor(Qt::white));
}

TEST_F(WindowEditorTest, FixedPictureShowsThroughTheWindow) {
    QImage picture(300, 300, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 150; ++x) picture.setPixelColor(x, y, Qt::red);
    editor.SetBackground(picture);
    Configure(true, false, true);
    editor.SetValues({20, 100, 100, -100});  // window from x = 186: only the blue half
    const QImage shot = Shot();
    EXPECT_EQ(shot.pixelColor(250, 100), QColor(Qt::blue));
    EXPECT_NE(shot.pixelColor(100, 100), QColor(Qt::red)) << "outside the window: hatch";
}

TEST_F(WindowEditorTest, DescriptionFollowsSetValuesAndCustomWording) {
    Configure(true, false, false);
    editor.SetValues({-98, 100, 98, -100});
    EXPECT_EQ(editor.accessibleDescription(),
              QStringLiteral("Left -98, Upper 100, Right 98, Lower -100"));
    editor.SetDescriber([](const EdgeValues& v) { return QStringLiteral("X %1").arg(v[2]); });
    editor.SetValues({-50, 0, 50, 0});
    EXPECT_EQ(editor.accessibleDescription(), QStringLiteral("X 50"));
}

}  // namespace
}  // namespace korva
