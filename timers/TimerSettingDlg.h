#pragma once
// The "Timersetting" dialog: edits one time switch (or the start-up setting) modally. The beam
// choice goes into the record at once (FIXED only after the operator confirmed the warning);
// everything else when the dialog is confirmed. "GetCurrentValue" fills in the head's present
// mode, level and beam from the lines the timer page hands over.

#include <QDialog>
#include <string>

#include "timers/TimerRecord.h"
#include "timers/TimerSettingFields.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korva {

class CDragEdit;
class CTimerRequest;
class CUpDown;

class CTimerSettingDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTimerSettingDlg(QWidget* parent = nullptr);

    // Only "GetCurrentValue" needs the request; without one the button does nothing.
    void SetRequest(CTimerRequest* request) { request_ = request; }

    // Shows the dialog modally for `record` and returns QDialog::Accepted or Rejected. Dated
    // switches can be chosen only with versionFlag.
    virtual int Edit(TimerRecord* record, bool versionFlag);

    // A received line with "STAT" and "ACK" or "LEV" and "ACK"; completes a pending fetch.
    void HandleReply(const std::string& line);
    // The connection changed: ends an open dialog as confirmed, without writing its fields.
    void CloseIfOpen();

    void reject() override;

    bool IsShowing() const { return showing_; }
    bool IsFetchPending() const { return fetchPending_; }
    bool IsWarningArmed() const { return warningArmed_; }
    const TimerSettingFields& Fields() const { return fields_; }

    QGroupBox* Group() const { return group_; }
    QLineEdit* TimeBox() const { return timeBox_; }
    QComboBox* DateBox() const { return dateBox_; }
    QComboBox* BeamBox() const { return beamBox_; }
    QComboBox* StateBox() const { return stateBox_; }
    QLabel* LevelLabel() const { return levelLabel_; }
    CDragEdit* LevelField() const { return levelField_; }
    CUpDown* LevelUpDown() const { return levelUpDown_; }
    QPushButton* GetCurrentValueButton() const { return fetchButton_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

private:
    void Initialise();
    void StateChanged();
    void BeamChanged();
    void OnLevelChanged();
    void OnGetCurrentValue();
    void OnOk();
    void ReadControls();
    void WriteControls();

    TimerSettingFields fields_;
    CTimerRequest* request_ = nullptr;
    TimerRecord* record_ = nullptr;
    std::string caption_ = "Timersettings";
    TimerFetchedValues fetched_;
    bool warningArmed_ = true;
    bool versionFlag_ = false;
    bool showing_ = false;
    bool fetchPending_ = false;

    QGroupBox* group_ = nullptr;
    QLineEdit* timeBox_ = nullptr;
    QComboBox* dateBox_ = nullptr;
    QComboBox* beamBox_ = nullptr;
    QComboBox* stateBox_ = nullptr;
    QLabel* levelLabel_ = nullptr;
    CDragEdit* levelField_ = nullptr;
    CUpDown* levelUpDown_ = nullptr;
    QPushButton* fetchButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

}  // namespace korva
