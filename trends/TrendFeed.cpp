#include "trends/TrendFeed.h"

#include "status/ErrorAnswer.h"
#include "trends/StatusSample.h"

namespace korva {

TrendFeed::TrendFeed(TrendClock clock, TrendFolding folding)
    : clock_(std::move(clock)), store_(TrendStore::kCapacity, folding) {}

void TrendFeed::OnStatusReply(const std::string& line) {
    if (auto sample = SampleFromStatusReply(line, clock_.now())) Add(*sample);
}

void TrendFeed::OnErrorAnswer(const std::string& text) {
    // An answer that says there is no fault ("NE") is no event worth a mark.
    if (ReadErrorAnswerLook(text, false).background == TickerBackground::NoError) return;
    TrendSample mark;
    mark.time = clock_.now();
    mark.kind = EntryKind::ErrorAnswer;
    Add(mark);
}

void TrendFeed::OnStatusLost() {
    // The panel blanks its status several times while it goes offline or reconnects; one gap
    // says it, and before the first report there is nothing to end.
    if (store_.Empty() || store_.Newest().kind == EntryKind::Lost) return;
    TrendSample gap;
    gap.time = clock_.now();
    gap.kind = EntryKind::Lost;
    Add(gap);
}

bool TrendFeed::RecordTo(const std::string& path, std::string* error) {
    recordError_.clear();
    return recorder_.Open(path, error);
}

void TrendFeed::Add(const TrendSample& sample) {
    // The record file is the raw record: a row for every report, whatever the store folds.
    if (sample.IsReport() && recorder_.IsOpen()) {
        std::string error;
        if (!recorder_.Append(sample, clock_.utcOffset(sample.time), &error)) recordError_ = error;
    }
    store_.Add(sample);
    if (listener_) listener_();
}

}  // namespace korva
