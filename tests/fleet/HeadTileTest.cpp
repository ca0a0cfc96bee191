// A head's tile keeps a picture of itself and draws again only the texts that changed; it must
// still draw what its head shows now. After the head changed (its state line, its readings),
// the font changed or the tile was resized, it paints exactly as a tile made afresh would.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <string>

#include "fleet/HeadTile.h"
#include "head/Head.h"
#include "platform/QtHead.h"
#include "status/StatusRequest.h"
#include "tests/widgets/WidgetPixels.h"

namespace korva {
namespace {

using testing::Render;

// What a tile made now for `head`, in `font` and at `size`, draws.
QImage Afresh(Head& head, const QFont& font, const QSize& size) {
    CHeadTile tile(head);
    tile.setFont(font);
    tile.resize(size);
    return Render(tile);
}

// Plays a status request's line into the head, as its session would.
void Report(Head& head, const std::string& line) {
    head.Requests().Find<CStatusRequest>()->OnReply(line);
}

TEST(HeadTile, PaintsWhatItsHeadShowsNowAsAFreshTileWould) {
    CQtHead head("left");
    CHeadTile tile(head.Get());
    tile.resize(tile.sizeHint());
    const QImage before = Render(tile);

    // The head's line is not there: its link and state line change.
    head.Get().Start("/nonexistent/korva-tile-test");
    tile.Refresh();
    ASSERT_EQ(tile.Look().link, "/nonexistent/korva-tile-test");
    const QImage changed = Render(tile);
    EXPECT_NE(changed, before);
    EXPECT_EQ(changed, Afresh(head.Get(), tile.font(), tile.size()));

    // Readings come, then some of them change (a longer text and a shorter one among them).
    Report(head.Get(), "?STAT MDRN KYON ILON PW294 NT25.5 DT25.9 DC01.8 HT30.2 ACK");
    tile.Refresh();
    ASSERT_EQ(tile.Look().readings.size(), 5u);
    EXPECT_EQ(Render(tile), Afresh(head.Get(), tile.font(), tile.size()));
    Report(head.Get(), "?STAT MDRN KYON ILON PW1000 NT25.5 DT7.9 DC01.8 HT31.4 ACK");
    tile.Refresh();
    const QImage readings = Render(tile);
    EXPECT_EQ(readings, Afresh(head.Get(), tile.font(), tile.size()));

    // A larger font: every text is elided and laid out again for it, at the old size (where the
    // link no longer fits) and at the new one.
    QFont large = tile.font();
    large.setPointSize(large.pointSize() + 4);
    tile.setFont(large);
    EXPECT_EQ(Render(tile), Afresh(head.Get(), large, tile.size()));
    tile.resize(tile.sizeHint());
    const QImage enlarged = Render(tile);
    EXPECT_NE(enlarged.size(), readings.size());
    EXPECT_EQ(enlarged, Afresh(head.Get(), large, tile.size()));
}

}  // namespace
}  // namespace korva
