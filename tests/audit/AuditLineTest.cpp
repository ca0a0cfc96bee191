// The audit trail's line: the keys and their order, the time with milliseconds and offset, and
// texts with any bytes in them written as JSON that stays one object on one line.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <optional>
#include <string>

#include "alarms/AlarmEvent.h"
#include "audit/AlarmAudit.h"
#include "audit/AuditLine.h"
#include "audit/AuditTrail.h"
#include "platform/JsonText.h"

namespace korva {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

// 2026-12-17 02:13:05.042 UTC.
const system_clock::time_point kMoment = system_clock::time_point(milliseconds(1797473585042));

// Builds the record every line test starts from, with each field fixed, so a case's expected line
// differs from the others only where that case changes the record.
AuditRecord Sample() {
    AuditRecord record;
    record.time = kMoment;
    record.user = "tech";
    record.host = "booth-1";
    record.head = "Stage left";
    record.action = "mode";
    record.command = "!SLEEP";
    return record;
}

// An unset command leaves the "command" key out entirely, while an empty string still writes
// "command":"". Extra pairs follow "action" in the order they are given.
TEST(AuditLine, KeysInTheirOrderWithCommandOnlyWhenOneIsSent) {
    struct Case {
        const char* what;
        std::optional<std::string> command;
        std::vector<std::pair<std::string, std::string>> extra;
        const char* expected;
    };
    const Case cases[] = {
        {"a command",
         "!SLEEP",
         {},
         R"({"time":"2026-12-17T02:13:05.042+00:00","user":"tech","host":"booth-1",)"
         R"("head":"Stage left","action":"mode","command":"!SLEEP"})"
         "\n"},
        {"nothing sent",
         std::nullopt,
         {{"link", "/dev/ttyUSB0"}},
         R"({"time":"2026-12-17T02:13:05.042+00:00","user":"tech","host":"booth-1",)"
         R"("head":"Stage left","action":"mode","link":"/dev/ttyUSB0"})"
         "\n"},
        {"an empty line sent",
         std::string(),
         {},
         R"({"time":"2026-12-17T02:13:05.042+00:00","user":"tech","host":"booth-1",)"
         R"("head":"Stage left","action":"mode","command":""})"
         "\n"},
    };
    for (const Case& c : cases) {
        // Starts each case from a fresh sample, so the command or extras of one case never carry
        // over into the next.
        AuditRecord record = Sample();
        record.command = c.command;
        record.extra = c.extra;
        // Passing offset 0 makes the time come out in UTC whatever the machine's zone is, so the
        // expected text can be fixed.
        EXPECT_EQ(AuditJsonLine(record, 0), c.expected) << c.what;
    }
}

TEST(AuditLine, TextsOfAnyBytesBecomeValidJson) {
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"plain", "!RUN 50", R"("!RUN 50")"},
        {"quotes and backslashes", R"(Stage "A" \ B)", R"("Stage \"A\" \\ B")"},
        {"short escapes", "a\tb\nc\rd\be\ff", R"("a\tb\nc\rd\be\ff")"},
        {"other controls and DEL by number", std::string("\x01\x1b[2J\x7f", 6),
         R"("\u0001\u001B[2J\u007F")"},
        {"a NUL byte", std::string("a\0b", 3), R"("a\u0000b")"},
        {"valid UTF-8 as it is", "K\xc3\xbchlraum \xe2\x82\xac \xf0\x9f\x94\xa6",
         "\"K\xc3\xbchlraum \xe2\x82\xac \xf0\x9f\x94\xa6\""},
        {"Windows-1252 bytes",
         "Stra\xdf"
         "e \x80 \x84\x93",
         "\"Stra\xc3\x9f"
         "e \xe2\x82\xac \xe2\x80\x9e\xe2\x80\x9c\""},
        {"bytes Windows-1252 leaves undefined", "\x81\x8d\x8f\x90\x9d",
         R"("\u0081\u008D\u008F\u0090\u009D")"},
        {"C1 controls written in UTF-8", "\xc2\x85", R"("\u0085")"},
        {"a lead byte without its continuation", "\xc3(", "\"\xc3\x83(\""},
        {"a sequence cut off at the end", "ok\xe2\x82", "\"ok\xc3\xa2\xe2\x80\x9a\""},
        {"an overlong slash", "\xc0\xaf", "\"\xc3\x80\xc2\xaf\""},
        {"a surrogate half", "\xed\xa0\x80", "\"\xc3\xad\xc2\xa0\xe2\x82\xac\""},
        {"above U+10FFFF", "\xf4\x90\x80\x80", "\"\xc3\xb4\\u0090\xe2\x82\xac\xe2\x82\xac\""},
    };
    // The NUL and DEL cases are built with an explicit length, because a plain C string would end
    // at the first NUL byte.
    for (const Case& c : cases) EXPECT_EQ(JsonString(c.text), c.expected) << c.what;
}

// The offset is in seconds east of UTC. For -16200, which is -4:30, 02:13:05.042 becomes
// 21:43:05.042 on the day before, with the sign written out.
TEST(AuditLine, TimeHasMillisecondsAndTheOffset) {
    struct Case {
        long offset;
        milliseconds at;
        const char* expected;
    };
    const Case cases[] = {
        {0, milliseconds(1797473585042), "2026-12-17T02:13:05.042+00:00"},
        {3600, milliseconds(1797473585042), "2026-12-17T03:13:05.042+01:00"},
        // Across midnight backwards, and half-hour zones both sides of UTC.
        {-16200, milliseconds(1797473585042), "2026-12-16T21:43:05.042-04:30"},
        {19800, milliseconds(1797473585999), "2026-12-17T07:43:05.999+05:30"},
        {0, milliseconds(1797473585000), "2026-12-17T02:13:05.000+00:00"},
        // Before 1970 the milliseconds still count forward within the second.
        {0, milliseconds(-1), "1969-12-31T23:59:59.999+00:00"},
    };
    // Streams the offset and the millisecond count, so a failing case can be told apart from the
    // others.
    for (const Case& c : cases)
        EXPECT_EQ(FormatAuditTime(system_clock::time_point(c.at), c.offset), c.expected)
            << c.offset << " " << c.at.count();
}

// The trail's time comes from its clock, in the local zone with its summer time.
TEST(AuditLine, TrailTakesItsTimeFromItsClockInTheLocalZone) {
    // Copies TZ into a string before changing it, because setenv may overwrite the text that
    // getenv pointed to.
    const char* saved = std::getenv("TZ");
    const std::string before = saved ? saved : "";
    // Helsinki's rules without the zone database: +02:00 in winter, +03:00 in summer.
    ::setenv("TZ", "EET-2EEST,M3.5.0/3,M10.5.0/4", 1);
    ::tzset();
    system_clock::time_point now = kMoment;
    // The clock lambda captures now by reference, so assigning now later changes the time of the
    // trail's next record.
    AuditTrail trail({"tech", "booth-1"}, [&now] { return now; });
    AuditRecord winter = trail.Record("Stage left", "mode");
    // This is a June moment, when the zone rule gives summer time at +03:00, so 02:33 UTC should
    // appear as 05:33.
    now = system_clock::time_point(milliseconds(1781836385007));  // 2026-06-19 02:33:05.007 UTC
    AuditRecord summer = trail.Record("Stage left", "mode");
    // December falls outside summer time, so LocalOffsetSeconds gives +02:00 and 02:13 UTC appears
    // as 04:13.
    EXPECT_EQ(FormatAuditTime(winter.time, LocalOffsetSeconds(winter.time)),
              "2026-12-17T04:13:05.042+02:00");
    // The one-argument AuditJsonLine is expected to use the local offset. The first 40 characters
    // are {"time":" (9), the 29-character time, and ", (2).
    EXPECT_EQ(AuditJsonLine(summer).substr(0, 40), R"({"time":"2026-06-19T05:33:05.007+03:00",)");
    // The user and host come from the identity given to the trail's constructor, not from the
    // Record call.
    EXPECT_EQ(summer.user, "tech");
    EXPECT_EQ(summer.host, "booth-1");
    EXPECT_EQ(summer.head, "Stage left");
    // Restores TZ, or removes it if it was unset, and calls tzset again so later tests see the
    // original zone.
    if (saved)
        ::setenv("TZ", before.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

// An acknowledgement writes the action "acknowledge", while raised and cleared write "alarm". The
// severity follows the critical flag: critical or normal.
TEST(AuditLine, AlarmChangesAreLinesWithTheirChangeAndText) {
    AlarmEvent event;
    event.head = "Stage left";
    event.text = "Diode: no current";
    event.critical = true;
    event.time = kMoment;
    const AuditIdentity who{"tech", "booth-1"};
    struct Case {
        AlarmChange change;
        bool critical;
        const char* expected;
    };
    const Case cases[] = {
        {AlarmChange::Raised, true,
         R"({"time":"2026-12-17T02:13:05.042+00:00","user":"tech","host":"booth-1",)"
         R"("head":"Stage left","action":"alarm","change":"raised",)"
         R"("alarm":"Diode: no current","severity":"critical"})"
         "\n"},
        {AlarmChange::Cleared, false,
         R"({"time":"2026-12-17T02:13:05.042+00:00","user":"tech","host":"booth-1",)"
         R"("head":"Stage left","action":"alarm","change":"cleared",)"
         R"("alarm":"Diode: no current","severity":"normal"})"
         "\n"},
        {AlarmChange::Acknowledged, true,
         R"({"time":"2026-12-17T02:13:05.042+00:00","user":"tech","host":"booth-1",)"
         R"("head":"Stage left","action":"acknowledge","change":"acknowledged",)"
         R"("alarm":"Diode: no current","severity":"critical"})"
         "\n"},
    };
    for (const Case& c : cases) {
        // The event is shared across iterations, so each case sets both change and critical rather
        // than relying on what the previous case left behind.
        event.change = c.change;
        event.critical = c.critical;
        EXPECT_EQ(AuditJsonLine(AlarmAuditRecord(event, who), 0), c.expected)
            << ChangeWord(c.change);
    }
}

TEST(AuditLine, DefaultPathFollowsXdgStateHome) {
    const char* saved = std::getenv("XDG_STATE_HOME");
    const std::string before = saved ? saved : "";
    // HOME is only read here. The expected fallback path is built from it, starting with an empty
    // string when HOME is unset.
    const char* home = std::getenv("HOME");
    ::setenv("XDG_STATE_HOME", "/var/lib/panel-state", 1);
    EXPECT_EQ(DefaultAuditPath(), "/var/lib/panel-state/korva/audit.jsonl");
    // Not absolute, or empty: ignored, as the base directory rules say.
    for (const char* ignored : {"relative/state", ""}) {
        ::setenv("XDG_STATE_HOME", ignored, 1);
        // Both a relative path and an empty value fall back to HOME plus /.local/state.
        EXPECT_EQ(DefaultAuditPath(),
                  std::string(home ? home : "") + "/.local/state/korva/audit.jsonl")
            << ignored;
    }
    // Restores XDG_STATE_HOME as it was before, so later tests see the original value.
    if (saved)
        ::setenv("XDG_STATE_HOME", before.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
}

}  // namespace
}  // namespace korva
