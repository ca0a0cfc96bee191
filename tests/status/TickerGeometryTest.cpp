// Where the ticker's band goes as it scrolls, without painting.
#include <gtest/gtest.h>

#include <ostream>

#include "status/TickerGeometry.h"

namespace korva {
namespace {

TEST(TickerGeometryTest, PassEndsOnceTheBandHasLeftEntirely) {
    // 100 pixels of text in a control 200 wide: over only beyond 300.
    EXPECT_FALSE(TickerPassIsOver(100, 200, 0));
    EXPECT_FALSE(TickerPassIsOver(100, 200, 300));
    EXPECT_TRUE(TickerPassIsOver(100, 200, 302));
    // An empty ticker text still takes the control's width to pass.
    EXPECT_FALSE(TickerPassIsOver(0, 200, 200));
    EXPECT_TRUE(TickerPassIsOver(0, 200, 202));
}

struct CopyCase {
    int offset;
    int clipLeft;
    int targetX;
    int sourceX;
    int width;
    friend void PrintTo(const CopyCase& c, std::ostream* os) { *os << "offset " << c.offset; }
};

class TickerCopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(TickerCopyTest, BandEntersRightAndLeavesLeft) {
    // Client 200 x 25: the inner rectangle is x 2..197, y 2..22, 196 wide.
    const CopyCase& c = GetParam();
    const TickerCopy copy = TickerCopyFor(QRect(0, 0, 200, 25), 120, c.offset);
    EXPECT_EQ(copy.clip.left(), c.clipLeft);
    EXPECT_EQ(copy.clip.right(), 197);
    EXPECT_EQ(copy.clip.top(), 2);
    EXPECT_EQ(copy.clip.bottom(), 22);
    EXPECT_EQ(copy.target, QPoint(c.targetX, 2));
    EXPECT_EQ(copy.sourceX, c.sourceX);
    EXPECT_EQ(copy.width, c.width);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, TickerCopyTest,
    ::testing::Values(CopyCase{0, 196, 196, 0, 196},   // just at the right edge
                      CopyCase{50, 146, 146, 0, 196},  // entering
                      CopyCase{195, 2, 1, 0, 196},     // clip never leaves the inner rectangle
                      CopyCase{196, 2, 0, 0, 120},     // start reached the left edge
                      CopyCase{250, 2, 0, 54, 120}));  // leaving: the first 54 pixels are gone

}  // namespace
}  // namespace korva
