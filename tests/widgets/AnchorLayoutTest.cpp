// Anchored placement of a resizable dialog's controls.
#include <gtest/gtest.h>

#include "widgets/AnchorLayout.h"

namespace korva {
namespace {

TEST(AnchorLayoutTest, CornersFollowTheirAnchors) {
    // A list stretched with the window and a button held at the bottom centre, measured in a
    // 400 by 300 client area.
    const AnchorItem list = MakeAnchor({10, 20, 390, 250}, {0, 0}, {100, 100}, 400, 300);
    const AnchorItem button = MakeAnchor({170, 260, 230, 285}, {50, 100}, kSameAnchor, 400, 300);
    EXPECT_EQ(button.bottomRight, (AnchorPoint{50, 100}));
    EXPECT_EQ(button.left, -30);
    EXPECT_EQ(button.bottom, -15);

    EXPECT_EQ(PlaceAnchor(list, 400, 300), (PixelRect{10, 20, 390, 250}));
    EXPECT_EQ(PlaceAnchor(button, 400, 300), (PixelRect{170, 260, 230, 285}));
    EXPECT_EQ(PlaceAnchor(list, 600, 500), (PixelRect{10, 20, 590, 450}));
    EXPECT_EQ(PlaceAnchor(button, 600, 500), (PixelRect{270, 460, 330, 485}));
    // Odd sizes: percentages truncate toward zero.
    EXPECT_EQ(PlaceAnchor(button, 401, 301), (PixelRect{170, 261, 230, 286}));
    // Shrinking below the margins and growing back restores the original places.
    PlaceAnchor(list, 0, 0);
    EXPECT_EQ(PlaceAnchor(list, 400, 300), (PixelRect{10, 20, 390, 250}));
}

TEST(AnchorLayoutTest, NegativeOffsetsTruncateTowardZero) {
    // 33 % of 301 is 99.33: the offset is measured against 99 and placement uses the same rule.
    const AnchorItem item = MakeAnchor({50, 50, 150, 150}, {33, 33}, {66, 66}, 301, 301);
    EXPECT_EQ(item.left, 50 - 99);
    EXPECT_EQ(item.right, 150 - 198);
    EXPECT_EQ(PlaceAnchor(item, 301, 301), (PixelRect{50, 50, 150, 150}));
    EXPECT_EQ(PlaceAnchor(item, 100, 100), (PixelRect{-16, -16, 18, 18}));
}

}  // namespace
}  // namespace korva
