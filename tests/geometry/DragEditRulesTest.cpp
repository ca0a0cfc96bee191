// The number field's plain rules: reading, the typing filter and the drag step.
#include <gtest/gtest.h>

#include <climits>

#include "widgets/DragEditRules.h"

namespace korva::dragedit {
namespace {

TEST(DragEditRulesTest, ReadsLeadingNumberLikeTheFieldShowsIt) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"", 0},
                 {"abc", 0},
                 {"-", 0},
                 {"  42", 42},
                 {"-17x3", -17},
                 {"+5", 5},
                 {"007", 7},
                 {"12 3", 12},
                 {"99999999999", INT_MAX},
                 {"-99999999999", INT_MIN}};
    for (const auto& c : cases) EXPECT_EQ(ReadInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(DragEditRulesTest, TypingFilterWithThreeDigits) {
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"1234", "123"},
        {"-1234", "-123"},
        {"12a", "12"},
        {"5-", "5"},
        {"", "100"},  // an emptied field shows the maximum
        {"-", "-"},
        {"a1", "1"},
        {"--5", "-5"},
        // Positions count in the typed text: a dropped letter still uses up a place.
        {"1a23", "12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterText(c.typed, 3, 100), c.shown) << '"' << c.typed << '"';
    EXPECT_EQ(FilterText("", 3, 23), "23");
}

TEST(DragEditRulesTest, DragStepNeedsMoreThanThreePixels) {
    const struct {
        int lastY, y;
        const char* text;
        int minimum, maximum;
        std::optional<int> value;
    } cases[] = {
        {100, 90, "10", -100, 100, 14},            // up 10: +4 once
        {100, 97, "10", -100, 100, std::nullopt},  // up 3: not yet
        {100, 96, "10", -100, 100, 14},            // up 4
        {100, 110, "10", -100, 100, 6},            // down
        {100, 103, "10", -100, 100, std::nullopt},
        {100, 90, "98", -100, 100, 100},     // counting up stops at the maximum
        {100, 110, "-98", -100, 100, -100},  // counting down stops at the minimum
        // Only the limit in the direction of the drag applies.
        {100, 90, "-150", -100, 100, -146},
        {100, 110, "150", -100, 100, 146},
        {100, 90, "", -100, 100, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DragStep(c.lastY, c.y, c.text, c.minimum, c.maximum), c.value)
            << c.lastY << "->" << c.y << " from " << c.text;
}

TEST(DragEditRulesTest, DragNearTheIntLimitsDoesNotOverflow) {
    EXPECT_EQ(DragStep(10, 0, "99999999999", INT_MIN, INT_MAX), INT_MAX);
    EXPECT_EQ(DragStep(0, 10, "-99999999999", INT_MIN, INT_MAX), INT_MIN);
}

}  // namespace
}  // namespace korva::dragedit
