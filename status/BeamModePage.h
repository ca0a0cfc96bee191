#pragma once
// The page for the beam mode: MODULATED, or FIXED after the operator has confirmed that a
// steady beam ignores the modulation input, scan-fail detection and beam stop.

#include <QWidget>
#include <string>

class QRadioButton;

namespace korva {

class CLevelRequest;

class CBeamModePage : public QWidget {
    Q_OBJECT
public:
    explicit CBeamModePage(QWidget* parent = nullptr);
    // A line its request accepted.
    void OnReply(const std::string& text);

    // Where the request posts its notifications (107).
    // Without a request nothing is sent and no reply is read.
    void SetRequest(CLevelRequest* request) { request_ = request; }

    // Enable or disable a button; only with changeCheck its check mark is set to `checked`.
    void SetModulatedButton(bool enable, bool changeCheck, bool checked);
    void SetFixedButton(bool enable, bool changeCheck, bool checked);

    bool IsConfirmationArmed() const { return confirmationArmed_; }

private:
    void OnModulatedClicked();
    void OnFixedClicked();
    void Send(const std::string& command);

    CLevelRequest* request_ = nullptr;
    QRadioButton* modulated_ = nullptr;
    QRadioButton* fixed_ = nullptr;
    bool confirmationArmed_ = true;
};

}  // namespace korva
