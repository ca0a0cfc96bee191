#include "trends/TrendStore.h"

#include <algorithm>

namespace korva {

TrendStore::TrendStore(std::size_t capacity, TrendFolding folding)
    : capacity_(capacity > 0 ? capacity : 1) {
    ring_.reserve(capacity_);
    reports_.period = std::max<std::int64_t>(folding.reportPeriodMs, 0);
    marks_.period = std::max<std::int64_t>(folding.markPeriodMs, 0);
}

void TrendStore::Add(const TrendSample& sample) {
    ++revision_;
    // A clock set back says nothing about how fast entries come now.
    if (!Empty() && sample.time < Newest().time) reports_.due = marks_.due = Budget::kNone;
    if (sample.kind != EntryKind::Lost) {
        Budget& budget = sample.kind == EntryKind::ErrorAnswer ? marks_ : reports_;
        if (budget.Spent(sample.time) && !Empty() && Newest().kind != EntryKind::Lost) {
            Fold(sample);
            return;
        }
        budget.Take(sample.time);
    }
    Append(sample);
}

void TrendStore::Append(const TrendSample& sample) {
    ++added_;
    if (ring_.size() < capacity_) {
        // Within the reserve: no reallocation, and the oldest is still the first.
        ring_.push_back(sample);
        return;
    }
    ring_[oldest_] = sample;
    oldest_ = oldest_ + 1 == capacity_ ? 0 : oldest_ + 1;
}

void TrendStore::Fold(const TrendSample& sample) {
    const std::size_t slot = Slot(Size() - 1);
    TrendSample& newest = ring_[slot];
    switch (sample.kind) {
        case EntryKind::ErrorAnswer:
            // A "?STAT ERROR" or an error answer is a mark already.
            if (newest.kind == EntryKind::Report) newest.marked = true;
            return;
        case EntryKind::StatusError:
            // Between reports this quick, the readings stopped for less than the entry's time:
            // the mark stays, the gap is too short to keep.
            if (newest.kind == EntryKind::Report)
                newest.marked = true;
            else
                newest.kind = EntryKind::StatusError;
            return;
        case EntryKind::Report:
            if (newest.kind == EntryKind::Report) {
                FoldReport(slot, sample);
            } else {
                // A report soon after a mark: the entry becomes the report, with the mark.
                const std::int64_t time = newest.time;
                newest = sample;
                newest.time = time;
                newest.marked = true;
            }
            return;
        case EntryKind::Lost:
            return;  // never folded (see Add)
    }
}

void TrendStore::FoldReport(std::size_t slot, const TrendSample& report) {
    TrendSample& into = ring_[slot];
    // Left uninitialised: the pages of the ranges are touched only where entries fold.
    if (!extremes_) extremes_.reset(new Extremes[capacity_]);
    Extremes& extremes = extremes_[slot];
    if (!into.IsFolded()) extremes.low = extremes.high = into.values;
    for (std::size_t q = 0; q < static_cast<std::size_t>(kQuantities); ++q) {
        // A reading that could not be read leaves the others as they were: it is no zero.
        const float v = report.values[q];
        if (std::isnan(v)) continue;
        into.values[q] = v;
        float& low = extremes.low[q];
        float& high = extremes.high[q];
        low = std::isnan(low) ? v : std::min(low, v);
        high = std::isnan(high) ? v : std::max(high, v);
    }
    // A report without a mode the panel knows has no readings either; it changes nothing.
    if (report.mode >= 0) into.mode = report.mode;
    into.marked = into.marked || report.marked;
    if (into.reports < 255) ++into.reports;
}

ReadingRange TrendStore::Range(std::size_t i, Quantity q) const {
    const std::size_t slot = Slot(i);
    const TrendSample& entry = ring_[slot];
    const auto k = static_cast<std::size_t>(q);
    if (entry.IsFolded()) return {extremes_[slot].low[k], extremes_[slot].high[k]};
    return {entry.values[k], entry.values[k]};
}

void TrendStore::Clear() {
    ++revision_;
    ring_.clear();  // keeps the reserve
    oldest_ = 0;
    reports_.due = marks_.due = Budget::kNone;
}

std::size_t TrendStore::FirstAtOrAfter(std::int64_t time) const {
    std::size_t low = 0;
    std::size_t high = Size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if ((*this)[middle].time < time)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

}  // namespace korva
