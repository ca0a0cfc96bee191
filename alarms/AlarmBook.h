#pragma once
// Every alarm of every head in one program: raised once while its condition holds, cleared when
// it ends, acknowledged by the operator. The book tells its listeners each change as an
// AlarmEvent; the Alarms window, the desktop notifications, the alarm command and whoever else
// passes alarms on listen here. The rows of cleared alarms are kept for the window, up to a
// bound, so a head that flaps for a week cannot fill the memory.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "alarms/AlarmEvent.h"

namespace korva {

enum class AlarmState { Active, Acknowledged, Cleared };
const char* StateWord(AlarmState state);  // "active", "acknowledged", "cleared"

struct AlarmRow {
    int id = 0;  // unique in the book, never reused
    std::string head;
    std::string text;
    bool critical = false;
    std::chrono::system_clock::time_point raised;
    std::optional<std::chrono::system_clock::time_point> cleared;
    bool acknowledged = false;

    bool IsActive() const { return !cleared.has_value(); }
    AlarmState State() const {
        if (cleared) return AlarmState::Cleared;
        return acknowledged ? AlarmState::Acknowledged : AlarmState::Active;
    }
};

class AlarmBook {
public:
    using SystemClock = std::function<std::chrono::system_clock::time_point()>;
    static constexpr std::size_t kKeptRows = 1000;

    explicit AlarmBook(SystemClock now = std::chrono::system_clock::now,
                       std::size_t keptRows = kKeptRows);
    AlarmBook(const AlarmBook&) = delete;
    AlarmBook& operator=(const AlarmBook&) = delete;

    // False, and nothing told, when that head's alarm of that text is active already.
    bool Raise(const std::string& head, const std::string& text, bool critical);
    // False when it is not active.
    bool Clear(const std::string& head, const std::string& text);
    // False for an unknown row or one acknowledged already. A cleared alarm may still be
    // acknowledged: its notification goes.
    bool Acknowledge(int id);

    // In raising order.
    const std::deque<AlarmRow>& Rows() const { return rows_; }
    // As the window lists them: active unacknowledged first, then the rest; newest first in each.
    std::vector<const AlarmRow*> InShowingOrder() const;
    const AlarmRow* Find(int id) const;
    // The texts of a head's active alarms, in raising order.
    std::vector<std::string> ActiveTexts(const std::string& head) const;
    bool IsActive(const std::string& head, const std::string& text) const;

    // Listeners are told after the row has changed, in the order they came; one may stop
    // listening, or acknowledge, while it is told.
    using Listener = std::function<void(const AlarmEvent&)>;
    using RowListener = std::function<void(const AlarmEvent&, const AlarmRow&)>;
    int AddListener(Listener listener);
    // The same with the row, for those that follow one alarm from raise to acknowledgement.
    int AddRowListener(RowListener listener);
    void RemoveListener(int id);

private:
    AlarmRow* FindRow(int id);
    void Tell(AlarmChange change, int rowId);
    void Trim();

    SystemClock now_;
    std::size_t keptRows_;
    std::deque<AlarmRow> rows_;
    int nextRow_ = 1;
    std::vector<std::pair<int, RowListener>> listeners_;
    int nextListener_ = 1;
};

}  // namespace korva
