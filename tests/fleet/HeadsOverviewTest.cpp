// The Heads window follows its heads by itself: a head whose state changes has its tile read
// again within the window's own time, without anyone asking, and the other tiles stay as they
// were.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fleet/HeadTile.h"
#include "fleet/HeadsOverview.h"
#include "head/Head.h"
#include "platform/QtHead.h"
#include "tests/support/QtWait.h"

namespace korva {
namespace {

class TwoHeads : public HeadsModel {
public:
    TwoHeads() {
        heads_.push_back(std::make_unique<CQtHead>("left"));
        heads_.push_back(std::make_unique<CQtHead>("right"));
    }
    std::vector<Head*> Heads() const override {
        std::vector<Head*> heads;
        for (const auto& head : heads_) heads.push_back(&head->Get());
        return heads;
    }
    std::string AddHead(const std::string&, const std::string&) override { return "no"; }
    void RemoveHead(Head&) override {}
    void OpenHead(Head&) override {}
    void QuitAll() override {}

private:
    std::vector<std::unique_ptr<CQtHead>> heads_;
};

TEST(HeadsOverview, AHeadThatChangedHasItsTileReadAgainByItself) {
    TwoHeads model;
    CHeadsOverview overview(model);
    overview.show();
    ASSERT_EQ(overview.Tiles().size(), 2u);
    CHeadTile* left = overview.Tiles()[0];
    CHeadTile* right = overview.Tiles()[1];
    const std::string rightBefore = right->Look().stateLine;

    // The left head's line is not there: its state line says so.
    Head& head = left->ShownHead();
    head.Start("/nonexistent/korva-overview-test");
    ASSERT_NE(head.StateLine(), left->Look().stateLine) << "read before the window's time";
    EXPECT_TRUE(testing::Eventually([&] { return left->Look().stateLine == head.StateLine(); },
                                    CHeadsOverview::kRefreshLatestMs * 4));
    EXPECT_EQ(left->Look().link, "/nonexistent/korva-overview-test");
    EXPECT_EQ(right->Look().stateLine, rightBefore);
}

}  // namespace
}  // namespace korva
