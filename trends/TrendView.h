#pragma once
// What the trends window shows of the store, apart from the widgets: the span and the moment it
// ends at, the reduction for the plots' width (made once per change and shared by all plots),
// and the cursor, which stands on an entry and moves from entry to entry.

#include <cstdint>
#include <optional>
#include <utility>

#include "trends/TrendAxis.h"
#include "trends/TrendReduction.h"
#include "trends/TrendStore.h"

namespace korva {

class TrendView {
public:
    TrendSpan Span() const { return span_; }
    void SetSpan(TrendSpan span) { span_ = span; }
    // The right edge: the trends' clock when the view was last brought up to date.
    std::int64_t End() const { return end_; }
    void SetEnd(std::int64_t end) { end_ = end; }
    TrendFrame FrameFor(int columns) const { return {end_ - SpanMs(span_), end_, columns}; }

    // The store reduced to `columns` columns of the current frame; made again only when the
    // store, the span, the end or the width changed since the last call.
    const TrendReduction& Reduced(const TrendStore& store, int columns);

    // The entry the cursor stands on, while it is in the store and inside the frame.
    std::optional<std::size_t> CursorIndex(const TrendStore& store) const;
    void ClearCursor() { cursor_.reset(); }
    // Onto the entry nearest to `time` inside the frame; false when the frame holds none.
    bool PlaceCursorNear(const TrendStore& store, std::int64_t time);
    // `steps` entries on (negative: back), stopping at the frame's edges. Without a cursor (or
    // with one outside the frame) it starts from the newest entry. False when it did not move.
    bool StepCursor(const TrendStore& store, int steps);
    // Onto the oldest or newest entry of the frame.
    bool CursorToEdge(const TrendStore& store, bool newest);

private:
    // The indices [first, last) of the store's entries inside the frame.
    std::pair<std::size_t, std::size_t> EntriesInFrame(const TrendStore& store) const;
    bool PlaceCursor(const TrendStore& store, std::size_t index);

    TrendSpan span_ = TrendSpan::TenMinutes;
    std::int64_t end_ = 0;
    std::optional<std::uint64_t> cursor_;  // the entry's id (TrendStore::IdOf)
    TrendReduction reduction_;
    bool reduced_ = false;
};

}  // namespace korva
