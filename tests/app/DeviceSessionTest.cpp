// The device session in virtual time: a fake window and event loop, and a real pseudo-terminal
// whose other end plays the head line by line.
#include "session/DeviceSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/FakeConnectionWindow.h"
#include "tests/support/PanelRequests.h"
#include "tests/support/PtyPair.h"
#include "tests/support/VirtualClock.h"

namespace korva {
namespace {

using FakeWindow = testing::FakeConnectionWindow;
using Phase = DeviceSession::Phase;
using After = DeviceSession::AfterOffline;

// Each test gets its own fixture, so a fresh pseudo-terminal, clock and session; nothing carries
// over from one test to the next.
class DeviceSessionTest : public ::testing::Test {
public:
    // The fake window is passed for both of the session's first two parameters, and the session
    // takes its time from clock.Fn(). That is why the tests compare window.deadline with clock.now
    // and move time on only through Run.
    DeviceSessionTest() : session(window, window, clock.Fn()) {
        session.SetPageRequests(requests.InSendingOrder());
    }
    // The body runs before any member is destroyed, so the link is shut down while head still
    // holds the other end of the pseudo-terminal.
    ~DeviceSessionTest() override { session.Link().Shutdown(); }

    // The fake window drives the session against the virtual clock for ms milliseconds, so a
    // timeout such as the 3 s silence limit is reached by calling Run, as Silence does with
    // Run(3100).
    void Run(int ms) { window.Run(session, clock, ms); }
    // The head says a line; it is on the panel's side of the tty before this returns.
    void Say(const std::string& line) { ASSERT_TRUE(head.Deliver(line + "\r")); }
    // Counts exact matches only, so a longer line that merely contains the text is not counted.
    int Count(const std::vector<std::string>& lines, const std::string& line) {
        int n = 0;
        for (const std::string& l : lines) n += l == line;
        return n;
    }
    // The handshake as the head plays it: the port choice sends "?CHK", "?CHK- ERR" answers it and
    // moves the session to Remote, and "/REMOTE+ ACK" brings it online. Each Run(50) lets the
    // session read the reply and send its next command. The ASSERTs end only this helper, so a
    // calling test goes on after a failed handshake.
    void GoOnline() {
        session.OnPortChoice(head.SlavePath());
        ASSERT_TRUE(session.Link().IsOpen());
        Run(50);
        Say("?CHK- ERR");
        Run(50);
        Say("/REMOTE+ ACK");
        Run(50);
        ASSERT_TRUE(session.IsOnline());
    }

    // The order matters: window, clock and requests are built before session, which is given them
    // in its constructor, and they are destroyed after it.
    FakeWindow window;
    testing::VirtualClock clock;
    testing::PtyPair head;
    testing::PanelRequests requests;
    DeviceSession session;
};

// --- the phases and what moves the session from one to the next ------------------------------

struct PhaseCase {
    const char* name;
    std::function<void(DeviceSessionTest&)> reach;  // brings the session to the starting phase
    Phase from;
    // Applied once the session is in from; to and after are then checked against CurrentPhase()
    // and After().
    std::function<void(DeviceSessionTest&)> event;
    Phase to;
    // What the session plans to do once the head has let go, for example Reconnect after a new
    // port was chosen while online.
    After after;
    // Lets gtest name a failing case by its name rather than printing the structure's bytes.
    friend void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }
};

class SessionPhaseTest : public DeviceSessionTest,
                         public ::testing::WithParamInterface<PhaseCase> {};

// For example OnlineToTerminal: Online runs GoOnline, the ASSERT confirms Phase::Online, and
// Terminal calls OnTerminalCommand and runs 50 ms. The session must then be in GoingOffline with
// After::Terminal, still waiting for the head to let go.
TEST_P(SessionPhaseTest, MovesAsTheTableSays) {
    const PhaseCase& c = GetParam();
    c.reach(*this);
    ASSERT_EQ(session.CurrentPhase(), c.from);
    c.event(*this);
    EXPECT_EQ(session.CurrentPhase(), c.to);
    EXPECT_EQ(session.After(), c.after);
}

// Only the port choice and 50 ms: "?CHK" is out and unanswered, so the session is in the Checksum
// phase.
void Opened(DeviceSessionTest& t) {
    t.session.OnPortChoice(t.head.SlavePath());
    t.Run(50);
}
void Remote(DeviceSessionTest& t) {
    Opened(t);
    t.Say("?CHK- ERR");
    t.Run(50);
}
void Online(DeviceSessionTest& t) {
    t.GoOnline();
}
// Goes online, applies the reason given by why, then allows 50 ms for the "/REMOTE-" that follows.
// The head does not answer, so the session stays GoingOffline with After set by why.
void LettingGoFor(DeviceSessionTest& t, const std::function<void(DeviceSessionTest&)>& why) {
    t.GoOnline();
    why(t);
    t.Run(50);
}
// Chooses the same pseudo-terminal path again. What that does depends on the phase, from a fresh
// Checksum to no change at all in Raw.
void ChangePort(DeviceSessionTest& t) {
    t.session.OnPortChoice(t.head.SlavePath());
    t.Run(50);
}
void Terminal(DeviceSessionTest& t) {
    t.session.OnTerminalCommand();
    t.Run(50);
}
void Exit(DeviceSessionTest& t) {
    t.session.OnExit();
    t.Run(50);
}
// The head leaves remote mode and checksums as asked.
void LetGo(DeviceSessionTest& t) {
    // The 150 ms after "/REMOTE- ACK" gives the session time to send "!CHK-". Only the answer to
    // that completes the letting go, as the GoingOfflineAfterRemoteOff row shows.
    t.Say("/REMOTE- ACK");
    t.Run(150);
    t.Say("!CHK- ACK");
    t.Run(50);
}
void Silence(DeviceSessionTest& t) {
    // 3100 ms without a line passes the 3 s silence limit; LostHeadIsNoLongerOnlineAndIsRetried
    // shows that 2900 ms is not yet enough.
    t.Run(3100);
}
// Reaches Raw the only way the table knows: online, the terminal command, then the head letting
// go.
void Raw(DeviceSessionTest& t) {
    LettingGoFor(t, Terminal);
    LetGo(t);
}

// Each row is one transition, named by its first member. The last argument makes that name the
// test's name, so names must stay unique and valid test identifiers.
INSTANTIATE_TEST_SUITE_P(Table, SessionPhaseTest,
                         ::testing::Values(PhaseCase{"IdleThenAPortThatOpens", [](auto&) {},
                                                     Phase::Idle, Opened, Phase::Checksum,
                                                     After::Idle},
                                           PhaseCase{
                                               "IdleThenAPortThatFails", [](auto&) {}, Phase::Idle,
                                               [](DeviceSessionTest& t) {
                                                   // The open fails, so nothing is sent and the session
                                                   // stays Idle.
                                                   t.session.OnPortChoice("/nonexistent/korva");
                                               },
                                               Phase::Idle, After::Idle},
                                           PhaseCase{"ChecksumAnswered", Opened, Phase::Checksum,
                                                     [](DeviceSessionTest& t) {
                                                         // Even a refusing answer to "?CHK" moves the session
                                                         // on to Remote.
                                                         t.Say("?CHK- ERR");
                                                         t.Run(50);
                                                     },
                                                     Phase::Remote, After::Idle},
                                           PhaseCase{"ChecksumPhaseLosesTheHeadAndReopens", Opened,
                                                     Phase::Checksum, Silence, Phase::Checksum,
                                                     After::Idle},
                                           PhaseCase{"ChecksumPhaseRefusesTheTerminal", Opened,
                                                     Phase::Checksum, Terminal, Phase::Checksum,
                                                     After::Idle},
                                           PhaseCase{"RemoteAnswered", Remote, Phase::Remote,
                                                     [](DeviceSessionTest& t) {
                                                         t.Say("/REMOTE+ ACK");
                                                         t.Run(50);
                                                     },
                                                     Phase::Online, After::Idle},
                                           PhaseCase{"RemotePhaseGetsANewPort", Remote,
                                                     Phase::Remote, ChangePort, Phase::Checksum,
                                                     After::Idle},
                                           PhaseCase{"OnlineLosesTheHeadAndReopens", Online,
                                                     Phase::Online, Silence, Phase::Checksum,
                                                     After::Idle},
                                           PhaseCase{"OnlineGetsANewPort", Online, Phase::Online,
                                                     ChangePort, Phase::GoingOffline,
                                                     After::Reconnect},
                                           PhaseCase{"OnlineToTerminal", Online, Phase::Online,
                                                     Terminal, Phase::GoingOffline,
                                                     After::Terminal},
                                           PhaseCase{"OnlineToExit", Online, Phase::Online, Exit,
                                                     Phase::GoingOffline, After::Exit},
                                           PhaseCase{"GoingOfflineAfterRemoteOff",
                                                     [](DeviceSessionTest& t) {
                                                         LettingGoFor(t, ChangePort);
                                                     },
                                                     Phase::GoingOffline,
                                                     [](DeviceSessionTest& t) {
                                                         // Only the first half of letting go: without "!CHK-
                                                         // ACK" the session stays GoingOffline and still
                                                         // plans to reconnect.
                                                         t.Say("/REMOTE- ACK");
                                                         t.Run(50);
                                                     },
                                                     Phase::GoingOffline, After::Reconnect},
                                           PhaseCase{"LetGoThenReconnect",
                                                     [](DeviceSessionTest& t) {
                                                         LettingGoFor(t, ChangePort);
                                                     },
                                                     Phase::GoingOffline, LetGo, Phase::Checksum,
                                                     After::Idle},
                                           PhaseCase{"LetGoThenTerminal",
                                                     [](DeviceSessionTest& t) {
                                                         LettingGoFor(t, Terminal);
                                                     },
                                                     Phase::GoingOffline, LetGo, Phase::Raw,
                                                     After::Idle},
                                           PhaseCase{
                                               "LetGoThenExit",
                                               [](DeviceSessionTest& t) { LettingGoFor(t, Exit); },
                                               Phase::GoingOffline, LetGo, Phase::Ended,
                                               After::Exit},
                                           PhaseCase{
                                               "SilentWhileLettingGoThenExit",
                                               [](DeviceSessionTest& t) { LettingGoFor(t, Exit); },
                                               Phase::GoingOffline, Silence, Phase::Ended,
                                               After::Exit},
                                           PhaseCase{"ExitWhileLettingGoForANewPort",
                                                     [](DeviceSessionTest& t) {
                                                         // An exit during a letting go for a new port
                                                         // replaces the plan: the phase stays, and After
                                                         // becomes Exit.
                                                         LettingGoFor(t, ChangePort);
                                                     },
                                                     Phase::GoingOffline, Exit, Phase::GoingOffline,
                                                     After::Exit},
                                           PhaseCase{"RawGetsANewPort", Raw, Phase::Raw, ChangePort,
                                                     Phase::Raw, After::Idle},
                                           PhaseCase{"RawToNormal", Raw, Phase::Raw,
                                                     [](DeviceSessionTest& t) {
                                                         // Back from terminal mode the session starts again
                                                         // with "?CHK", hence Checksum.
                                                         t.session.OnNormalCommand();
                                                         t.Run(50);
                                                     },
                                                     Phase::Checksum, After::Idle},
                                           PhaseCase{"RawToExit", Raw, Phase::Raw, Exit,
                                                     Phase::Ended, After::Exit}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceSessionTest, FailedOpenNamesThePortAndWaits) {
    session.OnPortChoice("/nonexistent/korva-port");
    EXPECT_FALSE(session.Link().IsOpen());
    EXPECT_EQ(window.tickerText, "COM-Port '/nonexistent/korva-port' not available!");
    EXPECT_FALSE(window.tickerAllowed);
    EXPECT_EQ(window.storedPort, "/nonexistent/korva-port");
    // kNever and a null watched show that the failed open left no deadline and nothing for the
    // window to watch.
    EXPECT_EQ(window.deadline, kNever) << "nothing to wait for";
    EXPECT_EQ(window.watched, nullptr);
}

TEST_F(DeviceSessionTest, ACommandGoesOutAtOnceWhenTheLineIsFree) {
    // The port choice itself puts "?CHK" on the wire: no tick to wait for.
    session.OnPortChoice(head.SlavePath());
    // The port choice itself puts "?CHK" on the wire without any Run, and watched is set, unlike
    // after the failed open above.
    EXPECT_EQ(head.HeardLines(200), (std::vector<std::string>{"?CHK"}));
    EXPECT_NE(window.watched, nullptr);
}

TEST_F(DeviceSessionTest, OnlineItPollsEvery1100MsAndSleepsInBetween) {
    GoOnline();
    head.HeardLines(200);
    // The head acknowledges everything at once; after the queries of going online it is asked
    // for its status every 1.1 s: ten times in 11 s.
    int polls = 0;
    // 110 steps of 100 ms, and every heard line is acknowledged by appending " ACK". Polls in the
    // first second are not counted, which leaves out the queries of going online.
    for (int ms = 0; ms < 11000; ms += 100) {
        Run(100);
        for (const std::string& line : head.HeardLines(0)) {
            if (line == "?STAT" && ms > 1000) ++polls;
            Say(line + " ACK");
        }
    }
    EXPECT_EQ(polls, 10);
    // Between polls the only deadline is the next one (or the silence watchdog's).
    EXPECT_GT(window.deadline, clock.now);
    EXPECT_TRUE(session.IsOnline());
}

TEST_F(DeviceSessionTest, ErrorOutputShowsHistoryAndFetchesItOncePerConnection) {
    session.OnPortChoice(head.SlavePath());
    Run(100);
    head.HeardLines();  // "?CHK", unanswered: it stays in flight and does not matter here

    // These error outputs arrive unasked; both reach errorOutputs, but the history is shown only
    // once.
    Say("EO DI0008");
    Say("EO TE0001");
    Run(100);
    EXPECT_EQ(window.errorOutputs, (std::vector<std::string>{"EO DI0008", "EO TE0001"}));
    EXPECT_EQ(window.historyShown, 1);

    // After its first re-send any refusal answers "?CHK", and the history fetch can go out.
    Run(500);
    Say("?ERROR DI0008 WN");
    Run(100);
    EXPECT_EQ(window.errorAnswers, (std::vector<std::string>{"?ERROR DI0008 WN"}));

    // The re-sent "?CHK" may come along; the point is one "/EO D".
    std::vector<std::string> heard;
    // 30 rounds of 50 ms, 1.5 s in all, long enough for a re-sent "?CHK" and the one history
    // fetch.
    for (int i = 0; i < 30; ++i) {
        Run(50);
        for (const std::string& line : head.HeardLines(0)) heard.push_back(line);
    }
    EXPECT_EQ(Count(heard, "/EO D"), 1);
}

TEST_F(DeviceSessionTest, APortChosenAgainDoesNotFetchTheHistoryAgain) {
    session.OnPortChoice(head.SlavePath());
    Run(100);
    Say("EO DI0008");
    Run(100);
    ASSERT_EQ(window.historyShown, 1);
    head.HeardLines();

    // Only a lost connection forgets that the history was asked for.
    session.OnPortChoice(head.SlavePath());
    Run(100);
    Say("EO DI0008");
    Run(200);
    // The second error output is still stored, but it shows no history and sends no "/EO D":
    // choosing the port again is not a lost connection.
    EXPECT_EQ(window.historyShown, 1);
    EXPECT_EQ(Count(head.HeardLines(), "/EO D"), 0);
    EXPECT_EQ(window.errorOutputs.size(), 2u) << "the output itself still reaches the history";
}

TEST_F(DeviceSessionTest, LostHeadIsNoLongerOnlineAndIsRetried) {
    GoOnline();
    EXPECT_EQ(window.page, "Status");
    EXPECT_EQ(window.tickerBackground, 2);

    // 3 s without a complete line.
    Run(2900);
    ASSERT_TRUE(session.IsOnline());
    // The limit is crossed between 2900 and 3100 ms of silence. The session drops, tells the
    // window, and opens the same port again at once.
    Run(200);
    EXPECT_FALSE(session.IsOnline());
    EXPECT_EQ(window.tickerText, "Laser not responding!");
    EXPECT_EQ(window.page, "Startlogo");
    EXPECT_TRUE(session.Link().IsOpen()) << "reopened at once for the next attempt";
    EXPECT_EQ(window.storedPort, head.SlavePath());
}

TEST_F(DeviceSessionTest, ALineOfTextCannotEndTheConnection) {
    GoOnline();
    // The head's text is read as a reply, never as an order to disconnect; only silence ends the
    // connection.
    Say("Connection-Error");
    Run(100);
    EXPECT_TRUE(session.IsOnline());
}

TEST_F(DeviceSessionTest, TerminalModeIsTheSameLineUnchanged) {
    GoOnline();
    head.HeardLines();
    session.OnTerminalCommand();
    Run(50);
    // Going to the terminal means letting the head go first: "/REMOTE-", then "!CHK-" once that is
    // acknowledged.
    EXPECT_EQ(head.HeardLines(), (std::vector<std::string>{"/REMOTE-"}));
    Say("/REMOTE- ACK");
    Run(150);
    EXPECT_EQ(head.HeardLines(), (std::vector<std::string>{"!CHK-"}));
    Say("!CHK- ACK");
    Run(50);
    ASSERT_TRUE(session.IsRaw());
    EXPECT_TRUE(window.terminalConnected);
    EXPECT_EQ(window.tickerText, "Terminal online");

    // Typed text goes out as it stands, never with a checksum, and every line comes back.
    session.SendRaw("?STAT");
    EXPECT_EQ(head.HeardLines(), (std::vector<std::string>{"?STAT"}));
    Say("?STAT MDOF ACK");
    Say("Connection-Error");
    Run(50);
    EXPECT_EQ(window.terminalLines,
              (std::vector<std::string>{"?STAT MDOF ACK", "Connection-Error"}));
    // A quiet head is normal here.
    Run(10000);
    // 10 s of silence, past the 3 s limit, leaves both raw mode and the link untouched.
    EXPECT_TRUE(session.IsRaw());
    EXPECT_TRUE(session.Link().IsOpen());

    session.OnNormalCommand();
    // IsRaw and terminalConnected change within OnNormalCommand itself; 50 ms later the normal
    // handshake has begun again with "?CHK".
    EXPECT_FALSE(session.IsRaw());
    EXPECT_FALSE(window.terminalConnected);
    Run(50);
    EXPECT_EQ(head.HeardLines(), (std::vector<std::string>{"?CHK"}));
}

TEST_F(DeviceSessionTest, ExitLetsTheHeadGoThenEndsOrEndsAfterTheLimit) {
    GoOnline();
    head.HeardLines();
    session.OnExit();
    Run(50);
    EXPECT_EQ(head.HeardLines(), (std::vector<std::string>{"/REMOTE-"}));
    // The head says nothing more: the limit ends the program (the watchdog may end it first).
    Run(4900);
    // 4950 ms after the exit request the program has ended exactly once. The further second checks
    // that neither the limit nor the watchdog ends it again.
    EXPECT_EQ(window.ended, 1);
    Run(1000);
    EXPECT_EQ(window.ended, 1);
    EXPECT_FALSE(session.Link().IsOpen());
}

TEST_F(DeviceSessionTest, ATalkingHeadThatNeverLetsGoEndsTheProgramAtTheExitLimit) {
    GoOnline();
    session.OnExit();
    const LinkTime exitAt = clock.now;
    // The head keeps talking, so the silence watchdog never fires, but it never answers
    // "/REMOTE-": only the exit limit can end the program.
    LinkTime nextLine = clock.now;
    // The loop stops 20 ms short of the limit, with one "?STAT MDOF ACK" every 500 ms in 10 ms
    // steps; Run(40) then takes the clock 20 ms past the limit.
    while (clock.now < exitAt + DeviceSession::kExitLimit - LinkDuration(20)) {
        if (clock.now >= nextLine) {
            Say("?STAT MDOF ACK");
            nextLine = clock.now + LinkDuration(500);
        }
        Run(10);
    }
    EXPECT_EQ(window.ended, 0) << "ended before the limit";
    EXPECT_TRUE(session.IsGoingOffline());
    Run(40);
    EXPECT_EQ(window.ended, 1);
    EXPECT_FALSE(session.Link().IsOpen());
}

TEST_F(DeviceSessionTest, TellsItsViewWhatHappenedInOrder) {
    GoOnline();
    Say("?VER LV4.2 LHW1010601 ACK");
    Run(50);
    // Of the version reply the session keeps "4.2" and "0601". The events then follow in order:
    // online, version, then offline and lost once 3 s of silence have passed.
    EXPECT_EQ(session.Version().laserVersion, "4.2");
    EXPECT_EQ(session.Version().hardwareRevision, "0601");
    Run(3100);  // silence
    EXPECT_EQ(window.events, (std::vector<std::string>{"online", "version", "offline", "lost"}));
}

TEST_F(DeviceSessionTest, AnUnsupportedHeadIsLetGoWithoutWaitingForTheOperator) {
    GoOnline();
    head.HeardLines();
    // Unlike the version reply in the test above, this one marks the head as unsupported. The
    // session calls the window's not-supported handler and goes offline without any operator
    // command. It then lets the head go exactly as in the terminal case and ends Idle with the
    // port closed.
    Say("?VER LV4.2 LHW2000503 ACK");
    Run(50);
    EXPECT_EQ(window.notSupported, 1);
    EXPECT_EQ(window.events, (std::vector<std::string>{"online", "version", "offline"}));
    EXPECT_EQ(head.HeardLines(), (std::vector<std::string>{"/REMOTE-"}));
    Say("/REMOTE- ACK");
    Run(150);
    EXPECT_EQ(head.HeardLines(), (std::vector<std::string>{"!CHK-"}));
    Say("!CHK- ACK");
    Run(50);
    EXPECT_FALSE(session.Link().IsOpen());
    EXPECT_EQ(session.CurrentPhase(), Phase::Idle);
}

}  // namespace
}  // namespace korva
