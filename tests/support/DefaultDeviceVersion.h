#pragma once
// The head's version texts are program-wide. A test fixture that touches them starts and ends
// with the defaults, so no test sees what another one left behind:
//   class PollingRequests : public testing::DefaultDeviceVersion<> {};
//   class OnlineSequence : public testing::DefaultDeviceVersion<::testing::TestWithParam<V>> {};

#include <gtest/gtest.h>

#include "link/DeviceVersion.h"

namespace korva::testing {

template <typename Base = ::testing::Test>
class DefaultDeviceVersion : public Base {
protected:
    void SetUp() override { DeviceVersion::ResetToDefaults(); }
    void TearDown() override { DeviceVersion::ResetToDefaults(); }
};

}  // namespace korva::testing
