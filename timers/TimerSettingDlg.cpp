/*
 * Builds the timer-setting dialog and moves values between its controls and fields_, a
 * TimerSettingFields copy of the record. Edit loads the record into fields_, Initialise resets the
 * reused controls and writes them, and exec runs the modal loop. ReadControls copies every control
 * into fields_ and WriteControls does the reverse, so each handler reads before it decides. The
 * beam handler writes the record at once, and OnOk confirms the other fields through
 * ConfirmTimerFields. HandleReply merges the head's fetched values into fields_ only while the
 * dialog shows and a fetch started here is pending.
 */
#include "timers/TimerSettingDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Ask.h"
#include "platform/DeviceText.h"
#include "timers/TimerRequest.h"
#include "widgets/ControlName.h"
#include "widgets/DragEdit.h"
#include "widgets/UpDown.h"

namespace korva {
namespace {

// BeamChanged shows this before setting the beam to fixed; the embedded line breaks lay out the
// question box.
const char kFixedWarning[] =
    "A STEADY BEAM WILL BE EMITTED \nIN FIXED MODE REGARDLESS OF \nMODULATION INPUT,\n"
    "SCANFAIL AND BEAMSTOP!\n\n ARE YOU SURE?";

// The field spans columns 1 and 2, and the label is its buddy so the label's mnemonic focuses the
// field; the label is returned.
QLabel* AddRow(QGridLayout* grid, int row, const QString& label, QWidget* field,
               const QString& name) {
    auto* text = new QLabel(label);
    text->setBuddy(field);
    field->setAccessibleName(name);
    grid->addWidget(text, row, 0);
    grid->addWidget(field, row, 1, 1, 2);
    return text;
}

}  // namespace

CTimerSettingDlg::CTimerSettingDlg(QWidget* parent) : QDialog(parent) {
    NameControl(this, "timerSetting", 141);
    setWindowTitle(QStringLiteral("Timersetting"));

    // The caption starts as the default; Initialise replaces it with the title LoadTimerRecord
    // gives for each edited record.
    group_ = new QGroupBox(FromDeviceText(caption_), this);
    NameControl(group_, "timerSetting.group", 1158);

    timeBox_ = new QLineEdit(group_);
    NameControl(timeBox_, "timerSetting.time", 1127);
    timeBox_->setMaxLength(8);

    dateBox_ = new QComboBox(group_);
    NameControl(dateBox_, "timerSetting.date", 1175);
    dateBox_->setEditable(true);
    // Typed dates stay in the box's text; the list holds only the two offered entries.
    dateBox_->setInsertPolicy(QComboBox::NoInsert);

    beamBox_ = new QComboBox(group_);
    NameControl(beamBox_, "timerSetting.beam", 1090);
    beamBox_->addItems({QStringLiteral("FIXED"), QStringLiteral("MODULATED")});

    stateBox_ = new QComboBox(group_);
    NameControl(stateBox_, "timerSetting.state", 1130);
    stateBox_->addItems({QStringLiteral("STANDBY"), QStringLiteral("RUN"), QStringLiteral("OFF")});

    levelLabel_ = new QLabel(QStringLiteral("Level:"), group_);
    NameControl(levelLabel_, "timerSetting.levelLabel", 1157);
    levelField_ = new CDragEdit(group_);
    NameControl(levelField_, "timerSetting.level", 1132);
    // The level is filtered to at most three digits in 0..100, the same range its spin buddy gets.
    levelField_->SetFilter(true);
    levelField_->SetMaxDigits(3);
    levelField_->SetRange(0, 100);
    levelField_->setAlignment(Qt::AlignCenter);
    levelField_->setAccessibleName(QStringLiteral("Level"));
    levelLabel_->setBuddy(levelField_);
    levelUpDown_ = new CUpDown(group_);
    NameControl(levelUpDown_, "timerSetting.levelSpin", 1134);
    levelUpDown_->SetBuddy(levelField_);
    levelUpDown_->SetRange(0, 100);
    levelUpDown_->SetAccessibleGroup(QStringLiteral("Level"));
    // The level controls start hidden; StateChanged shows them only while RUN is selected.
    for (QWidget* w : {static_cast<QWidget*>(levelLabel_), static_cast<QWidget*>(levelField_),
                       static_cast<QWidget*>(levelUpDown_)})
        w->hide();

    auto* grid = new QGridLayout(group_);
    AddRow(grid, 0, QStringLiteral("Time: "), timeBox_, QStringLiteral("Time"));
    AddRow(grid, 1, QStringLiteral("Date:"), dateBox_, QStringLiteral("Date"));
    AddRow(grid, 2, QStringLiteral("Beam: "), beamBox_, QStringLiteral("Beam"));
    AddRow(grid, 3, QStringLiteral("State: "), stateBox_, QStringLiteral("State"));
    grid->addWidget(levelLabel_, 4, 0);
    grid->addWidget(levelField_, 4, 1);
    grid->addWidget(levelUpDown_, 4, 2);

    fetchButton_ = new QPushButton(QStringLiteral("GetCurrentValue"), this);
    NameControl(fetchButton_, "timerSetting.getCurrentValue", 3);
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    NameControl(okButton_, "timerSetting.ok", 1);
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    NameControl(cancelButton_, "timerSetting.cancel", 2);
    // Only OK is default, so Enter in a field confirms rather than fetching or cancelling.
    for (QPushButton* b : {fetchButton_, cancelButton_}) b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fetchButton_);
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group_);
    layout->addLayout(buttons);

    // `activated` comes from the operator only; the dialog's own selections raise nothing.
    connect(stateBox_, &QComboBox::activated, this, &CTimerSettingDlg::StateChanged);
    connect(beamBox_, &QComboBox::activated, this, &CTimerSettingDlg::BeamChanged);
    // Keeps fields_.levelText in step with the level field as the operator drags or types.
    connect(levelField_, &CDragEdit::Changed, this, &CTimerSettingDlg::OnLevelChanged);
    connect(fetchButton_, &QPushButton::clicked, this, &CTimerSettingDlg::OnGetCurrentValue);
    connect(okButton_, &QPushButton::clicked, this, &CTimerSettingDlg::OnOk);
    connect(cancelButton_, &QPushButton::clicked, this, &CTimerSettingDlg::reject);
}

// The flag and record are stored before Initialise, which reads both to lock controls; a null
// record leaves fields_ and caption_ from the previous edit.
int CTimerSettingDlg::Edit(TimerRecord* record, bool versionFlag) {
    versionFlag_ = versionFlag;
    record_ = record;
    if (record_) caption_ = LoadTimerRecord(*record_, fields_);
    Initialise();
    // exec blocks until OnOk, reject or CloseIfOpen ends the dialog.
    return exec();
}

void CTimerSettingDlg::Initialise() {
    // The window is reused for every edit: start each one with the controls as the dialog
    // first showed them.
    for (QWidget* w : {static_cast<QWidget*>(timeBox_), static_cast<QWidget*>(dateBox_),
                       static_cast<QWidget*>(beamBox_)})
        w->setEnabled(true);
    // The list is rebuilt each time so only its two entries remain; WriteControls then sets the
    // edit text from fields_.
    dateBox_->clear();
    dateBox_->addItems({QStringLiteral("01-01-2000"), QStringLiteral("daily")});
    WriteControls();

    levelUpDown_->SetRange(0, 100);
    group_->setTitle(FromDeviceText(caption_));
    levelField_->SetValue(TimerTokenValue(fields_.levelText));

    if (record_) {
        if (record_->index == 0) {
            // The start-up setting always runs with the modulated beam, at no time or date.
            timeBox_->setEnabled(false);
            dateBox_->setEnabled(false);
            beamBox_->setEnabled(false);
            beamBox_->setCurrentIndex(kBeamModulated);
        }
        // Heads without dated switches, and the start-up row, always get "daily", which
        // BuildTimerCommand leaves out of the command.
        if (!versionFlag_ || record_->index == 0) {
            dateBox_->setEditText(QStringLiteral("daily"));
            dateBox_->setEnabled(false);
        }
    }
    // The fixed-beam warning is re-armed for each edit, and showing_ lets HandleReply fill the
    // dialog; StateChanged then shows or hides the level row for the loaded state.
    warningArmed_ = true;
    showing_ = true;
    StateChanged();
}

// Copies every control into fields_ as device text; the date is the combo's current text, whether
// typed or chosen.
void CTimerSettingDlg::ReadControls() {
    fields_.timeText = ToDeviceText(timeBox_->text());
    fields_.stateChoice = stateBox_->currentIndex();
    fields_.levelText = ToDeviceText(levelField_->text());
    fields_.beamChoice = beamBox_->currentIndex();
    fields_.dateText = ToDeviceText(dateBox_->currentText());
}

// The level goes through TimerTokenValue, so text without digits shows as 0.
void CTimerSettingDlg::WriteControls() {
    timeBox_->setText(FromDeviceText(fields_.timeText));
    stateBox_->setCurrentIndex(fields_.stateChoice);
    levelField_->SetValue(TimerTokenValue(fields_.levelText));
    beamBox_->setCurrentIndex(fields_.beamChoice);
    dateBox_->setEditText(FromDeviceText(fields_.dateText));
}

void CTimerSettingDlg::StateChanged() {
    ReadControls();
    // For example, RUN selected makes run true and shows label, field and spin; STANDBY or OFF
    // hides all three.
    const bool run = fields_.stateChoice == kStateRun;
    levelLabel_->setVisible(run);
    levelField_->setVisible(run);
    levelUpDown_->setVisible(run);
    okButton_->setFocus();
}

void CTimerSettingDlg::BeamChanged() {
    ReadControls();
    const int selection = beamBox_->currentIndex();
    if (selection == kBeamFixed) {
        // A disarmed warning means FIXED was already confirmed in this edit, so choosing it again
        // asks nothing and writes nothing.
        if (!warningArmed_) return;
        warningArmed_ = false;
        AskRequest question;
        // The question is parented to the parent's window when the dialog has a parent; otherwise
        // it has no parent.
        question.parent = parentWidget() ? parentWidget()->window() : nullptr;
        question.caption = QStringLiteral("Warning");
        question.text = QString::fromLatin1(kFixedWarning);
        question.buttons = AskButtons::OkCancel;
        question.icon = AskIcon::Question;
        // On Ok the record takes "F" at once and the warning stays disarmed, so a later FIXED
        // selection asks nothing.
        if (Ask(question) == AskAnswer::Ok) {
            if (record_) {
                record_->beam = "F";
                record_->modified = true;
            }
            return;
        }
        // Declined: the box goes back to MODULATED and the warning re-arms; the record is left as
        // it was.
        beamBox_->setCurrentIndex(kBeamModulated);
        warningArmed_ = true;
    } else if (selection == kBeamModulated) {
        if (record_) {
            record_->beam = "M";
            record_->modified = true;
        }
        warningArmed_ = true;
    }
}

void CTimerSettingDlg::OnLevelChanged() {
    // Stored as the field's numeric value; for example, a drag to 42 gives "42".
    fields_.levelText = std::to_string(levelField_->GetValue());
}

void CTimerSettingDlg::OnGetCurrentValue() {
    if (!request_) return;
    // Marks the fetch pending so that only the next STAT or LEV line handed over while the dialog
    // shows rewrites the controls.
    fetchPending_ = true;
    request_->OperatorSend("timer", "?LEV", std::string(), "?LEV");
}

void CTimerSettingDlg::HandleReply(const std::string& line) {
    // Every line handed over is read into fetched_, even when the dialog is closed or no fetch is
    // pending.
    ReadFetchedValues(line, fetched_);
    if (!showing_ || !fetchPending_) return;
    fetchPending_ = false;
    // What the operator typed since the last selection change must survive the fetch, which
    // rewrites every box from the dialog's values.
    ReadControls();
    ApplyFetchedValues(fetched_, fields_);
    WriteControls();
    // StateChanged and BeamChanged then act as if the operator had chosen the fetched state and
    // beam, so a fetched FIXED beam can raise the warning and write the record.
    StateChanged();
    BeamChanged();
}

void CTimerSettingDlg::OnOk() {
    if (record_) {
        ReadControls();
        // ConfirmTimerFields writes the fields into the record, taking the level from the field's
        // numeric value.
        ConfirmTimerFields(fields_, levelField_->GetValue(), *record_);
    }
    // Cleared before closing, so later STAT or LEV lines no longer touch the controls.
    showing_ = false;
    QDialog::accept();
}

// Called on a connection reset. Edit returns Accepted without ConfirmTimerFields, so only a beam
// already chosen has reached the record.
void CTimerSettingDlg::CloseIfOpen() {
    if (!showing_) return;
    showing_ = false;
    ReadControls();
    QDialog::accept();
}

// Cancel and Escape both end here; clearing showing_ stops fetched lines from rewriting a closed
// dialog.
void CTimerSettingDlg::reject() {
    showing_ = false;
    QDialog::reject();
}

}  // namespace korva
