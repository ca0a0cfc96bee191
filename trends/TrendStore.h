#pragma once
// The trends' memory: a ring of entries of fixed size, reserved once, in the order they came;
// when it is full each new entry drops the oldest. Adding costs the same however full it is, and
// the memory is only touched as entries come, so a short run does not hold a day's worth.
//
// A head that floods the line must not push the day out of the ring in minutes: entries that
// come faster than the store's folding allows are folded into the newest entry instead of
// added. A folded report keeps the newest reading of each quantity, the lowest and highest of
// all it stands for, and the newest mode; a folded error answer leaves its mark on the entry.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "trends/TrendSample.h"

namespace korva {

// How fast entries may come before the store folds them; a period of 0 folds nothing. Entries
// of a kind are added as long as they come no faster than one per period, give or take one
// period (a poll answered late and the next one on time are both kept); beyond that each one
// folds into the newest entry, so a flood adds one entry per period.
struct TrendFolding {
    // Status reports and "?STAT ERROR" answers: what the panel's status polls bring.
    std::int64_t reportPeriodMs = 0;
    // Error answers, which the head may send whenever it likes.
    std::int64_t markPeriodMs = 0;
};

// The panel asks for the head's status every 1.1 s (the session's poll period; the trends keep
// their own copy rather than reach into the session).
constexpr std::int64_t kTrendPollPeriodMs = 1100;
// The panel's trends: a report entry per poll and an error mark every 5 s at most. Whatever the
// head floods, a day is then at most 78,546 report entries and 17,280 marks, which the ring's
// 100,000 hold with room for the times the head was lost.
constexpr TrendFolding kPanelFolding{kTrendPollPeriodMs, 5000};

// The lowest and highest reading an entry stands for; NaN for none.
struct ReadingRange {
    float low = NAN;
    float high = NAN;
    bool Empty() const { return std::isnan(low); }
};

class TrendStore {
public:
    // A day of status reports at the panel's poll of about 1.1 s is 78,546; the rest leaves room
    // for error answers and gaps, or a somewhat quicker poll.
    static constexpr std::size_t kCapacity = 100000;

    explicit TrendStore(std::size_t capacity = kCapacity, TrendFolding folding = {});

    // Adds the entry, or folds it into the newest one (see TrendFolding). A loss of the head is
    // never folded, and nothing is folded into one.
    void Add(const TrendSample& sample);
    void Clear();

    std::size_t Size() const { return ring_.size(); }
    std::size_t Capacity() const { return capacity_; }
    bool Empty() const { return ring_.empty(); }
    // 0 is the oldest entry kept, Size() - 1 the newest.
    const TrendSample& operator[](std::size_t i) const { return ring_[Slot(i)]; }
    const TrendSample& Newest() const { return (*this)[Size() - 1]; }
    // The readings of quantity q the entry at index i stands for: its own for a report as it
    // came, the lowest and highest of all folded into it for a folded one.
    ReadingRange Range(std::size_t i, Quantity q) const;
    // The index of the first entry at or after `time`, or Size() when there is none. Entries are
    // kept in the order they came, which is time order while the clock does not go back.
    std::size_t FirstAtOrAfter(std::int64_t time) const;
    // Counts every change (an entry added or folded, the store cleared), so that a view can tell
    // whether what it drew is still current.
    std::uint64_t Revision() const { return revision_; }
    // A number for the entry at index i that stays its own while older entries are dropped.
    std::uint64_t IdOf(std::size_t i) const { return added_ - Size() + i; }
    // The index of the entry with that number; Size() when it has been dropped (or never was).
    std::size_t IndexOf(std::uint64_t id) const {
        const std::uint64_t oldest = added_ - Size();
        return id >= oldest && id < added_ ? static_cast<std::size_t>(id - oldest) : Size();
    }
    // The memory the store takes when full: reserved at the start, touched as entries come. The
    // ranges of folded entries take as much again, reserved at the first fold and touched only
    // where entries are folded.
    std::size_t Bytes() const {
        return sizeof(*this) + ring_.capacity() * sizeof(TrendSample) +
               (extremes_ ? capacity_ * sizeof(Extremes) : 0);
    }

private:
    // The rate of one kind of entry, kept as the moment the next one is due at the steady rate
    // (entries that come sooner use up the allowance of one period).
    struct Budget {
        static constexpr std::int64_t kNone = INT64_MIN;
        std::int64_t period = 0;
        std::int64_t due = kNone;
        bool Spent(std::int64_t time) const {
            return period > 0 && due != kNone && time < due - period;
        }
        void Take(std::int64_t time) { due = (due == kNone || time > due ? time : due) + period; }
    };
    // A folded entry's lowest and highest readings, in the slot of its entry.
    struct Extremes {
        std::array<float, kQuantities> low;
        std::array<float, kQuantities> high;
    };

    std::size_t Slot(std::size_t i) const {
        const std::size_t at = oldest_ + i;
        return at < capacity_ ? at : at - capacity_;
    }
    void Append(const TrendSample& sample);
    void Fold(const TrendSample& sample);
    void FoldReport(std::size_t slot, const TrendSample& report);

    std::size_t capacity_;
    std::vector<TrendSample> ring_;  // grows to the capacity within its reserve, then turns
    // Left uninitialised, so that only the pages of folded entries are ever touched.
    std::unique_ptr<Extremes[]> extremes_;
    std::size_t oldest_ = 0;
    std::uint64_t added_ = 0;
    std::uint64_t revision_ = 0;
    Budget reports_;
    Budget marks_;
};

}  // namespace korva
