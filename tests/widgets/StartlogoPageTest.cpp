/*
 * Tests for the start logo page's layout, its notice panel and where its logo is drawn. The first
 * test checks the two rect helpers against fixed client sizes and then checks that a resized page
 * puts its children at the same rects. The second reads the notice's text, colours, frame, format
 * and control id. The last renders the picture child and compares it pixel for pixel with the logo
 * resource placed at the centre.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "tests/widgets/WidgetPixels.h"
#include "widgets/StartlogoPage.h"
#include "widgets/TextPanel.h"

namespace korva {
namespace {

using testing::At;
using testing::Render;

TEST(StartlogoPage, LayoutFollowsThePage) {
    struct Case {
        QRect client, picture, notice;
    };
    // Picture = client less 1 px left, 2 px right, 10 px top and 45 px bottom; notice = x 6, y
    // height−35, width−11, 30 high. For 500x400: picture 497x345 from (1,10), notice at (6,365)
    // 489 wide.
    const Case cases[] = {
        {QRect(0, 0, 369, 296), QRect(1, 10, 366, 241), QRect(6, 261, 358, 30)},
        {QRect(0, 0, 500, 400), QRect(1, 10, 497, 345), QRect(6, 365, 489, 30)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StartlogoPictureRect(c.client), c.picture);
        EXPECT_EQ(StartlogoNoticeRect(c.client), c.notice);
    }

    // The widget must place its children at the same rects the free functions give for 500x400, so
    // the page follows its own helpers.
    CStartlogoPage page;
    page.resize(500, 400);
    page.show();
    EXPECT_EQ(page.objectName(), "startlogo");
    EXPECT_EQ(page.Picture()->geometry(), QRect(1, 10, 497, 345));
    EXPECT_EQ(page.Notice()->geometry(), QRect(6, 365, 489, 30));
}

TEST(StartlogoPage, NoticeIsBlackOnOrangeFramedAndCentred) {
    CStartlogoPage page;
    CTextPanel* notice = page.Notice();
    EXPECT_EQ(notice->Text(), "Please select COM-Port for the Tarvex KORVA!");
    // The accessible name must follow the text, so a screen reader reads the notice as shown.
    EXPECT_EQ(notice->accessibleName(), notice->Text());
    EXPECT_EQ(notice->CurrentTextColor(), QColor(Qt::black));
    EXPECT_EQ(notice->CurrentBackground(), QColor(255, 100, 0));
    EXPECT_TRUE(notice->framed);
    EXPECT_EQ(notice->format, CTextPanel::kCentred);
    EXPECT_EQ(notice->property("controlId").toInt(), 65535);
}

// True when `shown` is `logo` placed with its top-left corner at `offset`, pixel for pixel,
// wherever the two overlap.
bool ShowsAt(const QImage& shown, const QImage& logo, QPoint offset) {
    // The logo's rect is moved to `offset` and cut with the image, so a logo larger than the
    // picture is only compared where it lands inside.
    const QRect overlap = shown.rect() & logo.rect().translated(offset);
    // With no overlap nothing would be compared and any image would pass, so this counts as not
    // shown.
    if (overlap.isEmpty()) return false;
    for (int y = overlap.top(); y <= overlap.bottom(); ++y)
        for (int x = overlap.left(); x <= overlap.right(); ++x)
            if (At(shown, x, y) != QColor(logo.pixel(x - offset.x(), y - offset.y()))) return false;
    return true;
}

TEST(StartlogoPage, LogoIsCentredAtItsOwnSize) {
    const QImage logo(":/bitmaps/163.png");
    // The centring arithmetic below uses 344 and 311 directly, so a resource of another size must
    // stop the test here.
    ASSERT_EQ(logo.size(), QSize(344, 311));

    // Larger than the logo, and the page's usual size, which is less high than the logo.
    for (const QSize pageSize : {QSize(500, 400), QSize(369, 296)}) {
        CStartlogoPage page;
        page.resize(pageSize);
        page.show();
        const QImage shown = Render(*page.Picture());
        // For 500x400 the picture is 497x345: (153/2, 34/2) = (76, 17). For 369x296 it is 366x241:
        // (11, −35), so the logo sticks out above and below and only its middle is compared.
        const QPoint centred((shown.width() - 344) / 2, (shown.height() - 311) / 2);
        // Either way of rounding a half pixel is centred.
        bool found = false;
        // An odd leftover such as 153 splits 76/77, so offsets 0 and +1 in each direction are all
        // accepted.
        for (int dx = 0; dx <= 1 && !found; ++dx)
            for (int dy = 0; dy <= 1 && !found; ++dy)
                found = ShowsAt(shown, logo, centred + QPoint(dx, dy));
        EXPECT_TRUE(found) << pageSize.width() << "x" << pageSize.height();
    }
}

}  // namespace
}  // namespace korva
