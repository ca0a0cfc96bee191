/*
 * Keeps alarm rows in a deque in raising order, with at most one active row per head and text, and
 * tells listeners each change after the row has changed. Raise, Clear and Acknowledge change a row
 * and then call Tell. Tell copies the row and the listener list before calling out, so a listener
 * may raise, clear, acknowledge or remove listeners while it is told. Trim runs after each raise
 * and drops the oldest cleared rows beyond the kept count. Active rows are never dropped, so the
 * book can hold more rows than that count. Row ids and listener ids come from counters that only
 * grow.
 */
#include "alarms/AlarmBook.h"

#include <algorithm>

namespace korva {

const char* StateWord(AlarmState state) {
    switch (state) {
        case AlarmState::Active:
            return "active";
        case AlarmState::Acknowledged:
            return "acknowledged";
        case AlarmState::Cleared:
            return "cleared";
    }
    // Reached only for a value outside the enum, since the switch covers all three states.
    return "";
}

// A bound of 0 becomes 1.
AlarmBook::AlarmBook(SystemClock now, std::size_t keptRows)
    : now_(std::move(now)), keptRows_(std::max<std::size_t>(keptRows, 1)) {}

bool AlarmBook::Raise(const std::string& head, const std::string& text, bool critical) {
    // The same head and text already active means the condition still holds, so no second row is
    // added and no event is sent.
    if (IsActive(head, text)) return false;
    AlarmRow row;
    row.id = nextRow_++;
    row.head = head;
    row.text = text;
    row.critical = critical;
    row.raised = now_();
    rows_.push_back(std::move(row));
    // The id is read before Trim, because erasing from a deque invalidates references to its
    // elements. Tell then finds the row again by id. The new row is active, so Trim never removes
    // it.
    const int id = rows_.back().id;
    Trim();
    Tell(AlarmChange::Raised, id);
    return true;
}

bool AlarmBook::Clear(const std::string& head, const std::string& text) {
    // Raise keeps at most one active row per head and text, so the first match is the only one.
    for (AlarmRow& row : rows_) {
        if (!row.IsActive() || row.head != head || row.text != text) continue;
        // The clear time is set before Tell, so listeners see a cleared row and the event carries
        // this time.
        row.cleared = now_();
        Tell(AlarmChange::Cleared, row.id);
        return true;
    }
    return false;
}

bool AlarmBook::Acknowledge(int id) {
    AlarmRow* row = FindRow(id);
    // Only the flag decides, so a cleared row can still be acknowledged.
    if (!row || row->acknowledged) return false;
    row->acknowledged = true;
    Tell(AlarmChange::Acknowledged, id);
    return true;
}

std::vector<const AlarmRow*> AlarmBook::InShowingOrder() const {
    std::vector<const AlarmRow*> order;
    // Reversing gives newest first. The stable partition then moves Active rows (not acknowledged,
    // not cleared) to the front and keeps that order inside each group. Example: rows 1 active, 2
    // cleared, 3 acknowledged, 4 active give 4,3,2,1 and then 4,1,3,2.
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) order.push_back(&*it);
    std::stable_partition(order.begin(), order.end(),
                          [](const AlarmRow* row) { return row->State() == AlarmState::Active; });
    return order;
}

const AlarmRow* AlarmBook::Find(int id) const {
    for (const AlarmRow& row : rows_)
        if (row.id == id) return &row;
    return nullptr;
}

AlarmRow* AlarmBook::FindRow(int id) {
    // Reuses the const lookup, a linear scan over the rows.
    return const_cast<AlarmRow*>(static_cast<const AlarmBook*>(this)->Find(id));
}

std::vector<std::string> AlarmBook::ActiveTexts(const std::string& head) const {
    std::vector<std::string> texts;
    for (const AlarmRow& row : rows_)
        if (row.IsActive() && row.head == head) texts.push_back(row.text);
    return texts;
}

bool AlarmBook::IsActive(const std::string& head, const std::string& text) const {
    return std::any_of(rows_.begin(), rows_.end(), [&](const AlarmRow& row) {
        return row.IsActive() && row.head == head && row.text == text;
    });
}

int AlarmBook::AddListener(Listener listener) {
    // A plain listener is wrapped as a row listener that ignores the row, so both kinds share one
    // list and one calling order.
    return AddRowListener([listener = std::move(listener)](const AlarmEvent& event,
                                                           const AlarmRow&) { listener(event); });
}

int AlarmBook::AddRowListener(RowListener listener) {
    const int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

// An unknown id removes nothing.
void AlarmBook::RemoveListener(int id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [id](const auto& entry) { return entry.first == id; }),
                     listeners_.end());
}

void AlarmBook::Tell(AlarmChange change, int rowId) {
    // Copies: a listener may change the book or the listeners while it is told, and the row
    // may be trimmed away by a raise it causes.
    const AlarmRow* found = Find(rowId);
    if (!found) return;
    const AlarmRow row = *found;
    AlarmEvent event;
    event.change = change;
    event.head = row.head;
    event.text = row.text;
    event.critical = row.critical;
    // A raise uses its raise time and a clear uses its clear time. An acknowledgement uses the
    // clock now, because the row stores no acknowledgement time.
    event.time = change == AlarmChange::Raised    ? row.raised
                 : change == AlarmChange::Cleared ? *row.cleared
                                                  : now_();
    // Each listener in the copy is called only if its id is still registered. One removed earlier
    // in this pass is skipped, and one added during the pass first hears the next event.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners)
        if (std::any_of(listeners_.begin(), listeners_.end(),
                        [id = id](const auto& entry) { return entry.first == id; }))
            listener(event, row);
}

void AlarmBook::Trim() {
    // The oldest cleared rows go first; active ones stay whatever their number.
    while (rows_.size() > keptRows_) {
        // The first non-active row from the front is the oldest cleared one. When none is left the
        // loop stops, even above the bound.
        const auto cleared = std::find_if(rows_.begin(), rows_.end(),
                                          [](const AlarmRow& row) { return !row.IsActive(); });
        if (cleared == rows_.end()) break;
        rows_.erase(cleared);
    }
}

}  // namespace korva
