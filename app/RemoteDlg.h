#pragma once
// The "Remote" dialog: asks for the relay PC's address ("Remote IP") and the address it should
// call this panel back on ("Client IP"). Remembers the last ones in the settings (group
// "Remote"), so an operator who always drives the same relay only presses Connect.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace korva {

class CRemoteDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 171;

    explicit CRemoteDlg(QWidget* parent = nullptr);

    QString RemoteAddress() const;
    QString ClientAddress() const;
    void SetAddresses(const QString& remoteAddress, const QString& clientAddress);

    QLineEdit* RemoteField() const { return remote_; }
    QLineEdit* ClientField() const { return client_; }
    QPushButton* ConnectButton() const { return connect_; }

    // Shows the dialog modally with the last addresses. On Connect the texts are stored for
    // next time and handed back; false when the operator cancels.
    static bool AskAddresses(QWidget* parent, QString& remoteAddress, QString& clientAddress);

private:
    QLineEdit* remote_ = nullptr;
    QLineEdit* client_ = nullptr;
    QPushButton* connect_ = nullptr;
};

// The last addresses confirmed with Connect; "127.0.0.1" for any never stored.
void ReadRemoteAddresses(QString& remoteAddress, QString& clientAddress);
void WriteRemoteAddresses(const QString& remoteAddress, const QString& clientAddress);

}  // namespace korva
