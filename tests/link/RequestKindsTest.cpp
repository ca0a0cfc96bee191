// The request kinds that answer to a single reply: their settings, which lines they accept,
// what they notify, and what the checksum and version answers change.

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/WindowRequests.h"
#include "link/DeviceVersion.h"
#include "link/RequestList.h"
#include "session/ChecksumRequest.h"
#include "session/ErrorRequest.h"
#include "session/RemoteRequest.h"
#include "session/VersionRequest.h"
#include "status/LevelRequest.h"
#include "status/StatusRequest.h"
#include "tests/support/RecordedLines.h"
#include "timers/DateTimeRequest.h"
#include "timers/TimerRequest.h"

namespace korva {
namespace {

using testing::RecordedLines;
using Calls = int;  // lines handed on

// --- settings after construction -------------------------------------------------------------

struct SettingsCase {
    // make is a factory so every run of the test gets a fresh request, and so a case can hold a
    // kind that needs constructor arguments, as the version request does.
    const char* name;
    std::function<std::unique_ptr<CRequest>()> make;
    std::string command;
    bool expectsAcknowledge;
    std::string acknowledgeKey;
    friend void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }
};

class SettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTest, DefaultCommandAndAcknowledge) {
    const auto request = GetParam().make();
    EXPECT_EQ(request->CommandText(), GetParam().command);
    EXPECT_EQ(request->ExpectsAcknowledge(), GetParam().expectsAcknowledge);
    EXPECT_EQ(request->AcknowledgeKey(), GetParam().acknowledgeKey);
    // Every kind starts with no coalescing key, inactive and with an empty own queue; only the
    // command and acknowledgement settings differ between kinds.
    EXPECT_EQ(request->CoalescingKey(), "");
    EXPECT_FALSE(request->IsActive());
    EXPECT_EQ(request->OwnQueue().Count(), 0);
}

template <typename T>
std::unique_ptr<CRequest> Make() {
    // Gives a factory of the shape SettingsCase and AcceptCase take, for kinds built without
    // arguments.
    return std::make_unique<T>();
}

// The version request writes into a head's version; this one lives as long as the tests.
std::unique_ptr<CRequest> MakeVersionRequest() {
    // Static, so the version the request is built with still exists after this function returns;
    // every request made here shares that one object.
    static DeviceVersion version;
    return std::make_unique<CVersionRequest>(version);
}

// ExpectsAcknowledge and AcknowledgeKey are set independently: Version has the key ?VER without
// expecting an acknowledgement, while Error, Status, Level and Timer have neither.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SettingsTest,
    ::testing::Values(SettingsCase{"Error", Make<CErrorRequest>, "?ERROR", false, ""},
                      SettingsCase{"Remote", Make<CRemoteRequest>, "/REMOTE+", true, "/REMOTE+"},
                      SettingsCase{"Checksum", Make<CChecksumRequest>, "?CHK", true, "?CHK"},
                      SettingsCase{"Status", Make<CStatusRequest>, "?STAT", false, ""},
                      SettingsCase{"Level", Make<CLevelRequest>, "?LEV", false, ""},
                      SettingsCase{"DateTime", Make<CDateTimeRequest>, "DATE", true, "DATE"},
                      SettingsCase{"Timer", Make<CTimerRequest>, "?TIMR T0", false, ""},
                      SettingsCase{"Version", MakeVersionRequest, "?VER RV1.1 MLV1.0", false,
                                   "?VER"},
                      SettingsCase{"Gain", Make<CGainRequest>, "?GAIN", true, "?GAIN"},
                      SettingsCase{"BeamStop", Make<CBeamStopRequest>, "?BL", true, "?BL"},
                      SettingsCase{"Scanfail", Make<CScanfailRequest>, "?WD", true, "?WD"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- which lines notify whom ----------------------------------------------------------------

struct AcceptCase {
    const char* name;
    std::function<std::unique_ptr<CRequest>()> make;
    std::string line;
    Calls expected;  // lines handed on
    friend void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }
};

class AcceptTest : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(AcceptTest, NotifiesOwnerAndKeepsTheLine) {
    const AcceptCase& c = GetParam();
    const auto request = c.make();
    RecordedLines owner;
    request->SetLineHandler(owner.Handler());
    request->OnReply(c.line);
    // The count is the number of hand-overs, so a line that matches twice, as DATE TIME ACK does
    // for the date-time request, shows as 2.
    EXPECT_EQ(owner.Count(), c.expected);
    // Each hand-over carries the line itself: nothing is left in the request to be pulled
    // (and overwritten by the next line) later.
    for (const auto& line : owner.lines) EXPECT_EQ(line, c.line);

    // Without an owner the same line is still taken in, silently.
    const auto orphan = c.make();
    // With no line handler set, OnReply must still return normally; nothing else about it is
    // checked.
    orphan->OnReply(c.line);
}

// Named hand-over counts for the table below: kPosted107 is one and kNone is zero.
const Calls kPosted107 = 1;
const Calls kNone = 0;

// A remote answer is handed on even when refused, while gain, date and time answers need ACK;
// !GAINX with ACK is a write acknowledgement, not a gain answer; the timer request also takes
// level and status lines and an unacknowledged !TIMR event; and the date-time request hands on
// once for the date and once for the time in the same line.
INSTANTIATE_TEST_SUITE_P(
    Lines, AcceptTest,
    ::testing::Values(
        AcceptCase{"RemoteOn", Make<CRemoteRequest>, "/REMOTE+ ACK", 1},
        AcceptCase{"RemoteOffWithoutAck", Make<CRemoteRequest>, "/REMOTE- ERR", 1},
        AcceptCase{"RemoteIgnoresOthers", Make<CRemoteRequest>, "?STAT 3 ACK", kNone},
        AcceptCase{"GainAnswer", Make<CGainRequest>, "?GAIN 128 200 ACK", kPosted107},
        AcceptCase{"GainWithoutAck", Make<CGainRequest>, "?GAIN 128 200", kNone},
        AcceptCase{"GainWriteAckIsNotAnAnswer", Make<CGainRequest>, "!GAINX 12 ACK", kNone},
        AcceptCase{"BeamStopAnswer", Make<CBeamStopRequest>, "?BL 1 2 3 4 ACK", kPosted107},
        AcceptCase{"BeamStopIgnoresScanfail", Make<CBeamStopRequest>, "?WD 1 2 3 4 ACK", kNone},
        AcceptCase{"ScanfailAnswer", Make<CScanfailRequest>, "?WD 1 2 3 4 ACK", kPosted107},
        AcceptCase{"DateAck", Make<CDateTimeRequest>, "/DATE 01 02 2024 ACK", kPosted107},
        AcceptCase{"TimeAck", Make<CDateTimeRequest>, "/TIME 10 11 12 ACK", kPosted107},
        AcceptCase{"DateAndTimeNotifyTwice", Make<CDateTimeRequest>, "DATE TIME ACK", 2},
        AcceptCase{"DateWithoutAck", Make<CDateTimeRequest>, "/DATE 01 02 2024 ERR", kNone},
        AcceptCase{"StatusReport", Make<CStatusRequest>, "?STAT 3 ACK", kPosted107},
        AcceptCase{"StatusHours", Make<CStatusRequest>, "?WORK 120 ACK", kPosted107},
        AcceptCase{"StatusLevel", Make<CStatusRequest>, "?LEV 50 ACK", kPosted107},
        AcceptCase{"StatusModulated", Make<CStatusRequest>, "!MODUL ACK", kPosted107},
        AcceptCase{"StatusFixed", Make<CStatusRequest>, "!FIXED ACK", kPosted107},
        AcceptCase{"StatusIgnoresGain", Make<CStatusRequest>, "?GAIN 1 2 ACK", kNone},
        AcceptCase{"TimerQuery", Make<CTimerRequest>, "?TIMR T3 ACK", kPosted107},
        AcceptCase{"TimerWrite", Make<CTimerRequest>, "/TIMR T1 ACK", kPosted107},
        AcceptCase{"TimerEvent", Make<CTimerRequest>, "!TIMR T2", kPosted107},
        AcceptCase{"TimerSeesLevel", Make<CTimerRequest>, "?LEV 40 ACK", kPosted107},
        AcceptCase{"TimerSeesStatus", Make<CTimerRequest>, "?STAT 2 ACK", kPosted107},
        AcceptCase{"TimerIgnoresOthers", Make<CTimerRequest>, "?WD 1 2 3 4 ACK", kNone},
        AcceptCase{"EmptyLine", Make<CRemoteRequest>, "", kNone}),
    [](const auto& info) { return std::string(info.param.name); });

// --- checksum negotiation -------------------------------------------------------------------

enum class Mode { Off, On, Unchanged };

struct ChecksumCase {
    const char* name;
    std::string line;
    Mode mode;  // Off/On post 104; Unchanged posts nothing
    friend void PrintTo(const ChecksumCase& c, std::ostream* os) { *os << c.name; }
};

class ChecksumRuleTest : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(ChecksumRuleTest, FirstMatchingRuleDecides) {
    const ChecksumCase& c = GetParam();
    // Each line is tried from both starting states, set by an acknowledged !CHK+ or !CHK- before
    // the handler is attached so those priming lines are not counted; Unchanged then means
    // UseChecksum keeps the starting value.
    for (const bool startWith : {false, true}) {
        SCOPED_TRACE(startWith ? "checksums were on" : "checksums were off");
        CChecksumRequest request;
        request.OnReply(startWith ? "!CHK+ ACK" : "!CHK- ACK");
        RecordedLines owner;
        request.SetLineHandler(owner.Handler());

        request.OnReply(c.line);
        const bool expected = c.mode == Mode::Unchanged ? startWith : c.mode == Mode::On;
        EXPECT_EQ(request.UseChecksum(), expected);
        EXPECT_EQ(owner.Count(), c.mode == Mode::Unchanged ? 0 : 1);
        // Whatever the line decides, the request ends inactive with its ?CHK query restored.
        EXPECT_EQ(request.CommandText(), "?CHK");
        EXPECT_EQ(request.AcknowledgeKey(), "?CHK");
        EXPECT_FALSE(request.IsActive());
    }
}

// Rules are tried in order and the first match decides: ERR ?CHK- ERR is switched off by the
// refused-query rule before the leading-ERR rule can switch checksums on, and !CHK+ !CHK- ACK is
// switched on because the on rule comes first. A refused query counts only at the line's start, so
// x ?CHK ERR changes nothing, and ERR asks for checksums only as the line's first word.
INSTANTIATE_TEST_SUITE_P(
    Rules, ChecksumRuleTest,
    ::testing::Values(ChecksumCase{"QueryRefusedUnchecked", "?CHK- ERR", Mode::Off},
                      ChecksumCase{"RefusedQueryBeatsLeadingErr", "ERR ?CHK- ERR", Mode::Off},
                      ChecksumCase{"LeadingErrMeansHeadWantsChecksums", "ERR 2", Mode::On},
                      ChecksumCase{"QueryRefused", "?CHK ERR", Mode::Off},
                      ChecksumCase{"QueryRefusedNotAtStart", "x ?CHK ERR", Mode::Unchanged},
                      ChecksumCase{"ChecksumsOnAcknowledged", "!CHK+ ACK", Mode::On},
                      ChecksumCase{"ChecksumsOnWithoutAck", "!CHK+ ERR", Mode::Unchanged},
                      ChecksumCase{"OnRuleComesBeforeOffRule", "!CHK+ !CHK- ACK", Mode::On},
                      ChecksumCase{"ChecksumsOffAcknowledged", "!CHK- ACK", Mode::Off},
                      ChecksumCase{"ChecksumsOffWithoutAck", "!CHK-", Mode::Unchanged},
                      ChecksumCase{"UnrelatedLine", "?STAT 3 ACK", Mode::Unchanged},
                      ChecksumCase{"ErrNotAtStart", "?STAT ERR", Mode::Unchanged}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChecksumRequest, AllowedChecksumsAreSwitchedOnBeforeConcluding) {
    CChecksumRequest request;
    RecordedLines owner;
    request.SetLineHandler(owner.Handler());
    CRequestList list;
    list.Register(&request);

    // An allowed-checksums answer concludes nothing yet: the owner hears nothing and the request
    // now offers !CHK+, expecting its own acknowledgement.
    request.OnReply("?CHK- ACK");
    EXPECT_TRUE(owner.lines.empty());
    Command command;
    ASSERT_TRUE(list.NextActiveCommand(command));
    EXPECT_EQ(command.text, "!CHK+");
    EXPECT_EQ(command.acknowledgeKey, "!CHK+");
    EXPECT_TRUE(command.expectsAcknowledge);

    // Only the acknowledged !CHK+ concludes: the owner gets that line, checksums are on and the
    // command falls back to ?CHK.
    request.OnReply("!CHK+ ACK");
    EXPECT_EQ(owner.lines, (std::vector<std::string>{"!CHK+ ACK"}));
    EXPECT_TRUE(request.UseChecksum());
    EXPECT_EQ(request.CommandText(), "?CHK");
}

// --- error texts ----------------------------------------------------------------------------

struct ErrorCase {
    const char* name;
    std::string line;
    std::vector<std::string> texts;  // one 106 per text, taken in this order
    friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class ErrorRequestTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorRequestTest, EachPassingTestPostsItsOwnText) {
    CErrorRequest request;
    RecordedLines owner;
    request.SetLineHandler(owner.Handler());
    request.OnReply(GetParam().line);

    // The texts must arrive in order, so for ?ERROR 3 EO the error answer comes before the
    // prefixed error-output text.
    EXPECT_EQ(owner.lines, GetParam().texts);
}

// An error answer is handed on from its ?ERROR word to the line's end, dropping what came before
// it; an EO line is handed on behind a fixed prefix; a line can pass both tests and yield both
// texts.
INSTANTIATE_TEST_SUITE_P(
    Lines, ErrorRequestTest,
    ::testing::Values(
        ErrorCase{"ErrorAnswerFromItsStart", "?STAT 1 ?ERROR 0012 ACK", {"?ERROR 0012 ACK"}},
        // A lost connection is the link's own verdict: a head cannot fake it with a line.
        ErrorCase{"LinkLostIsNoText", "Connection-Error", {}},
        ErrorCase{"ErrorOutput", "EO 12 0004", {"Error occured ->EO 12 0004"}},
        ErrorCase{"ErrorAnswerWithErrorOutput",
                  "?ERROR 3 EO",
                  {"?ERROR 3 EO", "Error occured ->?ERROR 3 EO"}},
        ErrorCase{"Unrelated", "?STAT 3 ACK", {}}, ErrorCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorRequest, ResetDeactivates) {
    CErrorRequest request;
    request.SetActive(true);
    request.Reset();
    EXPECT_FALSE(request.IsActive());
}

// --- version answer -------------------------------------------------------------------------

struct VersionCase {
    const char* name;
    std::string line;
    std::string laserVersion, hardwareCode, hardwareRevision;
    bool notified;
    friend void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }
};

class VersionAnswerTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionAnswerTest, WritesDeviceVersion) {
    const VersionCase& c = GetParam();
    DeviceVersion version;
    CVersionRequest request(version);
    RecordedLines owner;
    request.SetLineHandler(owner.Handler());
    request.OnReply(c.line);

    // With nothing written, the fields keep DeviceVersion's starting values, which the NoAck and
    // NoQueryWord rows show as 1.0, 100 and 0503.
    EXPECT_EQ(version.laserVersion, c.laserVersion);
    EXPECT_EQ(version.hardwareCode, c.hardwareCode);
    EXPECT_EQ(version.hardwareRevision, c.hardwareRevision);
    EXPECT_EQ(owner.Count(), c.notified ? 1 : 0);
    EXPECT_EQ(owner.Last(), c.notified ? c.line : "");
    // In every row the version request is left inactive after the answer.
    EXPECT_FALSE(request.IsActive());
}

// Answers are read and handed on only with both ?VER and ACK. The laser version is the text after
// LV up to the next blank or the line's end, read only after ?VER and kept at its default when
// empty. LHW2010503 splits into code 201 and revision 0503, while LHW20 gives code 20 and an empty
// revision; an LHW token is read only when a blank closes it, and a bare LHW leaves the defaults.
INSTANTIATE_TEST_SUITE_P(
    Answers, VersionAnswerTest,
    ::testing::Values(
        VersionCase{"Full", "?VER LV4.2 LHW2010503 ACK", "4.2", "201", "0503", true},
        VersionCase{"VersionRunsToLineEnd", "?VER ACK LV3.71", "3.71", "100", "0503", true},
        VersionCase{"VersionWithoutValue", "?VER LV LHW1020601 ACK", "1.0", "102", "0601", true},
        VersionCase{"VersionAtLineEndWithoutValue", "?VER ACK LV", "1.0", "100", "0503", true},
        VersionCase{"VersionBeforeTheQueryIsNotRead", "LV9.9 ?VER ACK", "1.0", "100", "0503", true},
        VersionCase{"HardwareNeedsAClosingBlank", "?VER ACK LHW2010503", "1.0", "100", "0503",
                    true},
        VersionCase{"BareHardwareTagKeepsTheCode", "?VER LV4.0 LHW ACK", "4.0", "100", "0503",
                    true},
        VersionCase{"ShortHardwareToken", "?VER LHW20 ACK", "1.0", "20", "", true},
        VersionCase{"NoAck", "?VER LV4.2 LHW2010503", "1.0", "100", "0503", false},
        VersionCase{"NoQueryWord", "?STAT LV4.2 LHW2010503 ACK", "1.0", "100", "0503", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VersionRequest, RefusalsAreRetriedTwicePerConnection) {
    DeviceVersion version;
    CVersionRequest request(version);
    RecordedLines owner;
    request.SetLineHandler(owner.Handler());

    std::vector<bool> reactivated;
    for (int i = 0; i < 3; ++i) {
        // Deactivating first makes IsActive after the reply show only whether that refusal
        // re-activated the request.
        request.SetActive(false);
        request.OnReply("?VER RV1.1 MLV1.0 ERR");
        reactivated.push_back(request.IsActive());
    }
    // The first two refusals re-activate the request for another try and the third does not; none
    // of them reaches the owner.
    EXPECT_EQ(reactivated, (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(owner.lines.empty());

    // Reset restores the two retries, as a new connection would.
    request.Reset();
    request.OnReply("?VER ERR");
    EXPECT_TRUE(request.IsActive());
    request.SetActive(false);
    request.OnReply("?STAT ERR");
    EXPECT_FALSE(request.IsActive()) << "only refusals of the version query count";
}

}  // namespace
}  // namespace korva
