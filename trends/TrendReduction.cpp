#include "trends/TrendReduction.h"

#include <algorithm>

#include "trends/TrendStore.h"

namespace korva {

int TrendFrame::ColumnOf(std::int64_t time) const {
    const std::int64_t length = end - begin;
    if (length <= 0 || columns <= 0) return -1;
    const std::int64_t offset = time - begin;
    // Rounded down for moments before the frame as well, so that they fall left of column 0.
    const std::int64_t scaled = offset * columns;
    return static_cast<int>(scaled >= 0 ? scaled / length : -((-scaled + length - 1) / length));
}

std::int64_t TrendFrame::TimeOf(int column) const {
    if (columns <= 0) return begin;
    return begin + ((end - begin) * column + columns - 1) / columns;
}

void TrendReduction::Reduce(const TrendStore& store, const TrendFrame& frame) {
    frame_ = frame;
    frame_.columns = std::max(frame.columns, 0);
    revision_ = store.Revision();
    const int columns = frame_.columns;
    ranges_.assign(static_cast<std::size_t>(kQuantities * columns), ColumnRange{});
    backs_.assign(static_cast<std::size_t>(columns), ColumnBack{});
    minimum_.fill(NAN);
    maximum_.fill(NAN);
    latest_.fill(NAN);
    if (columns == 0) return;

    // The state the frame starts in: that of the last entry before it (marks change nothing).
    const std::size_t first = store.FirstAtOrAfter(frame_.begin);
    std::int8_t mode = -1;
    bool gap = false;
    for (std::size_t k = first; k-- > 0;) {
        const TrendSample& before = store[k];
        if (before.kind == EntryKind::ErrorAnswer) continue;
        if (before.IsReport())
            mode = before.mode;
        else
            gap = true;
        break;
    }

    // Whether a line may join the next reading of each quantity to the previous one.
    std::array<bool, kQuantities> open{};
    const TrendSample* newest = nullptr;
    int filled = 0;        // columns [0, filled) have their background
    int breakColumn = -1;  // the column of the newest entry that stopped the readings
    for (std::size_t i = first; i < store.Size(); ++i) {
        const TrendSample& entry = store[i];
        if (entry.time >= frame_.end) break;
        const int column = frame_.ColumnOf(entry.time);
        if (column < 0 || column >= columns) continue;  // a clock that went back
        for (; filled <= column; ++filled)
            backs_[static_cast<std::size_t>(filled)] = ColumnBack{mode, gap, false};
        ColumnBack& back = backs_[static_cast<std::size_t>(column)];

        if (entry.kind == EntryKind::ErrorAnswer) {
            back.mark = true;
            continue;
        }
        newest = &entry;
        if (entry.BreaksReadings()) {
            // While the head says nothing its mode is not known either.
            mode = -1;
            gap = true;
            breakColumn = column;
            back.gap = true;
            back.mark = back.mark || entry.IsMark();
            open.fill(false);
            continue;
        }
        mode = entry.mode;
        gap = false;
        back.mode = mode;
        // A report ends a gap carried into its column; one that began in the column stays.
        back.gap = breakColumn == column;
        // Error answers folded into the report.
        back.mark = back.mark || entry.marked;
        for (int q = 0; q < kQuantities; ++q) {
            const float v = entry.values[static_cast<std::size_t>(q)];
            if (std::isnan(v)) {
                open[static_cast<std::size_t>(q)] = false;
                continue;
            }
            // A folded report stands for all its readings: its range is the column's too.
            const ReadingRange span =
                entry.IsFolded() ? store.Range(i, static_cast<Quantity>(q)) : ReadingRange{v, v};
            ColumnRange& range = ranges_[static_cast<std::size_t>(q * columns + column)];
            if (range.Empty()) {
                range.min = span.low;
                range.max = span.high;
                range.first = v;
                range.joinsPrevious = open[static_cast<std::size_t>(q)];
            } else {
                range.min = std::min(range.min, span.low);
                range.max = std::max(range.max, span.high);
            }
            range.last = v;
            open[static_cast<std::size_t>(q)] = true;
            float& low = minimum_[static_cast<std::size_t>(q)];
            float& high = maximum_[static_cast<std::size_t>(q)];
            low = std::isnan(low) ? span.low : std::min(low, span.low);
            high = std::isnan(high) ? span.high : std::max(high, span.high);
        }
    }
    for (; filled < columns; ++filled)
        backs_[static_cast<std::size_t>(filled)] = ColumnBack{mode, gap, false};
    if (newest != nullptr && newest->IsReport()) latest_ = newest->values;
}

}  // namespace korva
