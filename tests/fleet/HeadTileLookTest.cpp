// What a head's tile says: from the head's own state and reports, without drawing; and what
// the head keeps of its reports without a window.
#include "fleet/HeadTileLook.h"

#include <gtest/gtest.h>

#include "head/Head.h"
#include "status/StatusRequest.h"
#include "tests/support/IdleSessionHost.h"

namespace korva {
namespace {

using IdleHost = testing::IdleSessionHost;

// Plays the status request's lines into the head, as its session would.
void Report(Head& head, const std::string& line) {
    // Goes through the head's own request list, so the line is parsed exactly as it would be for a
    // reply from a live session.
    head.Requests().Find<CStatusRequest>()->OnReply(line);
}

TEST(HeadTileLook, SaysTheHeadsStateModeReadingsAndFaults) {
    IdleHost host;
    Head head("Stage left", host);
    HeadTileLook look = LookOf(head);
    EXPECT_EQ(look.name, "Stage left");
    // A head that has never reported shows the placeholder mode "- - -" and is Offline until its
    // line connects.
    EXPECT_EQ(look.mode, "- - -");
    EXPECT_EQ(look.state, TileState::Offline);
    EXPECT_EQ(look.stateLine, "Try to connect ...");
    // rfind(prefix, 0) == 0 checks only that the accessible name begins with "name: state line",
    // and leaves whatever follows unchecked.
    EXPECT_EQ(look.accessibleName.rfind("Stage left: Try to connect ...", 0), 0u);

    // The mode text needs both reports: the level report supplies the 60 in "RUN 60%" and the
    // status report supplies the running mode and the Run lamp.
    Report(head, "?LEV 060 M ACK");
    Report(head, "?STAT MDRN KYON ILON PW294 NT25.5 DT25.9 DC01.8 HT30.2 ACK");
    look = LookOf(head);
    EXPECT_EQ(look.mode, "RUN 60%");
    EXPECT_EQ(look.lamp, TileLamp::Run);
    // The status line carries five numeric fields, one reading each; PW294 becomes "Power 294 W",
    // and the third, DT25.9, is checked only for its start so its unit stays free.
    ASSERT_EQ(look.readings.size(), 5u);
    EXPECT_EQ(look.readings[0], "Power 294 W");
    EXPECT_EQ(look.readings[2].rfind("Diode 25.9", 0), 0u) << look.readings[2];
}

TEST(HeadTileLook, TheHeadTellsOfWhatChangedNotOfAReportThatRepeatsTheLast) {
    IdleHost host;
    Head head("Stage left", host);
    int told = 0;
    head.AddChangeListener([&told] { ++told; });
    // A listener that stops listening while it is told, as a window that closes does.
    int once = 0;
    // The lambda captures onceId by reference, so it reads the id assigned when AddChangeListener
    // returns, not this 0.
    Head::ListenerId onceId = 0;
    onceId = head.AddChangeListener([&] {
        ++once;
        // The head must cope with a listener removing itself while it is being told, and must
        // still tell the other listener.
        head.RemoveChangeListener(onceId);
    });
    const std::string report = "?STAT MDRN KYON ILON PW294 NT25.5 DT25.9 DC01.8 HT30.2 ACK";
    Report(head, report);
    EXPECT_EQ(told, 1);
    // An identical report leaves the count at 1, so the head decides what changed by comparing
    // content, not by counting arrivals.
    Report(head, report);
    EXPECT_EQ(told, 1) << "the same report again";
    Report(head, "?STAT MDRN KYON ILON PW294 NT25.5 DT26.0 DC01.8 HT30.2 ACK");
    EXPECT_EQ(told, 2) << "one reading moved";
    Report(head, "?STAT MDSB KYON ILON PW294 NT25.5 DT26.0 DC01.8 HT30.2 ACK");
    EXPECT_EQ(told, 3) << "the mode changed";
    EXPECT_EQ(once, 1);
}

TEST(HeadTileLook, AHeadNoWindowShowsKeepsEveryReportInItsTrends) {
    IdleHost host;
    Head head("Stage left", host);
    const std::string report = "?STAT MDRN KYON ILON PW294 NT25.5 DT25.9 DC01.8 HT30.2 ACK";
    Report(head, report);
    // The sample is stored even though no window is open on this head.
    ASSERT_EQ(head.Trends().Store().Size(), 1u);
    EXPECT_EQ(head.Trends().Store().Newest().Value(Quantity::Power), 294.0F);
    Report(head, "?LEV 060 M ACK");
    EXPECT_EQ(head.Trends().Store().Size(), 1u) << "a level report is not a reading";
}

TEST(HeadTileLook, WithoutFaultsTheOrderIsTheGivenOneAndTheFilterShowsNone) {
    IdleHost host;
    Head a("A", host), b("B", host), c("C", host);
    const std::vector<const Head*> heads{&a, &b, &c};
    // With no head at fault, the order is exactly the given one, and the faults-only filter yields
    // an empty list.
    EXPECT_EQ(TileOrder(heads, false), heads);
    EXPECT_TRUE(TileOrder(heads, true).empty());
}

}  // namespace
}  // namespace korva
