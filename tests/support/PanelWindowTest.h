#pragma once
// The base of the tests that build the real main window: each test its own settings (never the
// user's), questions answered OK unless the test installs its own handler, and the window gone
// before the handler and the settings folder are.

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <memory>

#include "app/MainDlg.h"
#include "platform/Ask.h"

namespace korva::testing {

class PanelWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path() + "/config");
        SetAskHandler([](const AskRequest&) { return AskAnswer::Ok; });
    }
    void TearDown() override {
        window_.reset();
        SetAskHandler(nullptr);
    }

    QTemporaryDir dir_;
    std::unique_ptr<CMainDlg> window_;
};

}  // namespace korva::testing
