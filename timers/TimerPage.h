#pragma once
// The "Timer" page: the head's start-up setting and its six time switches, one two-line row
// each, read with "?TIMR" and written back with "/TIMR". A row is usable only while the head's
// last word on it has been read: from its reply until a change is sent or the connection changes.

#include <QPointer>
#include <QWidget>
#include <array>
#include <map>
#include <string>

#include "timers/TimerRecord.h"
#include "timers/TimerSettingDlg.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace korva {

class CTimerEventDlg;
class CTimerRequest;
struct DeviceVersion;

class CTimerPage : public QWidget {
    Q_OBJECT
public:
    explicit CTimerPage(QWidget* parent = nullptr);
    // A line its request accepted; and the connection it read the records on has changed
    // (the rows lock until they are read again).
    void OnConnectionReset();
    void OnReply(const std::string& text);

    // Where the request sends its notifications (107 synchronously, 113).
    // Without a request nothing is sent and no reply is read. The setting dialog's
    // "GetCurrentValue" goes through the same request.
    void SetRequest(CTimerRequest* request);

    void RenderRow(int row);
    void EnableRow(int row, bool on);
    void StoreReply(const TimerReply& reply);
    // Writes record `row` to the head if it is modified.
    void SendTimer(int row);
    void EditRow(int row);
    void ToggleRow(int row);

    const TimerRecord& Record(int row) const { return records_[static_cast<size_t>(row)]; }
    bool VersionFlag() const { return versionFlag_; }
    int CurrentSendIndex() const { return currentSendIndex_; }
    CTimerSettingDlg& SettingDialog() { return settingDlg_; }

    // The controls of row 0..6 (row 0 has no check box).
    QLabel* RowText(int row) const { return rowTexts_[static_cast<size_t>(row)]; }
    QPushButton* EditButton(int row) const { return editButtons_[static_cast<size_t>(row)]; }
    QCheckBox* CheckBox(int row) const { return checkBoxes_[static_cast<size_t>(row)]; }
    // The open notice for time switch n, if any.
    CTimerEventDlg* EventDialog(int number) const;

private:
    void ShowTimerEvent(int number);

    // The head's version, as its request knows it.
    const DeviceVersion& Version() const;

    CTimerRequest* request_ = nullptr;
    TimerTable records_ = InitialTimerTable();
    CTimerSettingDlg settingDlg_;
    int currentSendIndex_ = 0;
    bool versionFlag_ = false;

    std::array<QLabel*, kTimerRecordCount> rowTexts_{};
    std::array<QPushButton*, kTimerRecordCount> editButtons_{};
    std::array<QCheckBox*, kTimerRecordCount> checkBoxes_{};  // [0] stays null
    std::map<int, QPointer<CTimerEventDlg>> eventDialogs_;
    static constexpr std::size_t kMaxEventNotices = kTimerRecordCount - 1;
};

}  // namespace korva
