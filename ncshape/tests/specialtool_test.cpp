// Special tools: which outline file a special tool is drawn from, how the outline is converted and
// placed, the closed-outline test of the check shape "SS", the extent lookup and the check pass.
#include "ncshape/tests/fixture.h"

#include "ncshape/ncshapelib.h"
#include "testsupport/fixtures/spofiles.h"

#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

using fixtures::spoArc;
using fixtures::spoBytes;
using fixtures::spoCircle;
using fixtures::spoLine;
using nctest::groupText;
using nctest::tool;

// A special tool: shape "SP", its name and M code.
_tools specialTool(int number, const char* name, const char* mCode = "506", int angle = 0) {
    _tools t = tool(number, 'B', "SP", 0, 0, angle);
    std::memcpy(t.sp_name, name, std::strlen(name));
    std::memcpy(t.numeric, mCode, 3);
    return t;
}

class SpecialTool : public nctest::NcTest {
  protected:
    void SetUp() override {
        NcTest::SetUp();
        tools.push_back(specialTool(201, "STAR"));
    }

    static std::string perm(const std::string& name) { return "C:\\KTV9R\\PERM\\" + name; }
    static std::string spt(const std::string& name) { return "C:\\KTV9R\\SPT\\" + name; }

    // Runs a one-hit program of tool 201 at X100. Y50. and returns the groups of its line.
    std::vector<std::string> hitGroups() {
        EXPECT_EQ(run("X100.Y50.T201\n", "PART.GCD", true), 0);
        std::vector<std::string> out;
        for (const PrimNode* n = gNc.blocks.at(0).primitives; n; n = n->next)
            out.push_back(groupText(*n));
        return out;
    }

    // A run of comment lines whose buffer the test then fills (the run's storage is ready).
    void prepare() { ASSERT_EQ(run("(A)\n(B)\n"), 0); }
    void setOutline(const std::vector<NsDrawPrimRecord>& records) {
        NsSpoFile& o = gNc.exec.special.outline;
        o = NsSpoFile{};
        o.count = static_cast<std::int16_t>(records.size());
        for (std::size_t i = 0; i < records.size(); ++i)
            o.records[i] = records[i];
    }
    const NsDrawPrimRecord& outline(int i) const { return gNc.exec.special.outline.records[i]; }
};

// ---- the outline file ------------------------------------------------------------------------

TEST_F(SpecialTool, TheSptFileOnTheProgramsDriveWinsThenTheSpoThenTheDefaultOutline) {
    inst.writeFile(spt("STAR.SPT"), spoBytes({spoLine(0, 0, 10000, 0)}));
    inst.writeFile(perm("STAR.SPO"), spoBytes({spoLine(0, 0, 0, 10000)}));
    inst.writeFile(perm("default.spo"), spoBytes({spoLine(0, 0, -10000, 0)}));
    // Hit at 10000, 5000 (0.01 mm); 10000 ten-thousandths of an inch are 2540 units.
    EXPECT_EQ(hitGroups(), std::vector<std::string>{"ref 10000,5000: L 10000,5000-12540,5000"});
    std::filesystem::remove(inst.host(spt("STAR.SPT")));
    EXPECT_EQ(hitGroups(), std::vector<std::string>{"ref 10000,5000: L 10000,5000-10000,7540"});
    std::filesystem::remove(inst.host(perm("STAR.SPO")));
    EXPECT_EQ(hitGroups(), std::vector<std::string>{"ref 10000,5000: L 10000,5000-7460,5000"});
    EXPECT_TRUE(sink.texts().empty());

    // Neither file: the message with the default path, and a group without primitives.
    std::filesystem::remove(inst.host(perm("default.spo")));
    EXPECT_EQ(hitGroups(), std::vector<std::string>{"ref 10000,5000:"});
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Error open special tool file  " + perm("default.spo")});
}

// A name that is not a plain file name never becomes part of a path: the default outline.
TEST_F(SpecialTool, ANameWithAFolderOrDotsIsNotLookedFor) {
    tools.back() = specialTool(201, "..\\X");
    inst.writeFile("C:\\KTV9R\\X.SPO", spoBytes({spoLine(0, 0, 0, 10000)}));
    inst.writeFile(perm("default.spo"), spoBytes({spoLine(0, 0, -10000, 0)}));
    EXPECT_EQ(hitGroups(), std::vector<std::string>{"ref 10000,5000: L 10000,5000-7460,5000"});
    for (const char* name : {"A\\B", "A/B", "C:X", "..", "A..B", ""})
        EXPECT_FALSE(NcIsPlainToolName(name)) << name;
    EXPECT_TRUE(NcIsPlainToolName("STAR-2.A"));
}

TEST_F(SpecialTool, ThePermanentFolderDropsTheSettingsFileNamePart) {
    struct Case {
        const char* setting;
        const char* folder;
    } cases[] = {{"D:\\X\\PERM\\", "D:\\X\\PERM\\"},
                 {"\\X\\PERM\\", "C:\\X\\PERM\\"},
                 {"C:\\X\\PERM", "C:\\X\\"},
                 {"E:", "E:"}};
    for (const Case& c : cases) {
        inst.setMachine("File Path", "KTV9R_PERM", c.setting);
        EXPECT_EQ(NcSpoPermFolder(), c.folder) << c.setting;
    }
}

TEST_F(SpecialTool, BrokenAndOverfullFilesDrawNothing) {
    std::vector<NsDrawPrimRecord> many(513, spoLine(0, 0, 1, 1));
    struct Case {
        const char* what;
        std::string bytes;
        std::string console;
        std::vector<std::string> boxes;
    } cases[] = {
        {"513 records",
         spoBytes(many),
         // once by the outline generator, once by the hit
         "error:  TOO MANY DRAW PRIMS indicated\nerror:  TOO MANY DRAW PRIMS indicated\n",
         {}},
        {"negative count", spoBytes({spoLine(0, 0, 1, 1)}, -3), "", {"Internal Error - 73"}},
        {"unknown type",
         spoBytes({spoLine(0, 0, 1, 1, 7)}),
         "error:Illegal Draw Prim type\n",
         {"Error:Invalid Draw Prim type\n"}},
    };
    for (const Case& c : cases) {
        sink.clear();
        inst.writeFile(perm("STAR.SPO"), c.bytes);
        testing::internal::CaptureStdout();
        const std::vector<std::string> groups = hitGroups();
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(console, c.console) << c.what;
        EXPECT_EQ(sink.texts(), c.boxes) << c.what;
        for (const std::string& g : groups)
            EXPECT_EQ(g.find(" L "), std::string::npos) << c.what << g;
    }
}

// Units and turns: 101/102 from ten-thousandths of an inch, then the mounting angle; lines and
// arcs of types 1 and 2 are already in length units. Arcs whose chord is tiny become lines.
TEST_F(SpecialTool, RecordsAreConvertedAndTurnedByTheMountingAngle) {
    struct Case {
        const char* what;
        bool inch;
        int angle; // thousandths of a degree
        NsDrawPrimRecord record;
        const char* group;
    } cases[] = {
        {"metric 101", false, 0, spoLine(0, 0, 10000, 0),
         "ref 10000,5000: L 10000,5000-12540,5000"},
        {"inch 101", true, 0, spoLine(0, 0, 10000, 0),
         "ref 100000,50000: L 100000,50000-101000,50000"},
        {"turned 90", false, 90000, spoLine(0, 0, 10000, 0),
         "ref 10000,5000: L 10000,5000-10000,7540"},
        {"arc turned", false, 90000, spoArc(0, 0, 1000, 0, 0, 1000, 2),
         "ref 10000,5000: A 10000,5000 from 10000,6000 to 9000,5000 r1000"},
        {"102 converted", false, 0, spoArc(10000, 0, 10000, 0, 0, 10000),
         "ref 10000,5000: A 12540,5000 from 15080,5000 to 12540,7540 r10000"},
        {"chord 1, radius 50", false, 0, spoArc(0, 0, 50, 0, 50, 1, 2),
         "ref 10000,5000: L 10050,5000-10050,5001"},
        {"start equals end", false, 0, spoArc(0, 0, 50, 0, 50, 0, 2),
         "ref 10000,5000: L 10050,5000-10050,5000"},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.inch)
            inch();
        tools.back() = specialTool(201, "STAR", "506", c.angle);
        inst.writeFile(perm("STAR.SPO"), spoBytes({c.record}));
        EXPECT_EQ(hitGroups(), std::vector<std::string>{c.group}) << c.what;
    }
    EXPECT_TRUE(sink.texts().empty());
}

// ---- the closed-outline test -------------------------------------------------------------------

TEST_F(SpecialTool, AFullCircleAroundTheOutlineDrawsTheRectangle) {
    prepare();
    setOutline(
        {spoCircle(0, 0, 1000, 2), spoLine(0, -500, 0, 500, 1), spoLine(-500, 0, 500, 0, 1)});
    EXPECT_EQ(FindOutlineChain(), 2);
    EXPECT_EQ(NcCheckOutlineHit(0, 0, 0), 0);
    // Off the centre it is an ordinary contour, and the crossing lines are no chain.
    setOutline(
        {spoCircle(10, 0, 1000, 2), spoLine(0, -500, 0, 500, 1), spoLine(-500, 0, 500, 0, 1)});
    EXPECT_EQ(FindOutlineChain(), 0);
}

TEST_F(SpecialTool, AClosedChainIsFoundOnceAndDuplicatesCountOnce) {
    prepare();
    const std::vector<NsDrawPrimRecord> square = {
        spoLine(0, 0, 100, 0, 1), spoLine(100, 0, 100, 100, 1), spoLine(100, 100, 0, 100, 1),
        spoLine(0, 100, 0, 0, 1)};
    setOutline(square);
    EXPECT_EQ(FindOutlineChain(), 1);
    EXPECT_EQ(gNc.exec.special.chainCount, 4);
    std::vector<NsDrawPrimRecord> twice = square;
    twice.insert(twice.begin() + 2, square[1]);
    setOutline(twice);
    EXPECT_EQ(FindOutlineChain(), 1);
    EXPECT_EQ(gNc.exec.special.chainCount, 4);
    // A branch (a fifth line from a corner) is no single chain; nor are two records.
    std::vector<NsDrawPrimRecord> branch = square;
    branch.push_back(spoLine(100, 100, 200, 200, 1));
    setOutline(branch);
    EXPECT_EQ(FindOutlineChain(), 0);
    setOutline({square[0], square[1]});
    EXPECT_EQ(FindOutlineChain(), 0);
    // A missing side leaves the chain short of the outline's extent.
    setOutline({square[0], square[1], spoLine(100, 100, 50, 100, 1), spoLine(0, 50, 0, 0, 1)});
    EXPECT_EQ(FindOutlineChain(), 0);
}

// Chained at its end, a line is reversed and an arc keeps its direction with its end snapped to
// the chain; chained at its start, the start snaps.
TEST_F(SpecialTool, RecordsChainedAtTheirEndAreReversedOrSnapped) {
    prepare();
    setOutline({spoLine(0, 100, 101, 100, 1),      // ends 1 unit right of the arc's end
                spoArc(100, 50, 0, -50, 0, 50, 2), // (100,0) to (100,100), counter-clockwise
                spoLine(0, 0, 101, 1, 1),          // chained at its end (101,1) ~ (100,0)
                spoLine(0, 0, 0, 99, 1)});         // chained at its start, closing at (0,100)
    ASSERT_EQ(FindOutlineChain(), 1);
    EXPECT_EQ(gNc.exec.special.chainCount, 4);
    const NsDrawPrimRecord& arc = outline(1);
    EXPECT_EQ(arc.type, 2);
    EXPECT_EQ(std::vector<int>({arc.c, arc.d}), std::vector<int>({0, -50})); // start kept
    EXPECT_EQ(std::vector<int>({arc.e, arc.f}), std::vector<int>({1, 50}));  // end at (101,100)
    const NsDrawPrimRecord& reversed = outline(2);
    EXPECT_EQ(std::vector<int>({reversed.a, reversed.b, reversed.c, reversed.d}),
              std::vector<int>({100, 0, 0, 0}));
    const NsDrawPrimRecord& closing = outline(3);
    EXPECT_EQ(std::vector<int>({closing.a, closing.b, closing.c, closing.d}),
              std::vector<int>({0, 0, 0, 99}));
    // Emitted in chain order at the hit.
    ASSERT_EQ(EmitOutlineChain(1000, 2000, 0), 1);
    const PrimNode* node = gNc.blocks.currentNodes;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(groupText(*node),
              "ref 1000,2000: L 1000,2100-1101,2100 A 1100,2050 from 1100,2000 to "
              "1101,2100 r50 L 1100,2000-1000,2000 L 1000,2000-1000,2099");
}

// ---- the extent lookup -----------------------------------------------------------------------

TEST(SpecialToolArcBox, AnArcAddsTheExtremesOfTheAxesItCrosses) {
    struct Case {
        double from, to;      // degrees
        const char* extremes; // T top, L left, B bottom, R right
    } cases[] = {{200, 20, "BR"},  {300, 200, "RTL"}, {10, 100, "T"},   {80, 100, "T"},
                 {350, 10, "R"},   {100, 80, "LBR"},  {60, 30, "TLBR"}, {270, 10, "R"},
                 {45, 45, "TLBR"}, {45, 45.00001, ""}};
    const double r = 1000, cx = 50, cy = -20;
    for (const Case& c : cases) {
        const double a = c.from * std::numbers::pi / 180, b = c.to * std::numbers::pi / 180;
        const double sx = cx + r * std::cos(a), sy = cy + r * std::sin(a);
        const double ex = cx + r * std::cos(b), ey = cy + r * std::sin(b);
        double box[4] = {-99999, -99999, 99999, 99999};
        NcArcBox(cx, cy, sx, sy, ex, ey, box);
        double want[4] = {std::max(sx, ex), std::max(sy, ey), std::min(sx, ex), std::min(sy, ey)};
        for (const char* e = c.extremes; *e; ++e) {
            if (*e == 'T')
                want[1] = cy + r;
            if (*e == 'L')
                want[2] = cx - r;
            if (*e == 'B')
                want[3] = cy - r;
            if (*e == 'R')
                want[0] = cx + r;
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(box[i], want[i], 1e-6) << c.from << " to " << c.to << " side " << i;
    }
}

TEST_F(SpecialTool, TheExtentIsTheBoxOfTheOutlineInLengthUnits) {
    struct Case {
        const char* what;
        std::vector<_tools> tools;
        const char* gsp; // nullptr: no .GSP
        bool inch;
        int result;
        std::vector<int> extent; // xMax, yMax, xMin, yMin
    } cases[] = {
        {"M code 506", {specialTool(201, "STAR")}, nullptr, false, 0, {2540, 2540, -2540, 0}},
        {"M code 509, inch",
         {specialTool(201, "STAR", "509")},
         nullptr,
         true,
         0,
         {1000, 1000, -1000, 0}},
        {"M code 505", {specialTool(201, "STAR", "505")}, nullptr, false, -1, {}},
        {"M code 510", {specialTool(201, "STAR", "510")}, nullptr, false, -1, {}},
        {"another station", {specialTool(202, "STAR")}, nullptr, false, -1, {}},
        {"the .GSP names it",
         {specialTool(201, "NOFILE")},
         "1.00\n001\n201*STAR\n",
         false,
         0,
         {2540, 2540, -2540, 0}},
        {"the .GSP lacks it", {specialTool(201, "STAR")}, "1.00\n001\n202*STAR\n", false, -1, {}},
        {"a path from the .GSP",
         {specialTool(201, "STAR")},
         "1.00\n001\n201*..\\STAR\n",
         false,
         -1,
         {}},
        {"no outline file", {specialTool(201, "NOFILE")}, nullptr, false, -1, {}},
    };
    // A half circle of radius 1 inch above a line.
    inst.writeFile(perm("STAR.SPO"),
                   spoBytes({spoArc(0, 0, 10000, 0, -10000, 0), spoLine(-10000, 0, 10000, 0)}));
    inst.writeFile("C:\\KTV9R\\STAR.SPO", spoBytes({spoLine(0, 0, 1, 1)}));
    const std::string gmt = inputFile("PART.GMT");
    for (const Case& c : cases) {
        head.unit = c.inch ? 'E' : 'M';
        tools = c.tools;
        inst.writeFile(gmt, machineFile());
        std::filesystem::remove(inst.host(inputFile("PART.GSP")));
        if (c.gsp)
            inst.writeFile(inputFile("PART.GSP"), c.gsp);
        int xMax = 1, yMax = 1, xMin = 1, yMin = 1;
        EXPECT_EQ(NcSpToolExtent(201, gmt, &xMax, &yMax, &xMin, &yMin), c.result) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(std::vector<int>({xMax, yMax, xMin, yMin}), c.extent) << c.what;
        }
    }
}

TEST_F(SpecialTool, TheExtentLookupReportsItsFailures) {
    const std::string gmt = inputFile("PART.GMT");
    struct Case {
        const char* what;
        std::string gmtBytes; // empty: no file
        std::string spo;
        std::string console;
        std::string message;
    } cases[] = {
        {"no tool file", "", "", "", "open error \n" + gmt},
        {"short head", "abc", "", "", "read error (HEADER_DS_SIZE)\n" + gmt},
        {"513 records", "*", spoBytes(std::vector<NsDrawPrimRecord>(513, spoLine(0, 0, 1, 1))),
         "error:  TOO MANY DRAW PRIMS indicated\n", ""},
        {"negative count", "*", spoBytes({spoLine(0, 0, 1, 1)}, -1), "", "FatalError( 73 )"},
    };
    for (const Case& c : cases) {
        sink.clear();
        std::filesystem::remove(inst.host(gmt));
        if (!c.gmtBytes.empty())
            inst.writeFile(gmt, c.gmtBytes == "*" ? machineFile() : c.gmtBytes);
        inst.writeFile(perm("STAR.SPO"), c.spo);
        int v[4];
        testing::internal::CaptureStdout();
        EXPECT_EQ(NcSpToolExtent(201, gmt, &v[0], &v[1], &v[2], &v[3]), -1) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console) << c.what;
        EXPECT_EQ(sink.texts(), c.message.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.message})
            << c.what;
    }
}

// ---- the check pass ------------------------------------------------------------------------

// With CheckSpTool a special-tool hit gives its own outline, a separator, then "SS" at the centre
// of the outline along the tool angle; the model marks the check outline selected.
TEST_F(SpecialTool, TheCheckPassAddsTheCentredCheckOutlineAfterASeparator) {
    // A square from (0,0) to (2,2) inches: centre 2540 units right of the tool centre.
    inst.writeFile(perm("STAR.SPO"),
                   spoBytes({spoLine(0, 0, 20000, 0), spoLine(20000, 0, 20000, 20000),
                             spoLine(20000, 20000, 0, 20000), spoLine(0, 20000, 0, 0)}));
    tools.back() = specialTool(201, "STAR", "507", 90000);
    EXPECT_EQ(hitGroups().size(), 1u); // the switch is off
    gNcKeep.checkSpTool = 1;
    const std::vector<std::string> groups = hitGroups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], "ref 10000,5000: L 10000,5000-10000,10080 L 10000,10080-4920,10080 "
                         "L 4920,10080-4920,5000 L 4920,5000-10000,5000");
    EXPECT_EQ(groups[1], "ref 0,0:");
    // Moved 2540 along 90 degrees; the chain in tool coordinates.
    EXPECT_EQ(groups[2], "ref 10000,7540: L 10000,7540-15080,7540 L 15080,7540-15080,12620 "
                         "L 15080,12620-10000,12620 L 10000,12620-10000,7540");

    NcShapeLib lib;
    lib.CheckSpTool();
    ASSERT_EQ(lib.AnalyzeGCode(inputFile("PART.GCD").c_str()), 1);
    const GCode* block = lib.GetGCodeList().front();
    ASSERT_EQ(block->GetShapes().size(), 2u);
    EXPECT_FALSE(block->GetShapes().front()->IsSelect());
    EXPECT_TRUE(block->GetShapes().back()->IsSelect());
    EXPECT_EQ(block->tool->Type(), Tool::SP);
    lib.Reset();
    ASSERT_EQ(lib.AnalyzeGCode(inputFile("PART.GCD").c_str()), 1);
    EXPECT_EQ(lib.GetGCodeList().front()->GetShapes().size(), 1u);
    EXPECT_TRUE(sink.texts().empty());
}

// Without an extent the check outline stays at the hit, as the rectangle of the tool's sizes.
TEST_F(SpecialTool, TheCheckPassWithoutAnExtentDrawsAtTheHit) {
    inst.writeFile(perm("STAR.SPO"), spoBytes({spoLine(0, 0, 20000, 0)}));
    tools.back() = specialTool(201, "STAR", "505");
    gNcKeep.checkSpTool = 1;
    const std::vector<std::string> groups = hitGroups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[1], "ref 0,0:");
    EXPECT_EQ(groups[2], "ref 10000,5000: L 10000,5000-10000,5000 L 10000,5000-10000,5000 "
                         "L 10000,5000-10000,5000 L 10000,5000-10000,5000");
}

} // namespace
