// The number field and its arrows on the offscreen platform: real key presses and mouse drags,
// and which changes the owner gets to see.
#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/DragEdit.h"
#include "widgets/UpDown.h"

namespace korva {
namespace {

// A field as the pages set it up, beside a second one to move the focus to, with a record of
// the values the owner's change handling saw.
class DragEditTest : public ::testing::Test {
protected:
    DragEditTest() {
        auto* layout = new QVBoxLayout(&window);
        field = new CDragEdit(&window);
        other = new CDragEdit(&window);
        spin = new CUpDown(&window);
        layout->addWidget(field);
        layout->addWidget(spin);
        layout->addWidget(other);
        field->SetFilter(true);
        field->SetMaxDigits(3);
        field->SetRange(-100, 100);
        spin->SetBuddy(field);
        spin->SetRange(-100, 100);
        QObject::connect(field, &CDragEdit::Changed, field, [this] {
            if (!field->updating) seen.push_back(field->GetValue());
        });
        window.show();
        field->setFocus();
        QApplication::setActiveWindow(&window);
    }

    void Type(const QString& keys) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, keys);
    }
    void LeaveField() {
        other->setFocus();
        QCoreApplication::processEvents();
    }

    std::vector<int> seen;  // outlives the window, whose closing still moves the focus
    QWidget window;
    CDragEdit* field = nullptr;
    CDragEdit* other = nullptr;
    CUpDown* spin = nullptr;
};

TEST_F(DragEditTest, TypingFilterKeepsDigitsAndAMinusSign) {
    const struct {
        const char* keys;
        const char* shown;
    } cases[] = {{"1234", "123"}, {"-1234", "-123"}, {"12a", "12"}, {"5-", "5"}, {"-7", "-7"}};
    for (const auto& c : cases) {
        Type(QString::fromLatin1(c.keys));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown)) << c.keys;
    }
}

TEST_F(DragEditTest, OwnerSeesTypedNumbersButNotTheFiltersOwnWrites) {
    field->SetValue(0);
    Type(QStringLiteral("12a"));
    // "1", "12", then "12" again after the letter was filtered away; never "12a" as 12 twice
    // through the filter's own write.
    EXPECT_EQ(seen, (std::vector<int>{1, 12, 12}));
}

TEST_F(DragEditTest, EmptiedFieldShowsTheMaximum) {
    field->SetValue(42);
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("100"));
}

TEST_F(DragEditTest, OutOfRangeStaysVisibleUntilTheFocusLeaves) {
    Type(QStringLiteral("150"));
    EXPECT_EQ(field->text(), QStringLiteral("150"));
    EXPECT_EQ(field->GetValue(), 100);
    seen.clear();
    LeaveField();
    EXPECT_EQ(field->text(), QStringLiteral("100"));
    EXPECT_EQ(seen, std::vector<int>{100});
}

TEST_F(DragEditTest, SetValueClampsAndIsNotSeenByTheOwner) {
    field->SetValue(250);
    EXPECT_EQ(field->text(), QStringLiteral("100"));
    field->SetValue(-7);
    EXPECT_EQ(field->text(), QStringLiteral("-7"));
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(field->updating);
}

TEST_F(DragEditTest, DragStepsAddUpAndReachTheOwnerOnFocusLoss) {
    const struct {
        int start;
        std::vector<int> ys;  // pointer positions after a press at y = 20
        int shown;
    } cases[] = {
        {0, {10}, 4},              // 10 pixels up in one move: +4 once
        {0, {18, 16, 14, 12}, 8},  // four moves of 2: +4 after the 2nd and after the 4th
        {0, {30}, -4},
        {0, {22}, 0},  // small moves do nothing
        {98, {10}, 100},
        {-98, {30}, -100},
    };
    for (const auto& c : cases) {
        field->SetValue(c.start);
        seen.clear();
        QTest::mousePress(field, Qt::LeftButton, {}, QPoint(10, 20));
        for (int y : c.ys) QTest::mouseMove(field, QPoint(10, y));
        QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(10, c.ys.back()));
        EXPECT_EQ(field->text(), QString::number(c.shown)) << c.start;
        EXPECT_TRUE(seen.empty()) << "a drag is not shown to the owner while it lasts";
        LeaveField();
        EXPECT_EQ(seen, std::vector<int>{c.shown}) << c.start;
        field->setFocus();
    }
}

TEST_F(DragEditTest, ArrowsAndKeysStepByOneWithinTheRange) {
    field->SetValue(99);
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    EXPECT_EQ(field->text(), QStringLiteral("100"));
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    EXPECT_EQ(field->text(), QStringLiteral("100"));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(field->text(), QStringLiteral("98"));
    // Steps are written like typed numbers, so the owner handles them.
    EXPECT_EQ(seen, (std::vector<int>{100, 99, 98}));
    spin->SetPos(-250);
    EXPECT_EQ(field->text(), QStringLiteral("-100"));
    EXPECT_EQ(spin->Pos(), -100);
}

}  // namespace
}  // namespace korva
