/*
 * Builds a form with a head box and three temperature spin boxes. Choosing a head loads its limits
 * through the read callback. OK passes the values shown to the apply callback for the head chosen
 * at that moment, then closes the dialog; Cancel applies nothing. Heads are matched by index, so
 * the box rows and heads_ must stay in the same order.
 */
#include "alarms/AlarmLimitsDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/DeviceText.h"

namespace korva {

CAlarmLimitsDlg::CAlarmLimitsDlg(std::vector<std::string> heads, Read read, Apply apply,
                                 QWidget* parent)
    : QDialog(parent), heads_(std::move(heads)), read_(std::move(read)), apply_(std::move(apply)) {
    setWindowTitle(QStringLiteral("Alarm limits"));
    setObjectName(QStringLiteral("alarms.limits"));
    auto* form = new QFormLayout;
    headBox_ = new QComboBox(this);
    headBox_->setObjectName(QStringLiteral("alarms.limits.head"));
    headBox_->setAccessibleName(QStringLiteral("Head"));
    // The 8-bit names are converted only for display. Lookups go through heads_ by index, so
    // callbacks get the names unchanged.
    for (const std::string& head : heads_) headBox_->addItem(FromDeviceText(head));
    form->addRow(QStringLiteral("&Head:"), headBox_);
    diode_ = Field(QStringLiteral("Diode"));
    heatSink_ = Field(QStringLiteral("Heat sink"));
    nlo_ = Field(QStringLiteral("NLO"));
    form->addRow(QStringLiteral("&Diode above:"), diode_);
    form->addRow(QStringLiteral("Heat &sink above:"), heatSink_);
    form->addRow(QStringLiteral("&NLO above:"), nlo_);
    auto* note = new QLabel(
        QStringLiteral("A reading above its limit raises an alarm; an unreadable one changes "
                       "nothing."),
        this);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAlarmLimitsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAlarmLimitsDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
    // Filling the box already made index 0 current before this connection existed, so the first
    // Load is called explicitly.
    connect(headBox_, &QComboBox::currentIndexChanged, this, &CAlarmLimitsDlg::Load);
    Load(headBox_->currentIndex());
}

QDoubleSpinBox* CAlarmLimitsDlg::Field(const QString& name) {
    auto* box = new QDoubleSpinBox(this);
    box->setObjectName(QStringLiteral("alarms.limits.") + name);
    box->setAccessibleName(name + QStringLiteral(" temperature limit"));
    // Values run from 0 to 150 in half-degree steps with one decimal. A loaded value outside the
    // range is clamped by the spin box.
    box->setRange(0.0, 150.0);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" °C"));
    return box;
}

void CAlarmLimitsDlg::ShowHead(const std::string& head) {
    // When no name matches, the current head stays. A changed index reaches Load through the box's
    // signal.
    for (std::size_t i = 0; i < heads_.size(); ++i)
        if (heads_[i] == head) headBox_->setCurrentIndex(static_cast<int>(i));
}

void CAlarmLimitsDlg::Load(int index) {
    // An empty box reports index -1, which loads nothing.
    if (index < 0 || index >= static_cast<int>(heads_.size())) return;
    const AlarmLimits limits = read_(heads_[static_cast<std::size_t>(index)]);
    diode_->setValue(limits.diode);
    heatSink_->setValue(limits.heatSink);
    nlo_->setValue(limits.nlo);
}

void CAlarmLimitsDlg::accept() {
    const int index = headBox_->currentIndex();
    if (index >= 0 && index < static_cast<int>(heads_.size())) {
        AlarmLimits limits;
        limits.diode = static_cast<float>(diode_->value());
        limits.heatSink = static_cast<float>(heatSink_->value());
        limits.nlo = static_cast<float>(nlo_->value());
        apply_(heads_[static_cast<std::size_t>(index)], limits);
    }
    // The dialog closes as accepted even when no head was applied.
    QDialog::accept();
}

}  // namespace korva
