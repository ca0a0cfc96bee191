// Fault decoding: which faults a line turns on, how they go away and come back, and the texts a
// set writes for the ticker and the history.
#include <gtest/gtest.h>

#include <ostream>

#include <set>
#include <string>
#include <utility>

#include "errors/ErrorSet.h"

namespace korva {
namespace {

enum Source { kDiode, kTec, kNlo, kHeatsink, kRtc };
enum Fault {
    kNoFunction,
    kNoCurrent,
    kNoVoltage,
    kPowermodule,
    kNoControl,
    kNoNtc,
    kNoModulation,
    kTooCold,
    kTooHot
};
using Cells = std::set<std::pair<int, int>>;  // (source, fault)

Cells Where(const ErrorSet& set, bool FaultEntry::*flag) {
    Cells cells;
    for (int s = 0; s < kSourceCount; ++s) {
        for (int f = 0; f < kFaultCount; ++f) {
            if (set.Source(s).entries[f].*flag) cells.insert({s, f});
        }
    }
    return cells;
}
Cells Active(const ErrorSet& set) {
    return Where(set, &FaultEntry::active);
}
Cells Cleared(const ErrorSet& set) {
    return Where(set, &FaultEntry::cleared);
}

struct DecodeCase {
    const char* line;
    Cells active;
    friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << "\"" << c.line << "\""; }
};

class DecodeFresh : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeFresh, TurnsOnExactlyTheFaultsOfEachWord) {
    ErrorSet set;
    EXPECT_TRUE(set.Read(GetParam().line, false));
    EXPECT_EQ(Active(set), GetParam().active);
    EXPECT_TRUE(Cleared(set).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DecodeFresh,
    ::testing::Values(
        // Bit 0x008 names no fault; a zero word changes nothing.
        DecodeCase{"?ERROR DI0008", {}}, DecodeCase{"?ERROR DI0000 TE0000", {}},
        // Not a hexadecimal word: unreadable, nothing happens.
        DecodeCase{"?ERROR DI00G1", {}}, DecodeCase{"?ERROR DI-001", {}},
        DecodeCase{"?ERROR DI 001", {}},
        // A word cut short by the end of the line is read as far as it goes.
        DecodeCase{"?ERROR HS0000 DI12", {{kDiode, kNoCurrent}, {kDiode, kPowermodule}}},
        DecodeCase{"?ERROR DI0012 HS0200",
                   {{kDiode, kNoCurrent}, {kDiode, kPowermodule}, {kHeatsink, kTooHot}}},
        // Lower-case digits; bits above 0x200 are ignored.
        DecodeCase{"EO1 NL00ff RTfC00",
                   {{kNlo, kNoFunction},
                    {kNlo, kNoCurrent},
                    {kNlo, kNoVoltage},
                    {kNlo, kPowermodule},
                    {kNlo, kNoControl},
                    {kNlo, kNoNtc},
                    {kNlo, kNoModulation}}},
        DecodeCase{"EO2 TE0300 RT0004", {{kTec, kTooCold}, {kTec, kTooHot}, {kRtc, kNoVoltage}}},
        // Each code is taken at its first occurrence, even inside another word: "STATE" hides
        // the TEC word that follows, and the first DI word wins over a later one.
        DecodeCase{"?ERROR STATE TE0200 DI0001 DI0002", {{kDiode, kNoFunction}}}));

TEST(ErrorSetTest, FaultsGoAwayAndComeBack) {
    ErrorSet set;
    set.Read("?ERROR DI0012 HS0200", true);

    // No current stays; powermodule defective and the missing heat sink's fault have gone away.
    set.Read("?ERROR DI0002", true);
    EXPECT_EQ(Active(set), (Cells{{kDiode, kNoCurrent}}));
    EXPECT_EQ(Cleared(set), (Cells{{kDiode, kPowermodule}, {kHeatsink, kTooHot}}));

    // A zero or unreadable word keeps the part as it was, including what went away.
    set.Read("?ERROR DI0000 HS0200", true);
    set.Read("?ERROR DI00X2 HS0200", true);
    EXPECT_EQ(Active(set), (Cells{{kDiode, kNoCurrent}, {kHeatsink, kTooHot}}));
    EXPECT_EQ(Cleared(set), (Cells{{kDiode, kPowermodule}}));

    // A fault that returns is active again and no longer marked as gone.
    set.Read("?ERROR DI0010 HS0200", true);
    EXPECT_EQ(Active(set), (Cells{{kDiode, kPowermodule}, {kHeatsink, kTooHot}}));
    EXPECT_EQ(Cleared(set), (Cells{{kDiode, kNoCurrent}}));

    // A gone fault stays gone while its part keeps reporting other words.
    set.Read("?ERROR DI0010 HS0100", true);
    EXPECT_EQ(Cleared(set), (Cells{{kDiode, kNoCurrent}, {kHeatsink, kTooHot}}));

    set.Reset();
    EXPECT_TRUE(Active(set).empty());
    EXPECT_TRUE(Cleared(set).empty());
}

TEST(ErrorSetTest, UpdateOnlySetFollowsButTakesNothingNew) {
    ErrorSet set(true);
    set.Read("?ERROR DI0002", false);
    EXPECT_TRUE(Active(set).empty());

    // Seeded from a set that takes everything, it follows what it already shows.
    ErrorSet collected;
    collected.Read("?ERROR DI0012", false);
    set.CopyFrom(collected);
    EXPECT_TRUE(set.UpdateOnly());
    set.Read("?ERROR DI0003 TE0200", false);
    EXPECT_EQ(Active(set), (Cells{{kDiode, kNoCurrent}}));
    EXPECT_EQ(Cleared(set), (Cells{{kDiode, kPowermodule}}));

    set.Reset();
    set.Read("?ERROR DI0002", false);
    EXPECT_TRUE(Active(set).empty());
}

TEST(ErrorSetTest, EmptyLineChangesNothing) {
    ErrorSet set;
    set.Read("?ERROR DI0002", true);
    const std::string before = set.Summary();
    EXPECT_FALSE(set.Read("", true));
    EXPECT_EQ(set.Summary(), before);
    EXPECT_EQ(Active(set), (Cells{{kDiode, kNoCurrent}}));
}

TEST(ErrorSetTest, DescribeListsActiveAndGoneFaults) {
    ErrorSet set;
    SourceDescription none = set.Source(kTec).Describe();
    EXPECT_EQ(none.text, "TEC ");
    EXPECT_EQ(none.count, 0);

    set.Read("?ERROR DI0012", false);
    set.Read("?ERROR DI0002", false);
    SourceDescription diode = set.Source(kDiode).Describe();
    EXPECT_EQ(diode.text, "Diode: no current, powermodule defective ");
    EXPECT_EQ(diode.count, 2);
}

TEST(ErrorSetTest, SummaryListsFoundPartsOrAllParts) {
    ErrorSet all;
    all.Read("?ERROR DI0012 HS0200", true);
    EXPECT_EQ(all.Summary(),
              "Diode: no current, powermodule defective   TEC   NLO   Heatsink: too hot   RTC   ");

    ErrorSet found;
    found.Read("?ERROR DI0012 HS0200", false);
    EXPECT_EQ(found.Summary(), "Diode: no current, powermodule defective   Heatsink: too hot   ");

    // A part that reported before but is missing now still lists its gone fault with list-all,
    // and drops out of the summary without it.
    found.Read("?ERROR DI0002", false);
    EXPECT_EQ(found.Summary(), "Diode: no current, powermodule defective   ");
    all.Read("?ERROR DI0002", true);
    EXPECT_EQ(all.Summary(),
              "Diode: no current, powermodule defective   TEC   NLO   Heatsink: too hot   RTC   ");

    // Reset clears the faults but keeps the summary until the next read.
    all.Reset();
    EXPECT_EQ(all.Summary(),
              "Diode: no current, powermodule defective   TEC   NLO   Heatsink: too hot   RTC   ");
    all.Read("?ERROR NE", false);
    EXPECT_EQ(all.Summary(), "");
}

TEST(ErrorSetTest, CopyFromTakesEverythingButTheUpdateOnlyFlag) {
    ErrorSet source;
    source.Source(kNlo).activeColor = 0x0000FF;
    source.Source(kNlo).clearedColor = 0x00AA00;
    source.Read("?ERROR NL0001 RT0200", false);
    source.Read("?ERROR NL0001", false);

    ErrorSet copy(true);
    copy.Read("?ERROR DI0001", false);  // stale summary to be replaced
    copy.CopyFrom(source);
    EXPECT_TRUE(copy.UpdateOnly());
    EXPECT_EQ(copy.Summary(), source.Summary());
    EXPECT_EQ(Active(copy), (Cells{{kNlo, kNoFunction}}));
    EXPECT_EQ(Cleared(copy), (Cells{{kRtc, kTooHot}}));
    EXPECT_EQ(copy.Source(kNlo).activeColor, 0x0000FFu);
    EXPECT_EQ(copy.Source(kNlo).clearedColor, 0x00AA00u);
    EXPECT_EQ(copy.Source(kNlo).name, "NLO:");

    // The copy is independent of its origin.
    source.Reset();
    EXPECT_EQ(Active(copy), (Cells{{kNlo, kNoFunction}}));
}

}  // namespace
}  // namespace korva
