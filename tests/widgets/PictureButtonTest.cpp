#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "res/Resources.h"
#include "tests/support/TabWalk.h"
#include "tests/widgets/WidgetPixels.h"
#include "widgets/PictureButton.h"

namespace korva {
namespace {

using testing::At;
using testing::Render;

const QColor kSurround(255, 0, 255);
const QColor kBalls[3] = {QColor(0, 0, 200), QColor(120, 0, 160), QColor(0, 160, 0)};

// Three 10 × 10 fixture pictures: a 6 × 6 square of one colour (x and y 2..7) on a surround of
// the transparent colour, so that what is stretched where can be seen pixel by pixel.
class PictureButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (int i = 0; i < 3; ++i) {
            QImage picture(10, 10, QImage::Format_RGB32);
            picture.fill(kSurround);
            for (int y = 2; y < 8; ++y)
                for (int x = 2; x < 8; ++x) picture.setPixel(x, y, kBalls[i].rgb());
            paths[i] = dir.filePath(QString("picture%1.png").arg(i));
            ASSERT_TRUE(picture.save(paths[i]));
        }
    }
    void LoadAll(CPictureButton& button) {
        for (int i = 0; i < 3; ++i) ASSERT_EQ(button.LoadPicture(paths[i], i, kSurround), i + 1);
    }
    QColor Face(const CPictureButton& button) { return button.palette().color(QPalette::Button); }

    QTemporaryDir dir;
    QString paths[3];
};

TEST_F(PictureButtonTest, LoadPictureRefusesABadIndexOrAnUnreadablePicture) {
    CPictureButton button;
    EXPECT_EQ(button.LoadPicture(paths[0], 3, kSurround), -1);
    EXPECT_EQ(button.LoadPicture(paths[0], -1, kSurround), -1);
    EXPECT_EQ(button.LoadPicture(dir.filePath("missing.png"), 0, kSurround), -1);
    EXPECT_EQ(button.PictureCount(), 0);
    EXPECT_EQ(button.LoadPicture(paths[0], 0, kSurround), 1);
    // Loading over an index counts again, as every successful load does.
    EXPECT_EQ(button.LoadPicture(paths[1], 0, kSurround), 2);
    EXPECT_EQ(button.LoadPicture(paths[1], 3, kSurround), -1);
    EXPECT_EQ(button.PictureCount(), 2);
}

TEST_F(PictureButtonTest, SetStateShowsOnlyStatesZeroToTwo) {
    CPictureButton button;
    button.resize(40, 40);
    LoadAll(button);
    button.SetState(2);
    button.SetState(5);
    button.SetState(-1);
    EXPECT_EQ(button.State(), 2);
    EXPECT_EQ(At(Render(button), 20, 20), kBalls[2]);
}

TEST_F(PictureButtonTest, PictureIsStretchedOverTheButtonFace) {
    CPictureButton button;
    LoadAll(button);
    for (const QSize size : {QSize(10, 10), QSize(113, 114), QSize(200, 50), QSize(29, 24)}) {
        button.resize(size);
        const QImage image = Render(button);
        const int w = size.width(), h = size.height();
        SCOPED_TRACE(QString("%1x%2").arg(w).arg(h).toStdString());
        // Corners: the surround has become the button face.
        EXPECT_EQ(At(image, 0, 0), Face(button));
        EXPECT_EQ(At(image, w - 1, h - 1), Face(button));
        // The coloured square spans the middle 20 % .. 80 % whatever the size.
        EXPECT_EQ(At(image, w / 2, h / 2), kBalls[0]);
        EXPECT_EQ(At(image, w * 3 / 10, h * 3 / 10), kBalls[0]);
        EXPECT_EQ(At(image, w * 7 / 10, h * 7 / 10), kBalls[0]);
    }
}

TEST_F(PictureButtonTest, AStateWithoutPictureShowsTheButtonFace) {
    CPictureButton button;
    button.resize(20, 20);
    ASSERT_EQ(button.LoadPicture(paths[0], 0, kSurround), 1);
    button.SetState(1);
    EXPECT_EQ(At(Render(button), 10, 10), Face(button));
}

TEST_F(PictureButtonTest, PressShowsPictureOneUntilReleaseWhichAlwaysReturnsToZero) {
    CPictureButton button;
    button.resize(30, 30);
    LoadAll(button);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &CPictureButton::clicked);

    // Held: pressed picture. Released outside: normal picture, no click, although it was lit.
    button.SetState(2);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(button.State(), 1);
    EXPECT_EQ(At(Render(button), 15, 15), kBalls[1]);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(60, -20));
    EXPECT_EQ(button.State(), 0);
    EXPECT_EQ(At(Render(button), 15, 15), kBalls[0]);
    EXPECT_EQ(clicked.count(), 0);

    // Released over the button: one click.
    button.SetState(2);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(button.State(), 0);
    EXPECT_EQ(clicked.count(), 1);

    // Other buttons do nothing.
    QTest::mouseClick(&button, Qt::RightButton, {}, QPoint(15, 15));
    EXPECT_EQ(clicked.count(), 1);
}

// From the keyboard: a Tab stop that shows it has the focus; Space presses as the left button
// does (pressed picture while held, the release clicks), Enter clicks at once.
TEST_F(PictureButtonTest, SpaceAndEnterPressItFromTheKeyboard) {
    CPictureButton button;
    button.resize(30, 30);
    LoadAll(button);
    EXPECT_TRUE(button.focusPolicy() & Qt::TabFocus);
    button.show();
    ASSERT_TRUE(testing::FocusByTab(&button));
    QSignalSpy clicked(&button, &CPictureButton::clicked);

    const struct {
        const char* name;
        std::function<void()> keys;
        int clicks;
        int state;  // a press leaves the normal picture, as under the mouse
    } cases[] = {
        {"Space", [&] { QTest::keyClick(&button, Qt::Key_Space); }, 1, 0},
        {"Return", [&] { QTest::keyClick(&button, Qt::Key_Return); }, 1, 0},
        {"Enter", [&] { QTest::keyClick(&button, Qt::Key_Enter); }, 1, 0},
        {"another key", [&] { QTest::keyClick(&button, Qt::Key_A); }, 0, 2},
        {"Space let go after the focus left",
         [&] {
             QTest::keyPress(&button, Qt::Key_Space);
             button.clearFocus();
             QTest::keyRelease(&button, Qt::Key_Space);
             button.setFocus(Qt::TabFocusReason);
         },
         0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clicked.clear();
        button.SetState(2);
        c.keys();
        EXPECT_EQ(clicked.count(), c.clicks);
        EXPECT_EQ(button.State(), c.state);
    }

    // Held down, Space shows the pressed picture.
    QTest::keyPress(&button, Qt::Key_Space);
    EXPECT_EQ(At(Render(button), 15, 15), kBalls[1]);
    QTest::keyRelease(&button, Qt::Key_Space);
    EXPECT_EQ(At(Render(button), 15, 15), kBalls[0]);

    // With the keyboard's focus it looks different from without.
    const QImage focused = Render(button);
    button.clearFocus();
    EXPECT_TRUE(Render(button) != focused) << "no sign of the focus";
}

TEST_F(PictureButtonTest, TellsAssistiveTechnologyItsModeAndLook) {
    CPictureButton button;
    button.SetModeText("RUN");
    QSignalSpy clicked(&button, &CPictureButton::clicked);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), "RUN");
    EXPECT_EQ(accessible->text(QAccessible::Description), "unlit");
    EXPECT_FALSE(accessible->state().checked);

    button.SetState(2);
    EXPECT_EQ(accessible->text(QAccessible::Description), "lit");
    EXPECT_TRUE(accessible->state().checked);
    button.SetState(1);
    EXPECT_EQ(accessible->text(QAccessible::Description), "pressed");
    EXPECT_TRUE(accessible->state().pressed);

    QAccessibleActionInterface* action = accessible->actionInterface();
    ASSERT_NE(action, nullptr);
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.count(), 1);
}

// The panel's own pictures: right size, and the surround (and only the surround) in the colour
// that the status page declares transparent.
TEST(PanelPictures, ModeButtonsHaveTheirTransparentSurround) {
    InitResources();
    struct Case {
        const char* resource;
        QColor transparent;
    };
    const Case cases[] = {{":/bitmaps/159.png", QColor(254, 254, 254)},
                          {":/bitmaps/158.png", QColor(255, 255, 255)},
                          {":/bitmaps/160.png", QColor(254, 254, 254)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource);
        const QImage picture(c.resource);
        ASSERT_EQ(picture.size(), QSize(113, 114));
        EXPECT_EQ(QColor(picture.pixel(0, 0)), c.transparent);
        EXPECT_EQ(QColor(picture.pixel(112, 113)), c.transparent);
        int holes = 0;
        for (int y = 0; y < 114; ++y)
            for (int x = 0; x < 113; ++x) {
                const int dx = x - 56, dy = y - 57;
                if (dx * dx + dy * dy < 45 * 45 && QColor(picture.pixel(x, y)) == c.transparent)
                    ++holes;
            }
        EXPECT_EQ(holes, 0);
    }
    EXPECT_EQ(QImage(":/bitmaps/163.png").size(), QSize(344, 311));
    EXPECT_FALSE(QImage(":/icons/128.png").isNull());
}

// The four mode buttons load the same three pictures: one decoded copy each, while a different
// see-through colour still gets a picture of its own.
TEST(PanelPictures, ButtonsShareAPictureLoadedWithTheSameSeeThroughColour) {
    CPictureButton first, second, other;
    ASSERT_EQ(first.LoadPicture(":/bitmaps/159.png", 0, QColor(254, 254, 254)), 1);
    ASSERT_EQ(second.LoadPicture(":/bitmaps/159.png", 0, QColor(254, 254, 254)), 1);
    ASSERT_EQ(other.LoadPicture(":/bitmaps/159.png", 0, QColor(0, 0, 0)), 1);
    EXPECT_EQ(first.Picture(0).constBits(), second.Picture(0).constBits());
    EXPECT_NE(first.Picture(0).constBits(), other.Picture(0).constBits());
    // Each keyed its own colour out: the corner is the see-through surround in one, not in
    // the other.
    EXPECT_EQ(qAlpha(first.Picture(0).pixel(0, 0)), 0);
    EXPECT_NE(first.Picture(0), other.Picture(0));
}

TEST(PanelPictures, RealButtonShowsFaceAroundTheBall) {
    CPictureButton button;
    EXPECT_EQ(button.LoadPicture(":/bitmaps/159.png", 0, QColor(254, 254, 254)), 1);
    EXPECT_EQ(button.LoadPicture(":/bitmaps/158.png", 1, QColor(255, 255, 255)), 2);
    EXPECT_EQ(button.LoadPicture(":/bitmaps/160.png", 2, QColor(254, 254, 254)), 3);
    button.resize(29, 24);
    const QColor face = button.palette().color(QPalette::Button);
    for (int state = 0; state < 3; ++state) {
        button.SetState(state);
        const QImage image = Render(button);
        EXPECT_EQ(At(image, 0, 0), face) << state;
        EXPECT_NE(At(image, 14, 12), face) << state;
    }
}

}  // namespace
}  // namespace korva
