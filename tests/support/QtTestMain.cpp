// GoogleTest main for widget tests: one QApplication for the whole run, drawn offscreen unless
// the caller chose a platform. The panels a test runs keep their audit trail in the build tree,
// never in the user's own (the test may still name a file of its own).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_STATE_HOME", KORVA_TEST_STATE_HOME);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
