#pragma once
// Walking a window with the keyboard in widget tests: which controls Tab visits, in order, and
// pressing keys on the control that has the focus.
//   EXPECT_EQ(TabWalk(page.findChild<QWidget*>("status.off")), (Stops{"status.off",
//   "status.standby", "status.test"}));

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

namespace korva::testing {

using Stops = std::vector<std::string>;

// How a test names a control: its object name ("status.off"), else its accessible name, else
// its text, else its class.
inline std::string StopName(const QWidget* w) {
    if (!w) return "(nothing)";
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
        return w->objectName().toStdString();
    if (!w->accessibleName().isEmpty()) return w->accessibleName().toStdString();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        if (!button->text().isEmpty()) return button->text().toStdString();
    return w->metaObject()->className();
}

// Makes the window of `w` the active one (the focus lives only there) and gives `w` the focus
// as Tab would, the window then showing where the keyboard's focus is.
inline ::testing::AssertionResult FocusByTab(QWidget* w) {
    if (!w) return ::testing::AssertionFailure() << "no control";
    QWidget* window = w->window();
    window->show();
    window->activateWindow();
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }))
        return ::testing::AssertionFailure() << "the window did not become active";
    w->setFocus(Qt::TabFocusReason);
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    if (QApplication::focusWidget() != w)
        return ::testing::AssertionFailure() << StopName(w) << " takes no focus";
    return ::testing::AssertionSuccess();
}

// The controls that have the focus as Tab is pressed again and again, from `first` until the
// focus comes back to it (at most `limit` presses).
inline Stops TabWalk(QWidget* first, int limit = 60) {
    Stops stops;
    if (!FocusByTab(first)) return stops;
    QWidget* at = first;
    do {
        stops.push_back(StopName(at));
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
    } while (at && at != first && --limit > 0);
    if (at != first) stops.push_back("... (no way back to the first)");
    return stops;
}

// Walks the window with Tab from `first` and works each stop with the keyboard: at the i-th
// stop the control there must be rows[i].stop; atStop(rows[i]) presses its keys and checks what
// they did; then Tab goes on. After the last row Tab must come back to `first`.
//   const struct { const char* stop; Qt::Key key; Commands sent; } rows[] = {...};
//   KeyboardRun(page.Editor(), rows, [&](const auto& row) { PressKey(row.key); ... });
template <typename Rows, typename AtStop>
void KeyboardRun(QWidget* first, const Rows& rows, AtStop atStop) {
    ASSERT_TRUE(FocusByTab(first));
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("at ") + row.stop);
        ASSERT_EQ(StopName(QApplication::focusWidget()), row.stop);
        atStop(row);
        if (::testing::Test::HasFatalFailure()) return;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), first)
        << "after the last stop Tab goes to " << StopName(QApplication::focusWidget());
}

// A key pressed and released on the control that has the focus.
inline void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no control has the focus";
    QTest::keyClick(focus, key, modifiers);
}

}  // namespace korva::testing
