#pragma once
// The trends' memory: a ring of entries of fixed size, reserved once, in the order they came;
// when it is full each new entry drops the oldest. Adding costs the same however full it is, and
// the memory is only touched as entries come, so a short run does not hold a day's worth.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "trends/TrendSample.h"

namespace korva {

class TrendStore {
public:
    // A day of status reports at the panel's poll of about 1.1 s is 78,546; the rest leaves room
    // for error answers and gaps, or a somewhat quicker poll.
    static constexpr std::size_t kCapacity = 100000;

    explicit TrendStore(std::size_t capacity = kCapacity);

    void Add(const TrendSample& sample);
    void Clear();

    std::size_t Size() const { return ring_.size(); }
    std::size_t Capacity() const { return capacity_; }
    bool Empty() const { return ring_.empty(); }
    // 0 is the oldest entry kept, Size() - 1 the newest.
    const TrendSample& operator[](std::size_t i) const { return ring_[Slot(i)]; }
    const TrendSample& Newest() const { return (*this)[Size() - 1]; }
    // The index of the first entry at or after `time`, or Size() when there is none. Entries are
    // kept in the order they came, which is time order while the clock does not go back.
    std::size_t FirstAtOrAfter(std::int64_t time) const;
    // Counts every Add, so that a view can tell whether what it drew is still current.
    std::uint64_t Revision() const { return revision_; }
    // A number for the entry at index i that stays its own while older entries are dropped.
    std::uint64_t IdOf(std::size_t i) const { return revision_ - Size() + i; }
    // The index of the entry with that number; Size() when it has been dropped (or never was).
    std::size_t IndexOf(std::uint64_t id) const {
        const std::uint64_t oldest = revision_ - Size();
        return id >= oldest && id < revision_ ? static_cast<std::size_t>(id - oldest) : Size();
    }
    // The memory the store takes when full: reserved at the start, touched as entries come.
    std::size_t Bytes() const { return sizeof(*this) + ring_.capacity() * sizeof(TrendSample); }

private:
    std::size_t Slot(std::size_t i) const {
        const std::size_t at = oldest_ + i;
        return at < capacity_ ? at : at - capacity_;
    }

    std::size_t capacity_;
    std::vector<TrendSample> ring_;  // grows to the capacity within its reserve, then turns
    std::size_t oldest_ = 0;
    std::uint64_t revision_ = 0;
};

}  // namespace korva
