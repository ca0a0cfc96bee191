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
#include "platform/QtHead.h"
#include "session/TransportRegistry.h"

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
        panelHead_.reset();
        SetAskHandler(nullptr);
    }
    // Heads made from now on take their lines from `registry`.
    void UseRegistry(TransportRegistry registry) {
        registry_ = std::make_unique<TransportRegistry>(std::move(registry));
    }
    // A new head and the main window that shows it (not yet initialised).
    void MakeWindow() {
        window_.reset();
        panelHead_ = std::make_unique<CQtHead>("KORVA", registry_.get());
        window_ = std::make_unique<CMainDlg>(panelHead_->Get());
    }

    QTemporaryDir dir_;
    std::unique_ptr<TransportRegistry> registry_;
    // The head outlives its window.
    std::unique_ptr<CQtHead> panelHead_;
    std::unique_ptr<CMainDlg> window_;
};

}  // namespace korva::testing
