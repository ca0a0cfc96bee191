#pragma once
// The "Alarm limits" dialog: a head's three temperature limits, chosen by head. Every field has
// its label as accessible name and is a Tab stop; OK stores the limits of the head shown.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "alarms/AlarmRules.h"

class QComboBox;
class QDoubleSpinBox;

namespace korva {

class CAlarmLimitsDlg : public QDialog {
    Q_OBJECT
public:
    using Read = std::function<AlarmLimits(const std::string& head)>;
    using Apply = std::function<void(const std::string& head, const AlarmLimits& limits)>;

    CAlarmLimitsDlg(std::vector<std::string> heads, Read read, Apply apply,
                    QWidget* parent = nullptr);

    // Shows `head`'s limits (8-bit name), as if chosen in the box.
    void ShowHead(const std::string& head);

    QComboBox* HeadBox() const { return headBox_; }
    QDoubleSpinBox* DiodeBox() const { return diode_; }
    QDoubleSpinBox* HeatSinkBox() const { return heatSink_; }
    QDoubleSpinBox* NloBox() const { return nlo_; }

    void accept() override;

private:
    void Load(int index);
    QDoubleSpinBox* Field(const QString& name);

    std::vector<std::string> heads_;
    Read read_;
    Apply apply_;
    QComboBox* headBox_ = nullptr;
    QDoubleSpinBox* diode_ = nullptr;
    QDoubleSpinBox* heatSink_ = nullptr;
    QDoubleSpinBox* nlo_ = nullptr;
};

}  // namespace korva
