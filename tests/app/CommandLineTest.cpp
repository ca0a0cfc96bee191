// korva-control's command line as the parser reads it: what runs, what is answered and what is
// refused, without starting a window.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace korva {
namespace {

using Action = CommandLine::Action;

// One expected reading of a command line. The port, log and record fields are compared for every
// case, so an option a case leaves out must come back empty from the parser.
struct Case {
    QStringList arguments;  // after the program's name
    Action action;
    QString port;
    QString logFile;
    QString recordFile;
    // Compared with contains(), so a fragment is enough, and an empty one puts no demand on the
    // text.
    const char* textHas;  // in the help, version or error text
    // The parser's toolkitOptions flag, which is expected to be set only for the "-platform
    // offscreen" case.
    bool toolkitOptions;
};

// All cases run in one test: a failure is told apart by the SCOPED_TRACE of its arguments rather
// than by the test's name.
TEST(CommandLineTest, ReadsEachForm) {
    // The refused cases still expect the values read before the refusal: "--port COM1 --head
    // a=COM2" keeps port "COM1", "--port relay:" keeps "relay:", and the two-head "--log /tmp/x"
    // case keeps logFile "/tmp/x". Action::Error with an empty textHas, as for "-style fusion
    // --bogus", checks the action only.
    const Case cases[] = {
        {{}, Action::Run, {}, {}, {}, "", false},
        {{"--port", "/dev/ttyUSB0"}, Action::Run, "/dev/ttyUSB0", {}, {}, "", false},
        {{"--port=COM3", "--log", "/tmp/k.log"}, Action::Run, "COM3", "/tmp/k.log", {}, "", false},
        {{"--record", "/tmp/day.csv", "--log=/tmp/k.log"},
         Action::Run,
         {},
         "/tmp/k.log",
         "/tmp/day.csv",
         "",
         false},
        {{"--port", "Remote"}, Action::Run, "Remote", {}, {}, "", false},
        {{"--port", "relay:10.0.0.7/10.0.0.2"},
         Action::Run,
         "relay:10.0.0.7/10.0.0.2",
         {},
         {},
         "",
         false},
        {{"--head", "left=COM1", "--head", "right=relay:10.0.0.7"},
         Action::Run,
         {},
         {},
         {},
         "",
         false},
        {{"--head", "left"},
         Action::Error,
         {},
         {},
         {},
         "--head needs NAME=LINK, not 'left'",
         false},
        {{"--head", "=COM1"}, Action::Error, {}, {}, {}, "--head needs NAME=LINK", false},
        {{"--head", "a=COM1", "--head", "a=COM2"},
         Action::Error,
         {},
         {},
         {},
         "two heads are named 'a'",
         false},
        {{"--head", "a=COM1", "--head", "b=/dev/ttyS0"},
         Action::Error,
         {},
         {},
         {},
         "heads 'a' and 'b' both use the device /dev/ttyS0",
         false},
        {{"--head", "a=relay:10.0.0.7", "--head", "b=relay:10.0.0.7/10.0.0.2"},
         Action::Error,
         {},
         {},
         {},
         "both use the relay host 10.0.0.7",
         false},
        {{"--head", "a=relay:"}, Action::Error, {}, {}, {}, "head 'a': ", false},
        {{"--port", "COM1", "--head", "a=COM2"},
         Action::Error,
         "COM1",
         {},
         {},
         "--port and --head do not go together",
         false},
        {{"--head", "a=COM1", "--head", "b=COM2", "--log", "/tmp/x"},
         Action::Error,
         {},
         "/tmp/x",
         {},
         "--log and --record go with a single head",
         false},
        {{"--port", "relay:"},
         Action::Error,
         "relay:",
         {},
         {},
         "the relay's address is missing",
         false},
        {{"--port", "relay:10.0.0.7/"},
         Action::Error,
         "relay:10.0.0.7/",
         {},
         {},
         "the client address",
         false},
        {{"--help"}, Action::Help, {}, {}, {}, "--port <NAME>", false},
        {{"-h"}, Action::Help, {}, {}, {}, "--log <FILE>", false},
        {{"--version"}, Action::Version, {}, {}, {}, "KORVA Control Deluxe " KORVA_VERSION, false},
        {{"-v"}, Action::Version, {}, {}, {}, KORVA_VERSION "\n", false},
        {{"--port"}, Action::Error, {}, {}, {}, "Missing value after '--port'", false},
        {{"--port="}, Action::Error, {}, {}, {}, "--port needs a port name", false},
        {{"--log="}, Action::Error, {}, {}, {}, "--log needs a file name", false},
        {{"--record="}, Action::Error, {}, {}, {}, "--record needs a file name", false},
        {{"--help"}, Action::Help, {}, {}, {}, "--record <FILE>", false},
        {{"--bogus"}, Action::Error, {}, {}, {}, "Unknown option 'bogus'", false},
        {{"COM3"}, Action::Error, {}, {}, {}, "Unexpected argument 'COM3'", false},
        // The toolkit's own options are left to the application object, read as whole words.
        {{"-platform", "offscreen"}, Action::Error, {}, {}, {}, "platform", true},
        {{"-style", "fusion", "--bogus"}, Action::Error, {}, {}, {}, "", false},
    };
    for (const Case& c : cases) {
        const QString shown = c.arguments.join(QLatin1Char(' '));
        SCOPED_TRACE(shown.toStdString());
        // The program's name is put first, as in the arguments the application object hands over,
        // so the parser sees the words after it.
        const CommandLine line = ParseCommandLine(QStringList{"korva-control"} + c.arguments);
        EXPECT_EQ(line.action, c.action);
        // Each of the three option fields is checked whatever the case is about, which catches a
        // value left over from the wrong option.
        EXPECT_EQ(line.options.port, c.port);
        EXPECT_EQ(line.options.logFile, c.logFile);
        EXPECT_EQ(line.options.recordFile, c.recordFile);
        // The text is printed on failure, since contains() alone would only say false.
        EXPECT_TRUE(line.text.contains(QLatin1String(c.textHas))) << line.text.toStdString();
        EXPECT_EQ(line.toolkitOptions, c.toolkitOptions);
    }
    // Heads are not part of Case, so one two-head line is checked here: the name "Stage left"
    // keeps its space, and each link is the part after the '='.
    const CommandLine two = ParseCommandLine(
        {"korva-control", "--head", "Stage left=/dev/ttyUSB0", "--head", "Ceiling=relay:10.0.0.7"});
    // ASSERT rather than EXPECT, so the indexing into heads[1] below never runs past a shorter
    // list.
    ASSERT_EQ(two.options.heads.size(), 2u);
    EXPECT_EQ(two.options.heads[0].name, "Stage left");
    EXPECT_EQ(two.options.heads[0].link, "/dev/ttyUSB0");
    // Only the second head's link is checked; its "relay:" prefix stays in the link.
    EXPECT_EQ(two.options.heads[1].link, "relay:10.0.0.7");
}

}  // namespace
}  // namespace korva
