#pragma once
// A test that runs the real korva-control as a process of its own (KORVA_CONTROL_PATH, from
// the build), with a fresh folder for its settings and its state, so no test reads or writes
// the user's; a program still running at the end is killed.

#include <signal.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace korva::testing {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    void TearDown() override {
        if (panel_.state() != QProcess::NotRunning) {
            panel_.kill();
            panel_.waitForFinished();
        }
    }

    // The settings under dir_/config, the audit trail's default place under dir_/state, no
    // password from the caller's environment. `display` false: no platform plugin is named, as
    // on a server without one.
    QProcessEnvironment ProgramEnvironment(bool display = true) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
        env.insert("XDG_STATE_HOME", dir_.filePath("state"));
        env.remove("KORVA_MQTT_PASSWORD");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        if (display)
            env.insert("QT_QPA_PLATFORM", "offscreen");
        else
            env.remove("QT_QPA_PLATFORM");
        return env;
    }
    void Start(const QStringList& arguments, bool display = true) {
        panel_.setProcessEnvironment(ProgramEnvironment(display));
        panel_.start(KORVA_CONTROL_PATH, arguments);
        ASSERT_TRUE(panel_.waitForStarted());
    }
    // Runs the program to its end; false when it does not end by itself.
    bool RunToEnd(const QStringList& arguments, bool display = true) {
        Start(arguments, display);
        return panel_.waitForFinished(30000) && panel_.exitStatus() == QProcess::NormalExit;
    }
    // The running program gets `signo`. Never kill(0, ...): that would signal the test's own
    // process group.
    void Signal(int signo) {
        const auto pid = static_cast<pid_t>(panel_.processId());
        ASSERT_GT(pid, 0) << "the program is not running";
        ASSERT_EQ(::kill(pid, signo), 0);
    }
    std::string StandardError() {
        return QString::fromLocal8Bit(panel_.readAllStandardError()).toStdString();
    }

    QTemporaryDir dir_;
    QProcess panel_;
};

}  // namespace korva::testing
