// What a head's tile shows, read from the head's own replies without a page.
#include "head/HeadStatus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korva {
namespace {

TEST(HeadStatus, ReadsTheModeLampsAndReadingsAsThePageShowsThem) {
    HeadStatus status;
    EXPECT_EQ(status.ModeText(), "");
    EXPECT_FALSE(status.Lamp());
    const unsigned start = status.Revision();

    // The level reply is kept and joined to the mode of the next status report, giving "RUN 60%".
    // The values are checked only as prefixes, so text may follow the number.
    status.OnStatusReply("?LEV 060 M ACK");
    status.OnStatusReply("?STAT MDRN KYON ILOF PW294 NT25.5 DT25.9 DC01.8 HT30.2 ACK");
    EXPECT_EQ(status.ModeText(), "RUN 60%");
    EXPECT_EQ(status.Lamp(), ModeIndicator::Run);
    EXPECT_EQ(status.KeySwitchOn(), true);
    EXPECT_EQ(status.InterlockOn(), false);
    EXPECT_EQ(status.Value(ValueField::Power).rfind("294", 0), 0u);
    EXPECT_EQ(status.Value(ValueField::DiodeTemperature).rfind("25.9", 0), 0u);
    EXPECT_EQ(status.Value(ValueField::HeatSink).rfind("30.2", 0), 0u);
    // Revision moved because the reports changed what is shown; the identical report below leaves
    // it as it is.
    EXPECT_NE(status.Revision(), start);
    EXPECT_EQ(status.Reading(Quantity::Power), 294.0F);
    EXPECT_EQ(status.Reading(Quantity::DiodeTemperature), 25.9F);
    EXPECT_EQ(status.Reading(Quantity::HeatSink), 30.2F);
    EXPECT_EQ(status.Mode(), HeadMode::Run);

    // The same report again changes nothing a view would repaint.
    const unsigned seen = status.Revision();
    status.OnStatusReply("?STAT MDRN KYON ILOF PW294 NT25.5 DT25.9 DC01.8 HT30.2 ACK");
    EXPECT_EQ(status.Revision(), seen);

    status.OnStatusReply("?STAT MDTC KYON ILON PW000 NT25.5 DT25.9 DC00.0 HT30.2 ACK");
    EXPECT_EQ(status.ModeText(), "ADJUSTING");
    EXPECT_FALSE(status.Lamp()) << "ADJUSTING lights no lamp";

    // A status answer without values clears the readings. The next full report brings back a real
    // 0.0 rather than nothing.
    status.OnStatusReply("?STAT ERROR");
    EXPECT_FALSE(status.Reading(Quantity::Power)) << "an answer without values has no readings";
    status.OnStatusReply("?STAT MDTC KYON ILON PW000 NT25.5 DT25.9 DC00.0 HT30.2 ACK");
    EXPECT_EQ(status.Reading(Quantity::Power), 0.0F) << "a real zero stays a zero";

    // Losing the head empties every field, every reading and the mode.
    status.OnLost();
    EXPECT_EQ(status.ModeText(), "");
    EXPECT_FALSE(status.KeySwitchOn());
    EXPECT_EQ(status.Value(ValueField::Power), "");
    EXPECT_FALSE(status.Reading(Quantity::Power));
    EXPECT_FALSE(status.Mode());
}

TEST(HeadStatus, FaultsAreThoseOfTheLastErrorAnswerInWords) {
    HeadStatus status;
    // Only the nonzero diode code becomes a fault, worded with a "Diode: " prefix, and WN goes
    // with no warning.
    status.OnErrorAnswer("?ERROR DI0002 TE0000 NL0000 HS0000 RT0000 WN ACK");
    ASSERT_TRUE(status.HasFaults());
    const std::vector<std::string> faults = status.Faults();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].rfind("Diode: ", 0), 0u) << faults[0];
    EXPECT_FALSE(status.Warning());

    // Faults come from the last error answer alone, so an answer whose codes are all 0000 clears
    // them, while WY sets the warning.
    status.OnErrorAnswer("?ERROR DI0000 TE0000 NL0000 HS0000 RT0000 WY NE ACK");
    EXPECT_FALSE(status.HasFaults()) << "a fault that went away is no longer active";
    EXPECT_TRUE(status.Warning());
}

}  // namespace
}  // namespace korva
