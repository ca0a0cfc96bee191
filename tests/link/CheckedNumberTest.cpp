// The checked reading of the head's numbers: leading digits only, and a value too big for its
// type clamped to the type's largest value with the overflow reported, never wrapped.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "link/Numbers.h"
#include "link/SafeMid.h"

namespace korva {
namespace {

// One row of the leading-digit table: the text, the index reading starts at, and the value, digit
// count and overflow flag ReadLeadingDigits is expected to report for it.
struct DigitsCase {
    const char* text;
    // Kept as a signed long so that negative starts can be tried; the table expects a negative
    // start to read as if from 0 and a start past the end to read nothing.
    long start;
    std::uint64_t value;
    // The count includes digits consumed after the value saturated, e.g. 21 for the 21-digit row
    // and 32 for the 32-digit row, so a caller can step over the whole run rather than stop where
    // the value stopped growing.
    std::size_t digits;
    bool overflow;
};

// Text with no leading digit (empty, a lone sign, a blank, a plus) gives value 0, 0 digits and no
// overflow; 18446744073709551615 is exactly UINT64_MAX and fits, while one more clamps to
// UINT64_MAX with the flag set.
TEST(CheckedNumberTest, LeadingDigitsAreReadWithTheirCountAndOverflow) {
    const DigitsCase cases[] = {
        {"", 0, 0, 0, false},
        {"-", 0, 0, 0, false},
        {"-5", 0, 0, 0, false},  // no sign is read: no leading digits
        {" 7", 0, 0, 0, false},  // nor a leading blank
        {"+7", 0, 0, 0, false},
        {"0", 0, 0, 1, false},
        {"042 ACK", 0, 42, 3, false},
        {"12-3", 0, 12, 2, false},
        {"?LEV L60 M", 6, 60, 2, false},
        {"?LEV L60 M", -4, 0, 0, false},  // a negative start counts as 0
        {"60", 9, 0, 0, false},           // beyond the end
        {"4294967296", 0, 4294967296ULL, 10, false},
        {"99999999999", 0, 99999999999ULL, 11, false},
        {"18446744073709551615", 0, UINT64_MAX, 20, false},
        {"18446744073709551616", 0, UINT64_MAX, 20, true},
        {"184467440737095516150", 0, UINT64_MAX, 21, true},
        {"99999999999999999999999999999999 s", 0, UINT64_MAX, 32, true},
    };
    for (const DigitsCase& c : cases) {
        const DigitRun run = ReadLeadingDigits(c.text, c.start);
        // Each expectation streams the text and start so a failing row can be told apart from the
        // others in the output.
        EXPECT_EQ(run.value, c.value) << '"' << c.text << "\" from " << c.start;
        EXPECT_EQ(run.digits, c.digits) << '"' << c.text << "\" from " << c.start;
        EXPECT_EQ(run.overflow, c.overflow) << '"' << c.text << "\" from " << c.start;
    }
}

TEST(CheckedNumberTest, ValuesTooBigForTheTypeAreClampedNeverWrapped) {
    // Each row reads one text into three types at once, and the expected columns show each type
    // clamping at its own maximum independently: "4294967296" overflows int32 and uint32 but fits
    // a long.
    struct Case {
        const char* text;
        std::int32_t asInt;
        std::uint32_t asUnsigned;
        // The rows expect a 64-bit long: 99999999999 fits without overflow and the top row is
        // LONG_MAX, 9223372036854775807.
        long asLong;
        bool intOverflow;
        bool unsignedOverflow;
        bool longOverflow;
    };
    const Case cases[] = {
        {"", 0, 0, 0, false, false, false},
        {"-1", 0, 0, 0, false, false, false},
        {"2147483647", INT32_MAX, 2147483647u, 2147483647L, false, false, false},
        {"2147483648", INT32_MAX, 2147483648u, 2147483648L, true, false, false},
        {"4294967295", INT32_MAX, UINT32_MAX, 4294967295L, true, false, false},
        // The value that used to show as a wrapped count.
        {"4294967296", INT32_MAX, UINT32_MAX, 4294967296L, true, true, false},
        {"99999999999", INT32_MAX, UINT32_MAX, 99999999999L, true, true, false},
        {"9223372036854775807", INT32_MAX, UINT32_MAX, LONG_MAX, true, true, false},
        {"9223372036854775808", INT32_MAX, UINT32_MAX, LONG_MAX, true, true, true},
        {"99999999999999999999999", INT32_MAX, UINT32_MAX, LONG_MAX, true, true, true},
    };
    for (const Case& c : cases) {
        // Each flag starts false and goes to exactly one conversion, so a true value afterwards
        // can only have come from that conversion.
        bool intOverflow = false, unsignedOverflow = false, longOverflow = false;
        EXPECT_EQ(LeadingDigitsAs<std::int32_t>(c.text, 0, &intOverflow), c.asInt) << c.text;
        EXPECT_EQ(LeadingDigitsAs<std::uint32_t>(c.text, 0, &unsignedOverflow), c.asUnsigned)
            << c.text;
        EXPECT_EQ(LeadingDigitsAs<long>(c.text, 0, &longOverflow), c.asLong) << c.text;
        EXPECT_EQ(intOverflow, c.intOverflow) << c.text;
        EXPECT_EQ(unsignedOverflow, c.unsignedOverflow) << c.text;
        EXPECT_EQ(longOverflow, c.longOverflow) << c.text;
        // The readers' shorthand is the same conversion into a long.
        EXPECT_EQ(LeadingNumber(c.text), c.asLong) << c.text;
    }
}

// Clamping follows the target type rather than the 64-bit reading: 256 is one above the uint8
// maximum 255, and 40000 is above INT16_MAX, 32767.
TEST(CheckedNumberTest, NarrowTypesClampAtTheirOwnTop) {
    // The same flag is reused; it is false after the fitting "255" read and each later read is
    // expected to set it.
    bool overflow = false;
    EXPECT_EQ(LeadingDigitsAs<std::uint8_t>("255", 0, &overflow), 255);
    EXPECT_FALSE(overflow);
    EXPECT_EQ(LeadingDigitsAs<std::uint8_t>("256", 0, &overflow), 255);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(LeadingDigitsAs<std::int16_t>("40000", 0, &overflow), INT16_MAX);
    EXPECT_TRUE(overflow);
}

// Unlike ReadLeadingDigits, this reader skips leading blanks and tabs and takes a plus or minus
// directly before the digits; a negative too large clamps to the type's minimum instead of its
// maximum.
TEST(CheckedNumberTest, SignedNumbersAreClampedToBothEnds) {
    struct Case {
        const char* text;
        int value;
        bool overflow;
    };
    const Case cases[] = {
        {"", 0, false},
        {"-", 0, false},
        {"+", 0, false},
        {" 7", 7, false},
        {"\t-25 ACK", -25, false},
        {"+12x", 12, false},
        {"- 5", 0, false},  // the sign must touch the digits
        {"2147483647", INT_MAX, false},
        {"2147483648", INT_MAX, true},
        {"-2147483648", INT_MIN, false},
        {"-2147483649", INT_MIN, true},
        {"99999999999", INT_MAX, true},
        {"-99999999999999999999999", INT_MIN, true},
    };
    for (const Case& c : cases) {
        // The flag starts as the opposite of the expected result, so every row proves the call
        // writes the flag in both directions rather than leaving the old value.
        bool overflow = !c.overflow;
        EXPECT_EQ(SignedDecimalAs<int>(c.text, &overflow), c.value) << '"' << c.text << '"';
        EXPECT_EQ(overflow, c.overflow) << '"' << c.text << '"';
    }
    // These calls pass no flag, so the overflow argument can be left out; LONG_MIN is read
    // exactly, while its magnitude without the sign clamps to LONG_MAX.
    EXPECT_EQ(SignedDecimalAs<long>("-9223372036854775808"), LONG_MIN);
    EXPECT_EQ(SignedDecimalAs<long>("9223372036854775808"), LONG_MAX);
    // -129 is one below INT8_MIN, -128, and clamps there.
    EXPECT_EQ(SignedDecimalAs<std::int8_t>("-129"), INT8_MIN);
}

// Only an optional minus, one or more digits and optionally a dot followed by at least one digit
// are accepted, with nothing before or after; exponents, a plus, blanks, repeated dots and digit
// runs wider than 64 bits, whole part or fraction, all give no reading.
TEST(CheckedNumberTest, ReadingsAreWholeDecimalsOrNone) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"25.0", 25.0},
        {"01.8", 1.8},
        {"100", 100.0},
        {"-3.5", -3.5},
        {"0", 0.0},
        {"0.125", 0.125},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".5", std::nullopt},
        {"5.", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"2?.0", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e3", std::nullopt},
        {"--1", std::nullopt},
        {"99999999999999999999999", std::nullopt},  // more than 64 bits: no reading
        {"1.99999999999999999999999", std::nullopt},
    };
    // optional<double> compares by value, so a nullopt row passes only when no reading is
    // returned.
    for (const Case& c : cases)
        EXPECT_EQ(ReadDecimalReading(c.text), c.value) << '"' << c.text << '"';
    // Rounded once: the same double as the literal, which a sum of parts would miss.
    EXPECT_EQ(*ReadDecimalReading("0.3"), 0.3);
    // Neither 24.7 nor 0.3 has an exact binary form, so exact equality with the literal holds only
    // when the text is converted in a single rounding step.
    EXPECT_EQ(*ReadDecimalReading("24.7"), 24.7);
}

}  // namespace
}  // namespace korva
