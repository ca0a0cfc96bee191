#pragma once
// The line behind the port name "Remote" as the main window plugs it into the link: the remote
// link to a relay PC, which asks the operator for the addresses in the Remote dialog when the
// operator has just chosen "Remote" (or the program starts with it), and reuses them when the
// connection sequence merely reopens the line after a lost connection.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "link/Transport.h"
#include "remote/RemoteLink.h"

namespace korva {

class CLogSink;

class CRemoteTransport : public QObject, public Transport {
    // Its own meta-object lets the main window find it again with findChild.
    Q_OBJECT
public:
    // `dialogParent` parents the Remote dialog.
    explicit CRemoteTransport(QWidget* dialogParent, CRemoteLink::Settings settings = {});
    ~CRemoteTransport() override;

    // The next Open shows the Remote dialog first (the operator chose "Remote").
    void AskOnNextOpen() { askNext_ = true; }
    void SetLogSink(CLogSink* sink) { link_.SetLogSink(sink); }
    CRemoteLink& Link() { return link_; }

    bool Open(const std::string& portName) override;
    bool Close() override { return link_.Close(); }
    bool IsOpen() const override { return link_.IsOpen(); }
    long Read(char* buffer, long capacity) override { return link_.Read(buffer, capacity); }
    long Write(const char* buffer, long count) override { return link_.Write(buffer, count); }
    const std::string& LastError() const override;
    // Relayed text wakes the session from the network's threads.
    void SetWakeup(std::function<void()> wake) override { link_.SetRelayNotify(std::move(wake)); }

private:
    QPointer<QWidget> dialogParent_;
    CRemoteLink link_;
    bool askNext_ = false;
    bool haveAddresses_ = false;
    std::string cancelled_;
};

}  // namespace korva
