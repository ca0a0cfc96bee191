/*
 * Builds the Remote dialog from two titled address fields and a default Connect button, and keeps
 * the last confirmed addresses in a per-user INI settings file. AskAddresses ties these together.
 * It loads the stored pair into a fresh modal dialog. Only when the operator accepts does it
 * return the trimmed texts and write them back, so a cancel changes nothing.
 */
#include "app/RemoteDlg.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "widgets/ControlName.h"

namespace korva {

namespace {

const QString kDefaultAddress = QStringLiteral("127.0.0.1");

// Reading and writing each open their own handle on the same per-user INI file.
QSettings Settings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Lumivex"),
                     QStringLiteral("KORVA Control Deluxe"));
}

// A group box titled `title` around one edit field, which takes the title as its name for
// assistive technology.
QLineEdit* AddField(QWidget* parent, QVBoxLayout* layout, const QString& title, const char* name,
                    int controlId) {
    auto* group = new QGroupBox(title, parent);
    auto* field = new QLineEdit(group);
    NameControl(field, name, controlId);
    field->setAccessibleName(title);
    field->setMaxLength(255);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(field);
    layout->addWidget(group);
    return field;
}

}  // namespace

CRemoteDlg::CRemoteDlg(QWidget* parent) : QDialog(parent) {
    NameControl(this, "remote", kTemplateId);
    setWindowTitle(QStringLiteral("Remote"));
    auto* layout = new QVBoxLayout(this);
    remote_ = AddField(this, layout, QStringLiteral("Remote IP"), "remote.remoteIp", 1047);
    client_ = AddField(this, layout, QStringLiteral("Client IP"), "remote.clientIp", 1048);
    connect_ = new QPushButton(QStringLiteral("Connect"), this);
    NameControl(connect_, "remote.connect", 1);
    // Enter in either field presses Connect, which only accepts; the caller reads the fields after
    // exec returns.
    connect_->setDefault(true);
    connect_->setAutoDefault(true);
    layout->addWidget(connect_, 0, Qt::AlignHCenter);
    connect(connect_, &QPushButton::clicked, this, &QDialog::accept);
    // Loopback in both fields until a caller sets others.
    SetAddresses(kDefaultAddress, kDefaultAddress);
    // Room for 27 average characters (108 horizontal dialog units) in each field: a dotted
    // address such as 192.168.100.200 or a short host name shows whole, without scrolling.
    setMinimumWidth(fontMetrics().averageCharWidth() * 108 / 4);
}

QString CRemoteDlg::RemoteAddress() const {
    // Trimmed, so spaces around a typed address are neither handed back nor stored.
    return remote_->text().trimmed();
}

QString CRemoteDlg::ClientAddress() const {
    return client_->text().trimmed();
}

void CRemoteDlg::SetAddresses(const QString& remoteAddress, const QString& clientAddress) {
    remote_->setText(remoteAddress);
    client_->setText(clientAddress);
}

bool CRemoteDlg::AskAddresses(QWidget* parent, QString& remoteAddress, QString& clientAddress) {
    CRemoteDlg dialog(parent);
    QString remote;
    QString client;
    ReadRemoteAddresses(remote, client);
    dialog.SetAddresses(remote, client);
    // A cancel returns before anything is written, leaving the out-parameters and the settings
    // untouched.
    if (dialog.exec() != QDialog::Accepted) return false;
    remoteAddress = dialog.RemoteAddress();
    clientAddress = dialog.ClientAddress();
    // Stored as trimmed, so the next call shows what was returned; an empty text is stored too.
    WriteRemoteAddresses(remoteAddress, clientAddress);
    return true;
}

void ReadRemoteAddresses(QString& remoteAddress, QString& clientAddress) {
    QSettings settings = Settings();
    settings.beginGroup(QStringLiteral("Remote"));
    // A missing key gives loopback; a stored empty string stays empty.
    remoteAddress = settings.value(QStringLiteral("Remote IP"), kDefaultAddress).toString();
    clientAddress = settings.value(QStringLiteral("Client IP"), kDefaultAddress).toString();
}

void WriteRemoteAddresses(const QString& remoteAddress, const QString& clientAddress) {
    QSettings settings = Settings();
    settings.beginGroup(QStringLiteral("Remote"));
    settings.setValue(QStringLiteral("Remote IP"), remoteAddress);
    settings.setValue(QStringLiteral("Client IP"), clientAddress);
}

}  // namespace korva
