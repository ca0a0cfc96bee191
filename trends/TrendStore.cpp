#include "trends/TrendStore.h"

namespace korva {

TrendStore::TrendStore(std::size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {
    ring_.reserve(capacity_);
}

void TrendStore::Add(const TrendSample& sample) {
    ++revision_;
    if (ring_.size() < capacity_) {
        // Within the reserve: no reallocation, and the oldest is still the first.
        ring_.push_back(sample);
        return;
    }
    ring_[oldest_] = sample;
    oldest_ = oldest_ + 1 == capacity_ ? 0 : oldest_ + 1;
}

void TrendStore::Clear() {
    ++revision_;
    ring_.clear();  // keeps the reserve
    oldest_ = 0;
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
