// The Heads window on real widgets: a tile per head, arrows between tiles, Enter opens, Add and
// Remove go through the program's model, the tiles' names for a screen reader, and a head
// whose state changes has its tile read again by itself.
#include "fleet/HeadsOverview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "fleet/HeadTile.h"
#include "head/Head.h"
#include "platform/Ask.h"
#include "platform/QtHead.h"
#include "tests/support/IdleSessionHost.h"
#include "tests/support/QtWait.h"

namespace korva {
namespace {

using IdleHost = testing::IdleSessionHost;

// Keeps the heads in owned pointers, records the names opened and removed, counts QuitAll calls,
// and answers AddHead with an error text for "taken" or an empty string on success.
class FakeModel : public HeadsModel {
public:
    // Builds a fresh list on every call, so the overview has to read it again after each Add or
    // Remove.
    std::vector<Head*> Heads() const override {
        std::vector<Head*> heads;
        for (const auto& head : heads_) heads.push_back(head.get());
        return heads;
    }
    std::string AddHead(const std::string& name, const std::string&) override {
        if (name == "taken") return "two heads are named 'taken'";
        heads_.push_back(std::make_unique<Head>(name, host_));
        return std::string();
    }
    void RemoveHead(Head& head) override {
        // The name is recorded before the erase destroys the head, and it is recorded even if no
        // matching head is found.
        removed.push_back(head.Name());
        for (auto it = heads_.begin(); it != heads_.end(); ++it)
            if (it->get() == &head) {
                heads_.erase(it);
                return;
            }
    }
    void OpenHead(Head& head) override { opened.push_back(head.Name()); }
    void QuitAll() override { ++quits; }

    // Declared before heads_, so it is destroyed after the heads that were given it.
    IdleHost host_;
    std::vector<std::unique_ptr<Head>> heads_;
    std::vector<std::string> opened, removed;
    int quits = 0;
};

class HeadsOverviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Five heads at four to a row leave E alone on the second row, which the arrow test
        // depends on.
        for (const char* name : {"A", "B", "C", "D", "E"})
            model.heads_.push_back(std::make_unique<Head>(name, model.host_));
        overview = std::make_unique<CHeadsOverview>(model);
        overview->show();
        overview->activateWindow();
        // Key clicks are sent only once the window is active, so they reach it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(overview.get()));
    }
    void TearDown() override {
        overview.reset();
        // The handler is cleared so that no later test calls a lambda that captured this test's
        // locals.
        SetAskHandler(nullptr);
    }
    std::string Focused() const {
        // Empty when focus is on anything other than a tile.
        auto* tile = qobject_cast<CHeadTile*>(QApplication::focusWidget());
        return tile ? tile->ShownHead().Name() : std::string();
    }

    FakeModel model;
    std::unique_ptr<CHeadsOverview> overview;
};

TEST_F(HeadsOverviewTest, ArrowsMoveBetweenTilesAndEnterOpens) {
    ASSERT_EQ(overview->Tiles().size(), 5u);
    overview->Tiles()[0]->setFocus();
    EXPECT_EQ(Focused(), "A");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(Focused(), "B");
    // From B, index 5 does not exist, so Down keeps focus on B; Left then moves to A, and Down
    // from A moves to index 4, E.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // four to a row
    EXPECT_EQ(Focused(), "B") << "no tile below B";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(Focused(), "E");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The double click is on index 2, C, so opened records E from Return and then C.
    QTest::mouseDClick(overview->Tiles()[2], Qt::LeftButton);
    EXPECT_EQ(model.opened, (std::vector<std::string>{"E", "C"}));
    EXPECT_EQ(overview->Tiles()[1]->accessibleName().left(3), QStringLiteral("B: "));
}

TEST_F(HeadsOverviewTest, AddAndRemoveGoThroughTheProgramAndSayWhyNot) {
    std::vector<QString> asked;
    SetAskHandler([&](const AskRequest& request) {
        asked.push_back(request.text);
        return AskAnswer::Ok;
    });
    std::string next = "F";
    // Stands in for the add dialog: it fills in the name held in next, with link COM7, and reports
    // that the dialog was accepted.
    overview->SetHeadAsker([&](QWidget*, std::string& name, std::string& link) {
        name = next;
        link = "COM7";
        return true;
    });
    QTest::mouseClick(overview->AddButton(), Qt::LeftButton);
    EXPECT_EQ(overview->Tiles().size(), 6u);
    next = "taken";
    // The model refuses "taken", so its text is shown through the ask handler and no tile is
    // added.
    QTest::mouseClick(overview->AddButton(), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("two heads are named 'taken'")));
    EXPECT_EQ(overview->Tiles().size(), 6u);

    overview->Tiles()[1]->setFocus();
    // Remove acts on the focused tile, B, leaving five heads, none of them at fault.
    QTest::mouseClick(overview->RemoveButton(), Qt::LeftButton);
    EXPECT_EQ(model.removed, (std::vector<std::string>{"B"}));
    EXPECT_EQ(overview->Tiles().size(), 5u);
    EXPECT_EQ(overview->StatusLine()->text(), QStringLiteral("5 heads, 0 with faults"));
}

TEST_F(HeadsOverviewTest, CtrlQEndsTheProgramAndClosingDoesWhenItRunsSeveralHeads) {
    QTest::keyClick(overview.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(model.quits, 1);
    // With close ending the program, close only calls QuitAll and the window stays visible; with
    // it off, close hides the window as usual.
    overview->SetCloseEnds(true);
    overview->close();
    EXPECT_EQ(model.quits, 2);
    EXPECT_TRUE(overview->isVisible()) << "the program ends it, once its heads are let go";
    overview->SetCloseEnds(false);
    overview->close();
    EXPECT_FALSE(overview->isVisible());
}

// Two CQtHead wrappers whose Get gives the Head; AddHead always refuses, and the other actions do
// nothing.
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
    // Right after Start, the tile still shows its old line, so the change has not reached it yet.
    ASSERT_NE(head.StateLine(), left->Look().stateLine) << "read before the window's time";
    // Nothing calls Refresh here: the overview must pick up the change by itself within four times
    // its latest refresh interval.
    EXPECT_TRUE(testing::Eventually([&] { return left->Look().stateLine == head.StateLine(); },
                                    CHeadsOverview::kRefreshLatestMs * 4));
    EXPECT_EQ(left->Look().link, "/nonexistent/korva-overview-test");
    // Only the changed head's tile is read again; right keeps its earlier line.
    EXPECT_EQ(right->Look().stateLine, rightBefore);
}

}  // namespace
}  // namespace korva
