/*
 * Shows two radio buttons for the beam mode and turns clicks into "!MODUL" or "!FIXED", sent
 * through the level request; FIXED is sent only after the operator confirms a warning. A click
 * disables both buttons, and the head's answer, fed in through OnReply, enables them again and
 * sets the reported mark. confirmationArmed_ lets a FIXED click ask only once: it is cleared when
 * asking and set again by a MODULATED click or a cancelled question.
 */
#include "status/BeamModePage.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/Ask.h"
#include "status/BeamModeReply.h"
#include "status/LevelRequest.h"
#include "widgets/ControlName.h"

namespace korva {
namespace {

const char kFixedWarning[] =
    "A STEADY BEAM WILL BE EMITTED \nIN FIXED MODE REGARDLESS OF \nMODULATION INPUT,\n"
    "SCANFAIL AND BEAMSTOP!\n\n ARE YOU SURE?";

void SetButton(QRadioButton* button, bool enable, bool changeCheck, bool checked) {
    if (!button) return;
    button->setEnabled(enable);
    if (changeCheck) button->setChecked(checked);
}

}  // namespace

CBeamModePage::CBeamModePage(QWidget* parent) : QWidget(parent) {
    NameControl(this, "beamMode", 108);

    auto* group = new QGroupBox(QStringLiteral("Beam Mode "), this);
    modulated_ = new QRadioButton(QStringLiteral("MODULATED"), group);
    NameControl(modulated_, "beamMode.modulated", 1178);
    fixed_ = new QRadioButton(QStringLiteral("FIXED"), group);
    NameControl(fixed_, "beamMode.fixed", 1179);
    // A level report sets only the reported button's mark and leaves the other one alone, so
    // Qt must not clear it behind our back; an operator's click stays exclusive (below).
    modulated_->setAutoExclusive(false);
    fixed_->setAutoExclusive(false);

    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(modulated_);
    groupLayout->addWidget(fixed_);
    auto* page = new QVBoxLayout(this);
    page->addWidget(group);
    page->addStretch(1);

    // Marks are set by hand because auto-exclusivity is off; the clicked button is checked and the
    // other cleared before the handler runs.
    connect(modulated_, &QRadioButton::clicked, this, [this] {
        modulated_->setChecked(true);
        fixed_->setChecked(false);
        OnModulatedClicked();
    });
    connect(fixed_, &QRadioButton::clicked, this, [this] {
        fixed_->setChecked(true);
        modulated_->setChecked(false);
        OnFixedClicked();
    });
}

void CBeamModePage::SetModulatedButton(bool enable, bool changeCheck, bool checked) {
    SetButton(modulated_, enable, changeCheck, checked);
}

void CBeamModePage::SetFixedButton(bool enable, bool changeCheck, bool checked) {
    SetButton(fixed_, enable, changeCheck, checked);
}

void CBeamModePage::OnModulatedClicked() {
    // Both stay disabled until the head has answered.
    SetModulatedButton(false, false, false);
    SetFixedButton(false, false, false);
    Send("!MODUL");
    // Re-arms the FIXED question, so after a confirmed FIXED the next FIXED click asks again only
    // once MODULATED has been clicked.
    confirmationArmed_ = true;
}

void CBeamModePage::OnFixedClicked() {
    // Cleared before asking, so a FIXED click that comes while the flag is off neither asks nor
    // sends.
    if (!confirmationArmed_) return;
    confirmationArmed_ = false;

    AskRequest question;
    question.parent = window();
    question.caption = QStringLiteral("Warning");
    question.text = QString::fromLatin1(kFixedWarning);
    question.buttons = AskButtons::OkCancel;
    question.icon = AskIcon::Question;
    // On OK both buttons stay disabled until the head's acknowledgement or level report comes in
    // through OnReply.
    if (Ask(question) == AskAnswer::Ok) {
        Send("!FIXED");
        SetModulatedButton(false, false, false);
        SetFixedButton(false, false, false);
        return;
    }
    SetModulatedButton(false, false, false);
    SetFixedButton(false, false, false);
    // On cancel the page returns to MODULATED checked and FIXED unchecked, both enabled, with the
    // question armed again.
    SetModulatedButton(true, true, true);
    SetFixedButton(true, true, false);
    confirmationArmed_ = true;
}

void CBeamModePage::OnReply(const std::string& text) {
    // Without a request no answer is read; Send then sends nothing either, so the buttons stay as
    // the click left them.
    if (!request_) return;
    switch (ReadBeamModeAnswer(text)) {
        case BeamModeAnswer::Modulated:
            // Only the reported button's mark is set; the other button's mark is left as it is.
            SetModulatedButton(true, true, true);
            SetFixedButton(true, false, false);
            break;
        case BeamModeAnswer::Fixed:
            SetModulatedButton(true, false, false);
            SetFixedButton(true, true, true);
            break;
        case BeamModeAnswer::Acknowledged:
            // An acknowledgement only enables both buttons again; the marks wait for the next
            // level report.
            SetModulatedButton(true, false, false);
            SetFixedButton(true, false, false);
            break;
        case BeamModeAnswer::None:
            break;
    }
}

void CBeamModePage::Send(const std::string& command) {
    if (request_) request_->OperatorSetCommand("beam", command);
}

}  // namespace korva
