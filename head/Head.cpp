/*
 * Builds one head: it makes the page requests and hands them to the session, and it feeds status
 * lines into the trends and the status. As the session's ConnectionView, it keeps each notice in
 * state_ or status_ and passes it on to the attached view, if there is one. Change listeners are
 * told after a ticker update, going online or offline, an unsupported report or blanked lines.
 * After a status line or error answer they are told only when the status revision moved.
 */
#include "head/Head.h"

#include <algorithm>

#include "head/HeadRequests.h"
#include "session/StatusLines.h"
#include "status/StatusRequest.h"

namespace korva {

Head::Head(std::string name, SessionHost& host, const TransportRegistry* registry, LinkClock clock,
           TrendClock trendClock)
    : name_(std::move(name)),
      trends_(std::move(trendClock)),
      session_(*this, host, std::move(clock), registry) {
    // The session writes into this head's log; the destructor unsets the sink again.
    session_.SetLogSink(&log_);
    MakeHeadRequests(requests_);
    HandRequestsToSession();
    // The observer is set only if the made requests include a status request. Without one, neither
    // the trends nor status_ receive status lines.
    if (CStatusRequest* status = requests_.Find<CStatusRequest>()) {
        status->SetLineObserver([this](const std::string& line) {
            // The trends keep every report, whether a window shows the head or not.
            trends_.OnStatusReply(line);
            // A report that repeats the last one changes nothing shown; at rest that is nearly
            // every poll, and an overview of many heads need not read them all again for it.
            const unsigned shown = status_.Revision();
            status_.OnStatusReply(line);
            if (status_.Revision() != shown) Changed();
        });
    }
}

void Head::Start(const std::string& spec) {
    // The connect is recorded before the session hears of the link, as the recorder must see each
    // action first.
    RecordOperator({"connect", std::nullopt, spec});
    started_ = true;
    session_.SetPortName(spec);
    session_.OnPortChoice(spec);
}

std::string Head::StateLine() const {
    // A not-supported report does not clear online, so this check comes first and still wins while
    // online. Offline, the ticker text stands in.
    if (state_.notSupported) return "device not supported!";
    if (state_.online) return "online";
    return state_.tickerText;
}

Head::~Head() {
    // The view is cleared and the session told to stop logging before the members are destroyed.
    // Anything the session reports during its own destruction then reaches no view.
    view_ = nullptr;
    session_.SetLogSink(nullptr);
}

Head::ListenerId Head::AddChangeListener(std::function<void()> listener) {
    // Ids start at 1 and only grow, so a removed id is not handed out again.
    const ListenerId id = nextListener_++;
    changed_.emplace_back(id, std::move(listener));
    return id;
}

void Head::RemoveChangeListener(ListenerId id) {
    // Only the first entry with the id is removed; an unknown id is ignored.
    for (auto it = changed_.begin(); it != changed_.end(); ++it)
        if (it->first == id) {
            changed_.erase(it);
            return;
        }
}

void Head::Changed() const {
    // A copy: a listener may stop listening, or another start, while it is told.
    const auto listeners = changed_;
    // A copied listener is called only if its id is still in changed_ at its turn. One removed by
    // an earlier listener in this round is skipped, and one added during the round waits for the
    // next.
    for (const auto& [id, listener] : listeners)
        if (std::any_of(changed_.begin(), changed_.end(),
                        [id = id](const auto& entry) { return entry.first == id; }))
            listener();
}

void Head::HandRequestsToSession() {
    // Each request gets a gate that records its operator actions under this head before the
    // session gets the list. Calling this again after a page adds requests wires them all again.
    const std::vector<CRequest*> requests = requests_.InSendingOrder();
    for (CRequest* request : requests)
        request->SetOperatorGate([this](const std::string& action, const std::string& command) {
            RecordOperator({action, command, std::string()});
        });
    session_.SetPageRequests(requests);
}

void Head::StopTicker() {
    if (view_) view_->StopTicker();
}

void Head::SetTickerAllowed(bool allowed) {
    if (view_) view_->SetTickerAllowed(allowed);
}

void Head::ShowOnTicker(const std::string& text, int background) {
    // Text and colour are kept in state_ even with no view, so a later view and StateLine read
    // them.
    state_.tickerText = text;
    state_.tickerBackground = background;
    if (view_) view_->ShowOnTicker(text, background);
    Changed();
}

void Head::OnErrorAnswer(const std::string& text) {
    trends_.OnErrorAnswer(text);
    const unsigned shown = status_.Revision();
    status_.OnErrorAnswer(text);
    if (view_) view_->OnErrorAnswer(text);
    if (status_.Revision() != shown) Changed();
}

void Head::BlankStatusLines() {
    // The status shown is gone: the head stopped answering or the panel let go of it.
    trends_.OnStatusLost();
    status_.OnLost();
    if (view_) view_->BlankStatusLines();
    Changed();
}

void Head::ShowPage(SessionPage page) {
    state_.page = page;
    if (view_) view_->ShowPage(page);
}

void Head::OnOnline() {
    state_.online = true;
    state_.notSupported = false;
    if (view_) view_->OnOnline();
    Changed();
}

void Head::OnOffline() {
    state_.online = false;
    if (view_) view_->OnOffline();
    Changed();
}

void Head::OnConnectionLost() {
    if (view_) view_->OnConnectionLost();
}

void Head::OnVersion(const DeviceVersion& version) {
    if (view_) view_->OnVersion(version);
}

void Head::StorePortName(const std::string& name) {
    if (view_) view_->StorePortName(name);
}

void Head::ReportDeviceNotSupported() {
    state_.notSupported = true;
    if (view_) view_->ReportDeviceNotSupported();
    Changed();
}

void Head::OnErrorOutput(const std::string& text) {
    errors_.OnErrorOutput(text);
    if (view_) view_->OnErrorOutput(text);
}

void Head::ShowErrorHistory() {
    if (view_) view_->ShowErrorHistory();
}

void Head::ShowTerminalPage(bool shown) {
    state_.terminal = shown;
    if (view_) view_->ShowTerminalPage(shown);
}

void Head::CheckTerminalMenu(bool terminal) {
    if (view_) view_->CheckTerminalMenu(terminal);
}

void Head::ShowTerminalLine(const std::string& line) {
    if (view_) view_->ShowTerminalLine(line);
}

void Head::SetTerminalConnected(bool connected) {
    if (view_) view_->SetTerminalConnected(connected);
}

void Head::HideWindow() {
    if (view_) view_->HideWindow();
}

void Head::EndProgram() {
    // state_ is marked first, then the view is told, and the end listener is told last.
    state_.ended = true;
    if (view_) view_->EndProgram();
    if (ended_) ended_();
}

}  // namespace korva
