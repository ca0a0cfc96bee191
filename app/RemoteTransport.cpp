#include "app/RemoteTransport.h"

#include "app/RemoteDlg.h"
#include "link/CommandTarget.h"
#include "link/DeviceLink.h"
#include "link/Notifications.h"

namespace korva {

CRemoteTransport::CRemoteTransport(QWidget* dialogParent, CommandTarget* target,
                                   CRemoteLink::Settings settings)
    : QObject(dialogParent), dialogParent_(dialogParent), link_(std::move(settings)) {
    if (target != nullptr)
        link_.SetRelayNotify([target] { target->PostCommand(notify::kRelayText); });
}

CRemoteTransport::~CRemoteTransport() {
    link_.SetRelayNotify(nullptr);
}

bool CRemoteTransport::Open(const std::string& portName) {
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

void CRemoteTransport::DeliverTo(CDeviceLink& link) {
    if (!link.IsOpen() || !link.RemoteMode()) return;
    char buffer[256];
    long n = 0;
    while ((n = link_.Read(buffer, sizeof buffer)) > 0)
        link.ParseInput(buffer, static_cast<int>(n));
}

}  // namespace korva
