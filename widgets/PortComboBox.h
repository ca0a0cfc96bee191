#pragma once
// The COM-Port choice of the main window: an editable combo box that ignores the mouse wheel (so
// the port is never changed by accident) and takes Enter in its edit field as a port choice,
// exactly like picking an entry from the list.

#include <QComboBox>
#include <string>

namespace korva {

class CPortComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CPortComboBox(QWidget* parent = nullptr);

    // Rebuilds the list: "COM1" … "COM8", then the serial devices found under `devRoot`. The
    // text in the edit field stays as it is. The list is rebuilt each time it is opened, so an
    // adapter plugged in later shows up.
    void RefreshPorts();
    void SetDeviceRoot(const std::string& devRoot);

    void showPopup() override;

signals:
    // The operator chose a port: picked it from the list or pressed Enter in the edit field.
    void portChosen();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::string devRoot_ = "/dev";
};

}  // namespace korva
