/*
 * Opens the remote link as a transport. The Remote dialog runs only on the first open or after
 * AskOnNextOpen, and its addresses are kept for later reopens. A cancel is reported through
 * LastError in place of the link's own error.
 */
#include "app/RemoteTransport.h"

#include "app/RemoteDlg.h"

namespace korva {

CRemoteTransport::CRemoteTransport(QWidget* dialogParent, CRemoteLink::Settings settings)
    : QObject(dialogParent), dialogParent_(dialogParent), link_(std::move(settings)) {}

CRemoteTransport::~CRemoteTransport() {
    link_.SetRelayNotify(nullptr);
}

bool CRemoteTransport::Open(const std::string& portName) {
    // Cleared first so an earlier cancel never masks the link's own error.
    cancelled_.clear();
    if (askNext_ || !haveAddresses_) {
        askNext_ = false;
        QString remote;
        QString client;
        if (!CRemoteDlg::AskAddresses(dialogParent_, remote, client)) {
            cancelled_ = "remote connection cancelled";
            return false;
        }
        link_.SetAddresses(remote.toStdString(), client.toStdString());
        haveAddresses_ = true;
    }
    return link_.Open(portName);
}

const std::string& CRemoteTransport::LastError() const {
    return cancelled_.empty() ? link_.LastError() : cancelled_;
}

}  // namespace korva
