// The rewrite's builders and word reader, and what RewriteReleaseHits answers beside the golden
// folders: nothing assigned, blocks of other kinds, marked hits that no part holds.
#include "lastpunch/rewrite/rewrite.h"

#include "lastpunch/tests/lasthittest.h"
#include "testsupport/fixtures/lasthitprograms.h"

namespace {

using fixtures::LastHitProgram;
using fixtures::PunchRecordSpec;

// ReadWordValue is given the position of a letter and reads the number behind it, with its sign
// and with or without decimals: 66, -12.5 and "90." are all read.
TEST(LastHitCoreRewriteWords, AWordsValueIsTheNumberAfterItsLetter) {
    const std::string line = "G66I-12.5J90.P1.D0.5T12(C3)";
    struct Case {
        char letter;
        // Q is not in the line, so find answers npos for it and the reader must take that as a
        // missing word with the value 0.
        double value;
    } cases[] = {{'G', 66}, {'I', -12.5}, {'J', 90}, {'P', 1}, {'D', 0.5}, {'T', 12}, {'Q', 0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ReadWordValue(line, line.find(c.letter)), c.value) << c.letter;
    EXPECT_DOUBLE_EQ(ReadWordValue("X", 0), 0);
    EXPECT_DOUBLE_EQ(RoundTo(1.23449), 1.234);
    EXPECT_DOUBLE_EQ(RoundTo(-0.9500000001), -0.95);
    // With 1 or -1 as the second argument the limit is 1.5, itself included: the sign does not
    // count, and 1.49 is too short.
    EXPECT_TRUE(IsLongEnoughForPattern(1.5, 1));
    EXPECT_TRUE(IsLongEnoughForPattern(1.5, -1));
    EXPECT_FALSE(IsLongEnoughForPattern(1.49, 1));
}

TEST(LastHitCoreRewriteBuilders, BlocksAreWrittenWordByWordInTheirFormats) {
    // The origin (1, 1) is taken off the place: 3.5 - 1 = 2.5 and 2.25 - 1 = 1.25.
    EXPECT_EQ(BuildHitBlock(Point(3.5, 2.25), 12, false, 0, Point(1, 1), false), "X2.500Y1.250T12");
    // The last argument asks for millimetres, so 0.35 is written as ten times that, 3.500.
    EXPECT_EQ(BuildHitBlock(Point(0.35, 0.2), 12, true, 45, Point(), true),
              "X3.500Y2.000T12C45.00");
    EXPECT_EQ(BuildLinePatternBlock(3, 5, "G66I4.J0P1.Q0.5", false, 0),
              "G66I3.000J0.000P1.000Q0.500T5");
    EXPECT_EQ(BuildLinePatternBlock(3, 5, "G66I-4.J90.P1.D0.5(NOTE J9)", false, 0),
              "G66I-2.000J90.000P1.000D0.500T5");
    // A C word in the block wins over the angle passed in: C90. stays although 30 is given.
    // Without one, as in the next case, the 30 is written.
    EXPECT_EQ(BuildLinePatternBlock(3, 12, "G90G66I4.J0P1.C90.", true, 30),
              "G66I3.000J0.000P1.000T12C90.00");
    EXPECT_EQ(BuildLinePatternBlock(3, 12, "G79I4.J0P1.", true, 30),
              "G79I3.000J0.000P1.000T12C30.00");
    EXPECT_EQ(BuildPitchPatternBlock(4, 6, "G28I-0.5J45.K6T6", false, 0), "G28I-0.500J45.00K4T6");
}

class LastHitCoreRewrite : public lasthittest::LastHitTest {
  protected:
    LastHitCoreRewrite() {
        program.SetProgram("G92X10.Y10.\nG90X1.Y1.T5\nG37I1.J1.P2K2\nX3.Y1.\nG50\n");
        program.Punch(PunchRecordSpec(1, 101, 1, 1).Tool(5));
        program.Punch(PunchRecordSpec(2, 37, 2, 2).Tool(5).Hits({{2, 2}, {3, 2}}));
        program.Punch(PunchRecordSpec(3, 101, 3, 1).Tool(5));
        program.AddPart(0, 0, 10, 10);
    }
    int rewrite(std::vector<std::string>& out) {
        // The rewrite works on a copy of the lines, which must be complete before the call.
        out = program.lines;
        return RewriteReleaseHits(program.geo, program.parts, program.lines, out);
    }
    LastHitProgram program;
};

TEST_F(LastHitCoreRewrite, NoAssignedHitLeavesTheLinesAsTheyAre) {
    std::vector<std::string> out;
    EXPECT_EQ(rewrite(out), -1);
    EXPECT_EQ(out, program.lines);
    program.parts.RemoveAll();
    EXPECT_EQ(rewrite(out), -1);
}

TEST_F(LastHitCoreRewrite, AHitOfABlockOfAnotherKindStaysInItsBlockWithItsLabelAlone) {
    // Hit 1 of record 1 is the second hit of the G37 block. That block is not split, so the label
    // gets a line of its own before G50 and the result is 0.
    ASSERT_TRUE(program.Assign(0, 1, 1, true));
    std::vector<std::string> out;
    EXPECT_EQ(rewrite(out), 0);
    EXPECT_EQ(out, (std::vector<std::string>{"G92X10.Y10.", "G90X1.Y1.T5", "G37I1.J1.P2K2",
                                             "X3.Y1.", "(LAST)", "G50"}));
}

TEST_F(LastHitCoreRewrite, AMarkedHitThatNoPartHoldsStaysInItsBlock) {
    program.HitElement(0, 0)->SetSelect(true);
    ASSERT_TRUE(program.Assign(0, 2, 0, true));
    std::vector<std::string> out;
    EXPECT_EQ(rewrite(out), 1);
    EXPECT_EQ(out, (std::vector<std::string>{"G92X10.Y10.", "G90X1.Y1.T5", "G37I1.J1.P2K2",
                                             "X3.000Y1.000T5(LAST)", "G50"}));
}

TEST_F(LastHitCoreRewrite, TheProgramLinesAndTheGeometryAreLeftForASecondSave) {
    ASSERT_TRUE(program.Assign(0, 0, 0, true));
    const std::vector<std::string> lines = program.lines;
    std::vector<std::string> first, second;
    EXPECT_EQ(rewrite(first), 1);
    EXPECT_EQ(rewrite(second), 1);
    EXPECT_EQ(first, second);
    EXPECT_EQ(program.lines, lines);
    // The part must still hold its hit after a save: without an assigned hit the next rewrite
    // would answer -1.
    EXPECT_EQ(program.parts.GetAt(0)->GetHitCount(), 1);
}

} // namespace
