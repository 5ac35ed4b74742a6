// The pattern editors' core: the pattern line's words and writers, the pick geometry, the slide
// with its limits and line rewrites, "&Add hit", and the remnant cut's pieces, place and block.
#include "replay/edit/patternedit.h"
#include "replay/edit/remnantcut.h"
#include "replay/tests/replayfixture.h"

#include "testsupport/golden.h"

#include <cmath>
#include <sstream>

using replaytest::kInp;

namespace {

constexpr double kPiTest = 3.14159265358979323846;

// ---- words and writers --------------------------------------------------------------------------

struct FormatCase {
    const char* line;
    int parsed;
    const char* written; // by the writer of the line's kind
    double x = 0, y = 0; // hit lines: the sheet point written
};

std::string writeBack(const PatternEditRecord& r, const FormatCase& c) {
    std::string out;
    if (r.g == 66)
        FormatG66Line(out, r);
    else if (r.g == 28)
        FormatG28Line(out, 0, 0, r);
    else if (r.g == 72)
        FormatG72Line(out, c.x, c.y);
    else
        FormatHitLine(out, c.x, c.y, r);
    return out;
}

TEST(PatternWords, LinesParseAndWriteBackInTheirUnit) {
    // A millimetre program after "G93X10.Y20.".
    PatternFormat() = PatternFormatState{false, 10, 20};
    const FormatCase mm[] = {
        {"G66I-80.J90.P20.Q10.D5.T 7(SLOT)", 1, "G66I-80.00J90.00P20.00Q10.00D5.00T  7(SLOT)"},
        {"G66I25.J180.P5.Q5.K4T 3", 0, nullptr},
        {"G28I10.J0.K5C45.T105M5", 1, "G28I10.00J0.00K5C45.00T105"},
        {"G90X30.Y25.T105", 1, "G90X25.50Y0.00T105", 35.5, 20},
        // Only the hit's own words; the comment copied back, the M word dropped.
        {"X1.Y2.C30.T 12M12(HOLE T9)", 1, "X-10.00Y5.00C30.00T 12(HOLE T9)", 0, 25},
        // Just below the offset, the sign of a value that rounds to zero is not written.
        {"X0.Y0.T5", 1, "X0.00Y0.00T  5", 9.999, 19.9999999},
        {"G72X1.Y1.", 1, "G72X0.00Y-20.00", 10, 0},
        // No Q: Q takes P for the geometry, none is written.
        {"G66I100.J0.P30.M12", 1, "G66I100.00J0.00P30.00"},
    };
    for (const FormatCase& c : mm) {
        PatternEditRecord r{};
        std::strncpy(r.text, c.line, sizeof r.text - 1);
        EXPECT_EQ(ParsePatternLine(c.line, r), c.parsed) << c.line;
        if (c.written) {
            EXPECT_EQ(writeBack(r, c), c.written) << c.line;
        }
    }

    PatternEditRecord slot{};
    ASSERT_EQ(ParsePatternLine("G66I-80.J90.P20.Q10.D5.T 7(SLOT)", slot), 1);
    EXPECT_DOUBLE_EQ(slot.i, -80);
    EXPECT_DOUBLE_EQ(slot.j, 90);
    EXPECT_DOUBLE_EQ(slot.p, 20);
    EXPECT_DOUBLE_EQ(slot.q, 10);
    EXPECT_DOUBLE_EQ(slot.d, 5);
    EXPECT_EQ(slot.t, 7);
    EXPECT_NEAR(slot.direction, kPiTest / 2, 1e-12);
    EXPECT_EQ(slot.present[kWordK], 0);
    PatternEditRecord noQ{};
    ParsePatternLine("G66I100.J0.P30.M12", noQ);
    EXPECT_DOUBLE_EQ(noQ.q, 30);
    EXPECT_EQ(noQ.present[kWordQ], 0);

    // An inch program: three decimals for lengths, two for angles.
    PatternFormat() = PatternFormatState{true, 0, 0};
    PatternEditRecord edge{};
    const char* line = "G66I100.J45.P30.Q5.T 12(EDGE)";
    std::strncpy(edge.text, line, sizeof edge.text - 1);
    ASSERT_EQ(ParsePatternLine(line, edge), 1);
    EXPECT_NEAR(edge.direction, kPiTest / 4, 1e-12);
    std::string out;
    FormatG66Line(out, edge);
    EXPECT_EQ(out, "G66I100.000J45.00P30.000Q5.000T 12(EDGE)");
    FormatHitLine(out, 0, 0, PatternEditRecord{});
    EXPECT_EQ(out, "X0.000Y0.000");
}

TEST(PatternWords, DirectionsByTheGWordWithinOneTurn) {
    struct Case {
        const char* line;
        double direction;
    };
    const Case cases[] = {
        {"X1.Y1.C90.T5", kPiTest / 2},
        {"G90X1.Y1.C-90.T5", 3 * kPiTest / 2},
        {"G91X1.Y1.C45.T5", 0}, // G91 takes no direction from C
        {"G66I10.J-30.P5.", 2 * kPiTest - kPiTest / 6},
        {"G28I10.J450.K3", kPiTest / 2}, // more than one turn: within one
        {"G28I10.J-400.K3", 2 * kPiTest - 40 * kPiTest / 180},
        {"G66I10.J720.P5.", 0},
        {"X5.(J90 C45)", 0}, // letters inside the comment are never read
    };
    for (const Case& c : cases) {
        PatternEditRecord r{};
        ParsePatternLine(c.line, r);
        EXPECT_NEAR(r.direction, c.direction, 1e-9) << c.line;
        EXPECT_GE(r.direction, 0) << c.line;
        EXPECT_LT(r.direction, 2 * kPiTest) << c.line;
    }
}

TEST(PatternGeometry, HelpersTurnCompareAndSwap) {
    struct Case {
        double a, b;
        int parallel;
    };
    const Case cases[] = {
        {1.0, 1.0 + 2 * kPiTest, 1}, {0.3, 0.3 + kPiTest / 2, 0}, {0.1, 0.1 + kPiTest, 1},
        {0.1, 0.1 - kPiTest, 1},     {0, kPiTest / 2, 0},         {2.0, 2.0 + 0.0005, 1},
        {2.0, 2.0 + 0.002, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsParallelAngle(c.a, c.b), c.parallel) << c.a << " " << c.b;

    double x, y;
    RotateOffset(10, 20, 5, 0, x, y, kPiTest / 2);
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 25);
    RotateOffset(0, 0, 1, 0, x, y, kPiTest / 2);
    EXPECT_EQ(x, 0.0) << "a rounding rest is stored as 0";
    EXPECT_FALSE(std::signbit(x));
    double u, v;
    ToLocal(10, 20, 10, 25, u, v, -kPiTest / 2);
    EXPECT_DOUBLE_EQ(u, 5);
    EXPECT_EQ(v, 0.0);
    double a = 1, b = 2;
    SwapDoubles(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(replay::GetLineAngle(0, 0, 0, -3), 3 * kPiTest / 2);
    EXPECT_EQ(replay::GetLineAngle(0, 0, 0.000001, 0.000002), -1);
    EXPECT_NEAR(replay::GetLineAngle(0, 0, -1, -1), 5 * kPiTest / 4, 1e-12);
    EXPECT_EQ(replay::GetLineAngle(0, 0, 1, -1e-7), 0) << "within the tolerance of a turn";
}

// ---- pick, slide and add hit on a simulated inch program ----------------------------------------

class PatternEditTest : public replaytest::ReplayTest {
  protected:
    void SetUp() override {
        replaytest::ReplayTest::SetUp();
        ResetPatternEdit();
        ReplayState().host = &host;
    }
    void TearDown() override {
        ResetPatternEdit();
        replaytest::ReplayTest::TearDown();
    }
    // Simulates a program with the tools of the inch test machine.
    void simulate(const std::string& program, bool inch = true) {
        base = std::string(kInp) + "PATTERN";
        writeGmt(base + ".GMT", std::string(inch ? "unit ENGL\n" : "unit METR\n") +
                                    "machine_name M1\nmodel TP3015\nversion 2.50\n"
                                    "machine_unit " +
                                    (inch ? "ENGL" : "METR") +
                                    "\ntool 103 A RO 5\ntool 120 B SQ 10\ntool 130 B RE 30 5\n"
                                    "tool 131 B RE 30 5 90\ntool 140 B RE 20 10\n");
        write(base + ".GCD", program);
        command({base, "0", "0"});
        MakeSimWorkFolders();
        ASSERT_EQ(Prepare(base), 1);
        ASSERT_EQ(PrepareSimWorkCopy(), 1);
        ASSERT_EQ(RunSimulation(), 1);
    }
    void resimulate() { ASSERT_EQ(RunSimulation(true), 1); }
    std::string work() const {
        std::string text = read(ReplayState().work.workCopy);
        std::erase(text, '\r');
        return text;
    }
    std::string line(int n) const {
        std::string text;
        EXPECT_EQ(ReadWorkLine(n, text), 1);
        return text;
    }
    // Press at one sheet point, drag to others, release.
    int slide(int n, double x0, double y0, const std::vector<std::array<double, 2>>& moves) {
        ReplayState().step.line = n;
        if (!PickPattern(x0, y0))
            return -1;
        int refused = 0;
        for (const auto& m : moves) {
            double dx, dy;
            if (DragPattern(m[0], m[1], dx, dy))
                PreviewPatternShift(dx, dy);
            else
                ++refused;
        }
        return refused;
    }

    replaytest::RecordingHost host;
    std::string base;
};

const char* const kSlideProgram = "G92X200.Y100.\n"           // 1
                                  "G72X50.Y60.\n"             // 2
                                  "G66I60.J0.P10.Q10.T120\n"  // 3: x 50..110, y 60..70
                                  "G90X20.Y20.T103\n"         // 4: a round hit
                                  "G66I40.J90.P10.Q10.T120\n" // 5: from the hit on line 4
                                  "X40.Y40.T130\n"            // 6: RE 30 x 5 along X
                                  "G90X10.Y80.T103\n"         // 7
                                  "G28I5.J0K4\n"              // 8: hits at x 15..30
                                  "G50\n";

TEST_F(PatternEditTest, PickFillsTheOutlineOfEachKind) {
    simulate(kSlideProgram);
    struct Case {
        int line;
        double x, y;
        int picked, part;
        double corners[8];
    };
    const Case cases[] = {
        {3, 52, 65, 1, 1, {50, 60, 110, 60, 50, 70, 110, 70}},
        {3, 80, 65, 1, 0, {50, 60, 110, 60, 50, 70, 110, 70}},
        {3, 105, 69, 1, 2, {50, 60, 110, 60, 50, 70, 110, 70}},
        {3, 80, 71, 0, 0, {50, 60, 110, 60, 50, 70, 110, 70}}, // beside: filled, not picked
        {6, 50, 41, 1, 0, {25, 37.5, 55, 37.5, 25, 42.5, 55, 42.5}},
        {4, 20, 20, 0, 0, {}}, // a round tool's hit is not picked
        {8, 29, 80, 1, 2, {12.5, 77.5, 32.5, 77.5, 12.5, 82.5, 32.5, 82.5}},
        {8, 14, 80, 1, 1, {12.5, 77.5, 32.5, 77.5, 12.5, 82.5, 32.5, 82.5}},
        {1, 0, 0, 0, 0, {}}, // no line record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ReplayState().step.line = c.line;
        EXPECT_EQ(PickPattern(c.x, c.y), c.picked);
        const PatternEditRecord& r = PatternEdit().current;
        if (c.corners[2] == 0)
            continue;
        EXPECT_EQ(r.picked_part, c.part);
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR(r.corners[k], c.corners[k], 1e-9) << k;
    }
}

TEST_F(PatternEditTest, SlidesStretchShrinkAndMoveWithinTheirLimits) {
    simulate(kSlideProgram);
    const std::string before = work();

    // The end of line 3 dragged back towards its start: every step that would leave less than
    // 15 (1.5 P) is refused, the line written is the shortest allowed.
    EXPECT_EQ(slide(3, 105, 65, {{95, 65}, {70, 65}, {60, 65}, {55, 65}, {52, 65}}), 2);
    EXPECT_EQ(ApplySlide(), 1);
    EXPECT_EQ(line(3), "G66I15.000J0.00P10.000Q10.000T120");
    EXPECT_TRUE(PatternEdit().currentLine.empty());
    EXPECT_TRUE(ReplayState().sim.preview.empty());
    resimulate();

    // Its middle moved: the G72 line before it is rewritten.
    EXPECT_EQ(slide(3, 55, 65, {{65, 75}}), 0);
    EXPECT_EQ(ApplySlide(), 1);
    EXPECT_EQ(line(2), "G72X60.000Y60.000");
    resimulate();

    // The middle of line 5, whose line before is a hit: a G72 line is inserted before it and the
    // pattern moves to line 6.
    ReplayState().step.line = 5;
    PickPattern(0, 0);
    const PatternEditRecord r5 = PatternEdit().current;
    const double mx = (r5.corners[0] + r5.corners[6]) / 2, my = (r5.corners[1] + r5.corners[7]) / 2;
    EXPECT_EQ(slide(5, mx, my, {{mx + 3, my + 5}}), 0);
    EXPECT_EQ(ApplySlide(), 1);
    EXPECT_EQ(line(5), "G72X20.000Y25.000"); // the hit at (20, 20) was its origin
    EXPECT_EQ(line(6), "G66I40.J90.P10.Q10.T120");
    resimulate();

    // With "90" the RE 30 x 5 hit (now line 7) moves across its tool only.
    ReplayState().step.ninety = 1;
    EXPECT_EQ(slide(7, 50, 40, {{58, 43}}), 0);
    EXPECT_EQ(ApplySlide(), 1);
    EXPECT_EQ(line(7), "X40.000Y43.000T130");
    ReplayState().step.ninety = 0;
    resimulate();

    // The end of the G28 line (now 9) dragged by two pitches: K + 2.
    EXPECT_EQ(slide(9, 29, 80, {{34, 81}, {39, 81}}), 0);
    EXPECT_EQ(ApplySlide(), 1);
    EXPECT_EQ(line(9), "G28I5.000J0.00K6");
    resimulate();
    // Its start dragged forward by one pitch: one hit less, the origin moved by a G72 line.
    EXPECT_EQ(slide(9, 14, 80, {{19, 80}}), 0);
    EXPECT_EQ(ApplySlide(), 1);
    EXPECT_EQ(line(9), "G72X15.000Y80.000");
    EXPECT_EQ(line(10), "G28I5.000J0.00K5");
    resimulate();

    // Press and release without a move: the preview goes, nothing is written.
    const std::string now = work();
    ReplayState().step.line = 3;
    ASSERT_EQ(PickPattern(65, 65), 1);
    ClearPatternPreview();
    EXPECT_EQ(ApplySlide(), 0);
    EXPECT_EQ(work(), now);
    EXPECT_NE(now, before);
}

TEST_F(PatternEditTest, AddHitPlacesTheNewHitAlongOrAcrossTheTool) {
    simulate(kSlideProgram);
    struct Case {
        int ninety;
        const char* added;
    };
    const Case cases[] = {{0, "X55.000Y40.000T130"}, {1, "X40.000Y42.500T130"}};
    for (const Case& c : cases) {
        ReplayState().step.ninety = c.ninety;
        ReplayState().step.line = 6;
        EXPECT_EQ(AddHitAfterCurrent(), 1);
        EXPECT_EQ(line(6), "X40.Y40.T130");
        EXPECT_EQ(line(7), c.added);
        UndoWorkEdit();
    }
    EXPECT_EQ(line(7), "G90X10.Y80.T103");
}

// ---- remnant cut ------------------------------------------------------------------------------

class RemnantCutTest : public PatternEditTest {
  protected:
    // A millimetre program whose tools carry M codes: 150 (M530, used by the program), 160 (M520)
    // and 170 (none); in the program tool table at 0, 1 and 2.
    void simulateRemnant(const std::string& program) {
        base = std::string(kInp) + "REMNANT";
        writeGmt(base + ".GMT", "unit METR\nmachine_name M1\nmodel TP3015\nversion 2.50\n"
                                "machine_unit METR\nblank 2500 1250\n"
                                "tool 150 B RE 30 5\ntool_mcode 150 530\n"
                                "tool 160 B RE 30 5\ntool_mcode 160 520\ntool 170 B RE 30 5\n"
                                "tool 180 B RE 30 5 90\n");
        write(base + ".GCD", program);
        command({base, "0", "0"});
        MakeSimWorkFolders();
        ASSERT_EQ(Prepare(base), 1);
        ASSERT_EQ(PrepareSimWorkCopy(), 1);
        ASSERT_EQ(RunSimulation(), 1);
    }
    static RemnantCutValues& values() { return RemnantCut(); }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size())
            ++n;
        return n;
    }
};

const char* const kRemnantProgram = "G92X2500.Y1250.\n" // 1
                                    "M13\n"             // 2
                                    "G90X100.Y100.T150\n"
                                    "X110.Y100.\n"
                                    "X120.Y100.\n" // 5
                                    "X130.Y100.\n"
                                    "X140.Y100.\n"
                                    "X150.Y100.\n"
                                    "X160.Y100.\n"
                                    "X170.Y100.\n" // 10
                                    "X180.Y100.\n"
                                    "X190.Y100.\n"
                                    "X200.Y100.\n"
                                    "X210.Y100.\n"
                                    "M13\n" // 15: the last M13
                                    "G50\n";

TEST_F(RemnantCutTest, PiecesSplitTheSheetBetweenTheTabs) {
    simulateRemnant(kRemnantProgram);
    RemnantCutValues& v = values();
    v = RemnantCutValues{};
    v.sheetY = 1250, v.top = 10, v.bottom = 30, v.inside = 5, v.howMany = 3;
    v.location = 1000, v.selectedTool = 1, v.codePlacement = 1;
    ReplayState().step.line = 5;
    int start = 0;
    ASSERT_EQ(RemnantCutWrite(start), 1);
    EXPECT_EQ(start, 5);
    const std::string expected = "X110.Y100.\n"
                                 "(REMNANT CUT STARTS HERE)\n"
                                 "G72X1000.00Y1240.00\n"
                                 "G66I-298.75J90.00P5.00Q30.00T160\n"
                                 "G72X1000.00Y936.25\n"
                                 "G66I-298.75J90.00P5.00Q30.00T160\n"
                                 "G72X1000.00Y632.50\n"
                                 "G66I-298.75J90.00P5.00Q30.00T160\n"
                                 "G72X1000.00Y328.75\n"
                                 "G66I-298.75J90.00P5.00Q30.00T160\n"
                                 "(REMNANT CUT ENDS HERE)\n"
                                 "X120.Y100.\n";
    EXPECT_NE(work().find(expected), std::string::npos) << work();
    // The four pieces are in the preview as well (the records of four patterns).
    EXPECT_FALSE(ReplayState().sim.preview.empty());
    // One undo takes the whole block back.
    UndoWorkEdit();
    EXPECT_EQ(count(work(), "REMNANT"), 0);
}

TEST_F(RemnantCutTest, PlacementSideToolAndShortPieces) {
    simulateRemnant(kRemnantProgram);
    struct Case {
        int side, tool, howMany;
        double sheetY;
        const char* block; // the lines after line 4 up to the end comment
    };
    const Case cases[] = {
        // Right side: Q negated, from the top down.
        {2, 2, 0, 500, "G72X1000.00Y500.00\nG66I-500.00J90.00P5.00Q-30.00T170\n"},
        // The placement codes from the bottom up.
        {111, 2, 0, 500, "G72X1000.00Y0.00\nG66I500.00J90.00P5.00Q30.00T170\n"},
        {222, 2, 0, 500, "G72X1000.00Y0.00\nG66I500.00J90.00P5.00Q-30.00T170\n"},
        // A tool at 90 degrees: P and Q swapped back.
        {1, 3, 0, 500, "G72X1000.00Y500.00\nG66I-500.00J90.00P30.00Q5.00T180\n"},
        // Pieces of 10 are shorter than 1.5 x 30: nothing of them, no comments.
        {1, 3, 1, 30, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        RemnantCutValues& v = values();
        v = RemnantCutValues{};
        v.sheetY = c.sheetY, v.howMany = c.howMany, v.location = 1000;
        v.selectedTool = c.tool, v.toolSide = c.side, v.codePlacement = 1;
        ReplayState().step.line = 5;
        const std::string before = work();
        int start = 0;
        ASSERT_EQ(RemnantCutWrite(start), 1);
        const std::string block = *c.block ? std::string("(REMNANT CUT STARTS HERE)\n") + c.block +
                                                 "(REMNANT CUT ENDS HERE)\n"
                                           : "";
        EXPECT_NE(work().find("X110.Y100.\n" + block + "X120.Y100.\n"), std::string::npos)
            << work();
        if (!block.empty())
            UndoWorkEdit();
        EXPECT_EQ(work(), before);
    }
    // Without a tool there is no preview.
    values().selectedTool = -1;
    BuildRemnantCutPreview(1000);
    EXPECT_TRUE(ReplayState().sim.preview.empty());
}

TEST_F(RemnantCutTest, AutoFindsItsPlaceAndReplacesItsBlock) {
    simulateRemnant(kRemnantProgram);
    RemnantCutValues& v = values();
    v = RemnantCutValues{};
    v.sheetY = 1250, v.howMany = 1, v.location = 1000, v.selectedTool = 1, v.codePlacement = 0;
    ReplayState().step.line = 3;
    int start = 0;
    // No G27: before the last M13 line (15); the program's tool has M530, the remnant tool M520.
    ASSERT_EQ(RemnantCutWrite(start), 1);
    EXPECT_EQ(start, 15);
    EXPECT_EQ(line(15), "(REMNANT CUT STARTS HERE)");
    EXPECT_EQ(line(16), "M520");
    EXPECT_EQ(line(17), "G72X1000.00Y1250.00");
    EXPECT_EQ(line(19), "M520");
    EXPECT_EQ(line(22), "(REMNANT CUT ENDS HERE)");
    EXPECT_EQ(line(23), "M13");
    // Auto again, with a tool without M code: the old block goes, the new one has M13 lines.
    v.selectedTool = 2;
    ASSERT_EQ(RemnantCutWrite(start), 1);
    std::string text = work();
    EXPECT_EQ(count(text, "(REMNANT CUT STARTS HERE)"), 1);
    EXPECT_EQ(count(text, "M520"), 0);
    EXPECT_EQ(line(16), "M13");
    EXPECT_EQ(line(17), "G72X1000.00Y1250.00");
    // One undo brings back the first block (the removal made the undo copy).
    UndoWorkEdit();
    EXPECT_EQ(count(work(), "M520"), 2);
    RedoWorkEdit();
    // "After current line" never removes a block: a second one follows line 3.
    v.codePlacement = 2;
    ReplayState().step.line = 3;
    ASSERT_EQ(RemnantCutWrite(start), 1);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(line(4), "(REMNANT CUT STARTS HERE)");
    EXPECT_EQ(count(work(), "(REMNANT CUT STARTS HERE)"), 2);

    // A sheet of Y size 0: the message, nothing written.
    sink->clear();
    text = work();
    v.sheetY = 0;
    EXPECT_EQ(RemnantCutWrite(start), 0);
    EXPECT_EQ(sink->texts(), std::vector<std::string>{kRemnantNoSheetText});
    EXPECT_EQ(work(), text);
}

TEST_F(RemnantCutTest, PlaceRulesAndMCodes) {
    simulateRemnant(kRemnantProgram);
    struct Case {
        const char* program;
        int tool; // the remnant tool's M code
        int place, rule, mCode;
    };
    const Case cases[] = {
        {"G92X2500.Y1250.\nG90X1.Y1.T150\nG70X100.\nG27X-500.\nM13\nG50\n", 520, 3, 1, 520},
        {"G92X2500.Y1250.\nG90X1.Y1.T150\nG27X-500.\nM13\nG50\n", 530, 3, 1, 0},
        {"G92X2500.Y1250.\nG90X1.Y1.T150\nG27X500.\nG27Y-5.\nG50\n", 0, 5, 3, 13},
        {"G92X2500.Y1250.\nG90X1.Y1.T160\nM130\n(M13\nM13\n)\nM13(LAST)\nG50\n", 0, 7, 2, 13},
        {"G92X2500.Y1250.\nG90X1.Y1.\nM13\n", 520, 3, 2, 520}, // no tool: the remnant's code
        {"G92X2500.Y1250.\nG90X1.Y1.T150\n", 520, -1, 0, 520},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        write(ReplayState().work.workCopy, c.program);
        int mCode = -1, rule = -1;
        EXPECT_EQ(FindRemnantCutPlace(c.tool, mCode, rule), c.place);
        EXPECT_EQ(rule, c.rule);
        EXPECT_EQ(mCode, c.mCode);
    }
    // No place: the message; the dialog stays.
    RemnantCutValues& v = values();
    v = RemnantCutValues{};
    v.sheetY = 1250, v.location = 1000, v.selectedTool = 0;
    sink->clear();
    int start = 0;
    EXPECT_EQ(RemnantCutWrite(start), 0);
    EXPECT_EQ(sink->texts(), std::vector<std::string>{kRemnantNoPlaceText});
}

// ---- tab editor ---------------------------------------------------------------------------------

namespace golden = testsupport::golden;

// The tab editor's cases under golden/tab/: program.gcd simulated as a millimetre program with the
// fixture's tools, steps.txt run as the view runs them ("overlap v", "mode m", "pick <line> <x>
// <y>" a button-down on that line at a sheet point in millimetres and its button-up, "undo"), and
// expected.txt the work copy after them, "---" and the messages shown.
class TabGolden : public PatternEditTest, public ::testing::WithParamInterface<golden::Case> {};

TEST_P(TabGolden, EditedProgramMatches) {
    const golden::Case& c = GetParam();
    ASSERT_TRUE(golden::complete(c));
    simulate(golden::readFile(c.file("program.gcd")), false);
    std::vector<golden::Setting> steps;
    std::string error;
    ASSERT_TRUE(golden::readSettings(c.file("steps.txt"), steps, error)) << error;
    int mode = 0;
    for (const golden::Setting& step : steps) {
        std::istringstream words(step.value);
        if (step.key == "overlap") {
            words >> ReplayState().settings.tabRemoverTrim;
        } else if (step.key == "mode") {
            words >> mode;
            ReplayState().step.mode = mode;
            ClearTabPick();
        } else if (step.key == "pick") {
            int n = 0;
            double x = 0, y = 0;
            ASSERT_TRUE(words >> n >> x >> y) << "steps.txt line " << step.line;
            ReplayState().step.line = n;
            TabPick(mode, x / 10, y / 10);
            if (TabApply(mode))
                resimulate();
        } else if (step.key == "undo") {
            UndoWorkEdit();
            resimulate();
        } else {
            FAIL() << "steps.txt line " << step.line << ": " << step.key;
        }
    }
    std::string produced = work() + "---\n";
    for (const std::string& text : sink->texts())
        produced += text + "\n";
    EXPECT_TRUE(golden::matches(c, "expected.txt", produced));
}

INSTANTIATE_TEST_SUITE_P(
    TabEditor, TabGolden,
    ::testing::ValuesIn(golden::cases(NST_SOURCE_DIR "/replay/tests/golden/tab",
                                      {"program.gcd", "steps.txt", "expected.txt"})),
    golden::caseName);

} // namespace
