#include "head/HeadLog.h"

#include <algorithm>

#include "head/LogStamp.h"
#include "platform/Clock.h"

namespace korva {

HeadLog::HeadLog(Stamp stamp) : stamp_(std::move(stamp)) {
    if (!stamp_) stamp_ = [] { return FormatLogStamp(LocalNow()); };
}

void HeadLog::Append(const std::string& text) {
    const std::string line = stamp_() + text;
    // A listener may write a line of its own (a log file that failed says so): iterate a copy.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) listener(line);
    if (stopped_) return;  // dropped, not kept for later
    lines_.push_back(line);
    if (lines_.size() > static_cast<std::size_t>(kMaxLines)) lines_.pop_front();
}

int HeadLog::AddListener(Listener listener) {
    listeners_.emplace_back(++nextListener_, std::move(listener));
    return nextListener_;
}

void HeadLog::RemoveListener(int id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [id](const auto& entry) { return entry.first == id; }),
                     listeners_.end());
}

}  // namespace korva
