// The exported model: primitives, shapes, tools and blocks, and NcShapeLib's analysis of a part
// program.
#include "ncshape/ncshapelib.h"
#include "ncshape/tests/fixture.h"
#include "ncshape/tools/blockpicture.h"

#include <cmath>

namespace {

using nctest::tool;

struct Box {
    double xmin, ymin, xmax, ymax;
};

Box boxOf(drawPrim::Prim& p) {
    Box b{};
    p.CalcBoundingBox(b.xmin, b.ymin, b.xmax, b.ymax);
    return b;
}

void expectBox(const Box& b, double xmin, double ymin, double xmax, double ymax) {
    EXPECT_NEAR(b.xmin, xmin, 1e-9);
    EXPECT_NEAR(b.ymin, ymin, 1e-9);
    EXPECT_NEAR(b.xmax, xmax, 1e-9);
    EXPECT_NEAR(b.ymax, ymax, 1e-9);
}

// An arc of radius 1 about (0, 0) between two angles in degrees.
drawPrim::CircArc arcBetween(double from, double to) {
    const double k = 3.141592653589793 / 180;
    return drawPrim::CircArc(std::cos(from * k), std::sin(from * k), std::cos(to * k),
                             std::sin(to * k), 0, 0);
}

TEST(DrawPrim, ArcBoxesTakeTheQuadrantPointsTheyPass) {
    drawPrim::CircArc full(3, 2, 3, 2, 1, 2); // end at its start: a full turn
    expectBox(boxOf(full), -1, 0, 3, 4);
    EXPECT_DOUBLE_EQ(full.r, 2);

    drawPrim::CircArc small = arcBetween(350, 10);
    const Box b = boxOf(small);
    EXPECT_NEAR(b.xmax, 1, 1e-12); // the 0-degree point
    EXPECT_NEAR(b.ymax, std::sin(10 * 3.141592653589793 / 180), 1e-12);

    drawPrim::CircArc large = arcBetween(10, 350);
    const Box c = boxOf(large);
    expectBox(c, -1, -1, std::cos(10 * 3.141592653589793 / 180), 1); // 90, 180, 270, not 0

    // A quadrant point at an end is covered by the end itself.
    drawPrim::CircArc quarter(1, 0, 0, 1, 0, 0);
    expectBox(boxOf(quarter), 0, 0, 1, 1);

    drawPrim::Circ circle(1, 2, 0.5);
    expectBox(boxOf(circle), 0.5, 1.5, 1.5, 2.5);
    drawPrim::Line line(3, -1, -2, 4);
    expectBox(boxOf(line), -2, -1, 3, 4);
}

TEST(DrawPrim, MidPointsKindsAndClones) {
    double x, y;
    arcBetween(350, 10).GetMidPoint(x, y);
    EXPECT_NEAR(x, 1, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
    drawPrim::CircArc(0, 1, 0, 1, 0, 0).GetMidPoint(x, y); // a full turn from 90 degrees
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, -1, 1e-12);

    drawPrim::CircArc arc(1, 0, 0, 1, 0, 0);
    drawPrim::Prim* copy = arc.Clone();
    EXPECT_EQ(copy->Type(), drawPrim::ARC);
    EXPECT_DOUBLE_EQ(static_cast<drawPrim::CircArc*>(copy)->ey, 1);
    delete copy;
    EXPECT_EQ(drawPrim::Circ().Type(), drawPrim::CIRCLE);
    EXPECT_EQ(drawPrim::Line(0, 0, 1, 1).Type(), drawPrim::LINE);
}

TEST(DrawPrim, PointsAreEqualOnlyStrictlyWithinTheTolerance) {
    const drawPrim::Point p(1, 2);
    EXPECT_EQ(p.Equal(p, 0), 0);
    EXPECT_EQ(p.Equal(drawPrim::Point(1.05, 1.95), 0.1f), 1);
    EXPECT_EQ(p.Equal(drawPrim::Point(1.5, 2), 0.5f), 0);
    drawPrim::Point q;
    q.Set(3, 4);
    EXPECT_EQ(q.GetX(), 3);
    EXPECT_EQ(q.GetY(), 4);
}

TEST(Tool, DimensionsStationAndAutoIndexFlag) {
    Tool ai(12, 3.0, 0.5, 90.0, 1);
    EXPECT_EQ(ai.IsAITool(), -1);
    EXPECT_TRUE(static_cast<const Tool&>(ai).IsAITool());
    Tool fixed(13, 3.0, 0.5, 90.0, 0);
    EXPECT_EQ(fixed.IsAITool(), 0);
    EXPECT_FALSE(static_cast<const Tool&>(fixed).IsAITool());
    EXPECT_EQ(fixed.Type(), Tool::NONE);
    double d1, d2, a;
    ai.GetDimension(d1, d2, a);
    EXPECT_EQ(d1, 3.0);
    EXPECT_EQ(d2, 0.5);
    EXPECT_EQ(a, 90.0);
    ai.SetType(Tool::RE);
    ai.SetStationNo(14);
    Tool* clone = ai.Clone();
    EXPECT_EQ(clone->IsAITool(), -1); // a copy keeps the flag
    EXPECT_EQ(clone->Type(), Tool::RE);
    EXPECT_EQ(clone->StationNo(), 14);
    delete clone;
    EXPECT_EQ(Tool().Angle(), 0);
}

// ---- the analysis ---------------------------------------------------------------------------

class Analysis : public nctest::NcTest {
  protected:
    void TearDown() override {
        NcSetAfterRunHook(nullptr);
        NcTest::TearDown();
    }
    // Writes a program and its machine/tool file; its path.
    std::string write(const std::string& program, const std::string& name = "PART.GCD") {
        const std::string path = inputFile(name);
        inst.writeFile(path, program);
        inst.writeFile(NcMachineFilePath(path), machineFile());
        return path;
    }
    std::vector<GCode*> blocks(const NcShapeLib& lib) const {
        return {lib.GetGCodeList().begin(), lib.GetGCodeList().end()};
    }
};

// The entry of the line of the first record of a class (null when there is none).
BlockResult* entryOf(int cls) {
    for (int i = 0; i < gNc.store.size(); ++i)
        if (gNc.store.at(i).cls == cls)
            return &gNc.blocks.at(gNc.store.at(i).line - 1);
    return nullptr;
}

// Files one group of `prims` under the entry as if the record had drawn it.
void file(BlockResult& entry, CommandRecord& record, std::vector<DrawPrimRecord> prims) {
    DrawPrimRecord* array = NcNewPrims(static_cast<int>(prims.size()));
    std::copy(prims.begin(), prims.end(), array);
    entry.primitives = NcNewPrimNode();
    *entry.primitives = PrimNode{static_cast<int>(prims.size()), 0, 0, array, nullptr};
    if (!entry.toolState)
        entry.toolState = gNc.blocks.arena.make<ToolState>();
    entry.command = &record;
}

TEST_F(Analysis, BlocksToolsAndShapesOfAProgram) {
    tools.push_back(tool(230, 'C', "RE", 30000, 5000, 90000, 'A'));
    const std::string path = write("(PART)\nG92X100.Y50.\nG90X10.Y20.T230C15.\nX20.Y20.T101\n"
                                   "G50\n");
    NcShapeLib lib;
    ASSERT_EQ(lib.AnalyzeGCode(path.c_str()), 1);
    EXPECT_STREQ(lib.FileName(), path.substr(0, path.size() - 4).c_str());
    EXPECT_EQ(lib.metric, 1);
    const auto b = blocks(lib);
    ASSERT_EQ(b.size(), 5u);
    EXPECT_STREQ(b[0]->GetGCodesString(), "(PART)\n");
    EXPECT_EQ(b[0]->GetPatternType(), -1);
    EXPECT_EQ(b[0]->tool, nullptr);
    EXPECT_EQ(b[2]->GetPatternType(), 101);
    EXPECT_DOUBLE_EQ(b[2]->Angle(), 15.0);
    EXPECT_DOUBLE_EQ(b[2]->x, 1.0); // class 101: the record's position in centimetres
    EXPECT_DOUBLE_EQ(b[2]->y, 2.0);
    ASSERT_NE(b[2]->tool, nullptr);
    const Tool& t = *b[2]->tool;
    EXPECT_EQ(t.Type(), Tool::RE);
    EXPECT_EQ(t.StationNo(), 230);
    EXPECT_DOUBLE_EQ(t.dim1, 0.5); // dimension 1 from the second size
    EXPECT_DOUBLE_EQ(t.dim2, 3.0);
    EXPECT_DOUBLE_EQ(t.Angle(), 105.0);
    EXPECT_TRUE(t.IsAITool());
    ASSERT_EQ(b[2]->GetShapes().size(), 1u);
    const GCodePrims& shape = *b[2]->GetShapes().front();
    EXPECT_FALSE(shape.IsSelect());
    EXPECT_DOUBLE_EQ(shape.x, 1.0);
    EXPECT_EQ(shape.GetPrimList().size(), 4u);
    EXPECT_EQ(b[3]->tool->Type(), Tool::RO);
    EXPECT_FALSE(b[3]->tool->IsAITool());
    EXPECT_EQ(b[3]->IsLaserCut(), 0);
    EXPECT_EQ(lib.HasLaser(), 0);
    EXPECT_EQ(lib.LaserEnd(), 0);
}

TEST_F(Analysis, SheetSizeAndUnitComeFromTheHead) {
    head.sheet_x = 1250000; // thousandths of a millimetre: 1250 mm
    head.sheet_y = 2500000;
    NcShapeLib lib;
    ASSERT_EQ(lib.AnalyzeGCode(write("G50\n").c_str()), 1);
    EXPECT_EQ(lib.metric, 1);
    EXPECT_DOUBLE_EQ(lib.sheetWidth, 125.0); // centimetres
    EXPECT_DOUBLE_EQ(lib.sheetHeight, 250.0);
    inch();
    head.sheet_x = 48000; // thousandths of an inch
    ASSERT_EQ(lib.AnalyzeGCode(write("G50\n").c_str()), 1);
    EXPECT_EQ(lib.metric, 0);
    EXPECT_DOUBLE_EQ(lib.sheetWidth, 48.0);
}

TEST_F(Analysis, FileNamesLoseTheExtensionOfTheirFileNameOnly) {
    NcShapeLib lib;
    EXPECT_EQ(lib.FileName(), nullptr);
    const std::string dotted = inputFile("P1.GCD");
    ASSERT_EQ(lib.AnalyzeGCode(write("G50\n", "P1.GCD").c_str()), 1);
    EXPECT_EQ(std::string(lib.FileName()), dotted.substr(0, dotted.size() - 4));
    lib.Reset();
    EXPECT_EQ(lib.FileName(), nullptr);
    EXPECT_TRUE(lib.GetGCodeList().empty());
}

TEST_F(Analysis, RepositioningAndMarkBlocksKeepNoPattern) {
    NcSetAfterRunHook([] {
        // The mark draws nothing yet: give its line a group as its generator will.
        if (BlockResult* e = entryOf(70))
            file(*e, gNc.store.at(0), {DrawPrimRecord{kPrimLine, 0, 0, 1, 1, 0, 0, 0}});
    });
    NcShapeLib lib;
    ASSERT_EQ(lib.AnalyzeGCode(write("G70X10.Y10.T101\nG25X100.\nG27X50.\nG50\n").c_str()), 1);
    ASSERT_EQ(gNcKeep.afterRun != nullptr, true);
    for (GCode* b : blocks(lib)) {
        EXPECT_EQ(b->GetPatternType(), -1) << b->GetGCodesString();
        EXPECT_EQ(b->HasShape(), 0);
        EXPECT_EQ(b->tool, nullptr);
    }
}

// The record hook sees every record the loop dispatches with the groups it drew, also a record
// that gives way to a later one of its line in the filed results (the two lines of a stored list
// replayed from one line).
TEST_F(Analysis, RecordHookSeesEveryDispatchedRecordWithItsGroups) {
    struct Seen {
        int cls, line, groups, shape;
        std::int32_t x;
    };
    static std::vector<Seen> seen;
    seen.clear();
    NcSetRecordHook([](const CommandRecord& r, const ToolState& t, const PrimNode* groups) {
        int n = 0;
        for (const PrimNode* g = groups; g; g = g->next)
            ++n;
        seen.push_back({r.cls, r.line, n, t.shape, r.x});
    });
    const std::string path = write("G90X10.Y10.T101\nU1\nX20.\nX30.\nV1\nW1\nG28I5.J0K2\nG50\n");
    ASSERT_EQ(NcInterpretProgram(path), 0);
    NcSetRecordHook(nullptr);
    ASSERT_EQ(seen.size(), 6u);
    const int lines[] = {1, 3, 4, 6, 6, 7};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].line, lines[i]) << i;
        EXPECT_EQ(seen[i].shape, kShapeRO) << i;
    }
    EXPECT_EQ(seen[3].x, 2000);
    EXPECT_EQ(seen[4].x, 3000);
    EXPECT_EQ(+gNc.blocks.at(5).command->x, 3000) << "the filed result keeps the last record";
    EXPECT_EQ(seen[5].cls, 28);
    EXPECT_EQ(seen[5].groups, 2);
}

// The block hook sees each block after it ran, with its own text and line: the lines a recall
// replays before the block that recalls them, whose records they are.
TEST_F(Analysis, BlockHookSeesEachBlockAfterItRanWithItsRecords) {
    struct Seen {
        std::string text;
        int line, first, end;
        bool ran;
    };
    static std::vector<Seen> seen;
    seen.clear();
    NcSetBlockHook([](const NcBlockSeen& b) {
        std::string text(b.text);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        seen.push_back({text, b.line, b.firstRecord, gNc.store.size(), b.ran});
    });
    const std::string path = write("G90X10.Y10.T101\nU1\nX20.(A)\nX30.\nV1\nW1\nG50\n");
    ASSERT_EQ(NcInterpretProgram(path), 0);
    NcSetBlockHook(nullptr);
    std::vector<std::string> texts;
    for (const Seen& b : seen)
        texts.push_back(b.text + "@" + std::to_string(b.line));
    const std::vector<std::string> want = {
        "G90X10.Y10.T101@1", "U1@2",   "X20.(A)@3", "X30.@4", "V1@5",
        "X20.(A)@3",         "X30.@4", "W1@6",      "G50@7"};
    EXPECT_EQ(texts, want);
    ASSERT_EQ(seen.size(), want.size());
    for (const Seen& b : seen)
        EXPECT_TRUE(b.ran) << b.text;
    // Each replayed line appended its record; the recalling block's range holds both.
    EXPECT_EQ(seen[5].end - seen[5].first, 1);
    EXPECT_EQ(seen[6].end - seen[6].first, 1);
    EXPECT_EQ(seen[7].first, seen[5].first);
    EXPECT_EQ(seen[7].end, seen[6].end);
    EXPECT_EQ(gNc.store.at(seen[6].first).x, 3000);
}

TEST_F(Analysis, TinyCirclesMakeEmptyShapesAndSeparatorsSelectWhatFollows) {
    tools.push_back(tool(110, 'A', "RO", 20)); // radius 1 unit
    NcSetAfterRunHook([] {
        // A separator first, as the special-tool check pass leaves it.
        BlockResult& e = gNc.blocks.at(1);
        PrimNode* separator = NcNewPrimNode();
        separator->next = e.primitives;
        e.primitives = separator;
    });
    NcShapeLib lib;
    ASSERT_EQ(lib.AnalyzeGCode(write("X1.Y1.T110\nX2.Y2.T101\nG50\n").c_str()), 1);
    const auto b = blocks(lib);
    ASSERT_EQ(b[0]->GetShapes().size(), 1u);
    EXPECT_TRUE(b[0]->GetShapes().front()->GetPrimList().empty());
    EXPECT_EQ(b[0]->HasShape(), 1);
    ASSERT_EQ(b[1]->GetShapes().size(), 1u);
    EXPECT_TRUE(b[1]->GetShapes().front()->IsSelect());
}

TEST_F(Analysis, LaserCutsAndTheLaserEnd) {
    // A one-block laser cut, then the same with a punch hit after it.
    NcShapeLib lib;
    ASSERT_EQ(lib.AnalyzeGCode(write("M100\nG01X10.F100\nM101\nG50\n").c_str()), 1);
    EXPECT_EQ(lib.HasLaser(), 1);
    EXPECT_EQ(lib.LaserEnd(), 1);
    ASSERT_EQ(lib.AnalyzeGCode(write("M100\nG01X10.F100\nM101\nX20.Y20.T101\nG50\n").c_str()), 1);
    EXPECT_EQ(lib.HasLaser(), 1);
    EXPECT_EQ(lib.LaserEnd(), 0); // the last block with a shape is a punch hit
}

// A line or arc run with the beam off (M104 on an FS controller) keeps its shape, and says so:
// it is a move, not a cut.
TEST_F(Analysis, LinesAndArcsWithTheBeamOffAreMarked) {
    std::memcpy(machine.model, "FS3015\0\0", 8);
    std::memset(machine.controller, 0, 8);
    std::memcpy(machine.controller, "FS", 2);
    NcShapeLib lib;
    ASSERT_EQ(lib.AnalyzeGCode(write("E1\nM100\nG01X10.\nM104\nG01X20.\nG03X30.R5.\nM103\n"
                                     "G02X40.R5.\nG01X50.\nM101\nG50\n",
                                     "PART.LCD")
                                   .c_str()),
              1);
    const auto b = blocks(lib);
    ASSERT_EQ(b.size(), 11u);
    const struct {
        int block; // 0-based
        bool beamOff;
    } rows[] = {{2, false}, {4, true}, {5, true}, {7, false}, {8, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(b[row.block]->GetGCodesString());
        EXPECT_EQ(b[row.block]->IsLaserCut(), 1);
        EXPECT_EQ(b[row.block]->beamOff, row.beamOff);
    }
    EXPECT_FALSE(b[3]->beamOff); // M104 itself has no shape
}

TEST_F(Analysis, FailuresShowTheirTextAndKeepThePreviousResult) {
    NcShapeLib lib;
    const std::string good = write("X1.Y1.T101\nG50\n", "GOOD.GCD");
    ASSERT_EQ(lib.AnalyzeGCode(good.c_str()), 1);
    const std::string name = lib.FileName();

    // An interpreter error: its text.
    sink.clear();
    EXPECT_EQ(lib.AnalyzeGCode(write("X1.Y1.T101\nW5\n", "BAD.GCD").c_str()), 0);
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_NE(sink.texts()[0].find("(188) \n"), std::string::npos) << sink.texts()[0];
    EXPECT_EQ(sink.records()[0].message.caption, "NcShapeLib");
    EXPECT_EQ(lib.FileName(), name);
    EXPECT_EQ(lib.GetGCodeList().size(), 2u);

    // A failure without an error text (no machine/tool file): the general text, not the last
    // analysis' error.
    sink.clear();
    const std::string lonely = inputFile("LONELY.GCD");
    inst.writeFile(lonely, "G50\n");
    EXPECT_EQ(lib.AnalyzeGCode(lonely.c_str()), 0);
    ASSERT_FALSE(sink.texts().empty());
    EXPECT_EQ(sink.texts().back(),
              "Fail to convert gcode to drawing primitives\nPosible error in gcd/gmt files.");
    EXPECT_EQ(lib.FileName(), name);

    // A primitive of an unknown type: its message, and the previous blocks and name stay.
    NcSetAfterRunHook([] {
        file(gNc.blocks.at(0), gNc.store.at(0), {DrawPrimRecord{7, 0, 0, 0, 0, 0, 0, 0}});
    });
    sink.clear();
    EXPECT_EQ(lib.AnalyzeGCode(write("X5.Y5.T101\nX6.\nX7.\nG50\n", "ODD.GCD").c_str()), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Invalid drawing primitive"});
    EXPECT_EQ(lib.FileName(), name);
    EXPECT_EQ(lib.GetGCodeList().size(), 2u);
    EXPECT_EQ(gNc.blocks.count(), 0); // the interpreter's buffers are freed in every case
    EXPECT_EQ(gNc.store.size(), 0);
}

TEST_F(Analysis, AThousandAnalysesLeaveNothingBehind) {
    // Under the sanitizers a leak of any run fails the test program.
    const std::string good = write("X1.Y1.T305\nX2.Y2.T101\nX3.\nG50\n", "GOOD.GCD");
    const std::string bad = write("X1.Y1.T101\nX2.\nW5\n", "BAD.GCD");
    NcShapeLib lib;
    lib.CheckSpTool();
    lib.Simplify();
    int succeeded = 0;
    for (int i = 0; i < 1000; ++i)
        succeeded += lib.AnalyzeGCode((i % 2 ? bad : good).c_str());
    EXPECT_EQ(succeeded, 500);
    EXPECT_EQ(lib.GetGCodeList().size(), 4u);
    EXPECT_EQ(gNcKeep.checkSpTool, 1);
    lib.Reset();
    EXPECT_EQ(gNcKeep.checkSpTool, 0);
    EXPECT_EQ(gNcKeep.simplify, 1); // never switched off
}

// The review picture paints each primitive kind, a selected shape in red: a mapping of 10 pixels
// per centimetre with the world origin at device (0, 100), y upwards.
TEST_F(Analysis, ThePicturePaintsEveryPrimitiveKind) {
    tools.push_back(tool(304, 'C', "OB", 20000, 8000));
    NcSetAfterRunHook([] {
        // The first hit's group marked as a check outline: a separator before it.
        PrimNode* separator = NcNewPrimNode();
        separator->next = gNc.blocks.at(0).primitives;
        gNc.blocks.at(0).primitives = separator;
    });
    NcShapeLib lib;
    ASSERT_EQ(lib.AnalyzeGCode(write("X1.Y1.T101\nX5.Y5.T304\nG50\n").c_str()), 1);
    // The round hit: centre 0.1 cm, radius 0.15; the obround 2 x 0.8 cm about 0.5 cm.
    double xmin, ymin, xmax, ymax;
    ASSERT_TRUE(NcBlocksBox(lib, xmin, ymin, xmax, ymax));
    EXPECT_NEAR(xmin, -0.5, 1e-9);
    EXPECT_NEAR(ymin, -0.05, 1e-9);
    EXPECT_NEAR(xmax, 1.5, 1e-9);
    EXPECT_NEAR(ymax, 0.9, 1e-9);
    draw::Recorder dc;
    draw::Mapping map;
    map.set(10, 0, 0, 0, 100);
    NcPaintBlocks(lib, dc, map);
    EXPECT_EQ(dc.calls(),
              (std::vector<std::string>{"brush null", "pen #dc0000 0 solid",
                                        "ellipse -0.5 97.5 2.5 100.5", "pen #0000a0 0 solid",
                                        "move 11 91", "line -1 91", "arc -1 95 4 90 180",
                                        "move -1 99", "line 11 99", "arc 11 95 4 -90 180"}));
}

} // namespace
