#include "widgets/PortComboBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

#include "link/SerialDevices.h"
#include "widgets/ControlName.h"

namespace korva {

CPortComboBox::CPortComboBox(QWidget* parent) : QComboBox(parent) {
    NameControl(this, "main.port", 1002);
    setEditable(true);
    // A typed name is a choice, not a new list entry.
    setInsertPolicy(QComboBox::NoInsert);
    // The edit field keeps the focus and its cursor blinks twice a second. Filling its own
    // background (the base colour the box draws behind it anyway) lets each blink repaint the
    // field alone instead of the window, the group box and the box behind it.
    lineEdit()->setAutoFillBackground(true);
    setAccessibleName(QStringLiteral("COM-Port"));
    RefreshPorts();
    connect(this, &QComboBox::activated, this, [this](int) { emit portChosen(); });
}

void CPortComboBox::SetDeviceRoot(const std::string& devRoot) {
    devRoot_ = devRoot;
    RefreshPorts();
}

void CPortComboBox::SetEntrySource(EntrySource source) {
    source_ = std::move(source);
    RefreshPorts();
}

void CPortComboBox::RefreshPorts() {
    const QString typed = currentText();
    const QSignalBlocker quiet(this);
    clear();
    if (source_) {
        for (const std::string& entry : source_()) addItem(QString::fromLocal8Bit(entry.c_str()));
    } else {
        for (int n = 1; n <= 8; ++n) addItem(QStringLiteral("COM%1").arg(n));
        for (const std::string& device : ListSerialDevices(devRoot_))
            addItem(QString::fromLocal8Bit(device.c_str()));
    }
    setCurrentIndex(findText(typed));
    setEditText(typed);
}

void CPortComboBox::showPopup() {
    RefreshPorts();
    QComboBox::showPopup();
}

void CPortComboBox::wheelEvent(QWheelEvent* event) {
    // Swallowed: the port changes only on purpose.
    event->accept();
}

void CPortComboBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Consumed here, so neither the edit field nor the dialog's default button sees it.
        event->accept();
        emit portChosen();
        return;
    }
    QComboBox::keyPressEvent(event);
}

}  // namespace korva
