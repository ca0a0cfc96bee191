#include "timers/TimerPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "link/DeviceVersion.h"
#include "link/SafeMid.h"
#include "platform/DeviceText.h"
#include "platform/Queued.h"
#include "timers/TimerEventDlg.h"
#include "timers/TimerRequest.h"
#include "timers/TimerTexts.h"
#include "widgets/ControlName.h"

namespace korva {
namespace {

// Control numbers by row; the check box numbers do not run in row order.
constexpr int kRowTextIds[kTimerRecordCount] = {1136, 1138, 1140, 1142, 1144, 1146, 1153};
constexpr int kEditIds[kTimerRecordCount] = {1124, 1147, 1148, 1149, 1150, 1151, 1152};
constexpr int kCheckIds[kTimerRecordCount] = {0, 1156, 1161, 1160, 1159, 1157, 1158};

// Heads newer than this know dated time switches.
constexpr double kDatedTimersAfterVersion = 3.7;

QString RowName(int row) {
    return row == 0 ? QStringLiteral("Startup") : QStringLiteral("Timer%1").arg(row);
}

// "timer.timer3Edit": the page, the row, the control.
QString ControlName(int row, const char* control) {
    const QString rowName =
        row == 0 ? QStringLiteral("startup") : QStringLiteral("timer%1").arg(row);
    return QStringLiteral("timer.") + rowName + QLatin1String(control);
}

}  // namespace

CTimerPage::CTimerPage(QWidget* parent) : QWidget(parent), settingDlg_(this) {
    NameControl(this, "timer", 109);

    auto* group = new QGroupBox(QStringLiteral("Timer"), this);
    auto* grid = new QGridLayout(group);
    grid->setColumnStretch(1, 1);
    for (int row = 0; row < kTimerRecordCount; ++row) {
        const auto r = static_cast<size_t>(row);
        if (row == 0) {
            grid->addWidget(new QLabel(RowName(row), group), row, 0);
        } else {
            auto* check = new QCheckBox(RowName(row), group);
            NameControl(check, ControlName(row, "Check"), kCheckIds[r]);
            check->setEnabled(false);
            connect(check, &QCheckBox::clicked, this, [this, row] { ToggleRow(row); });
            checkBoxes_[r] = check;
            grid->addWidget(check, row, 0);
        }
        auto* text = new QLabel(group);
        NameControl(text, ControlName(row, "Text"), kRowTextIds[r]);
        text->setTextFormat(Qt::PlainText);
        // Two lines high whatever they hold, so the rows do not jump while replies arrive.
        text->setMinimumHeight(2 * text->fontMetrics().lineSpacing());
        rowTexts_[r] = text;
        grid->addWidget(text, row, 1);

        auto* edit = new QPushButton(QStringLiteral("Edit"), group);
        NameControl(edit, ControlName(row, "Edit"), kEditIds[r]);
        edit->setAccessibleName(QStringLiteral("Edit ") + RowName(row));
        edit->setEnabled(false);
        connect(edit, &QPushButton::clicked, this, [this, row] { EditRow(row); });
        editButtons_[r] = edit;
        grid->addWidget(edit, row, 2);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch(1);

    for (int row = 0; row < kTimerRecordCount; ++row) RenderRow(row);
}

void CTimerPage::SetRequest(CTimerRequest* request) {
    request_ = request;
    settingDlg_.SetRequest(request);
    if (request) request->SetResetHandler(Queued(this, [this] { OnConnectionReset(); }));
}

const DeviceVersion& CTimerPage::Version() const {
    return request_ ? request_->Version() : DeviceVersion::Defaults();
}

void CTimerPage::OnConnectionReset() {
    settingDlg_.CloseIfOpen();
    for (int row = 0; row < kTimerRecordCount; ++row) EnableRow(row, false);
}

void CTimerPage::RenderRow(int row) {
    if (row < 0 || row >= kTimerRecordCount) return;
    const TimerRecord& record = Record(row);
    std::string text;
    if (row == 0) {
        text = " Time: STARTUP, State: " + StateText(record.state) +
               "\n  Beam: " + BeamText(record.beam);
    } else {
        text = " Time: " + TimeText(record.time) + ", Date: " + DateText(record.date) +
               "\n State: " + StateText(record.state) + ", Beam: " + BeamText(record.beam);
        checkBoxes_[static_cast<size_t>(row)]->setChecked(record.active);
    }
    QLabel* label = RowText(row);
    label->setText(FromDeviceText(text));
    label->setAccessibleName(label->text());
}

void CTimerPage::EnableRow(int row, bool on) {
    if (row < 0 || row >= kTimerRecordCount) return;
    EditButton(row)->setEnabled(on);
    if (row > 0) CheckBox(row)->setEnabled(on);
}

void CTimerPage::StoreReply(const TimerReply& reply) {
    if (StoreTimerReply(reply, records_)) RenderRow(reply.index);
}

void CTimerPage::SendTimer(int row) {
    currentSendIndex_ = row;
    // A negative row would index before the table.
    if (row < 0 || row >= kTimerRecordCount || !request_) {
        currentSendIndex_ = 0;
        return;
    }
    TimerRecord& record = records_[static_cast<size_t>(row)];
    if (!record.modified) return;
    const TimerCommand out = BuildTimerCommand(record, versionFlag_);
    record.modified = false;
    request_->SetAcknowledge(true, out.key);
    request_->OperatorSend("timer", out.command, std::string(), out.key);
}

void CTimerPage::EditRow(int row) {
    if (row < 0 || row >= kTimerRecordCount) return;
    const int result = settingDlg_.Edit(&records_[static_cast<size_t>(row)], versionFlag_);
    if (result != QDialog::Accepted) return;
    RenderRow(row);
    EnableRow(row, false);
    SendTimer(row);
}

void CTimerPage::ToggleRow(int row) {
    if (row < 1 || row >= kTimerRecordCount) return;
    TimerRecord& record = records_[static_cast<size_t>(row)];
    record.active = CheckBox(row)->isChecked();
    record.modified = true;
    SendTimer(row);
    EnableRow(row, false);
}

void CTimerPage::OnReply(const std::string& text) {
    if (!request_) return;
    // A copy: the event notice below lets further lines arrive before this one is done.
    const std::string line = text;

    if (Contains(line, "TIMR") && Contains(line, "ACK")) {
        if (const auto reply = ParseTimerReply(line)) {
            StoreReply(*reply);
            EnableRow(reply->index, true);
        }
    }
    if (Contains(line, "!TIMR")) {
        if (const auto number = TimerEventNumber(line)) ShowTimerEvent(*number);
    }
    if (Contains(line, "STAT") && Contains(line, "ACK")) settingDlg_.HandleReply(line);
    if (Contains(line, "LEV") && Contains(line, "ACK")) settingDlg_.HandleReply(line);

    if (VersionNumber(Version().laserVersion) > kDatedTimersAfterVersion) versionFlag_ = true;
}

CTimerEventDlg* CTimerPage::EventDialog(int number) const {
    const auto it = eventDialogs_.find(number);
    return it == eventDialogs_.end() ? nullptr : it->second.data();
}

void CTimerPage::ShowTimerEvent(int number) {
    // One notice per time switch: a switch that fires again while its notice is still open
    // brings that notice to the front instead of piling up another one. The notice does not
    // hold up this handler, so replies keep flowing while it waits for the operator.
    if (CTimerEventDlg* open = EventDialog(number)) {
        open->raise();
        open->activateWindow();
        return;
    }
    // The number is the head's text and may be anything; a head repeating the event with ever
    // new numbers must not open windows without end. Six switches need six notices at most.
    for (auto it = eventDialogs_.begin(); it != eventDialogs_.end();)
        it = it->second.isNull() ? eventDialogs_.erase(it) : std::next(it);
    if (eventDialogs_.size() >= kMaxEventNotices) return;
    auto* dialog = new CTimerEventDlg(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->SetText(QStringLiteral("Timer %1 active!").arg(number));
    eventDialogs_[number] = dialog;
    dialog->show();
}

}  // namespace korva
