/*
 * Tests serial-port discovery and the editable port combo box. FakeDevTree builds a fake device
 * directory in a temporary folder, so that ListSerialDevices and SetDeviceRoot can be checked
 * against one expected order. PortComboBoxTest points a shown box at an empty directory, so only
 * the fixed COM entries remain, and selects index 2 (COM3) before each test. The tests send
 * synthetic wheel and key events and check three things: wheel input never changes the choice,
 * Enter in the edit field emits portChosen once and never reaches a dialog's default button, and
 * setting the text or index from code emits nothing.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include "link/SerialDevices.h"
#include "widgets/PortComboBox.h"

namespace korva {
namespace {

// A fake /dev: real adapters, names that only look like them, and a by-id link to a device
// that has gone.
class FakeDevTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        // Only ttyUSB0, ttyUSB2, ttyUSB10 and ttyACM0 appear in Expected. A bare prefix, a
        // non-numeric suffix, a lock file, ttyS0 and null must all be skipped.
        for (const char* name : {"ttyUSB0", "ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyUSB",
                                 "ttyUSBx", "ttyACM1.lock", "null"})
            Touch(name);
        ASSERT_TRUE(QDir(dir.path()).mkpath("serial/by-id"));
        ASSERT_TRUE(QFile::link("../../ttyUSB0", dir.filePath("serial/by-id/usb-FTDI_A-if00")));
        ASSERT_TRUE(QFile::link("../../ttyACM0", dir.filePath("serial/by-id/usb-Arduino-if00")));
        // ttyUSB9 is never created, so this link dangles and must not be listed.
        ASSERT_TRUE(QFile::link("../../ttyUSB9", dir.filePath("serial/by-id/usb-gone-if00")));
    }
    void Touch(const char* name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The by-id links come first, sorted by name (Arduino before FTDI). Then come the USB adapters
    // in numeric order, so 10 follows 2 where a plain string sort would put it before, and then
    // the ACM devices.
    std::vector<std::string> Expected() const {
        return {root + "/serial/by-id/usb-Arduino-if00",
                root + "/serial/by-id/usb-FTDI_A-if00",
                root + "/ttyUSB0",
                root + "/ttyUSB2",
                root + "/ttyUSB10",
                root + "/ttyACM0"};
    }
    QTemporaryDir dir;
    std::string root;
};

TEST_F(FakeDevTree, ListsByIdLinksThenAdaptersInNumericOrder) {
    EXPECT_EQ(ListSerialDevices(root), Expected());
    // A root that does not exist gives an empty list rather than a failure.
    EXPECT_TRUE(ListSerialDevices(root + "/does-not-exist").empty());
}

TEST_F(FakeDevTree, BoxListsComPortsThenDevicesAndKeepsTheTypedText) {
    CPortComboBox box;
    // The edit text is set before the list is refilled and must survive the refill.
    box.setEditText("/dev/ttyS4");
    box.SetDeviceRoot(root);
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    // The eight fixed COM entries always come before any device path.
    QStringList expected{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};
    for (const std::string& device : Expected()) expected << QString::fromStdString(device);
    EXPECT_EQ(items, expected);
    EXPECT_EQ(box.currentText(), "/dev/ttyS4");
}

class PortComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(emptyDev.isValid());
        // The directory is empty, so the list holds only COM1 to COM8, and index 2 is COM3.
        box.SetDeviceRoot(emptyDev.path().toStdString());
        box.setCurrentIndex(2);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }
    void Wheel(QWidget* target, int delta) {
        const QPointF pos(target->width() / 2.0, target->height() / 2.0);
        // A vertical angle delta of 120 is one wheel notch, so -360 is three notches down.
        QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }
    QTemporaryDir emptyDev;
    CPortComboBox box;
};

TEST_F(PortComboBoxTest, IdentifiesItself) {
    EXPECT_EQ(box.objectName(), "main.port");
    EXPECT_TRUE(box.isEditable());
}

TEST_F(PortComboBoxTest, WheelDoesNothingOpenOrClosed) {
    QSignalSpy chosen(&box, &CPortComboBox::portChosen);
    for (int delta : {120, -120, -360}) Wheel(&box, delta);
    EXPECT_EQ(box.currentText(), "COM3");
    EXPECT_EQ(box.currentIndex(), 2);

    box.showPopup();
    QAbstractItemView* list = box.view();
    ASSERT_TRUE(list->isVisible());
    // Scroll events reach an open popup list through its viewport, so the wheel is sent there.
    for (int delta : {-120, 120, -240}) Wheel(list->viewport(), delta);
    box.hidePopup();
    EXPECT_EQ(box.currentIndex(), 2);
    EXPECT_EQ(box.currentText(), "COM3");
    EXPECT_EQ(chosen.count(), 0);
}

TEST_F(PortComboBoxTest, EnterInTheEditFieldIsOneChoiceAndGoesNoFurther) {
    // Inside a dialog whose default button would otherwise take the Enter key.
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* inDialog = new CPortComboBox(&dialog);
    auto* ok = new QPushButton("OK", &dialog);
    // A default button would otherwise be clicked by Return in the dialog.
    ok->setDefault(true);
    layout->addWidget(inDialog);
    layout->addWidget(ok);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    inDialog->setFocus();
    QSignalSpy chosen(inDialog, &CPortComboBox::portChosen);
    QSignalSpy okClicked(ok, &QPushButton::clicked);
    const int itemsBefore = inDialog->count();

    inDialog->lineEdit()->selectAll();
    QTest::keyClicks(inDialog, "/dev/ttyUSB7");
    QTest::keyClick(inDialog, Qt::Key_Return);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(inDialog->currentText(), "/dev/ttyUSB7");
    // Keypad Enter carries KeypadModifier and must count as a second choice, just like Return.
    QTest::keyClick(inDialog, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(chosen.count(), 2);

    EXPECT_EQ(okClicked.count(), 0);
    EXPECT_TRUE(dialog.isVisible());
    // A typed name is not added to the list.
    EXPECT_EQ(inDialog->count(), itemsBefore);
}

TEST_F(PortComboBoxTest, ChoosingFromTheListIsAChoiceButSettingTheTextIsNot) {
    QSignalSpy chosen(&box, &CPortComboBox::portChosen);
    box.setEditText("COM6");
    // Index 4 is COM5. Neither this, the edit text nor RefreshPorts may emit portChosen.
    box.setCurrentIndex(4);
    box.RefreshPorts();
    EXPECT_EQ(chosen.count(), 0);

    box.showPopup();
    QAbstractItemView* list = box.view();
    // Row 6 of the list is COM7.
    list->setCurrentIndex(list->model()->index(6, 0));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(box.currentText(), "COM7");
}

TEST(PortComboBoxAlone, EnterWithoutParentIsConsumedQuietly) {
    CPortComboBox box;
    box.setEditText("COM2");
    // The box has no parent and is never shown, so nothing beyond it could take the key.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(box.currentText(), "COM2");
}

}  // namespace
}  // namespace korva
