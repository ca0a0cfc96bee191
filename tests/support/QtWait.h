#pragma once
// Waiting for a condition in a widget test while the event loop runs. Qt's QTRY_* macros report
// to a QTest run, which a GoogleTest program does not have: there a failed QTRY_* only returns
// from the test, which then passes. These report to GoogleTest:
//   ASSERT_TRUE(Eventually([&] { return window.IsOnline(); }, 5000));
//   EXPECT_TRUE(Becomes([&] { return line->Text(); }, QString("Laserstatus: OFF")));

#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <string>

namespace korva::testing {

constexpr int kDefaultWaitMs = 5000;

inline std::string ShowValue(const QString& text) {
    return '"' + text.toStdString() + '"';
}
template <typename T>
std::string ShowValue(const T& value) {
    return ::testing::PrintToString(value);
}

template <typename Condition>
::testing::AssertionResult Eventually(Condition condition, int timeoutMs = kDefaultWaitMs) {
    if (QTest::qWaitFor(condition, timeoutMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not within " << timeoutMs << " ms";
}

template <typename Get, typename T>
::testing::AssertionResult Becomes(Get get, const T& expected, int timeoutMs = kDefaultWaitMs) {
    if (QTest::qWaitFor([&] { return get() == expected; }, timeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "still " << ShowValue(get()) << " after " << timeoutMs
                                         << " ms, expected " << ShowValue(expected);
}

}  // namespace korva::testing
