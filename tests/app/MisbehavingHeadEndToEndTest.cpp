// The real panel against a head that misbehaves on purpose (korva-headsim's --flood, --noise,
// --hangup-after/--return-after and --history over a pseudo-terminal): it keeps up with a flood
// and shows the head's own state once it stops, calls a noise-only head not responding, finds a
// pulled line again when it returns, leaves under a flood with the offline handshake, and takes
// every line of a long error history. The delays are printed as "[figure]" lines (the head's log
// stamps against the clock when the panel showed the result); the checks are order and content.
#include <gtest/gtest.h>

#include <QFile>
#include <QTime>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/MessagesDlg.h"
#include "errors/ErrorHistoryDlg.h"
#include "link/LogSink.h"
#include "tests/support/PanelFixture.h"

namespace korva {
namespace {

using testing::Becomes;
using testing::Eventually;

const std::string kFloodPrefix = "?STAT MDRN";

// Passes the panel's Messages log lines on and keeps a stamped copy of every one.
class TeeLog : public CLogSink {
public:
    void Append(const std::string& text) override {
        lines.emplace_back(QTime::currentTime(), text);
        if (next != nullptr) next->Append(text);
    }
    int Find(const std::string& part, int from = 0) const {
        for (int i = from; i < static_cast<int>(lines.size()); ++i)
            if (lines[static_cast<size_t>(i)].second.find(part) != std::string::npos) return i;
        return -1;
    }
    CLogSink* next = nullptr;
    std::vector<std::pair<QTime, std::string>> lines;
};

class MisbehavingHeadEndToEnd : public testing::PanelFixture {
protected:
    void StartOnlineWithTee(const std::vector<std::string>& options) {
        StartOnline(options);
        if (HasFatalFailure()) return;
        tee.next = Window().Messages();
        Window().Session().SetLogSink(&tee);
    }
    QString LaserStatus() { return Window().LaserStatusLine()->Text(); }
    QString Ticker() { return Window().TickerLine()->Text(); }

    // The head log's stamp of the last line that the head sent beginning with `prefix`, or of
    // the last "--" note containing `note`.
    QTime LastSentAt(const std::string& prefix) {
        QTime at;
        for (const testing::TrafficLine& line : Head().Lines())
            if (!line.received && line.text.rfind(prefix, 0) == 0)
                at = QTime::fromString(QString::fromStdString(line.stamp),
                                       QStringLiteral("hh:mm:ss.zzz"));
        return at;
    }
    QTime NoteAt(const std::string& note) {
        QFile log(QString::fromStdString(Head().LogPath()));
        QTime at;
        if (!log.open(QIODevice::ReadOnly)) return at;
        while (!log.atEnd()) {
            const std::string line = log.readLine().toStdString();
            if (line.size() > 27 && line.compare(24, 2, "--") == 0 &&
                line.find(note) != std::string::npos)
                at = QTime::fromString(QString::fromStdString(line.substr(11, 12)),
                                       QStringLiteral("hh:mm:ss.zzz"));
        }
        return at;
    }
    static void Figure(const char* what, const QTime& from, const QTime& to) {
        std::printf("[figure] %s: %d ms\n", what, from.isValid() ? from.msecsTo(to) : -1);
        std::fflush(stdout);
    }

    TeeLog tee;  // outlives the window, which drops it on destruction
};

TEST_F(MisbehavingHeadEndToEnd, AfterAFloodTheStatusShowsTheHeadsOwnState) {
    // The head's output paced to 9600 baud (960 bytes a second), 15 flood lines a second on it
    // (885 bytes): with the answers to the polls the line is full. The head itself stays OFF.
    const int floodSeconds = 10;
    const int floodRate = 15;
    StartOnlineWithTee({"--line-rate", "960", "--flood", std::to_string(floodRate), "--flood-after",
                        "3", "--flood-for", std::to_string(floodSeconds)});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Eventually(
        [&] { return LaserStatus().startsWith(QLatin1String("Laserstatus: RUN")); }, 10000))
        << "the flood's reports did not reach the status line";

    const int floodLines = floodSeconds * floodRate + 1;
    ASSERT_TRUE(Eventually([&] { return Head().CountSent(kFloodPrefix) >= floodLines; },
                           (floodSeconds + 10) * 1000));
    const QTime floodEnded = LastSentAt(kFloodPrefix);
    const int offAnswersBefore = Head().CountSent("?STAT MDOF");
    // The head's own report after the flood: OFF, and it stays so at the next poll too.
    EXPECT_TRUE(Becomes([&] { return LaserStatus(); }, QStringLiteral("Laserstatus: OFF"), 10000));
    Figure("flood end to the head's own state on the status line", floodEnded,
           QTime::currentTime());
    ASSERT_TRUE(
        Eventually([&] { return Head().CountSent("?STAT MDOF") >= offAnswersBefore + 2; }, 10000));
    EXPECT_EQ(LaserStatus(), QStringLiteral("Laserstatus: OFF"));
    EXPECT_EQ(Head().CountSent(kFloodPrefix), floodLines);

    // The dispatch kept up: nothing was dropped, nothing waits, and the panel stayed online.
    EXPECT_EQ(tee.Find("Receive queue full"), -1);
    EXPECT_TRUE(Window().Session().Link().ReceiveQueue().Empty());
    EXPECT_TRUE(Window().Session().IsOnline());
}

TEST_F(MisbehavingHeadEndToEnd, ANoiseOnlyHeadIsNotRespondingAndRetried) {
    StartOnlineWithTee({"--noise-after", "3"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Becomes([&] { return Ticker(); }, QStringLiteral("Laser not responding!"), 15000));
    const QTime shown = QTime::currentTime();
    Figure("noise start to \"Laser not responding!\"", NoteAt("noise from now on"), shown);
    EXPECT_EQ(LaserStatus(), QStringLiteral("Laserstatus: - - -"));
    EXPECT_FALSE(Window().Session().IsOnline());
    // Retried like a silent head: the port is reopened and the checksum question asked again.
    const int asked = Head().CountReceived("?CHK");
    EXPECT_TRUE(Eventually([&] { return Head().CountReceived("?CHK") > asked; }, 10000));
}

TEST_F(MisbehavingHeadEndToEnd, APulledLineIsFoundAgainWhenItReturns) {
    // Gone 6 s after the head started (the panel is online by then), back 6 s later: after the
    // panel has noticed the silence (3 s) and failed to reopen the vanished path.
    StartOnlineWithTee({"--hangup-after", "6", "--return-after", "6"});
    ASSERT_FALSE(HasFatalFailure());
    const QString missing =
        QStringLiteral("COM-Port '%1' not available!").arg(QString::fromStdString(Head().Link()));
    ASSERT_TRUE(Becomes([&] { return Ticker(); }, missing, 15000));
    EXPECT_FALSE(Window().Session().IsOnline());
    EXPECT_NE(tee.Find("Watching for " + Head().Link()), -1);

    ASSERT_TRUE(Eventually([&] { return Window().Session().IsOnline(); }, 15000))
        << "ticker: " << Ticker().toStdString();
    Figure("line's return to online", NoteAt("head on"), QTime::currentTime());
    const int watching = tee.Find("Watching for " + Head().Link());
    const int back = tee.Find(Head().Link() + " is back: connecting again");
    EXPECT_GT(back, watching);
    EXPECT_NE(tee.Find("OnReceiveRemote()!", back), -1);
    EXPECT_EQ(Ticker(), QString());
}

TEST_F(MisbehavingHeadEndToEnd, ExitUnderAFloodSendsTheOfflineHandshakeAndEnds) {
    StartOnlineWithTee({"--line-rate", "960", "--flood", "15", "--flood-after", "2"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Eventually([&] { return Head().CountSent(kFloodPrefix) > 30; }, 10000));
    const int from = static_cast<int>(Head().Lines().size());
    Window().OnExit();
    ASSERT_TRUE(Eventually([&] { return Window().HasEnded(); }, 10000));
    const QTime ended = QTime::currentTime();

    const int remoteOff = Head().FindReceived("/REMOTE-", from);
    ASSERT_GE(remoteOff, 0);
    const int checksumOff = Head().FindReceived("!CHK-", remoteOff);
    EXPECT_GT(checksumOff, remoteOff);
    EXPECT_GT(Head().FindSent("!CHK- ACK", checksumOff), checksumOff);
    Figure("head's \"!CHK- ACK\" to the end of the program", LastSentAt("!CHK- ACK"), ended);
}

TEST_F(MisbehavingHeadEndToEnd, EveryLineOfALongErrorHistoryReachesTheErrorHistory) {
    // An unasked error output makes the panel ask for the history, 300 lines long: about 12 kB,
    // 13 s at 9600 baud.
    StartOnlineWithTee(
        {"--line-rate", "960", "--history", "300", "--error-output", "3", "--fault", "HS=0200"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Eventually([&] { return tee.Find("->EO300 ") >= 0; }, 40000));
    const QTime lastTaken = tee.lines[static_cast<size_t>(tee.Find("->EO300 "))].first;
    Figure("history's last line sent to taken by the Error History", LastSentAt("EO300 "),
           lastTaken);

    // Each numbered line in order, once.
    int at = 0;
    for (int k = 1; k <= 300; ++k) {
        const int found = tee.Find("->EO" + std::to_string(k) + " ", at);
        ASSERT_GE(found, at) << "history line " << k;
        at = found + 1;
    }
    EXPECT_EQ(tee.Find("->EO150 ", at), -1);
    EXPECT_TRUE(Window().ErrorHistory()->isVisible());
    // The head's own output after the made-up ones: one fault, so the count reads 1.
    EXPECT_TRUE(
        Becomes([&] { return Window().ErrorHistory()->ErrorCountText(); }, QStringLiteral("1")));
}

}  // namespace
}  // namespace korva
