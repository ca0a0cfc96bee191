#pragma once
// The COM-Port choice of the main window: an editable combo box that ignores the mouse wheel (so
// the port is never changed by accident) and takes Enter in its edit field as a port choice,
// exactly like picking an entry from the list.

#include <QComboBox>
#include <functional>
#include <string>
#include <vector>

namespace korva {

class CPortComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CPortComboBox(QWidget* parent = nullptr);

    // Rebuilds the list: the entries of the source, or without one "COM1" … "COM8" and the
    // serial devices found under the device root. The text in the edit field stays as it is.
    // The list is rebuilt each time it is opened, so an adapter plugged in later shows up.
    void RefreshPorts();
    void SetDeviceRoot(const std::string& devRoot);
    // Where the entries come from: the kinds of link the panel knows, each with its own.
    using EntrySource = std::function<std::vector<std::string>()>;
    void SetEntrySource(EntrySource source);

    void showPopup() override;

signals:
    // The operator chose a port: picked it from the list or pressed Enter in the edit field.
    void portChosen();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::string devRoot_ = "/dev";
    EntrySource source_;
};

}  // namespace korva
