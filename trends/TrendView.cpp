/*
 * Holds what the trends window looks at: the frame built from the span and the end, one cached
 * reduction shared by the plots, and a cursor. The cursor is kept as an entry id, so it stays on
 * the same entry while older ones are dropped. Cursor moves work on the half-open range of store
 * indices inside the frame and return whether anything moved.
 */
#include "trends/TrendView.h"

#include <algorithm>

namespace korva {

const TrendReduction& TrendView::Reduced(const TrendStore& store, int columns) {
    const TrendFrame frame = FrameFor(columns);
    // The reduction is made again when it was never made, when the store's revision moved, or when
    // the frame (span, end or columns) differs.
    if (!reduced_ || reduction_.Revision() != store.Revision() || !(reduction_.Frame() == frame)) {
        reduction_.Reduce(store, frame);
        reduced_ = true;
    }
    return reduction_;
}

std::pair<std::size_t, std::size_t> TrendView::EntriesInFrame(const TrendStore& store) const {
    const TrendFrame frame = FrameFor(1);
    // Both bounds come from FirstAtOrAfter, so an entry exactly at the frame's end falls outside
    // the range.
    return {store.FirstAtOrAfter(frame.begin), store.FirstAtOrAfter(frame.end)};
}

std::optional<std::size_t> TrendView::CursorIndex(const TrendStore& store) const {
    if (!cursor_) return std::nullopt;
    const std::size_t index = store.IndexOf(*cursor_);
    const auto [first, last] = EntriesInFrame(store);
    // A dropped entry's IndexOf is Size(), which is never below last, so it reads as no cursor.
    if (index < first || index >= last) return std::nullopt;
    return index;
}

bool TrendView::PlaceCursor(const TrendStore& store, std::size_t index) {
    const std::optional<std::uint64_t> before = cursor_;
    cursor_ = store.IdOf(index);
    return before != cursor_;
}

bool TrendView::PlaceCursorNear(const TrendStore& store, std::int64_t time) {
    const auto [first, last] = EntriesInFrame(store);
    if (first >= last) return false;
    std::size_t index = std::clamp(store.FirstAtOrAfter(time), first, last - 1);
    // The one before may lie nearer.
    if (index > first && time - store[index - 1].time <= store[index].time - time) --index;
    PlaceCursor(store, index);
    return true;
}

bool TrendView::StepCursor(const TrendStore& store, int steps) {
    const auto [first, last] = EntriesInFrame(store);
    if (first >= last) return false;
    const std::optional<std::size_t> current = CursorIndex(store);
    if (!current) {
        PlaceCursor(store, last - 1);
        return true;
    }
    // The arithmetic is signed, so a negative step past index 0 clamps to first instead of
    // wrapping around.
    const auto target = static_cast<long long>(*current) + steps;
    const auto clamped = std::clamp<long long>(target, static_cast<long long>(first),
                                               static_cast<long long>(last) - 1);
    return PlaceCursor(store, static_cast<std::size_t>(clamped));
}

bool TrendView::CursorToEdge(const TrendStore& store, bool newest) {
    const auto [first, last] = EntriesInFrame(store);
    if (first >= last) return false;
    return PlaceCursor(store, newest ? last - 1 : first);
}

}  // namespace korva
