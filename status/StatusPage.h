#pragma once
// The first page: what the head last reported (mode, power, current, temperatures, key switch,
// interlock, operating hours) and the operator's controls for OFF, STANDBY, TEST, RUN and the
// RUN level. It reads the replies of its status request and sends its commands through it.

#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <utility>

#include "status/StatusDisplay.h"
#include "status/StatusReader.h"

class QLabel;
class QSlider;

namespace korva {

class CStatusRequest;
struct DeviceVersion;
class CPictureButton;
class CTextPanel;
class CLampIndicator;

class CStatusPage : public QWidget, private StatusDisplay {
    Q_OBJECT
public:
    explicit CStatusPage(QWidget* parent = nullptr);

    // Every command goes through this request; without one the controls send nothing.
    void SetRequest(CStatusRequest* request) { request_ = request; }
    // Told whenever the mode and beam-mode texts of the status lines have changed.
    void SetStatusTextsHandler(std::function<void()> handler) { statusTexts_ = std::move(handler); }
    // One reply of the status request: read for the page, and handed to the observer.
    void OnReply(const std::string& line);
    // Hears every reply the page reads (the trends record the status reports among them).
    void SetReplyObserver(std::function<void(const std::string&)> observer) {
        replyObserver_ = std::move(observer);
    }

    std::string GetModeText() const { return reader_.GetModeText(); }
    std::string GetBeamModeText() const { return reader_.GetBeamModeText(); }
    bool IsRunning() const { return reader_.IsRunning(); }

private:
    void BuildLayout();
    void OnModeButton(ModeIndicator which);
    void OnLevelSlider(int position);
    // `action` names the operator's action for the audit trail: "mode" or "level".
    void Send(const char* action, const std::string& command);

    // StatusDisplay: where the readers write.
    void ClearModeIndicators() override;
    void LightModeIndicator(ModeIndicator which) override;
    void ShowLamp(LampField which, LampLook look) override;
    void ShowValue(ValueField which, const std::string& text) override;
    void ShowHours(HourField which, const std::string& text) override;
    int SliderPosition() const override;
    void MoveSlider(int position) override;
    void SetSliderTickInterval(int interval) override;
    void ShowLevelLabel(const std::string& text) override;
    void PostStatusTexts() override;

    // The head's version, as its request knows it.
    const DeviceVersion& Version() const;

    CStatusRequest* request_ = nullptr;
    std::function<void()> statusTexts_;
    CStatusReader reader_;
    std::function<void(const std::string&)> replyObserver_;
    // A slider moved by a reply is not an operator's move and sends nothing.
    bool movingSlider_ = false;
    // A clear that waits for the indicator lit after it, so that the one that stays lit is
    // not switched off and on (and repainted) on every report; applied at the end of a reply.
    bool clearPending_ = false;

    std::array<CPictureButton*, 4> modeButtons_{};  // OFF, STANDBY, TEST, RUN
    std::array<CTextPanel*, 5> values_{};           // in ValueField order
    std::array<CLampIndicator*, 2> lamps_{};        // key switch, interlock
    std::array<QLabel*, 4> hours_{};                // in HourField order
    QLabel* levelLabel_ = nullptr;
    QSlider* slider_ = nullptr;
};

}  // namespace korva
