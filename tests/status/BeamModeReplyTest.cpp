// What the beam mode page learns from a reply of its level request.
#include <gtest/gtest.h>

#include <ostream>

#include "status/BeamModeReply.h"

namespace korva {
namespace {

struct AnswerCase {
    const char* reply;
    BeamModeAnswer answer;
    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << "\"" << c.reply << "\""; }
};

class BeamModeAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(BeamModeAnswerTest, ReadsLetterOrAcknowledge) {
    EXPECT_EQ(ReadBeamModeAnswer(GetParam().reply), GetParam().answer) << GetParam().reply;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, BeamModeAnswerTest,
    ::testing::Values(AnswerCase{"?LEV X050 M ACK", BeamModeAnswer::Modulated},
                      AnswerCase{"?LEV X050 F ACK", BeamModeAnswer::Fixed},
                      // The letter is found relative to "?LEV", wherever it stands.
                      AnswerCase{"xx?LEV X5 F ACK", BeamModeAnswer::Fixed},
                      AnswerCase{"?LEV X050 Q ACK", BeamModeAnswer::None},
                      AnswerCase{"?LEV X050 F", BeamModeAnswer::None},
                      // A level report with a letter we do not know is not an acknowledge.
                      AnswerCase{"?LEV X050 !FIXED ACK", BeamModeAnswer::None},
                      AnswerCase{"!MODUL ACK", BeamModeAnswer::Acknowledged},
                      AnswerCase{"!FIXED ACK", BeamModeAnswer::Acknowledged},
                      AnswerCase{"!FIXED ERR", BeamModeAnswer::None},
                      AnswerCase{"", BeamModeAnswer::None}));

TEST(BeamModeLetterTest, NeedsBothSpaces) {
    EXPECT_EQ(BeamModeLetter("?LEV X100 F ACK", 5), "F");
    EXPECT_EQ(BeamModeLetter("?LEV X100 F", 5), "");
    EXPECT_EQ(BeamModeLetter("?LEV X100", 5), "");
    EXPECT_EQ(BeamModeLetter("?LEV X100  ACK", 5), "");
}

}  // namespace
}  // namespace korva
