// The window's view of the store apart from the widgets: the cursor stays on its entry while the
// ring turns and the frame moves, and lets go when the entry is dropped or leaves the frame.
#include <gtest/gtest.h>

#include "tests/trends/TrendTestSamples.h"
#include "trends/TrendView.h"

namespace korva {
namespace {

using testing::Entry;
using testing::Report;

TEST(TrendViewTest, TheCursorKeepsToItsEntryWhileTheRingTurnsAndLetsGoWhenItIsDropped) {
    TrendStore store(5);
    for (int t = 1; t <= 5; ++t) store.Add(Report(t, {float(t)}));
    TrendView view;
    view.SetSpan(TrendSpan::TenMinutes);
    view.SetEnd(5001);
    EXPECT_FALSE(view.CursorIndex(store));
    // The first step starts from the newest entry.
    EXPECT_TRUE(view.StepCursor(store, -1));
    EXPECT_EQ(store[*view.CursorIndex(store)].time, 5000);
    EXPECT_TRUE(view.StepCursor(store, -3));
    EXPECT_EQ(store[*view.CursorIndex(store)].time, 2000);
    EXPECT_TRUE(view.StepCursor(store, -5));   // to the oldest
    EXPECT_FALSE(view.StepCursor(store, -1));  // and held there
    EXPECT_EQ(store[*view.CursorIndex(store)].time, 1000);

    EXPECT_TRUE(view.PlaceCursorNear(store, 3400));
    EXPECT_EQ(store[*view.CursorIndex(store)].time, 3000);
    EXPECT_TRUE(view.PlaceCursorNear(store, 3500));  // a tie goes to the earlier one
    EXPECT_EQ(store[*view.CursorIndex(store)].time, 3000);

    // Two newer entries push the two oldest out: the cursor's entry is now at index 0.
    store.Add(Report(6, {6}));
    store.Add(Entry(7, EntryKind::Lost));
    view.SetEnd(7001);
    ASSERT_TRUE(view.CursorIndex(store));
    EXPECT_EQ(*view.CursorIndex(store), 0u);
    EXPECT_EQ(store[0].time, 3000);
    store.Add(Report(8, {8}));
    EXPECT_FALSE(view.CursorIndex(store));

    // An entry that has left the frame is no cursor either, though it is still stored.
    EXPECT_TRUE(view.CursorToEdge(store, false));
    EXPECT_EQ(store[*view.CursorIndex(store)].time, 4000);
    view.SetEnd(4000 + SpanMs(TrendSpan::TenMinutes) + 1);
    EXPECT_FALSE(view.CursorIndex(store));
    view.SetEnd(1000 + SpanMs(TrendSpan::OneDay));
    view.SetSpan(TrendSpan::OneDay);
    EXPECT_TRUE(view.CursorIndex(store));
}

TEST(TrendViewTest, NothingInTheFrameGivesNoCursor) {
    TrendStore store;
    TrendView view;
    view.SetEnd(600000);
    EXPECT_FALSE(view.StepCursor(store, 1));
    EXPECT_FALSE(view.CursorToEdge(store, true));
    EXPECT_FALSE(view.PlaceCursorNear(store, 0));
    store.Add(Report(700, {1}));  // after the frame's end
    EXPECT_FALSE(view.StepCursor(store, -1));
    EXPECT_FALSE(view.CursorIndex(store));
}

}  // namespace
}  // namespace korva
