// The terminal's output model: how received text becomes list items, and the history rule of
// Enter in the command box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/CommandHistory.h"
#include "terminal/TerminalOutput.h"

namespace korva {
namespace {

using Texts = std::vector<std::string>;

// Replays the sink's calls on a plain list, as the page does on its widget.
class MirrorSink : public TerminalListSink {
public:
    // ASSERT_FALSE returns from this void function when it fails, so erase is never reached on an
    // empty list; the test fails instead of crashing.
    void RemoveFirstItem() override {
        ASSERT_FALSE(items.empty());
        items.erase(items.begin());
    }
    void RemoveLastItem() override {
        ASSERT_FALSE(items.empty());
        items.pop_back();
    }
    void AppendItem(const std::string& text) override { items.push_back(text); }
    // On an empty list this gives -1, the same as the starting value, so "nothing selected" and
    // "selected row of an empty list" compare equal.
    void SelectLastItem() override { selected = static_cast<int>(items.size()) - 1; }

    Texts items;
    int selected = -1;
};

struct OutputCase {
    const char* name;
    // Each piece may end inside a line; the model must join it to the next piece.
    Texts pieces;  // each handed to AddOutput in turn
    Texts items;
    // The expected OpenLine: the newest text with its terminator kept, e.g. "?STAT\r" after "?S",
    // "TA", "T\r", or the bare text while no terminator has arrived yet.
    std::string openLine;
};

class OutputTable : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputTable, ItemsAndOpenLine) {
    const OutputCase& c = GetParam();
    CTerminalOutput output;
    MirrorSink mirror;
    output.SetSink(&mirror);
    // The pieces go through the model only; the mirror sees nothing but the sink calls the model
    // makes, so any drift between model and widget shows up below.
    for (const std::string& piece : c.pieces) output.AddOutput(piece);

    EXPECT_EQ(Texts(output.Items().begin(), output.Items().end()), c.items);
    EXPECT_EQ(output.OpenLine(), c.openLine);
    // The widget shows exactly the model, with the newest item selected.
    EXPECT_EQ(mirror.items, c.items);
    EXPECT_EQ(mirror.selected, static_cast<int>(c.items.size()) - 1);
}

// A trace: {"A\n", "B", "C\n"} lists "A" and then "B", and "C\n" grows "B" into "BC" instead of
// adding a row. A tab becomes four blanks, control bytes stay raw, and an empty piece changes
// nothing.
const OutputCase kOutputCases[] = {
    {"PieceWithoutTerminator", {"?STA"}, {"?STA"}, "?STA"},
    {"PieceThenRest", {"?STA", "T MDOF\n"}, {"?STAT MDOF"}, "?STAT MDOF\n"},
    {"ThreePieces", {"?S", "TA", "T\r"}, {"?STAT"}, "?STAT\r"},
    {"WholeLines", {"A\n", "B\n"}, {"A", "B"}, "B\n"},
    {"TwoLinesInOneText", {"A\nB\n"}, {"A", "B"}, "B\n"},
    {"CarriageReturnEndsALine", {"A\rB\n"}, {"A", "B"}, "B\n"},
    // A head that ends lines with CR LF: the link splits at CR, so each line starts with LF.
    {"CrLfLines", {"\nA\n", "\nB\n"}, {"", "A", "", "B"}, "B\n"},
    {"OnlyTerminatorLf", {"\n"}, {""}, "\n"},
    {"OnlyTerminatorCr", {"\r"}, {""}, "\r"},
    {"EmptyLines", {"A\n", "\n", "\n"}, {"A", "", ""}, "\n"},
    {"Tab", {"A\tB\n"}, {"A    B"}, "A    B\n"},
    {"TabInAPieceStaysExpanded", {"\t", "B\n"}, {"    B"}, "    B\n"},
    {"OpenLineAfterLines", {"A\n", "B"}, {"A", "B"}, "B"},
    {"OpenLineCompleted", {"A\n", "B", "C\n", "D\n"}, {"A", "BC", "D"}, "D\n"},
    {"ControlBytesKept", {std::string("A\x07\x1B[0m\n")}, {"A\x07\x1B[0m"}, "A\x07\x1B[0m\n"},
    {"EmptyTextRedrawsLast", {"A\n", ""}, {"A"}, "A\n"},
};

// The case name becomes the test name, so names must be unique and may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Output, OutputTable, ::testing::ValuesIn(kOutputCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalOutput, KeepsTheNewestHundredLines) {
    CTerminalOutput output;
    MirrorSink mirror;
    output.SetSink(&mirror);
    // Of 150 lines with a cap of 100, the oldest 50 go: "L0" to "L49".
    for (int i = 0; i < 150; ++i) output.AddOutput("L" + std::to_string(i) + "\n");

    ASSERT_EQ(output.Items().size(), 100u);
    EXPECT_EQ(output.Items().front(), "L50");
    EXPECT_EQ(output.Items().back(), "L149");
    EXPECT_EQ(mirror.items, Texts(output.Items().begin(), output.Items().end()));
}

// No sink is set here, so the model must work on its own.
TEST(TerminalOutput, FullListStillJoinsPieces) {
    CTerminalOutput output;
    for (int i = 0; i < 100; ++i) output.AddOutput("L" + std::to_string(i) + "\n");
    // With the list full, the unfinished "AB" pushes out "L0". "C\n" then completes it in place,
    // so the count stays 100 and "L99" moves to index 98.
    output.AddOutput("AB");
    output.AddOutput("C\n");

    ASSERT_EQ(output.Items().size(), 100u);
    EXPECT_EQ(output.Items().front(), "L1");
    EXPECT_EQ(output.Items()[98], "L99");
    EXPECT_EQ(output.Items().back(), "ABC");
}

// ---- the history rule of Enter ----

TEST(CommandHistory, ABeginningOfAnItemIsNotKept) {
    CCommandHistory history;
    // Record gives the item's index in the sorted list. It gives -1 when the text begins an
    // existing item, ignoring case, and the text is then not kept.
    EXPECT_EQ(history.Record("?STAT"), 0);
    EXPECT_EQ(history.Record("?ST"), -1);
    EXPECT_EQ(history.Record("?stat"), -1);  // the search ignores case
    EXPECT_EQ(history.Record("?St"), -1);
    EXPECT_EQ(history.Items(), Texts({"?STAT"}));

    // The other way round both stay: "?STAT" is no beginning of "?ST".
    CCommandHistory reverse;
    reverse.Record("?ST");
    EXPECT_EQ(reverse.Record("?STAT"), 1);
    EXPECT_EQ(reverse.Items(), Texts({"?ST", "?STAT"}));
}

TEST(CommandHistory, SortedIgnoringCase) {
    CCommandHistory history;
    for (const char* text : {"?VER", "!lev 50", "?BL", "/EO D", "!LEV 60", "?gain"})
        history.Record(text);
    // Case is ignored when sorting: "!lev 50" comes before "!LEV 60" because 5 sorts before 6. The
    // order '!' < '/' < '?' follows ASCII.
    EXPECT_EQ(history.Items(), Texts({"!lev 50", "!LEV 60", "/EO D", "?BL", "?gain", "?VER"}));
    // This is the index of the first item that begins with the text, ignoring case: "?gain" is at
    // 4.
    EXPECT_EQ(history.FindPrefix("?G"), 4);
    EXPECT_EQ(history.FindPrefix("?X"), -1);
}

struct StepCase {
    const char* name;
    std::string text;
    int direction;
    int expected;
};

class HistoryStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(HistoryStep, Index) {
    CCommandHistory history;
    for (const char* text : {"?BL", "?LEV", "?STAT"}) history.Record(text);
    EXPECT_EQ(history.Step(GetParam().text, GetParam().direction), GetParam().expected);
}

// "?GAIN" is no item and falls between "?BL" (0) and "?LEV" (1), so Up gives 0 and Down gives 1.
// Empty text sorts before every item. An item's own text steps by one and stops at either end.
const StepCase kStepCases[] = {
    {"UpFromItem", "?LEV", -1, 0},
    {"DownFromItem", "?LEV", +1, 2},
    {"UpStaysOnFirst", "?BL", -1, 0},
    {"DownStaysOnLast", "?STAT", +1, 2},
    {"UpFromEmptyHasNothingBefore", "", -1, -1},
    {"DownFromEmptyIsFirst", "", +1, 0},
    {"UpFromBetween", "?GAIN", -1, 0},
    {"DownFromBetween", "?GAIN", +1, 1},
    {"UpFromAfterAll", "?WORK", -1, 2},
    {"DownFromAfterAllHasNothing", "?WORK", +1, -1},
};

INSTANTIATE_TEST_SUITE_P(Terminal, HistoryStep, ::testing::ValuesIn(kStepCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With no items, there is nothing to step to in either direction.
TEST(CommandHistory, StepInEmptyHistoryFindsNothing) {
    CCommandHistory history;
    EXPECT_EQ(history.Step("?STAT", -1), -1);
    EXPECT_EQ(history.Step("?STAT", +1), -1);
}

}  // namespace
}  // namespace korva
