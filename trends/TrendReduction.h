#pragma once
// The store boiled down to what a plot of a given width can show: for every pixel column and
// quantity the lowest and highest reading in it (so a day in 800 columns keeps its one-report
// spikes and costs the same to draw as ten minutes; a folded report brings the range of all the
// reports folded into it), and behind the readings the mode, gaps and error marks. Made anew
// when the store or the view changes, never while painting.

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "trends/TrendSample.h"

namespace korva {

class TrendStore;

// A stretch of time, [begin, end), laid over `columns` pixel columns.
struct TrendFrame {
    std::int64_t begin = 0;
    std::int64_t end = 0;
    int columns = 0;

    bool operator==(const TrendFrame& o) const {
        return begin == o.begin && end == o.end && columns == o.columns;
    }
    // The column a moment falls in; outside [0, columns) for moments outside the frame.
    int ColumnOf(std::int64_t time) const;
    // The first moment of a column.
    std::int64_t TimeOf(int column) const;
};

// One quantity in one column.
struct ColumnRange {
    float min = NAN;  // NaN: no reading in the column
    float max = NAN;
    float first = NAN;  // the column's first and last reading, for the lines to its neighbours
    float last = NAN;
    // The first reading continues the one before it (in an earlier column) with no gap between.
    bool joinsPrevious = false;
    bool Empty() const { return std::isnan(min); }
};

// What lies behind the readings of one column.
struct ColumnBack {
    std::int8_t mode = -1;  // the head's mode at the column's end (HeadMode), -1 for none known
    bool gap = false;       // part of the column lies where the readings had stopped
    bool mark = false;      // an error answer came in this column
};

class TrendReduction {
public:
    void Reduce(const TrendStore& store, const TrendFrame& frame);

    const TrendFrame& Frame() const { return frame_; }
    std::uint64_t Revision() const { return revision_; }
    const ColumnRange& Range(Quantity q, int column) const {
        return ranges_[static_cast<std::size_t>(static_cast<int>(q) * frame_.columns + column)];
    }
    const ColumnBack& Back(int column) const { return backs_[static_cast<std::size_t>(column)]; }

    // Over the whole frame; nothing when it holds no reading of the quantity.
    std::optional<float> Minimum(Quantity q) const { return Known(minimum_, q); }
    std::optional<float> Maximum(Quantity q) const { return Known(maximum_, q); }
    // The reading of the newest report in the frame, unless the readings stopped after it.
    std::optional<float> Latest(Quantity q) const { return Known(latest_, q); }

private:
    static std::optional<float> Known(const std::array<float, kQuantities>& values, Quantity q) {
        const float v = values[static_cast<std::size_t>(q)];
        return std::isnan(v) ? std::nullopt : std::optional<float>(v);
    }

    TrendFrame frame_;
    std::uint64_t revision_ = 0;
    std::vector<ColumnRange> ranges_;  // quantity by quantity, each `columns` long
    std::vector<ColumnBack> backs_;
    std::array<float, kQuantities> minimum_{};
    std::array<float, kQuantities> maximum_{};
    std::array<float, kQuantities> latest_{};
};

}  // namespace korva
