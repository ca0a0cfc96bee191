/*
 * Builds the status page's widgets in three groups and implements StatusDisplay over them for the
 * CStatusReader reader_. Operator clicks and slider moves become commands through request_. A
 * reply goes first to the observer, then to the reader, which calls back into the display methods
 * below. A clear of the mode indicators waits in clearPending_ until an indicator is lit or the
 * reply ends. MoveSlider raises movingSlider_ so that only operator moves of the slider send
 * anything.
 */
#include "status/StatusPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "link/DeviceVersion.h"
#include "platform/DeviceText.h"
#include "res/Resources.h"
#include "status/LampIndicator.h"
#include "status/StatusRequest.h"
#include "widgets/Colors.h"
#include "widgets/ControlName.h"
#include "widgets/PictureButton.h"
#include "widgets/TextPanel.h"

namespace korva {
namespace {

// The object name and control id handed to NameControl, and the text of the label beside the
// control.
struct FieldInfo {
    const char* name;
    int controlId;
    const char* label;
};
// In ModeIndicator order.
const FieldInfo kModeButtons[] = {{"status.off", 1011, "OFF"},
                                  {"status.standby", 1173, "STANDBY"},
                                  {"status.test", 1013, "TEST"},
                                  {"status.run", 1174, "RUN"}};
// In ValueField order: power, NLO, diode temperature, diode current, heat sink.
const FieldInfo kValueFields[] = {{"status.power", 1023, "Power:"},
                                  {"status.nlo", 1026, "NLO:"},
                                  {"status.diodeTemperature", 1028, "Temp. Diode:"},
                                  {"status.diodeCurrent", 1027, "Current Diode:"},
                                  {"status.heatSink", 1022, "Heat Sink:"}};
// The order the page shows them in.
const ValueField kValueRows[] = {ValueField::Power, ValueField::DiodeCurrent,
                                 ValueField::DiodeTemperature, ValueField::HeatSink,
                                 ValueField::NloTemperature};
// In LampField order.
const FieldInfo kLamps[] = {{"status.key", 1024, "Key:"}, {"status.interlock", 1025, "Interlock:"}};
// In HourField order.
const FieldInfo kHours[] = {{"status.generalHours", 1030, "General:"},
                            {"status.standbyHours", 1031, "Standby:"},
                            {"status.laserHours", 1032, "Laser:"},
                            {"status.powerHours", 1033, "Power:"}};

// Split so that the C is not read as part of the \xB0 escape; ShowValue passes the single byte
// through FromDeviceText.
const char kDegreesCelsius[] =
    " \xB0"
    "C";

// Drops the last character, so "Key:" gives "Key"; every label in the tables above ends with a
// colon.
QString AccessibleLabel(const char* label) {
    QString text = QString::fromLatin1(label);
    text.chop(1);  // the colon
    return text;
}

}  // namespace

CStatusPage::CStatusPage(QWidget* parent) : QWidget(parent), reader_(*this) {
    NameControl(this, "status", 101);
    InitResources();
    // BuildLayout creates slider_, levelLabel_ and every panel, so it must run before anything
    // below touches them.
    BuildLayout();

    slider_->setRange(0, 100);
    // Through MoveSlider, so the valueChanged handler does not run OnLevelSlider.
    MoveSlider(0);
    slider_->setTickInterval(10);
    levelLabel_->setText(QStringLiteral("0%"));
    setWindowTitle(QStringLiteral("Laserstatus"));

    // values_ was filled by BuildLayout in ValueField order.
    for (CTextPanel* panel : values_) {
        panel->SetPalette(Qt::black, Qt::black, colors::Orange(), colors::ButtonFace(),
                          colors::Green());
        panel->SelectColors(0, 1);
        panel->format = CTextPanel::kLeftCentred;
        panel->framed = false;
        panel->SetScrolling(false, 50);
    }
    ShowValue(ValueField::Power, "0 W");
    ShowValue(ValueField::DiodeCurrent, "0 A");
    ShowValue(ValueField::DiodeTemperature, std::string("0") + kDegreesCelsius);
    ShowValue(ValueField::HeatSink, std::string("0") + kDegreesCelsius);
    ShowValue(ValueField::NloTemperature, std::string("0") + kDegreesCelsius);

    // Replies are told from operator moves by this name, as elsewhere in the panel.
    slider_->setWindowTitle(QStringLiteral("RunSlider"));

    // Pictures for states 0, 1 and 2; the page sets state 0 for a grey indicator and 2 for a lit
    // one.
    for (CPictureButton* button : modeButtons_) {
        button->LoadPicture(QStringLiteral(":/bitmaps/159.png"), 0, QColor(254, 254, 254));
        button->LoadPicture(QStringLiteral(":/bitmaps/158.png"), 1, QColor(255, 255, 255));
        button->LoadPicture(QStringLiteral(":/bitmaps/160.png"), 2, QColor(254, 254, 254));
    }
    for (QLabel* hours : hours_) hours->setText(QStringLiteral("n.a."));

    // Overwrites the level label's "0%" with "10%" and gives both lamps the blank no-data look.
    reader_.ShowNoData();
}

void CStatusPage::BuildLayout() {
    auto* modeGroup = new QGroupBox(QStringLiteral("Operation Mode"), this);
    auto* modeLayout = new QGridLayout(modeGroup);
    // kModeButtons is in ModeIndicator order, so the cast below gives the matching indicator for
    // each i.
    for (int i = 0; i < 4; ++i) {
        auto* button = new CPictureButton(modeGroup);
        NameControl(button, kModeButtons[i].name, kModeButtons[i].controlId);
        button->SetModeText(QString::fromLatin1(kModeButtons[i].label));
        // 19 x 15 dialog units in the panel's dialog font.
        button->setFixedSize(29, 24);
        modeButtons_[i] = button;
        const auto which = static_cast<ModeIndicator>(i);
        // Each lambda captures its own indicator, so one slot serves all four buttons.
        connect(button, &CPictureButton::clicked, this, [this, which] { OnModeButton(which); });
        modeLayout->addWidget(button, i, 0);
        modeLayout->addWidget(new QLabel(QString::fromLatin1(kModeButtons[i].label), modeGroup), i,
                              1);
    }
    levelLabel_ = new QLabel(modeGroup);
    NameControl(levelLabel_, "status.levelText", 1029);
    slider_ = new QSlider(Qt::Horizontal, modeGroup);
    NameControl(slider_, "status.level", 1010);
    slider_->setAccessibleName(QStringLiteral("RUN level"));
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setSingleStep(1);
    slider_->setPageStep(10);
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        // movingSlider_ is true only inside MoveSlider, so a slider moved by a reply sends
        // nothing.
        if (!movingSlider_) OnLevelSlider(position);
    });
    modeLayout->addWidget(levelLabel_, 4, 0, 1, 2);
    modeLayout->addWidget(slider_, 5, 0, 1, 2);
    modeLayout->setRowStretch(6, 1);

    auto* statusGroup = new QGroupBox(QStringLiteral("Laserstatus"), this);
    auto* statusLayout = new QGridLayout(statusGroup);
    int row = 0;
    // Rows follow kValueRows, but panels are stored by field index: DiodeCurrent is the second row
    // yet goes to values_[3].
    for (ValueField field : kValueRows) {
        const FieldInfo& info = kValueFields[static_cast<int>(field)];
        auto* panel = new CTextPanel(statusGroup);
        NameControl(panel, info.name, info.controlId);
        panel->setAccessibleDescription(AccessibleLabel(info.label));
        panel->setMinimumSize(80, 20);
        values_[static_cast<int>(field)] = panel;
        statusLayout->addWidget(new QLabel(QString::fromLatin1(info.label), statusGroup), row, 0);
        statusLayout->addWidget(panel, row, 1);
        ++row;
    }
    // i follows kLamps, which is in LampField order, as ShowLamp indexes lamps_.
    for (int i = 0; i < 2; ++i) {
        auto* lamp = new CLampIndicator(statusGroup);
        NameControl(lamp, kLamps[i].name, kLamps[i].controlId);
        lamp->setAccessibleDescription(AccessibleLabel(kLamps[i].label));
        lamp->setMinimumSize(80, 20);
        lamps_[i] = lamp;
        statusLayout->addWidget(new QLabel(QString::fromLatin1(kLamps[i].label), statusGroup), row,
                                0);
        statusLayout->addWidget(lamp, row, 1);
        ++row;
    }

    statusLayout->setColumnStretch(1, 1);

    auto* hoursGroup = new QGroupBox(QStringLiteral("Operation Hours"), this);
    auto* hoursLayout = new QGridLayout(hoursGroup);
    for (int i = 0; i < 4; ++i) {
        auto* hours = new QLabel(hoursGroup);
        NameControl(hours, kHours[i].name, kHours[i].controlId);
        hours_[i] = hours;
        auto* label = new QLabel(QString::fromLatin1(kHours[i].label), hoursGroup);
        // The label's buddy is the hours field it names.
        label->setBuddy(hours);
        hoursLayout->addWidget(label, i, 0);
        hoursLayout->addWidget(hours, i, 1);
    }

    hoursLayout->setColumnStretch(1, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(statusGroup);
    right->addWidget(hoursGroup);
    auto* page = new QHBoxLayout(this);
    page->addWidget(modeGroup);
    page->addLayout(right, 1);
}

const DeviceVersion& CStatusPage::Version() const {
    // Without a request, the defaults' version is used, which can change which command a slider
    // move sends.
    return request_ ? request_->Version() : DeviceVersion::Defaults();
}

void CStatusPage::OnReply(const std::string& line) {
    // The observer hears the line before the reader updates the page.
    if (replyObserver_) replyObserver_(line);
    reader_.OnReply(line);
    // A report that cleared the indicators without lighting one leaves them all grey.
    if (clearPending_) {
        clearPending_ = false;
        // Reached only when the reply cleared the indicators and lit none.
        for (CPictureButton* button : modeButtons_) button->SetState(0);
    }
}

void CStatusPage::OnModeButton(ModeIndicator which) {
    // Without a request nothing is sent, and RUN does not set the running flag either.
    if (!request_) return;
    switch (which) {
        case ModeIndicator::Off:
            Send("mode", "!OFF");
            break;
        // The panel's STANDBY is the head's sleep, its TEST the head's standby.
        case ModeIndicator::Standby:
            Send("mode", "!SLEEP");
            break;
        case ModeIndicator::Test:
            Send("mode", "!STBY");
            break;
        case ModeIndicator::Run:
            // Sends the current slider value, e.g. a slider at 40 gives "!RUN 40"; the next status
            // report sets the running flag again from the head's mode.
            Send("mode", "!RUN " + std::to_string(slider_->value()));
            reader_.SetRunning(true);
            break;
    }
}

void CStatusPage::OnLevelSlider(int position) {
    // The label follows the slider even when no request is set.
    levelLabel_->setText(QString::number(position) + QLatin1Char('%'));
    if (!request_) return;
    // A head at version "4.2" gets "!LEV 40" for position 40; at "4.1" and not running the command
    // is empty and nothing is sent.
    const std::string command =
        LevelSliderCommand(position, reader_.IsRunning(), Version().laserVersion);
    if (!command.empty()) Send("level", command);
}

void CStatusPage::Send(const char* action, const std::string& command) {
    if (request_) request_->OperatorSetCommand(action, command);
}

void CStatusPage::ClearModeIndicators() {
    // Only remembered; LightModeIndicator or the end of OnReply applies it.
    clearPending_ = true;
}

void CStatusPage::LightModeIndicator(ModeIndicator which) {
    const int lit = static_cast<int>(which);
    // With a clear pending, only the other buttons go grey, so the lit one is not switched off and
    // on; without one the others keep their state.
    if (clearPending_) {
        clearPending_ = false;
        for (int i = 0; i < static_cast<int>(modeButtons_.size()); ++i)
            if (i != lit) modeButtons_[static_cast<size_t>(i)]->SetState(0);
    }
    modeButtons_[static_cast<size_t>(lit)]->SetState(2);
}

void CStatusPage::ShowLamp(LampField which, LampLook look) {
    // which indexes lamps_ in LampField order.
    CLampIndicator* lamp = lamps_[static_cast<int>(which)];
    switch (look) {
        case LampLook::On:
            lamp->SetLamp(false, true, colors::Green());
            // SetLamp stores the look without repainting; SetText repaints unless text, colour and
            // look are what the lamp last painted.
            lamp->SetText(QStringLiteral("ON"), Qt::black);
            break;
        case LampLook::Off:
            lamp->SetLamp(false, true, colors::Red());
            lamp->SetText(QStringLiteral("OFF"), Qt::black);
            break;
        case LampLook::NoData:
            // Shows at the lamp's next repaint; its text stays.
            lamp->SetLamp(false, false, colors::ButtonFace());
            break;
    }
}

void CStatusPage::ShowValue(ValueField which, const std::string& text) {
    // FromDeviceText converts the 8-bit device text, such as the degree byte, for the panel.
    values_[static_cast<int>(which)]->SetText(FromDeviceText(text));
}

void CStatusPage::ShowHours(HourField which, const std::string& text) {
    hours_[static_cast<int>(which)]->setText(FromDeviceText(text));
}

int CStatusPage::SliderPosition() const {
    return slider_->value();
}

void CStatusPage::MoveSlider(int position) {
    movingSlider_ = true;
    // valueChanged fires inside setValue for this same-thread connection, while the flag is up;
    // QSlider clamps to 0–100, so 150 gives 100.
    slider_->setValue(position);
    movingSlider_ = false;
}

void CStatusPage::SetSliderTickInterval(int interval) {
    slider_->setTickInterval(interval);
}

void CStatusPage::ShowLevelLabel(const std::string& text) {
    levelLabel_->setText(FromDeviceText(text));
}

void CStatusPage::PostStatusTexts() {
    // Without a handler the notice is dropped.
    if (statusTexts_) statusTexts_();
}

}  // namespace korva
