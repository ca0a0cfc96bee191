/*
 * Turns the simulator's command-line words into a HeadOptions value and supplies its usage text.
 * ParseHeadOptions walks the words once, left to right. Each option either sets a flag or takes
 * the next word as its value, which small readers check for form and range before storing it. The
 * first bad word stops the walk with a message in `error`. Once the walk is done, options that
 * only make sense together are checked against each other, and a lone silence length is given a
 * start.
 */
#include "tools/headsim/HeadOptions.h"

#include <cstdlib>

#include "tools/headsim/TimerSetting.h"

namespace korva::headsim {

// ReadFault uses the position in this table as the index into options.faults, so "HS" lands in
// faults[3].
const char* const kFaultSourceCodes[kFaultSources] = {"DI", "TE", "NL", "HS", "RT"};

namespace {

// Reads a non-negative real number of at most 1e9 that must fill the whole text. "2.5" gives 2.5,
// "2s" and "" are refused, and strtod also takes forms such as "1e3" (1000). Every real-valued
// option uses it, rates and counts included, not only times.
bool ReadSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // `end` stopping short of the terminator means trailing characters, such as the "s" of "2s";
    // `out` is written only when the value passes.
    if (*end != '\0' || value < 0 || value > 1e9) return false;
    out = value;
    return true;
}

// Reads a base-10 integer that fills the whole text and lies in [low, high], both ends included.
// ReadInt("-127", -255, 255, x) sets x to -127, while "300" is refused and x keeps its earlier
// value.
bool ReadInt(const std::string& text, long low, long high, int& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || value < low || value > high) return false;
    // Every range the parser passes lies within int, the widest high being 64L << 20 (67108864),
    // so the cast keeps the value.
    out = static_cast<int>(value);
    return true;
}

bool IsHexWord(const std::string& text) {
    // One to four hexadecimal digits of either case, so a fault word read from it is at most
    // 0xFFFF; signs, blanks and a "0x" prefix are refused.
    if (text.empty() || text.size() > 4) return false;
    for (char c : text) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

// Values go into reply lines verbatim, so a blank or a control character in them would break
// the line layouts the panel reads by position.
bool IsPlainToken(const std::string& text) {
    // An empty value is refused too, since a missing token would shift the reply's columns just
    // the same.
    if (text.empty()) return false;
    // Bytes are read unsigned, so the space, every control character, DEL (127) and every byte
    // from 128 up, such as UTF-8, are refused.
    for (unsigned char c : text)
        if (c <= ' ' || c >= 127) return false;
    return true;
}

bool ReadFault(const std::string& text, HeadOptions& options) {
    // The split is at the first '=': "HS=200" sets faults[3] to 0x200 (512), while "DI=1=2" leaves
    // "1=2" as the word and is refused.
    std::string::size_type eq = text.find('=');
    if (eq == std::string::npos) return false;
    std::string source = text.substr(0, eq);
    std::string word = text.substr(eq + 1);
    if (!IsHexWord(word)) return false;
    for (int i = 0; i < kFaultSources; ++i) {
        // A source not in kFaultSourceCodes, an empty one included, falls through to false and is
        // reported as a bad value; a repeated source overwrites its earlier word.
        if (source == kFaultSourceCodes[i]) {
            // IsHexWord has already checked every character, so strtoul's end pointer needs no
            // check and the result fits in 16 bits.
            options.faults[i] = static_cast<unsigned>(std::strtoul(word.c_str(), nullptr, 16));
            return true;
        }
    }
    return false;
}

}  // namespace

// Options are applied in the order given, so a repeated scalar option keeps its last value, while
// --timer accumulates. `o` is not reset first, so fields of options not given keep what the caller
// put in them. On failure `o` may already hold the options before the bad one.
bool ParseHeadOptions(const std::vector<std::string>& args, HeadOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the word after the option by advancing the loop index, so the loop does not see
        // the value again as an option; at the end of the list it reports that the option needs a
        // value.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            // Pre-increment: `i` now points at the value, and the loop's own increment moves past
            // it.
            out = args[++i];
            return true;
        };
        std::string v;
        // Every path that reaches bad() has first filled `v` through value(), so the message
        // quotes what was typed.
        auto bad = [&]() {
            error = "bad value for " + a + ": '" + v + "'";
            return false;
        };
        // Reads the next word into `v` and then into `out`, refusing it below `minimum`:
        // --silent-every 0.05 fails because its minimum is 0.1.
        auto seconds = [&](double& out, double minimum) {
            if (!value(v)) return false;
            if (!ReadSeconds(v, out) || out < minimum) return bad();
            return true;
        };
        // Only a flag: parsing goes on, so a later unknown or malformed option still makes the
        // call fail.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--checksums-off") {
            // Both checksum options write the same field, so the later one given wins.
            o.checksums = ChecksumPolicy::Refused;
        } else if (a == "--want-checksums") {
            o.checksums = ChecksumPolicy::Required;
        } else if (a == "--laser-version") {
            if (!value(v)) return false;
            // Values are refused if they contain blanks or control bytes, because they are written
            // into reply lines as they are.
            if (!IsPlainToken(v)) return bad();
            o.laserVersion = v;
        } else if (a == "--hardware-code") {
            if (!value(v)) return false;
            // The hardware code must be exactly three plain characters; the version answer writes
            // it directly before the revision.
            if (v.size() != 3 || !IsPlainToken(v)) return bad();
            o.hardwareCode = v;
        } else if (a == "--hardware-revision") {
            if (!value(v)) return false;
            if (!IsPlainToken(v)) return bad();
            o.hardwareRevision = v;
        } else if (a == "--start-mode") {
            if (!value(v)) return false;
            // Only these six letter pairs are accepted, and the test is case-sensitive, so "of" is
            // refused.
            if (v != "OF" && v != "SB" && v != "SL" && v != "RN" && v != "TC" && v != "ER")
                return bad();
            o.startMode = v;
        } else if (a == "--key-off") {
            o.keyOn = false;
        } else if (a == "--interlock-off") {
            o.interlockOn = false;
        } else if (a == "--require-remote") {
            o.requireRemote = true;
        } else if (a == "--stat-error") {
            o.statError = true;
        } else if (a == "--drift") {
            if (!value(v)) return false;
            int seed = 0;
            // The seed passes through an int in 0 to 2147483647, so it is never negative when
            // widened to unsigned long. The option both turns drift on and fixes the seed.
            if (!ReadInt(v, 0, 2147483647, seed)) return bad();
            o.drift = true;
            o.driftSeed = static_cast<unsigned long>(seed);
        } else if (a == "--link") {
            if (!value(v)) return false;
            // value() can hand back an empty word (an empty argument), which is refused here, as
            // it is for --log.
            if (v.empty()) return bad();
            o.linkPath = v;
        } else if (a == "--log") {
            if (!value(v)) return false;
            if (v.empty()) return bad();
            o.logPath = v;
        } else if (a == "--crlf") {
            o.crlf = true;
        } else if (a == "--silent") {
            o.silent = true;
        } else if (a == "--silent-after") {
            // --silent-after and --silent-for accept 0, while --silent-every below needs at least
            // 0.1.
            if (!seconds(o.silentAfter, 0)) return false;
        } else if (a == "--silent-for") {
            if (!seconds(o.silentFor, 0)) return false;
        } else if (a == "--silent-every") {
            if (!seconds(o.silentEvery, 0.1)) return false;
        } else if (a == "--refuse-all") {
            o.refuseAll = true;
        } else if (a == "--fault") {
            if (!value(v)) return false;
            if (!ReadFault(v, o)) return bad();
        } else if (a == "--warning") {
            o.warning = true;
        } else if (a == "--unasked-errors") {
            o.unaskedErrors = true;
        } else if (a == "--error-period") {
            // The error period needs at least 0.1, so the repeated error line has a positive
            // period.
            if (!seconds(o.errorPeriod, 0.1)) return false;
        } else if (a == "--error-output") {
            if (!seconds(o.errorOutputAfter, 0)) return false;
        } else if (a == "--timer-event") {
            // A moment measured from start; 0 is allowed.
            if (!seconds(o.timerEventAfter, 0)) return false;
        } else if (a == "--timer") {
            if (!value(v)) return false;
            int index = 0;
            HeadTimer timer;
            // The setting is checked by parsing it into a throwaway index and HeadTimer, but only
            // the text itself goes into timerSettings.
            if (!ParseTimerSetting(v, index, timer)) return bad();
            o.timerSettings.push_back(v);
        } else if (a == "--timer-event-number") {
            if (!value(v)) return false;
            // ReadInt refuses 0, the start-up setting's number, as well as 7 and above.
            if (!ReadInt(v, 1, 6, o.timerEventNumber)) return bad();
        } else if (a == "--clock-lines") {
            if (!seconds(o.clockLinesEvery, 0.1)) return false;
        } else if (a == "--flood") {
            if (!seconds(o.floodPerSecond, 0.1)) return false;
            // seconds() has already enforced the 0.1 floor, and the 10000 ceiling is checked here
            // and reported with the same message.
            if (o.floodPerSecond > 10000) return bad();
        } else if (a == "--flood-after") {
            if (!seconds(o.floodAfter, 0)) return false;
        } else if (a == "--flood-for") {
            if (!seconds(o.floodFor, 0)) return false;
        } else if (a == "--noise") {
            // Takes no value: it has the same effect as --noise-after 0.
            o.noiseAfter = 0;
        } else if (a == "--noise-after") {
            if (!seconds(o.noiseAfter, 0)) return false;
        } else if (a == "--hangup-after") {
            if (!seconds(o.hangupAfter, 0)) return false;
        } else if (a == "--return-after") {
            if (!seconds(o.returnAfter, 0)) return false;
        } else if (a == "--gain-x" || a == "--gain-y") {
            if (!value(v)) return false;
            // The ternary picks which field ReadInt fills, so both gain options share one branch;
            // --gain-y -5 sets gainY to -5.
            if (!ReadInt(v, -255, 255, a == "--gain-x" ? o.gainX : o.gainY)) return bad();
        } else if (a == "--line-rate") {
            // A rate in bytes a second, read with the real-number helper and a floor of 10, so 960
            // becomes 960.0.
            if (!seconds(o.lineRate, 10)) return false;
        } else if (a == "--garbage") {
            if (!seconds(o.garbagePerSecond, 1)) return false;
            // Accepted from 1 to 100000 bytes.
            if (o.garbagePerSecond > 100000) return bad();
        } else if (a == "--long-line") {
            if (!value(v)) return false;
            int bytes = 0;
            // 64L << 20 is 67108864 bytes, the longest accepted. The value is read into a local
            // and stored only when valid.
            if (!ReadInt(v, 1, 64L << 20, bytes)) return bad();
            o.longLineBytes = bytes;
        } else if (a == "--long-line-after") {
            if (!seconds(o.longLineAfter, 0)) return false;
        } else if (a == "--long-line-every") {
            // At least one second between repeats.
            if (!seconds(o.longLineEvery, 1)) return false;
        } else if (a == "--err-storm") {
            if (!value(v)) return false;
            // Read straight into the field; a refused value leaves it as it was, since ReadInt
            // writes only on success.
            if (!ReadInt(v, 1, 100000, o.errStormLines)) return bad();
        } else if (a == "--err-storm-every") {
            if (!seconds(o.errStormEvery, 0.1)) return false;
        } else if (a == "--hangup-every") {
            // The period must be at least half a second; how it relates to --return-after is
            // checked after the loop.
            if (!seconds(o.hangupEvery, 0.5)) return false;
        } else if (a == "--history") {
            if (!value(v)) return false;
            // 0 is accepted and means no made-up history lines.
            if (!ReadInt(v, 0, 100000, o.historyLines)) return bad();
        } else {
            // Any word that is not a known option ends the parse here, including a stray value
            // after a flag that takes none, as in "--crlf yes".
            error = "unknown option '" + a + "' (try --help)";
            return false;
        }
    }
    // A repeated pull needs the line back before the next one.
    if (o.hangupEvery > 0 && (o.returnAfter < 0 || o.returnAfter >= o.hangupEvery)) {
        // --hangup-every 10 with --return-after 3 passes, while --return-after 10 or a negative
        // return time fails. The check runs after the loop, so the options may be given in any
        // order.
        error = "--hangup-every needs --return-after shorter than its period";
        return false;
    }
    // A silence that comes back must end before the next one begins.
    if (o.silentEvery > 0 && (o.silentFor < 0 || o.silentFor >= o.silentEvery)) {
        // --silent-every 60 with --silent-for 10 passes, while --silent-for 60 or a negative
        // length fails.
        error = "--silent-every needs --silent-for shorter than its period";
        return false;
    }
    // "--silent-for M" alone means silent for the first M seconds.
    if (o.silentFor >= 0 && o.silentAfter < 0) o.silentAfter = 0;
    return true;
}

std::string HeadHelpText() {
    // A raw string literal, so the \xNN in the text prints as those four characters rather than as
    // an escape. The text starts with the program name and ends with a newline.
    return R"(korva-headsim - a simulated KORVA laser head on a pseudo-terminal

Usage: korva-headsim [options]

Prints the path of the simulated serial line (a pseudo-terminal) as its first line on stdout,
then answers the panel's commands until SIGINT or SIGTERM. The line may be closed and reopened
by the panel as often as it likes; the head keeps its state. Lines end with a carriage return
in both directions (see --crlf).

Options
  --link PATH              keep a symbolic link PATH to the line (replaced when stale, refused
                           when it points at a live file, removed on exit)
  --log FILE               append the traffic to FILE, one line each, flushed at once:
                             2026-01-31 12:00:00.123 RX ?STAT ^      (received, checksum kept)
                             2026-01-31 12:00:00.124 TX ?STAT MDOF KYON ILON ...
                           bytes below 32 or above 126 and the backslash appear as \xNN
                           lines logged as sent but still in the head's output when the line
                           goes are counted:  -- line closed: 12 unsent lines dropped
  --crlf                   end sent lines with CR LF (for a person at a terminal; the panel
                           wants CR only)
  --laser-version V        laser version in the version answer (default 4.2); heads of 4.1
                           and older refuse "!LEV"
  --hardware-code CCC      three-character hardware code (default 100)
  --hardware-revision R    hardware revision (default 0503)
  --start-mode XX          mode at start: OF SB SL RN TC ER (default OF)
  --key-off                key switch reported OF
  --interlock-off          interlock reported OF
  --require-remote         refuse every command but the checksum and remote commands until
                           "/REMOTE+"
  --stat-error             answer "?STAT" with "?STAT ERROR"
  --drift SEED             the readings wander: every "?STAT" answer moves the NLO, diode
                           and heat-sink temperatures a tenth of a degree or two up or down
                           (within 1.5, 2 and 4 deg C of their usual values) and, while the
                           head emits, the power a watt or two (within 10 W; the diode current
                           follows it). A random walk from SEED (0 to 2147483647): the same
                           seed gives the same values in the same order. Without it the
                           readings are those shown for "?STAT" below
  --gain-x N, --gain-y N   projection gains at start, -255 to 255 (default 255); a negative
                           gain mirrors the axis:  --gain-x -127  ->  ?GAIN X-127 Y255 ACK

Checksums
  (default)                "?CHK" -> "?CHK- ACK"; "!CHK+" -> "!CHK+ ACK" and from then on
                           every line must carry its checksum
  --checksums-off          "?CHK" -> "?CHK- ERR" and "!CHK+" -> "!CHK+ ERR": never checked
  --want-checksums         the head starts in checksum mode: an unchecked line is answered
                           "ERR " + the line as received
  In checksum mode a line is "command", a space and one checksum character c, where
  s = sum of (byte + 1) over the command mod 256 and c = (222 - s) mod 256, 14 for 13.
  "?STAT" is sent as "?STAT ^". A bad or missing checksum is answered "ERR " + the line.
  "!CHK-" is always acknowledged and switches checking off.

Fault injection
  --silent                 never answer
  --silent-after N         stop answering after N seconds ...
  --silent-for M           ... for M seconds (alone: from the start)
  --silent-every S         ... and again every S seconds, each silence M seconds long (M
                           shorter than S): --silent-after 30 --silent-for 10 --silent-every 60
                           is silent from 30 to 40 s, 90 to 100 s, ...
  --refuse-all             answer every command with the command and "ERR"
  --fault SRC=HEX          fault word of a source (DI TE NL HS RT), up to four hex digits;
                           repeatable. Reported by "?ERROR", error outputs and "/EO D"
  --warning                "?ERROR" lines carry the warning mark WY (else WN)
  --unasked-errors         send the "?ERROR" line unasked (without ACK) every few seconds
  --error-period S         period of --unasked-errors (default 5)
  --error-output S         send one unasked error output ("EO" line) S seconds after start
  --timer-event S          S seconds after start, time switch N fires: "!TIMR N " is sent and
                           the head takes the switch's mode, level and beam mode
  --timer-event-number N   the switch for --timer-event, 1 to 6 (default 1)
  --timer "SETTINGS"       store a time switch at start, written as the arguments of its
                           "/TIMR" command (repeatable):
                             --timer "T2 AY XSL BF H07 M30 S00 D24 N12 Y2030"
  --clock-lines S          send the date and time lines unasked every S seconds

A head that misbehaves
  --flood N                send N unasked status lines a second (0.1 to 10000; 16 is about
                           what 9600 baud carries), each claiming RUN at full power whatever
                           the head's real mode, the heat sink value counting so that no two
                           neighbouring lines are alike:
                             ?STAT MDRN KYON ILON PW500 NT25.0 DT24.5 DC03.0 HT20.0 ACK
  --flood-after S          start the flood S seconds after start (default 0)
  --flood-for S            stop it after S seconds (default: never)
  --noise                  from the start, answer nothing and send only noise: about 200
                           bytes a second of every value but carriage return
  --noise-after S          the same from S seconds after start
  --hangup-after S         S seconds after start the line disappears: the pseudo-terminal is
                           closed and the --link removed, as when a USB adapter is pulled
  --return-after S         S seconds after the hangup a new pseudo-terminal appears under the
                           same --link (its own path is logged as "-- head on PATH")
  --line-rate B            send at most B bytes a second, as a serial line would (960 is
                           9600 baud with 8 data bits, no parity, 1 stop bit); lines wait their
                           turn and are logged (TX) when they go on the line. Default: as fast
                           as the pseudo-terminal takes them
  --hangup-every S         pull the line every S seconds (the first pull at --hangup-after if
                           given, else after S), each time back after --return-after, which
                           must be shorter than S; the head keeps its state across pulls
  --garbage N              N bytes of random noise (every value but carriage return) between
                           two lines about once a second, at uneven times, while the head goes
                           on answering; a panel sees the noise at the start of the next line
  --long-line BYTES        once, BYTES bytes of text ("L" repeated) without a carriage return,
                           then the carriage return that ends them: a line far beyond any
                           sane length, sent unpaced and logged as "-- long line of N bytes"
                           (not as TX). 1048576 is 1 MiB
  --long-line-after S      when the long line goes (default 60 s after start)
  --long-line-every S      send it again every S seconds
  --err-storm N            every --err-storm-every seconds (default 30, the first after that
                           long) N unasked refusals in a row, numbered within the storm:
                             ERR STORM 1
                             ERR STORM 2   ...
  --err-storm-every S      the period of --err-storm
  --history N              the "/EO D" answer begins with N made-up error outputs, numbered:
                             EO1 DI0001 TE0000 NL0000 HS0000 RT0000
                             EO2 DI0000 TE0001 NL0000 HS0000 RT0000   ...
                           "EO" + the running number, then one fault, cycling through the
                           sources and then the faults

Commands and replies (every command is answered by one line that repeats the command, or its
word, and carries ACK; a refused or unknown command gets the command followed by " ERR")
  ?CHK                     ?CHK- ACK   (checksums off, may be switched on)
                           ?CHK- ERR   (--checksums-off)      ?CHK+ ACK  (checksums are on)
  !CHK+ / !CHK-            !CHK+ ACK / !CHK- ACK
  /REMOTE+ / /REMOTE-      /REMOTE+ ACK / /REMOTE- ACK
  ?VER ...                 ?VER LV4.2 LHW1000503 ACK
                           LV + laser version, LHW + hardware code + revision
  ?STAT                    ?STAT MDRN KYON ILON PW250 NT25.0 DT24.5 DC01.8 HT30.5 ACK
                           columns 6-9 mode (MD + OF SB SL RN TC ER), 11-14 key switch
                           (KY + ON/OF), 16-19 interlock (IL + ON/OF), then power in W (3
                           digits), NLO and diode temperature in deg C, diode current in A,
                           heat sink in deg C (4 characters each). Power is 5 W per percent
                           of level in RN and 50 W in SB
  ?WORK                    ?WORK B720000 T180000 L360000 P252000 ACK
                           seconds of general (B, always), standby (T, in SL and SB), laser
                           (L, in SB and RN) and power time (P, in RN), counting while running
  ?LEV                     ?LEV L60 M ACK     level 0-100 from column 6, then M or F
  !OFF !SLEEP !STBY        the command and ACK; mode OF, SL, SB
  !RUN n / !LEV n          !RUN 60 ACK / !LEV 60 ACK   (n 0-100; !RUN also switches to RN)
  !MODUL / !FIXED          !MODUL ACK / !FIXED ACK     (FIXED sets the level to 0)
  ?BL                      ?BL L229 R25 U229 O25 ACK
                           left, right, lower (U), upper (O) edge in device units 0-255
                           (0 is +100 %, 255 is -100 %)
  !BLL !BLR !BLU !BLO n    !BLL 102 ACK  (n 0-255);  !BLS -> !BLS ACK (stores the window)
  ?WD, !WDL ... !WDS       as ?BL:  ?WD L242 R13 U242 O13 ACK
  ?GAIN                    ?GAIN X255 Y255 ACK          (gains -255 to 255)
  !GAINX n / !GAINY n      !GAINX 127 ACK (blanks before n allowed);  !GAINS -> !GAINS ACK
  ?TIMR Tn                 ?TIMR T1 AY XRN50 BM H10 M16 S23 D01 N02 Y2008 ACK
                           n 0-6 (0 is the start-up setting); A active Y/N, X state OF, SL
                           or RN + level, B beam M/F, H M S time; D N Y only for a dated switch
  /TIMR Tn A. X. B. H. M. S. [D. N. Y.]
                           /TIMR T1 AN XOF BM H07 M00 S00 ACK   (the record as stored;
                           without date tokens the switch becomes daily)
  !TIMR (unasked)          !TIMR 3      (followed by a blank: time switch 3 has fired)
  /DATE dd mm yyyy         /DATE 08 09 2003 ACK   (sets the head's date)
  /TIME hh mm ss           /TIME 23 58 59 ACK     (sets the head's time of day)
  DATE or ?DATE            DATE D24 M12 Y2007 ACK
  TIME or ?TIME            TIME H07 M05 S09 ACK
                           The clock runs from the PC's local time plus the offset set by
                           /DATE and /TIME; active time switches 1-6 fire on it.
  ?ERROR                   ?ERROR DI0012 TE0000 NL0000 HS0200 RT0000 WN ACK
                           fault words DI TE NL HS RT (4 hex digits), warning mark WY/WN,
                           and NE when no fault is set:
                           ?ERROR DI0000 TE0000 NL0000 HS0000 RT0000 WN NE ACK
  /EO D                    /EO D ACK, then the error history, one error output line each:
  EO (unasked or history)  EO2 DI0012 TE0000 NL0000 HS0000 RT0000
                           EO + number of faults in the line, then the fault words
)";
}

}  // namespace korva::headsim
