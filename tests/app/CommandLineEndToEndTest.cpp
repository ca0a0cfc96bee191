// The korva-control program started from its command line, as an installed panel or an
// unattended run would be: its answers without a display, a port for this run only, the
// Messages log appended to a file as it grows, a CSV row recorded for each status report, and
// the signals that end it (logout, a closed terminal, Ctrl+C) letting the head go first.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <set>

#include "tests/support/ProgramTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/SentStatusReports.h"
#include "tests/support/SimulatedHead.h"

namespace korva {
namespace {

using korva::testing::Eventually;
using korva::testing::SentStatusReports;
using korva::testing::SimulatedHead;

// The exit limit: how long the panel waits for the head's answers to its goodbye (the connection
// sequence's own constant, which this program does not link).
constexpr int kExitLimitMs = 5000;

class CommandLineEndToEnd : public testing::ProgramTest {
protected:
    QString Path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    QString SettingsFile() const { return Path("config/Lumivex/KORVA Control Deluxe.ini"); }
    QString StoredPort() const {
        QSettings settings(SettingsFile(), QSettings::IniFormat);
        return settings.value("Settings/COM-Port").toString();
    }
    // Started on the head's line, and online: polling the head.
    void StartOnline(const SimulatedHead& head) {
        Start({"--port", QString::fromStdString(head.Link())});
        ASSERT_TRUE(Eventually([&] { return head.CountReceived("?STAT") >= 2; }, 15000))
            << StandardError();
    }
    // Waits for the program to end; false when it is still running after `ms`.
    bool Ends(int ms) { return panel_.waitForFinished(ms); }
    // The ending as seen by a shell: killed by a signal, or the status it exited with.
    std::string Ending() const {
        if (panel_.exitStatus() == QProcess::CrashExit)
            return std::string("killed by ") + strsignal(panel_.exitCode());
        return "exit status " + std::to_string(panel_.exitCode());
    }
    static void Figure(const std::string& what, const QElapsedTimer& since) {
        std::printf("[figure] %s: %lld ms\n", what.c_str(),
                    static_cast<long long>(since.elapsed()));
        std::fflush(stdout);
    }

    QStringList LogLines() const {
        QFile file(Path("messages.log"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The record file's lines, the header first; only whole lines.
    QStringList RecordLines() const {
        QFile file(Path("day.csv"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QString text = QString::fromUtf8(file.readAll());
        text.truncate(text.lastIndexOf(QLatin1Char('\n')) + 1);
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// A number of the record file as a float, the way it was stored (locale-proof).
float Field(const QString& text) {
    const std::string s = text.toStdString();
    float value = NAN;
    std::from_chars(s.data(), s.data() + s.size(), value);
    return value;
}

TEST_F(CommandLineEndToEnd, AnswersHelpVersionAndMistakesWithoutADisplay) {
    struct Case {
        QStringList arguments;
        int status;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {{"--version"}, 0, "KORVA Control Deluxe " KORVA_VERSION "\n", ""},
        {{"--help"}, 0, "--port <NAME>", ""},
        {{"--bogus"}, 2, "", "Unknown option 'bogus'"},
        {{"--port"}, 2, "", "Missing value after '--port'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        ASSERT_TRUE(RunToEnd(c.arguments, false));
        EXPECT_EQ(panel_.exitCode(), c.status);
        const QString out = QString::fromLocal8Bit(panel_.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(panel_.readAllStandardError());
        EXPECT_TRUE(out.contains(QLatin1String(c.out))) << out.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String(c.err))) << err.toStdString();
    }
}

TEST_F(CommandLineEndToEnd, RunsOnThePortGivenWithoutStoringItAndAppendsTheLog) {
    {
        QSettings settings(SettingsFile(), QSettings::IniFormat);
        settings.setValue("Settings/COM-Port", "COM7");
    }
    QFile earlier(Path("messages.log"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("a line of an earlier run\n");
    earlier.close();

    SimulatedHead head(dir_.path().toStdString());
    ASSERT_TRUE(head.Started());
    Start({"--port", QString::fromStdString(head.Link()), "--log", Path("messages.log")});

    // Online and polling the head named on the command line, not the stored COM7.
    ASSERT_TRUE(Eventually([&] { return head.CountReceived("?STAT") >= 2; }, 15000))
        << StandardError();
    // The file grows while the program runs, after what it held, one stamped line each.
    ASSERT_TRUE(Eventually([&] { return LogLines().size() > 3; }));
    const QStringList lines = LogLines();
    EXPECT_EQ(lines.front(), "a line of an earlier run");
    EXPECT_FALSE(lines.filter(QRegularExpression(R"(, Connect!$)")).isEmpty())
        << lines.join('\n').toStdString();
    // Every entry is one line with its stamp: control characters in a text are escaped.
    const QRegularExpression stamped(R"(^\d{4}-\d\d-\d\d,\d\d:\d\d:\d\d, )");
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(stamped.match(lines[i]).hasMatch()) << lines[i].toStdString();
    EXPECT_EQ(StoredPort(), "COM7");
}

TEST_F(CommandLineEndToEnd, RefusesALogFileItCannotOpenBeforeTouchingThePort) {
    SimulatedHead head(dir_.path().toStdString());
    ASSERT_TRUE(head.Started());
    ASSERT_TRUE(RunToEnd({"--port", QString::fromStdString(head.Link()), "--log",
                          Path("no-such-folder/messages.log")}));
    EXPECT_EQ(panel_.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(panel_.readAllStandardError())
                    .contains(QLatin1String("cannot append to the log file")));
    EXPECT_TRUE(head.Received().empty());
}

TEST_F(CommandLineEndToEnd, EachEndingSignalLetsTheHeadGoAsCtrlQDoes) {
    const struct {
        int signo;
        const char* name;
    } cases[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int signo = c.signo;
        SimulatedHead head(dir_.path().toStdString(), {}, std::string("head-") + c.name);
        ASSERT_TRUE(head.Started());
        ASSERT_NO_FATAL_FAILURE(StartOnline(head));
        const int from = static_cast<int>(head.Lines().size());

        QElapsedTimer signalled;
        signalled.start();
        Signal(signo);
        // Goodbye to an answering head takes a moment; the exit limit bounds it in any case.
        ASSERT_TRUE(Ends(3 * kExitLimitMs)) << "still running";
        Figure(std::string(c.name) + " to the end of the program", signalled);
        const int remoteOff = head.FindReceived("/REMOTE-", from);
        ASSERT_GE(remoteOff, 0);
        EXPECT_GT(head.FindReceived("!CHK-", remoteOff), remoteOff);
        // Having let the head go, it ends as the signal would have ended it.
        EXPECT_EQ(Ending(), std::string("killed by ") + strsignal(signo));
    }
}

TEST_F(CommandLineEndToEnd, ASignalLetsEveryHeadGoAtOnce) {
    std::vector<std::unique_ptr<SimulatedHead>> heads;
    QStringList arguments;
    for (const char* name : {"north", "south", "east"}) {
        heads.push_back(std::make_unique<SimulatedHead>(dir_.path().toStdString(),
                                                        std::vector<std::string>{}, name));
        ASSERT_TRUE(heads.back()->Started());
        arguments << "--head"
                  << QString::fromLatin1(name) + "=" + QString::fromStdString(heads.back()->Link());
    }
    Start(arguments);
    // Every head online: each has been asked for its status.
    ASSERT_TRUE(Eventually(
        [&] {
            return std::all_of(heads.begin(), heads.end(),
                               [](const auto& head) { return head->CountReceived("?STAT") >= 2; });
        },
        20000));
    QElapsedTimer signalled;
    signalled.start();
    Signal(SIGTERM);
    ASSERT_TRUE(Ends(3 * kExitLimitMs)) << "still running";
    Figure("SIGTERM to the end of a program with three heads", signalled);
    for (const auto& head : heads) {
        const int remoteOff = head->FindReceived("/REMOTE-");
        ASSERT_GE(remoteOff, 0);
        EXPECT_GT(head->FindReceived("!CHK-", remoteOff), remoteOff);
    }
    EXPECT_EQ(Ending(), std::string("killed by ") + strsignal(SIGTERM));
}

TEST_F(CommandLineEndToEnd, ASecondSignalEndsAtOnceWhileTheHeadIsNotAnswering) {
    // A head that never answers keeps the panel waiting for its goodbye until the exit limit.
    SimulatedHead head(dir_.path().toStdString(), {"--silent"});
    ASSERT_TRUE(head.Started());
    Start({"--port", QString::fromStdString(head.Link())});
    ASSERT_TRUE(Eventually([&] { return head.CountReceived("?CHK") >= 1; }, 15000));

    Signal(SIGINT);
    ASSERT_TRUE(Eventually([&] { return head.FindReceived("/REMOTE-") >= 0; }, kExitLimitMs));
    // Ctrl+C again: no more waiting.
    QElapsedTimer again;
    again.start();
    Signal(SIGINT);
    ASSERT_TRUE(Ends(3 * kExitLimitMs)) << "still running";
    Figure("second SIGINT to the end of the program", again);
    EXPECT_EQ(Ending(), "exit status " + std::to_string(128 + SIGINT));
}

TEST_F(CommandLineEndToEnd, AHangupIgnoredAtStartStaysIgnored) {
    // As under nohup: whoever started the panel wants it to outlive the terminal.
    panel_.setChildProcessModifier([] { ::signal(SIGHUP, SIG_IGN); });
    SimulatedHead head(dir_.path().toStdString());
    ASSERT_TRUE(head.Started());
    ASSERT_NO_FATAL_FAILURE(StartOnline(head));

    Signal(SIGHUP);
    const int polls = head.CountReceived("?STAT");
    ASSERT_TRUE(Eventually([&] { return head.CountReceived("?STAT") >= polls + 2; }, 10000));
    EXPECT_EQ(panel_.state(), QProcess::Running);
    EXPECT_EQ(head.FindReceived("/REMOTE-"), -1);

    Signal(SIGTERM);
    ASSERT_TRUE(Ends(3 * kExitLimitMs));
    EXPECT_GE(head.FindReceived("/REMOTE-"), 0);
}

TEST_F(CommandLineEndToEnd, RecordsARowForEachStatusReportAsTheHeadSentIt) {
    SimulatedHead head(dir_.path().toStdString(), {"--drift", "5", "--start-mode", "RN"});
    ASSERT_TRUE(head.Started());
    Start({"--port", QString::fromStdString(head.Link()), "--record", Path("day.csv")});
    ASSERT_TRUE(Eventually([&] { return SentStatusReports(head).size() >= 8; }, 20000))
        << StandardError();
    // Each report the head has sent is in the file while the program runs: rows go to disk as
    // the reports arrive.
    const std::size_t sentSoFar = SentStatusReports(head).size();
    ASSERT_TRUE(Eventually([&] { return RecordLines().size() >= 1 + int(sentSoFar); }));
    const QStringList lines = RecordLines();
    const auto sent = SentStatusReports(head);
    ASSERT_LE(lines.size() - 1, int(sent.size()));

    EXPECT_EQ(lines.front(), "time,mode,power_w,diode_current_a,diode_temp_c,heat_sink_c,nlo_c");
    const QRegularExpression time(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)");
    std::set<float> nlo;
    for (int i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        const QStringList fields = lines[i].split(QLatin1Char(','));
        ASSERT_EQ(fields.size(), 7);
        const auto& head = sent[static_cast<std::size_t>(i - 1)];
        EXPECT_TRUE(time.match(fields[0]).hasMatch());
        if (i > 1) {
            EXPECT_GT(fields[0], lines[i - 1].section(QLatin1Char(','), 0, 0));
        }
        EXPECT_EQ(fields[1].toStdString(), head.mode);
        EXPECT_EQ(Field(fields[2]), static_cast<float>(head.power));
        EXPECT_EQ(Field(fields[3]), static_cast<float>(head.current));
        EXPECT_EQ(Field(fields[4]), static_cast<float>(head.diodeTemp));
        EXPECT_EQ(Field(fields[5]), static_cast<float>(head.heatSink));
        EXPECT_EQ(Field(fields[6]), static_cast<float>(head.nlo));
        nlo.insert(Field(fields[6]));
    }
    EXPECT_GT(nlo.size(), 1u) << "the head's readings did not wander";
}

TEST_F(CommandLineEndToEnd, RefusesARecordFileItCannotOpenBeforeTouchingThePort) {
    SimulatedHead head(dir_.path().toStdString());
    ASSERT_TRUE(head.Started());
    ASSERT_TRUE(RunToEnd({"--port", QString::fromStdString(head.Link()), "--record",
                          Path("no-such-folder/day.csv")}));
    EXPECT_EQ(panel_.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(panel_.readAllStandardError());
    EXPECT_TRUE(
        err.contains("cannot append to the record file '" + Path("no-such-folder/day.csv") + "': "))
        << err.toStdString();
    EXPECT_TRUE(head.Received().empty());
}

}  // namespace
}  // namespace korva
