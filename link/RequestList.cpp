#include "link/RequestList.h"

#include <new>

#include "link/Request.h"

namespace korva {

int CRequestList::Register(CRequest* request) {
    if (!request) return -1;
    try {
        nodes_.push_back(Node{request});
    } catch (const std::bad_alloc&) {
        return -1;  // the list is left as it was
    }
    ++nextSerial_;
    request->SetRegistrationNumber(nextSerial_);
    request->SetActivationListener([this] {
        if (activated_) activated_();
    });
    return nextSerial_;
}

void CRequestList::ClearAll() {
    // Reset may hand on what it knew but never touches the list, so plain iteration is safe.
    for (const Node& node : nodes_) {
        node.request->Reset();
        node.request->SetActivationListener(nullptr);
    }
    nodes_.clear();
}

bool CRequestList::NextActiveCommand(Command& command) {
    for (const Node& node : nodes_) {
        CRequest* request = node.request;
        if (!request->IsActive()) continue;
        command = request->NextCommand();
        if (request->OwnQueue().Empty()) request->SetActive(false);
        return true;
    }
    return false;
}

void CRequestList::BroadcastReply(const std::string& line) {
    // A request's OnReply may send a notification synchronously, whose handler could change the
    // registration; walk a copy so that cannot invalidate the iteration.
    const auto nodes = nodes_;
    for (const Node& node : nodes) node.request->OnReply(line);
}

void CRequestList::BroadcastTick(int counter) {
    const auto nodes = nodes_;
    for (const Node& node : nodes) node.request->OnTick(counter);
}

bool CRequestList::HasActive() const {
    for (const Node& node : nodes_)
        if (node.request->IsActive()) return true;
    return false;
}

std::vector<CRequest*> CRequestList::Registered() const {
    std::vector<CRequest*> out;
    out.reserve(nodes_.size());
    for (const Node& node : nodes_) out.push_back(node.request);
    return out;
}

}  // namespace korva
