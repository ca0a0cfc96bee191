// The alarm command as the program sets it up: --alarm-command or the stored setting, the 30 s
// limit the panel uses, and what the Messages log says when the program fails or cannot start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <algorithm>
#include <memory>

#include "alarms/AlarmCenter.h"
#include "alarms/AlarmCommand.h"
#include "alarms/AlarmSettings.h"
#include "app/CommandLine.h"
#include "app/ControlApp.h"
#include "head/Head.h"
#include "platform/QtHead.h"
#include "tests/support/PanelWindowTest.h"
#include "tests/support/QtWait.h"

namespace korva {
namespace {

using testing::Eventually;

// The temporary directory dir_ used below comes from the PanelWindowTest fixture.
class AlarmCommandTest : public testing::PanelWindowTest {};

TEST_F(AlarmCommandTest, TheOptionOrTheSettingNamesTheProgramAndThePanelAllowsItThirtySeconds) {
    const CommandLine line =
        ParseCommandLine({QStringLiteral("korva-control"), QStringLiteral("--alarm-command"),
                          QStringLiteral("/usr/local/bin/page-the-technician")});
    ASSERT_EQ(line.action, CommandLine::Action::Run);
    EXPECT_EQ(line.options.alarmCommand, QStringLiteral("/usr/local/bin/page-the-technician"));
    const CommandLine empty =
        ParseCommandLine({QStringLiteral("korva-control"), QStringLiteral("--alarm-command=")});
    // An empty program after the equals sign is refused with a message saying so, rather than the
    // program running with no command.
    EXPECT_EQ(empty.action, CommandLine::Action::Error);
    EXPECT_TRUE(empty.text.contains(QStringLiteral("--alarm-command needs a program")));

    WriteAlarmCommand(QStringLiteral("/opt/stored-command"));
    {
        CControlApp app(line.options);
        // The option wins over the stored setting written just above.
        EXPECT_EQ(app.Alarms()->Command()->Program(), line.options.alarmCommand);
        EXPECT_EQ(app.Alarms()->Command()->TimeLimitMs(), 30000);
    }
    CControlApp stored{StartOptions{}};
    EXPECT_EQ(stored.Alarms()->Command()->Program(), QStringLiteral("/opt/stored-command"));
    // Without the option, the stored setting is used, with the same limit.
    EXPECT_EQ(stored.Alarms()->Command()->TimeLimitMs(), CAlarmCommand::kTimeLimitMs);
    EXPECT_EQ(CAlarmCommand::kTimeLimitMs, 30000);
}

struct Failure {
    const char* name;
    const char* script;  // empty: a program that does not exist
    const char* said;
};

class AlarmCommandFailure : public AlarmCommandTest,
                            public ::testing::WithParamInterface<Failure> {};

TEST_P(AlarmCommandFailure, IsSaidInTheHeadsMessagesLog) {
    QString program = dir_.path() + QStringLiteral("/no-such-program");
    // An empty script leaves program pointing at a file that is never written, which gives the
    // cannot-start case.
    if (*GetParam().script) {
        program = dir_.path() + QStringLiteral("/command");
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().script);
        file.close();
        ::chmod(QFile::encodeName(program).constData(), 0755);
    }
    CQtHead head("Ceiling");
    CAlarmCenter center(program);
    center.Watch(head.Get());
    // Raising an alarm on the watched head is what runs the command.
    center.Book().Raise("Ceiling", "Diode: no current", true);
    const auto said = [&] {
        const auto& lines = head.Get().Log().Lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find(GetParam().said) != std::string::npos;
        });
    };
    // The first wait gets a longer limit, since it covers both starting the program and its
    // ending.
    ASSERT_TRUE(Eventually([&] { return said() == 1; }, 10000));
    ASSERT_TRUE(Eventually([&] { return center.Command()->Running() == 0; }));
    // Counting again after the command has stopped checks that the failure was logged once and not
    // repeated.
    EXPECT_EQ(said(), 1);
    center.Unwatch(head.Get());
}

// Each case is named by its name field. The Crash script sends SIGSEGV to its own shell, so it
// ends by a signal rather than with an exit status.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlarmCommandFailure,
    ::testing::Values(
        Failure{"NonZeroExit", "#!/bin/sh\nexit 3\n",
                "for raised 'Diode: no current' exited with status 3"},
        Failure{"Crash", "#!/bin/sh\nkill -SEGV $$\n", "for raised 'Diode: no current' crashed"},
        Failure{"CannotStart", "", "for raised 'Diode: no current' could not be started"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korva
