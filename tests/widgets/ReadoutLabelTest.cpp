// The clock's readout and the limit on blinking cursors: what an operator at the keyboard and a
// screen reader get from them, and that a panel left alone stops repainting for them.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QtTest>

#include "tests/support/EventCounter.h"
#include "tests/support/QtWait.h"
#include "widgets/CursorBlinkLimit.h"
#include "widgets/ReadoutLabel.h"

namespace korva {
namespace {

using testing::EventCounter;
using testing::Eventually;

QString Spoken(QWidget* widget) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
    return a ? a->text(QAccessible::Name) : QString();
}

TEST(ReadoutLabel, AClickAndCtrlCCopyItTabPassesItByAndAScreenReaderHearsCaptionAndText) {
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* readout = new CReadoutLabel(&window);
    auto* after = new QLineEdit(&window);
    auto* row = new QHBoxLayout(&window);
    row->addWidget(before);
    row->addWidget(readout);
    row->addWidget(after);
    readout->SetCaption(QStringLiteral("Time: "));
    readout->setText(QStringLiteral("10:00:01"));
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus()) << "a readout is no Tab stop";
    QTest::mouseClick(readout, Qt::LeftButton);
    ASSERT_TRUE(readout->hasFocus());
    QApplication::clipboard()->clear();
    QTest::keySequence(readout, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("10:00:01"));

    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(readout);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::StaticText);
    EXPECT_EQ(Spoken(readout), QStringLiteral("Time: 10:00:01"));
    readout->setText(QStringLiteral("10:00:02"));
    EXPECT_EQ(Spoken(readout), QStringLiteral("Time: 10:00:02"));
}

// The clock changes its text every second: the same text costs nothing, a new text of the same
// width one paint of the readout alone, and only a wider one a new layout.
TEST(ReadoutLabel, ChangesCostAPaintAndOnlyANewWidthALayout) {
    QWidget window;
    auto* readout = new CReadoutLabel(&window);
    (new QHBoxLayout(&window))->addWidget(readout);
    readout->setText(QStringLiteral("10:00:00"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    EventCounter paints(QEvent::Paint), layouts(QEvent::LayoutRequest);
    readout->installEventFilter(&paints);
    window.installEventFilter(&layouts);
    readout->setText(QStringLiteral("10:00:00"));
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);

    // "00" and "11" differ in width in a proportional font; a text that only repeats the
    // same characters in another order keeps its width in any font.
    readout->setText(QStringLiteral("00:10:00"));
    ASSERT_TRUE(Eventually([&] { return paints.count > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(layouts.count, 0);

    readout->setText(QStringLiteral("00:10:00 and a good deal wider"));
    ASSERT_TRUE(Eventually([&] { return layouts.count > 0; }));
    ASSERT_TRUE(Eventually([&] {
        return readout->width() >= readout->fontMetrics().horizontalAdvance(readout->text());
    }));
}

class CursorBlinkLimitTest : public ::testing::Test {
protected:
    void SetUp() override { saved = QApplication::cursorFlashTime(); }
    void TearDown() override { QApplication::setCursorFlashTime(saved); }
    int saved = 0;
};

TEST_F(CursorBlinkLimitTest, BlinkingStopsWhenIdleAndComesBackWithInput) {
    // A short period, so that a few blinks pass quickly.
    QApplication::setCursorFlashTime(200);
    QWidget window;
    auto* edit = new QLineEdit(&window);
    (new QHBoxLayout(&window))->addWidget(edit);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();

    auto limit = std::make_unique<CCursorBlinkLimit>();
    EventCounter paints(QEvent::Paint);
    edit->installEventFilter(&paints);
    ASSERT_TRUE(Eventually([&] { return paints.count >= 3; })) << "the cursor blinks";

    limit->Expire();  // what the idle timer does
    EXPECT_FALSE(limit->Blinking());
    EXPECT_EQ(QApplication::cursorFlashTime(), 0);
    QCoreApplication::processEvents();
    paints.count = 0;
    // Three blink periods of a blinking cursor would repaint the field at least twice. Qt's
    // blink timer runs on the real clock, which a test cannot set, so what does not happen is
    // shown over a bounded wait: 300 ms, one and a half blink periods.
    QTest::qWait(300);
    EXPECT_EQ(paints.count, 0) << "the cursor stays lit and the field is left alone";

    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_TRUE(limit->Blinking());
    EXPECT_EQ(QApplication::cursorFlashTime(), 200);
    EXPECT_EQ(edit->text(), QStringLiteral("a")) << "the key still reaches the field";

    limit->Expire();
    limit.reset();
    EXPECT_EQ(QApplication::cursorFlashTime(), 200) << "the desktop's setting is given back";
}

TEST_F(CursorBlinkLimitTest, ADesktopWithoutBlinkingIsLeftAsItIs) {
    QApplication::setCursorFlashTime(0);
    CCursorBlinkLimit limit;
    limit.Expire();
    QWidget widget;
    QTest::keyClick(&widget, Qt::Key_A);
    EXPECT_EQ(QApplication::cursorFlashTime(), 0);
}

}  // namespace
}  // namespace korva
