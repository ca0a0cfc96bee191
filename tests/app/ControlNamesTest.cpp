// Every window of the panel names its controls readably and once: a test or an accessibility
// tool that looks up "scanfail.left" finds that control and no other. A control added later
// with a bare number, or with a name another control of its window already has, fails here.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AboutDlg.h"
#include "app/RemoteDlg.h"
#include "tests/support/PanelFixture.h"
#include "timers/DateTimeDlg.h"
#include "timers/TimerEventDlg.h"

namespace korva {
namespace {

// What is wrong with the names under `root`, one line each; empty when nothing is. Names count
// within their own window: a dialog that is a child of the main window is a window of its own.
// Qt's own parts ("qt_...") and unnamed widgets are left out.
std::vector<std::string> NameProblems(QWidget* root) {
    static const QRegularExpression bareNumber(QStringLiteral("^[0-9]+$"));
    // "status", "beamStop.reset", "timer.timer3Edit"
    static const QRegularExpression readable(
        QStringLiteral("^[a-z][A-Za-z0-9]*(\\.[a-z][A-Za-z0-9]*)?$"));
    std::vector<std::string> problems;
    std::map<std::pair<const QWidget*, QString>, int> seen;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (const QWidget* w : widgets) {
        const QString name = w->objectName();
        const std::string where =
            std::string(w->metaObject()->className()) + " '" + name.toStdString() + "'";
        if (bareNumber.match(name).hasMatch()) problems.push_back(where + ": a bare number");
        const QVariant id = w->property("controlId");
        if (id.isValid() && !readable.match(name).hasMatch())
            problems.push_back(where + " (control " + id.toString().toStdString() +
                               "): not a readable name");
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
        if (++seen[{w->window(), name}] == 2)
            problems.push_back(where + ": named twice in window '" +
                               w->window()->objectName().toStdString() + "'");
    }
    return problems;
}

TEST(ControlNameCheck, FindsCollisionsNumbersAndUnnamedControls) {
    QWidget window;
    window.setObjectName(QStringLiteral("main"));
    auto* first = new QPushButton(&window);
    first->setObjectName(QStringLiteral("main.exit"));
    auto* second = new QPushButton(&window);
    second->setObjectName(QStringLiteral("main.exit"));
    auto* numbered = new QLabel(&window);
    numbered->setObjectName(QStringLiteral("1026"));
    auto* unnamed = new QLabel(&window);
    unnamed->setProperty("controlId", 1002);
    // Not a problem: Qt's own part twice, unnamed labels, and the same name in another window.
    for (int i = 0; i < 2; ++i) (new QLabel(&window))->setObjectName(QStringLiteral("qt_part"));
    new QLabel(&window);
    auto* dialog = new QWidget(&window, Qt::Dialog);
    (new QPushButton(dialog))->setObjectName(QStringLiteral("main.exit"));

    const std::vector<std::string> expected = {
        "QLabel '' (control 1002): not a readable name",
        "QLabel '1026': a bare number",
        "QPushButton 'main.exit': named twice in window 'main'",
    };
    std::vector<std::string> problems = NameProblems(&window);
    std::sort(problems.begin(), problems.end());
    EXPECT_EQ(problems, expected);
}

class ControlNames : public testing::PanelFixture {};

TEST_F(ControlNames, EveryWindowOfThePanelNamesItsControlsReadablyAndOnce) {
    // The main window with all its pages, and the dialogs it keeps (Messages, Error History,
    // Trends, the timer setting).
    StartWindow(QString());
    EXPECT_EQ(NameProblems(&Window()), std::vector<std::string>{});
    // Pages and dialogs are found by their names.
    for (const char* name :
         {"status", "timer", "projection", "scanfail", "beamStop", "beamMode", "startlogo",
          "dateTime", "terminal", "messages", "errorHistory", "trends", "timerSetting"})
        EXPECT_NE(Window().findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;

    // The dialogs made when they are opened; the Date / Time dialog makes its calendar when
    // shown.
    CAboutDlg about;
    CDateTimeDlg dateTime;
    CTimerEventDlg timerEvent;
    CRemoteDlg remote;
    for (QWidget* dialog :
         std::initializer_list<QWidget*>{&about, &dateTime, &timerEvent, &remote}) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_EQ(NameProblems(dialog), std::vector<std::string>{})
            << dialog->objectName().toStdString();
    }
    EXPECT_NE(dateTime.findChild<QWidget*>(QStringLiteral("dateTimeDlg.year")), nullptr);
}

}  // namespace
}  // namespace korva
