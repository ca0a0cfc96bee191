// The simulated head's answers, driven line by line without a pty.

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <utility>
#include <vector>

#include "tools/headsim/Checksum.h"
#include "tools/headsim/CivilTime.h"
#include "tools/headsim/HeadSimulator.h"

namespace korva::headsim {
namespace {

using Lines = std::vector<std::string>;

// 2008-02-01 10:00:00 on the PC's wall clock.
const long long kCivilStart = DaysFromCivil(2008, 2, 1) * 86400 + 10 * 3600;

// Pairs the simulator's running seconds with wall-clock seconds counted from kCivilStart; the
// civil part drops any fraction, so At(9.9) is still 10:00:09 on the wall clock.
Moment At(double seconds) {
    return Moment{seconds, kCivilStart + static_cast<long long>(seconds)};
}

HeadOptions Defaults() {
    return HeadOptions();
}

// One row of the reply table: options for a fresh head, lines sent first whose answers are
// ignored, then the one command whose whole list of replies must equal expected.
struct ReplyCase {
    const char* name;
    // Keeps ctest's listing to the case name instead of a dump of the options.
    friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
    HeadOptions options;
    Lines before;  // commands sent first, answers not checked
    std::string command;
    Lines expected;
};

// Applies one change to default options; the table's captureless lambdas convert to this function
// pointer, so each row names only what differs.
HeadOptions With(void (*change)(HeadOptions&)) {
    HeadOptions o;
    change(o);
    return o;
}

class HeadReplies : public ::testing::TestWithParam<ReplyCase> {};

// Every case gets a new head at 0 s, sends `before` at 1 s and the command at 2 s; the second
// between them shows where the clock moves, as in TimeLineAfterSet, where 07 05 09 reads back with
// S10.
TEST_P(HeadReplies, AnswersTheCommand) {
    const ReplyCase& c = GetParam();
    HeadSimulator head(c.options, At(0));
    for (const std::string& line : c.before) head.OnLine(line, At(1));
    EXPECT_EQ(head.OnLine(c.command, At(2)), c.expected);
}

// A head just started: mode OF, no power and zero current; RemoteGiven reuses it to show that a
// status allowed after /REMOTE+ is the ordinary one.
const std::string kFreshStatus = "?STAT MDOF KYON ILON PW000 NT25.0 DT24.5 DC00.0 HT28.0 ACK";

// The status rows fit 5 W per percent of level (60 % gives PW300), DC = 0.5 + PW / 200 to one
// place (PW050 gives 00.8) and HT = 28 + PW / 100, with zero power giving DC00.0. A refused
// command is echoed with ERR after it: a level above 100, a missing or garbled number, an argument
// where none is taken, an edge or gain above 255, an unknown edge letter. Padding inside an echo
// is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, HeadReplies,
    ::testing::Values(
        ReplyCase{"Version", Defaults(), {}, "?VER RV1.1 MLV1.0", {"?VER LV4.2 LHW1000503 ACK"}},
        ReplyCase{"VersionByOption",
                  With([](HeadOptions& o) {
                      // The LHW field begins with the hardware code, so "201" turns the default
                      // LHW1000503 into LHW2010503, and LV carries the laser version.
                      o.laserVersion = "4.1";
                      o.hardwareCode = "201";
                  }),
                  {},
                  "?VER RV1.1 MLV1.0",
                  {"?VER LV4.1 LHW2010503 ACK"}},
        ReplyCase{"FreshStatus", Defaults(), {}, "?STAT", {kFreshStatus}},
        ReplyCase{"RunStatus",
                  Defaults(),
                  {"!RUN 60"},
                  "?STAT",
                  {"?STAT MDRN KYON ILON PW300 NT25.0 DT24.5 DC02.0 HT31.0 ACK"}},
        ReplyCase{"TestModeStatus",
                  With([](HeadOptions& o) { o.keyOn = false; }),
                  {"!STBY"},
                  "?STAT",
                  {"?STAT MDSB KYOF ILON PW050 NT25.0 DT24.5 DC00.8 HT28.5 ACK"}},
        ReplyCase{"SleepStatus",
                  Defaults(),
                  {"!RUN 60", "!SLEEP"},
                  "?STAT",
                  {"?STAT MDSL KYON ILON PW000 NT25.0 DT24.5 DC00.0 HT28.0 ACK"}},
        ReplyCase{"StartModeTC",
                  With([](HeadOptions& o) { o.startMode = "TC"; }),
                  {},
                  "?STAT",
                  {"?STAT MDTC KYON ILON PW000 NT25.0 DT24.5 DC00.0 HT28.0 ACK"}},
        ReplyCase{"StatError",
                  With([](HeadOptions& o) { o.statError = true; }),
                  {},
                  "?STAT",
                  {"?STAT ERROR"}},
        ReplyCase{"RunAcknowledged", Defaults(), {}, "!RUN 60", {"!RUN 60 ACK"}},
        ReplyCase{"RunLevelTooHigh", Defaults(), {}, "!RUN 101", {"!RUN 101 ERR"}},
        ReplyCase{"RunWithoutLevel", Defaults(), {}, "!RUN", {"!RUN ERR"}},
        ReplyCase{"RunGarbledLevel", Defaults(), {}, "!RUN 6x", {"!RUN 6x ERR"}},
        ReplyCase{"OffWithArgument", Defaults(), {}, "!OFF now", {"!OFF now ERR"}},
        ReplyCase{"LevelKeepsMode", Defaults(), {"!SLEEP", "!LEV 30"}, "?LEV", {"?LEV L30 M ACK"}},
        ReplyCase{"LevelCommandOnOldHead",
                  With([](HeadOptions& o) { o.laserVersion = "4.1"; }),
                  {},
                  "!LEV 30",
                  {"!LEV 30 ERR"}},
        ReplyCase{"FixedDropsLevel", Defaults(), {"!RUN 80", "!FIXED"}, "?LEV", {"?LEV L0 F ACK"}},
        ReplyCase{"Modulated", Defaults(), {"!FIXED"}, "!MODUL", {"!MODUL ACK"}},
        ReplyCase{"BeamStopEdge",
                  Defaults(),
                  {"!BLL 102", "!BLO 0"},
                  "?BL",
                  {"?BL L102 R25 U229 O0 ACK"}},
        ReplyCase{"ScanFailEdge",
                  Defaults(),
                  {"!WDU 200", "!WDR 77"},
                  "?WD",
                  {"?WD L242 R77 U200 O13 ACK"}},
        ReplyCase{"EdgeOutOfRange", Defaults(), {}, "!BLL 256", {"!BLL 256 ERR"}},
        ReplyCase{"UnknownEdge", Defaults(), {}, "!BLX 10", {"!BLX 10 ERR"}},
        ReplyCase{"SaveWindow", Defaults(), {}, "!WDS", {"!WDS ACK"}},
        ReplyCase{"PaddedGain", Defaults(), {}, "!GAINX  25", {"!GAINX  25 ACK"}},
        ReplyCase{
            "Gains", Defaults(), {"!GAINX  25", "!GAINY -51"}, "?GAIN", {"?GAIN X25 Y-51 ACK"}},
        ReplyCase{"GainOutOfRange", Defaults(), {}, "!GAINY 256", {"!GAINY 256 ERR"}},
        ReplyCase{
            "StartupTimer", Defaults(), {}, "?TIMR T0", {"?TIMR T0 AY XOF BM H00 M00 S00 ACK"}},
        ReplyCase{"NoSuchTimer", Defaults(), {}, "?TIMR T7", {"?TIMR T7 ERR"}},
        ReplyCase{"DatedTimerWritten",
                  Defaults(),
                  {},
                  "/TIMR T1 AY XRN50 BM H10 M16 S23 D01 N02 Y2008",
                  {"/TIMR T1 AY XRN50 BM H10 M16 S23 D01 N02 Y2008 ACK"}},
        ReplyCase{"TimerReadBackInHeadForm",
                  Defaults(),
                  {"/TIMR T2 AY XRN050 BF H7 M0 S0"},
                  "?TIMR T2",
                  {"?TIMR T2 AY XRN50 BF H07 M00 S00 ACK"}},
        ReplyCase{
            "TimerWithoutDateBecomesDaily",
            Defaults(),
            {"/TIMR T3 AY XOF BM H10 M16 S23 D01 N02 Y2008", "/TIMR T3 AN XSL BF H06 M30 S00"},
            "?TIMR T3",
            {"?TIMR T3 AN XSL BF H06 M30 S00 ACK"}},
        ReplyCase{"TimerTestModeRefused",
                  Defaults(),
                  {},
                  "/TIMR T1 AY XSB BM H10 M16 S23",
                  {"/TIMR T1 AY XSB BM H10 M16 S23 ERR"}},
        ReplyCase{"TimerImpossibleDate",
                  Defaults(),
                  {},
                  "/TIMR T1 AY XOF BM H10 M16 S23 D31 N02 Y2008",
                  {"/TIMR T1 AY XOF BM H10 M16 S23 D31 N02 Y2008 ERR"}},
        ReplyCase{"TimerMissingSeconds",
                  Defaults(),
                  {},
                  "/TIMR T1 AY XOF BM H10 M16",
                  {"/TIMR T1 AY XOF BM H10 M16 ERR"}},
        ReplyCase{"DateSet", Defaults(), {}, "/DATE 08 09 2003", {"/DATE 08 09 2003 ACK"}},
        ReplyCase{"DateLine", Defaults(), {"/DATE 24 12 2007"}, "DATE", {"DATE D24 M12 Y2007 ACK"}},
        ReplyCase{"ImpossibleDate", Defaults(), {}, "/DATE 31 02 2008", {"/DATE 31 02 2008 ERR"}},
        ReplyCase{
            "TimeLineAfterSet", Defaults(), {"/TIME 07 05 09"}, "?TIME", {"TIME H07 M05 S10 ACK"}},
        ReplyCase{"TimeOutOfRange", Defaults(), {}, "/TIME 24 00 00", {"/TIME 24 00 00 ERR"}},
        ReplyCase{"ErrorAnswer",
                  With([](HeadOptions& o) {
                      // The five fault words print in the order DI, TE, NL, HS, RT, each as four
                      // hex digits, so 0x200 shows as HS0200; the warning option turns WN into WY,
                      // and the next row, with every word zero, adds NE.
                      o.faults = {0x12, 0, 0, 0x200, 0};
                  }),
                  {},
                  "?ERROR",
                  {"?ERROR DI0012 TE0000 NL0000 HS0200 RT0000 WN ACK"}},
        ReplyCase{"ErrorAnswerNoFault",
                  With([](HeadOptions& o) { o.warning = true; }),
                  {},
                  "?ERROR",
                  {"?ERROR DI0000 TE0000 NL0000 HS0000 RT0000 WY NE ACK"}},
        ReplyCase{"ErrorHistory",
                  With([](HeadOptions& o) {
                      // Faults put an entry in the history: /EO D is acknowledged first and the
                      // entry follows as its own line without ACK, while an empty history gives
                      // the acknowledgement alone.
                      o.faults = {0x12, 0, 0, 0x208, 0};
                  }),
                  {},
                  "/EO D",
                  {"/EO D ACK", "EO3 DI0012 TE0000 NL0000 HS0208 RT0000"}},
        ReplyCase{"EmptyErrorHistory", Defaults(), {}, "/EO D", {"/EO D ACK"}},
        ReplyCase{"Unknown", Defaults(), {}, "?FOO", {"?FOO ERR"}},
        ReplyCase{"RemoteOn", Defaults(), {}, "/REMOTE+", {"/REMOTE+ ACK"}},
        ReplyCase{"RemoteOff", Defaults(), {"/REMOTE+"}, "/REMOTE-", {"/REMOTE- ACK"}},
        ReplyCase{"RefuseAll",
                  With([](HeadOptions& o) { o.refuseAll = true; }),
                  {},
                  "?CHK",
                  {"?CHK ERR"}},
        ReplyCase{"RefuseAllStatus",
                  With([](HeadOptions& o) { o.refuseAll = true; }),
                  {},
                  "?STAT",
                  {"?STAT ERR"}},
        ReplyCase{"RemoteRequired",
                  With([](HeadOptions& o) { o.requireRemote = true; }),
                  {},
                  "?STAT",
                  {"?STAT ERR"}},
        ReplyCase{"RemoteGiven",
                  With([](HeadOptions& o) { o.requireRemote = true; }),
                  {"/REMOTE+"},
                  "?STAT",
                  {kFreshStatus}},
        ReplyCase{"RemoteTakenBack",
                  With([](HeadOptions& o) { o.requireRemote = true; }),
                  {"/REMOTE+", "/REMOTE-"},
                  "!OFF",
                  {"!OFF ERR"}}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// --- checksum negotiation -------------------------------------------------------------

struct NegotiationCase {
    const char* name;
    friend void PrintTo(const NegotiationCase& c, std::ostream* os) { *os << c.name; }
    ChecksumPolicy policy;
    // Sent in order to one head, all at 1 s, so each line meets the checksum state the earlier
    // lines left.
    std::vector<std::pair<std::string, Lines>> exchange;  // raw line -> replies
};

class ChecksumNegotiation : public ::testing::TestWithParam<NegotiationCase> {};

TEST_P(ChecksumNegotiation, FollowsThePolicy) {
    HeadOptions options;
    options.checksums = GetParam().policy;
    HeadSimulator head(options, At(0));
    for (const auto& [line, replies] : GetParam().exchange)
        EXPECT_EQ(head.OnLine(line, At(1)), replies) << "after " << line;
}

// Two refusals appear: a line whose checksum is missing or wrong while checksums are on is
// answered ERR before the line, and a command the head rejects is echoed with ERR after it.
// Negotiable starts without checksums, turns them on at "!CHK+" and off at a checked "!CHK-".
// Refused answers ?CHK and !CHK+ with ERR and keeps plain lines. Required refuses plain lines
// until a checked "!CHK-"; the checked "!RUN 102" passes the check and fails on its level.
INSTANTIATE_TEST_SUITE_P(
    Policies, ChecksumNegotiation,
    ::testing::Values(NegotiationCase{"Negotiable",
                                      ChecksumPolicy::Negotiable,
                                      {{"?CHK", {"?CHK- ACK"}},
                                       {"!CHK+", {"!CHK+ ACK"}},
                                       {"/REMOTE+", {"ERR /REMOTE+"}},
                                       {WithChecksum("/REMOTE+"), {"/REMOTE+ ACK"}},
                                       {"?STAT X", {"ERR ?STAT X"}},
                                       {WithChecksum("?CHK"), {"?CHK+ ACK"}},
                                       {WithChecksum("!CHK-"), {"!CHK- ACK"}},
                                       {"?LEV", {"?LEV L0 M ACK"}}}},
                      NegotiationCase{"Refused",
                                      ChecksumPolicy::Refused,
                                      {{"?CHK", {"?CHK- ERR"}},
                                       {"!CHK+", {"!CHK+ ERR"}},
                                       {"?LEV", {"?LEV L0 M ACK"}}}},
                      NegotiationCase{"Required",
                                      ChecksumPolicy::Required,
                                      {{"?CHK", {"ERR ?CHK"}},
                                       {WithChecksum("?CHK"), {"?CHK+ ACK"}},
                                       {WithChecksum("!RUN 102"), {"!RUN 102 ERR"}},
                                       {WithChecksum("!CHK-"), {"!CHK- ACK"}},
                                       {"?CHK", {"?CHK- ACK"}}}}),
    [](const ::testing::TestParamInfo<NegotiationCase>& info) {
        return std::string(info.param.name);
    });

// WithChecksum appends a blank and one checksum byte and leaves an empty command empty.
// SplitChecked strips them only when the byte matches: a wrong byte, a byte without the blank
// before it, or a byte with no command all fail.
TEST(Checksum, MatchesTheWireFormat) {
    EXPECT_EQ(WithChecksum("?STAT"), "?STAT ^");
    // "!RUN 102" sums to 209: its checksum would be a carriage return and goes out as 14.
    EXPECT_EQ(WithChecksum("!RUN 102"), std::string("!RUN 102 \x0E"));
    std::string command;
    EXPECT_TRUE(SplitChecked(std::string("!RUN 102 \x0E"), command));
    EXPECT_EQ(command, "!RUN 102");
    EXPECT_FALSE(SplitChecked("?STAT _", command));
    EXPECT_FALSE(SplitChecked("?STAT^", command));
    EXPECT_FALSE(SplitChecked("^", command));
    EXPECT_EQ(WithChecksum(""), "");
}

// --- time ---------------------------------------------------------------------------------

TEST(HeadTime, SilenceWindowSwallowsCommandsAndUnaskedLines) {
    // Silence covers [10 s, 15 s): lines in it get no answer and change nothing, so the !RUN 50 at
    // 14.9 s leaves the level at 0, and the unasked error lines due each second are held back too.
    // At 15.1 s a single unasked line comes, not one for each second missed.
    HeadOptions options;
    options.silentAfter = 10;
    options.silentFor = 5;
    options.unaskedErrors = true;
    options.errorPeriod = 1;
    HeadSimulator head(options, At(0));
    EXPECT_EQ(head.OnLine("?LEV", At(9.9)), Lines{"?LEV L0 M ACK"});
    EXPECT_TRUE(head.OnLine("?LEV", At(10)).empty());
    EXPECT_TRUE(head.Poll(At(12)).empty());
    EXPECT_TRUE(head.OnLine("!RUN 50", At(14.9)).empty());
    EXPECT_EQ(head.OnLine("?LEV", At(15)), Lines{"?LEV L0 M ACK"})
        << "a silent head acts on nothing";
    EXPECT_EQ(head.Poll(At(15.1)).size(), 1u);

    // With silent set the head never answers, here even a thousand seconds on.
    HeadOptions mute;
    mute.silent = true;
    HeadSimulator dead(mute, At(0));
    EXPECT_TRUE(dead.OnLine("?CHK", At(1000)).empty());
}

// With a 60 s period the window repeats: silent in [30, 40), [90, 100) and so on, so 30 + 6000 + 5
// s lies 5 s into a later window. Refused are a period without a length, a length as long as the
// period, and a period of 0.
TEST(HeadTime, SilenceComesBackEveryPeriod) {
    std::string error;
    HeadOptions options;
    ASSERT_TRUE(ParseHeadOptions(
        {"--silent-after", "30", "--silent-for", "10", "--silent-every", "60"}, options, error))
        << error;
    HeadSimulator head(options, At(0));
    for (const auto& [seconds, silent] :
         std::vector<std::pair<double, bool>>{{29.9, false},
                                              {30, true},
                                              {39.9, true},
                                              {40, false},
                                              {89.9, false},
                                              {90, true},
                                              {99.9, true},
                                              {100, false},
                                              {30 + 60 * 100 + 5, true}})
        EXPECT_EQ(head.OnLine("?LEV", At(seconds)).empty(), silent) << "at " << seconds << " s";

    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--silent-after", "5", "--silent-every", "60"},
          {"--silent-after", "5", "--silent-for", "60", "--silent-every", "60"},
          {"--silent-for", "1", "--silent-every", "0"}}) {
        HeadOptions refused;
        EXPECT_FALSE(ParseHeadOptions(bad, refused, error)) << bad.back();
    }
}

// Against the fresh counters in the help test (B720000 T180000 L360000 P252000), B grew by all 200
// s, T by the 60 s of SLEEP and STBY, L by the 110 s of RUN and STBY, and P by the 100 s of RUN.
TEST(HeadTime, HourCountersFollowTheMode) {
    HeadSimulator head(HeadOptions(), At(0));
    head.OnLine("!RUN 40", At(0));
    head.OnLine("!SLEEP", At(100));
    head.OnLine("!STBY", At(150));
    head.OnLine("!OFF", At(160));
    EXPECT_EQ(head.OnLine("?WORK", At(200)), Lines{"?WORK B720200 T180060 L360110 P252100 ACK"});
}

// The time set at 0 s runs on unbroken when the date is set at 1 s: 23:59:50 plus 11 s is
// 00:00:01, and crossing midnight moves 31 12 2007 to 01 01 2008.
TEST(HeadTime, ClockRunsFromTheSetTimeAndDate) {
    HeadSimulator head(HeadOptions(), At(0));
    EXPECT_EQ(head.OnLine("DATE", At(0)), Lines{"DATE D01 M02 Y2008 ACK"});
    head.OnLine("/TIME 23 59 50", At(0));
    head.OnLine("/DATE 31 12 2007", At(1));
    EXPECT_EQ(head.OnLine("TIME", At(11)), Lines{"TIME H00 M00 S01 ACK"});
    EXPECT_EQ(head.OnLine("DATE", At(11)), Lines{"DATE D01 M01 Y2008 ACK"});
}

// The history line EO1 comes once at 3 s, the ?ERROR line without ACK every 5 s, and DATE and TIME
// with ACK every 10 s; at 10 s both fall due in one Poll, errors first, and TIME shows 10 s past
// the civil start.
TEST(HeadTime, UnaskedLinesComeOnTheirSchedule) {
    HeadOptions options;
    options.faults = {0, 0x100, 0, 0, 0};
    options.unaskedErrors = true;
    options.errorPeriod = 5;
    options.errorOutputAfter = 3;
    options.clockLinesEvery = 10;
    HeadSimulator head(options, At(0));
    EXPECT_TRUE(head.Poll(At(1)).empty());
    EXPECT_EQ(head.Poll(At(3)), Lines{"EO1 DI0000 TE0100 NL0000 HS0000 RT0000"});
    EXPECT_EQ(head.Poll(At(5)), Lines{"?ERROR DI0000 TE0100 NL0000 HS0000 RT0000 WN"});
    EXPECT_TRUE(head.Poll(At(9)).empty());
    EXPECT_EQ(head.Poll(At(10)), (Lines{"?ERROR DI0000 TE0100 NL0000 HS0000 RT0000 WN",
                                        "DATE D01 M02 Y2008 ACK", "TIME H10 M00 S10 ACK"}));
    // The error output joined the history the panel fetches with "/EO D".
    EXPECT_EQ(head.OnLine("/EO D", At(11)).size(), 3u);
}

// The option fires switch 3 at 2 s although it is inactive and set for 06:30, announces it as
// "!TIMR 3 " with a trailing blank, and does so once; ?LEV then shows the level 70 and F written
// as XRN70 and BF, and the mode becomes RN.
TEST(HeadTime, TimerEventOptionFiresTheChosenSwitchOnce) {
    HeadOptions options;
    options.timerEventAfter = 2;
    options.timerEventNumber = 3;
    HeadSimulator head(options, At(0));
    head.OnLine("/TIMR T3 AN XRN70 BF H06 M30 S00", At(0));
    EXPECT_TRUE(head.Poll(At(1)).empty());
    EXPECT_EQ(head.Poll(At(2)), Lines{"!TIMR 3 "});
    EXPECT_TRUE(head.Poll(At(3)).empty());
    EXPECT_EQ(head.OnLine("?LEV", At(3)), Lines{"?LEV L70 F ACK"});
    EXPECT_EQ(head.State().mode, "RN");
}

// At 11 s the head clock passes 12:00:10, so only the active daily T2 fires: T4 is inactive and
// T5's date is the next day. Nothing comes at 20 s, and moving date and time past T5's moment with
// the set commands skips it instead of firing it.
TEST(HeadTime, ActiveSwitchesFireOnTheHeadClock) {
    HeadSimulator head(HeadOptions(), At(0));
    head.OnLine("/TIMR T2 AY XSL BM H12 M00 S10", At(0));
    head.OnLine("/TIMR T4 AN XRN20 BM H12 M00 S10", At(0));                // inactive
    head.OnLine("/TIMR T5 AY XRN20 BM H12 M00 S10 D02 N02 Y2008", At(0));  // another day
    head.OnLine("/TIME 12 00 00", At(0));
    EXPECT_TRUE(head.Poll(At(5)).empty());
    EXPECT_EQ(head.Poll(At(11)), Lines{"!TIMR 2 "});
    EXPECT_EQ(head.State().mode, "SL");
    EXPECT_TRUE(head.Poll(At(20)).empty());
    // Setting the clock past a switch time does not fire it.
    head.OnLine("/DATE 02 02 2008", At(21));
    head.OnLine("/TIME 13 00 00", At(21));
    EXPECT_TRUE(head.Poll(At(22)).empty());
}

// Each refused list must also leave a message in error. The accepted list shows --want-checksums
// selecting Required, a lower-case hex fault value taken while the name must be upper case, HS as
// the fourth word, and --silent-for alone leaving silentAfter at 0.
TEST(HeadOptionsParsing, RejectsWhatItCannotUse) {
    const std::vector<std::vector<std::string>> bad = {
        {"--hardware-code", "1000"}, {"--fault", "XX=12"},     {"--fault", "DI=12345"},
        {"--fault", "DI=zz"},        {"--silent-after", "-1"}, {"--timer-event-number", "7"},
        {"--laser-version", "4 2"},  {"--start-mode", "RUN"},  {"--log"},
        {"--error-period", "0"},     {"--no-such-option"},     {"--fault", "di=1"},
    };
    for (const auto& args : bad) {
        HeadOptions options;
        std::string error;
        EXPECT_FALSE(ParseHeadOptions(args, options, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
    HeadOptions options;
    std::string error;
    ASSERT_TRUE(ParseHeadOptions(
        {"--want-checksums", "--fault", "HS=2a0", "--silent-for", "4", "--hardware-code", "201"},
        options, error))
        << error;
    EXPECT_EQ(options.checksums, ChecksumPolicy::Required);
    EXPECT_EQ(options.faults[3], 0x2A0u);
    EXPECT_EQ(options.silentAfter, 0);
    EXPECT_EQ(options.silentFor, 4);
    EXPECT_EQ(options.hardwareCode, "201");
}

// The example lines of --help are what a person compares the traffic with: they must be what
// the head really sends.
TEST(HeadHelp, ExampleLinesAreRealReplies) {
    // Every script row runs on the same head at 0 s, so state carries over, and only the last
    // command's single reply is compared with the example and searched for in the help text.
    HeadOptions options;
    options.faults = {0x12, 0, 0, 0x200, 0};
    HeadSimulator head(options, At(0));
    const std::string help = HeadHelpText();
    const std::vector<std::pair<Lines, std::string>> script = {
        {{"?CHK"}, "?CHK- ACK"},
        {{"?VER RV1.1 MLV1.0"}, "?VER LV4.2 LHW1000503 ACK"},
        {{"?WORK"}, "?WORK B720000 T180000 L360000 P252000 ACK"},
        {{"?BL"}, "?BL L229 R25 U229 O25 ACK"},
        {{"?WD"}, "?WD L242 R13 U242 O13 ACK"},
        {{"?GAIN"}, "?GAIN X255 Y255 ACK"},
        {{"?ERROR"}, "?ERROR DI0012 TE0000 NL0000 HS0200 RT0000 WN ACK"},
        {{"!RUN 50", "?STAT"}, "?STAT MDRN KYON ILON PW250 NT25.0 DT24.5 DC01.8 HT30.5 ACK"},
        {{"!RUN 60", "?LEV"}, "?LEV L60 M ACK"},
        {{"!BLL 102"}, "!BLL 102 ACK"},
        {{"!GAINX 127"}, "!GAINX 127 ACK"},
        {{"/TIMR T1 AY XRN50 BM H10 M16 S23 D01 N02 Y2008", "?TIMR T1"},
         "?TIMR T1 AY XRN50 BM H10 M16 S23 D01 N02 Y2008 ACK"},
        {{"/TIMR T1 AN XOF BM H07 M00 S00"}, "/TIMR T1 AN XOF BM H07 M00 S00 ACK"},
        {{"/DATE 08 09 2003"}, "/DATE 08 09 2003 ACK"},
        {{"/TIME 23 58 59"}, "/TIME 23 58 59 ACK"},
        {{"/DATE 24 12 2007", "DATE"}, "DATE D24 M12 Y2007 ACK"},
        {{"/TIME 07 05 09", "TIME"}, "TIME H07 M05 S09 ACK"},
    };
    for (const auto& [commands, example] : script) {
        Lines replies;
        // No time passes between commands, so the time set as 07 05 09 reads back unchanged,
        // unlike the table, where the second between lines gives S10.
        for (const std::string& command : commands) replies = head.OnLine(command, At(0));
        ASSERT_EQ(replies.size(), 1u) << commands.back();
        EXPECT_EQ(replies[0], example);
        EXPECT_NE(help.find(example), std::string::npos) << "--help lacks " << example;
    }
    // A second head with only a DI fault supplies the history example, and a fault-free head the
    // ?ERROR example; the help must hold both verbatim.
    HeadOptions clean;
    clean.faults = {0x12, 0, 0, 0, 0};
    HeadSimulator other(clean, At(0));
    const std::string history = other.OnLine("/EO D", At(0)).back();
    EXPECT_NE(help.find(history), std::string::npos) << history;
    EXPECT_NE(help.find(HeadSimulator(HeadOptions(), At(0)).OnLine("?ERROR", At(0))[0]),
              std::string::npos);
}

}  // namespace
}  // namespace korva::headsim
