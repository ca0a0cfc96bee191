#include "trends/TrendStore.h"

namespace korva {

TrendStore::TrendStore(std::size_t capacity) : ring_(capacity > 0 ? capacity : 1) {}

void TrendStore::Add(const TrendSample& sample) {
    ++revision_;
    if (size_ < ring_.size()) {
        ring_[Slot(size_)] = sample;
        ++size_;
        return;
    }
    ring_[oldest_] = sample;
    oldest_ = oldest_ + 1 == ring_.size() ? 0 : oldest_ + 1;
}

void TrendStore::Clear() {
    ++revision_;
    oldest_ = 0;
    size_ = 0;
}

std::size_t TrendStore::FirstAtOrAfter(std::int64_t time) const {
    std::size_t low = 0;
    std::size_t high = size_;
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
