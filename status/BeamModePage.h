#pragma once
// The page for the beam mode: MODULATED, or FIXED after the operator has confirmed that a
// steady beam ignores the modulation input, scan-fail detection and beam stop.

#include <QWidget>
#include <string>

#include "platform/QtCommandTarget.h"

class QRadioButton;

namespace korva {

class CLevelRequest;

class CBeamModePage : public QWidget {
    Q_OBJECT
public:
    explicit CBeamModePage(QWidget* parent = nullptr);

    // Where the request posts its notifications (107).
    CommandTarget* Target() { return &target_; }
    // Without a request nothing is sent and no reply is read.
    void SetRequest(CLevelRequest* request) { request_ = request; }
    void OnCommand(int id, const std::string& text);

    // Enable or disable a button; only with changeCheck its check mark is set to `checked`.
    void SetModulatedButton(bool enable, bool changeCheck, bool checked);
    void SetFixedButton(bool enable, bool changeCheck, bool checked);

    bool IsConfirmationArmed() const { return confirmationArmed_; }

private:
    void OnModulatedClicked();
    void OnFixedClicked();
    void OnBeamReply(const std::string& text);
    void Send(const std::string& command);

    CQtCommandTarget target_;
    CLevelRequest* request_ = nullptr;
    QRadioButton* modulated_ = nullptr;
    QRadioButton* fixed_ = nullptr;
    bool confirmationArmed_ = true;
};

}  // namespace korva
