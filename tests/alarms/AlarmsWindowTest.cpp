// The Alarms window and the "Alarm limits" dialog on the offscreen platform: the rows in their
// order with their states, Acknowledge from the keyboard, every control a named Tab stop, and
// limits edited in the dialog stored and applied to the head's watch at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "alarms/AlarmCenter.h"
#include "alarms/AlarmLimitsDlg.h"
#include "alarms/AlarmSettings.h"
#include "alarms/AlarmsDlg.h"
#include "head/Head.h"
#include "platform/QtHead.h"
#include "tests/support/PanelWindowTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/TabWalk.h"

namespace korva {
namespace {

using testing::Eventually;

class AlarmsWindowTest : public testing::PanelWindowTest {
protected:
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> texts;
        QTableWidget* table = center_.Window()->Table();
        for (int row = 0; row < table->rowCount(); ++row)
            texts.push_back(table->item(row, column)->text().toStdString());
        return texts;
    }
    CAlarmCenter center_;
};

TEST_F(AlarmsWindowTest, ActiveUnacknowledgedFirstAndAcknowledgedFromTheKeyboard) {
    AlarmBook& book = center_.Book();
    book.Raise("A", "Diode: no current", true);
    book.Raise("B", "offline", true);
    book.Raise("A", "Key switch off while asked to emit (RUN)", false);
    center_.ShowWindow();
    CAlarmsDlg* window = center_.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Column(2), (std::vector<std::string>{"Key switch off while asked to emit (RUN)",
                                                   "offline", "Diode: no current"}));
    book.Clear("B", "offline");
    EXPECT_EQ(Column(2), (std::vector<std::string>{"Key switch off while asked to emit (RUN)",
                                                   "Diode: no current", "offline"}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"active", "active", "cleared"}));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Alarms (2 active)"));

    // Shift+Down selects the first two rows; Tab goes to Acknowledge, Space presses it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTableWidget* table = window->Table();
    table->setFocus();
    table->setCurrentCell(0, 0);
    QTest::keyClick(table, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(window->SelectedIds().size(), 2u);
    testing::PressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window->AcknowledgeButton());
    testing::PressKey(Qt::Key_Space);
    EXPECT_EQ(Column(2), (std::vector<std::string>{"Key switch off while asked to emit (RUN)",
                                                   "offline", "Diode: no current"}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"acknowledged", "cleared", "acknowledged"}));
    // A new alarm comes first, above the acknowledged ones.
    book.Raise("B", "offline", true);
    EXPECT_EQ(Column(2).front(), "offline");
    EXPECT_EQ(Column(3).front(), "active");

    // Every control that acts is a Tab stop with a name.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(window)) continue;
        if (qobject_cast<QAbstractButton*>(widget) &&
            !static_cast<QAbstractButton*>(widget)->text().isEmpty())
            continue;                                    // a button is named by its text
        if (widget->parentWidget() != window) continue;  // the table's own parts
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
    }
}

TEST_F(AlarmsWindowTest, LimitsEditedInTheDialogAreStoredAndRaiseAtOnce) {
    CQtHead left("left");
    CQtHead right("right");
    WriteAlarmLimits("right", {30.0f, 40.0f, 30.0f});
    center_.Watch(left.Get());
    center_.Watch(right.Get());
    EXPECT_EQ(center_.WatchOf("right")->Limits(), (AlarmLimits{30.0f, 40.0f, 30.0f}));
    EXPECT_EQ(center_.WatchOf("left")->Limits(), AlarmLimits{});
    // The head reported 24.5 °C at the diode once; nothing above its limits.
    AlarmInputs in;
    in.started = in.online = true;
    in.diode = 24.5f;
    center_.WatchOf("right")->Evaluate(in);
    EXPECT_TRUE(center_.Book().ActiveTexts("right").empty());

    center_.ShowWindow();
    center_.EditLimits("right", center_.Window());
    auto* dialog = center_.Window()->findChild<CAlarmLimitsDlg*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Alarm limits"));
    EXPECT_EQ(dialog->HeadBox()->currentText(), QStringLiteral("right"));
    EXPECT_DOUBLE_EQ(dialog->DiodeBox()->value(), 30.0);
    for (QWidget* field :
         {static_cast<QWidget*>(dialog->HeadBox()), static_cast<QWidget*>(dialog->DiodeBox()),
          static_cast<QWidget*>(dialog->HeatSinkBox()), static_cast<QWidget*>(dialog->NloBox())}) {
        EXPECT_FALSE(field->accessibleName().isEmpty());
        EXPECT_TRUE(field->focusPolicy() & Qt::TabFocus);
    }
    // Typed as a person would, then Enter for OK.
    dialog->DiodeBox()->setFocus();
    dialog->DiodeBox()->selectAll();
    QTest::keyClicks(dialog->DiodeBox(), QStringLiteral("22"));
    QTest::keyClick(dialog->DiodeBox(), Qt::Key_Return);
    EXPECT_EQ(ReadAlarmLimits("right"), (AlarmLimits{22.0f, 40.0f, 30.0f}));
    EXPECT_EQ(ReadAlarmLimits("left"), AlarmLimits{});
    EXPECT_EQ(center_.Book().ActiveTexts("right"),
              std::vector<std::string>{"Diode temperature above 22 \xB0"
                                       "C"});
    // Choosing the other head in the box shows its limits.
    center_.EditLimits("", center_.Window());
    ASSERT_TRUE(
        Eventually([&] { return center_.Window()->findChildren<CAlarmLimitsDlg*>().size() == 1; }));
    auto* again = center_.Window()->findChild<CAlarmLimitsDlg*>();
    EXPECT_EQ(again->HeadBox()->currentText(), QStringLiteral("left"));
    EXPECT_DOUBLE_EQ(again->DiodeBox()->value(), 35.0);
    again->HeadBox()->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(again->DiodeBox()->value(), 22.0);
    again->reject();
    center_.Unwatch(left.Get());
    center_.Unwatch(right.Get());
}

}  // namespace
}  // namespace korva
