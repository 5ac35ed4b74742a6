// Tests of the block words and positioning handlers: G90/G91, G16, G70/G74, G72, G92, G93,
// G05, G25/G27, the auto-index tool check and the three scanners.
#include "ncshape/tests/fixture.h"

#include <sstream>

using nctest::NcTest;

namespace {

// Flattens the words into one string, so that a single EXPECT_EQ compares them together and a
// failure prints both sets with their names. A field that is not written here is not compared, so
// a new word has to be added to the list. Floats go out with the stream's default six significant
// digits, which hides smaller rounding differences.
std::string describe(const PatternWords& p) {
    std::ostringstream out;
    out << "first " << p.first << " second " << p.second << " count " << p.count << " kCount "
        << p.kCount << " pCount " << p.pCount << " endDistance " << p.endDistance << " radius "
        << p.radius << " spacing " << p.spacing << " length " << p.length << " startAngle "
        << p.startAngle << " angle " << p.angle << " yLength " << p.yLength << " acrossWidth "
        << p.acrossWidth << " kSeen " << p.kSeen << " arcAngle " << p.arcAngle << " toolWidth "
        << p.toolWidth << " angleStep " << p.angleStep << " pitch " << p.pitch << " gridAngle "
        << p.gridAngle << " toolX " << p.toolX << " toolY " << p.toolY << " sp " << p.spX << ","
        << p.spY;
    return out.str();
}

class NcPositionTest : public NcTest {
  protected:
    // A run's state to scan in: nothing recorded, the block given with the cursor on its G word.
    void scanState(const char* block, int cursor = 2) {
        // The short program gives the scanners a sheet reference and tool 101 as the current tool.
        // ASSERT_EQ needs a void function and leaves only this helper, not the test that called
        // it.
        ASSERT_EQ(run("G92X0.Y0.\nT101\n"), 0);
        // The T block has left a record of its own. Without this the tests that expect an empty
        // store, or read its last record, would see that one.
        gNc.store.clear();
        gNc.error = false;
        gNc.block = block;
        // The index is that of the last digit of the G number: 2 for G28, 3 for G126. Three-digit
        // codes therefore have to pass 3.
        gNc.cursor = cursor;
        // An arbitrary number that the list call test looks for again as the caller's line.
        gNc.lineNo = 9;
    }
};

// Each program runs between a T101 block and a G50. The expected coordinates are in hundredths:
// with the local origin at X50. Y20., G90X10.Y10. gives 6000 and 3000.
TEST_F(NcPositionTest, PositionsAndTheirRecords) {
    struct Case {
        const char* name;
        const char* program;
        std::vector<std::string> records; // "cls x y"
    };
    // Blocks that only shift an origin or move silently (G92, G93, G72) show up through the next
    // record. After G93X50., G91 and G93X5.Y5. the origin is at 55, so X1. lands on 5600. After
    // G92X300.Y200. the old origin of 50 is gone, so X10. gives 1000, while Y stays at the 200 of
    // the reference.
    const Case cases[] = {
        {"G90 alone", "G90\n", {}},
        {"G90 from the local origin", "G93X50.Y20.\nG90X10.Y10.\n", {"101 6000 3000"}},
        {"G91 and X blocks from the current position",
         "G90X10.\nG91X5.\nX5.Y1.\nG90X1.\n",
         {"101 1000 0", "101 1500 0", "101 2000 100", "101 100 100"}},
        {"G91 inside an X block", "X10.G91Y5.Y5.\n", {"101 1000 1000"}},
        {"G70 with a nested G90", "G70 G90 X100. Y50.\n", {"70 10000 5000"}},
        {"G70 without X or Y", "G90X10.Y10.\nG70\n", {"101 1000 1000", "70 1000 1000"}},
        {"G74 incremental", "G90X10.\nG91\nG74X5.\n", {"101 1000 0", "74 1500 0"}},
        {"G72 moves without a record",
         "G72X10.Y10.G90X20.\nX1.\nG90X30.\n",
         {"101 100 1000", "101 3000 1000"}},
        {"G92 sets the sheet reference and clears the origin",
         "G93X50.\nG92X300.Y200.\nG90X10.\n",
         {"101 1000 20000"}},
        {"G93 incremental", "G93X50.\nG91\nG93X5.Y5.\nG90X1.\n", {"101 5600 500"}},
        {"G93 through a nested G90", "G93 G90 X20.\nG90X1.\n", {"101 2100 0"}},
        {"G25 and G27",
         "G90X10.Y5.\nG25X100.(X99.)Y7.\nG27\n",
         {"101 1000 500", "25 1000 500", "27 1000 500"}},
        {"G16 offset clamp", "G16X10.Y10.\n", {"16 1000 1000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(std::string("T101\n") + c.program + "G50\n"), 0);
        std::vector<std::string> got;
        // Starts at 1 because record 0 belongs to the T101 block; the end records of class 50 are
        // left out too.
        for (int i = 1; i < count(); ++i)
            if (rec(i).cls != 50)
                got.push_back(std::to_string(rec(i).cls) + " " + std::to_string(rec(i).x) + " " +
                              std::to_string(rec(i).y));
        EXPECT_EQ(got, c.records);
    }
    // G25 carries its X word without the origin; G27 without one carries 0.
    ASSERT_EQ(run("T101\nG93X50.\nG25X100.\nG27\nG50\n"), 0);
    // The G93 block appends nothing, so G25 is record 1. With the origin added its X would be
    // 15000.
    EXPECT_EQ(+paramsOf<RepositionParams>(rec(1)).x, 10000);
    EXPECT_EQ(+paramsOf<RepositionParams>(rec(2)).x, 0);
}

// The expected index is 0 for a tool that does not turn, 1 when the block brings its own C word,
// and 2 when an auto-index tool is recorded without one.
TEST_F(NcPositionTest, CAngleOnlyForAutoIndexTools) {
    struct Case {
        const char* program;
        int error;
        int index;  // of the last position record
        int cAngle; // 0.01 degree
    };
    const Case cases[] = {
        {"G90X10.T12C45.\n", 0, 1, 4500},
        {"G90X10.T12C45.\nG90X20.T12\n", 0, 2, 0}, // a T word without C: the angle is 0
        {"G90X10.T12C45.\nG90X20.\n", 0, 2, 4500}, // carried over
        {"G90X10.T12C45.\nG90X20.T305\n", 0, 2, 0},
        {"G90X10.T101\nG90X10.C45.\n", 324, 0, 0},
        {"G90X10.T101C45.\n", 324, 0, 0},
        {"G70X10.T12C30.\n", 0, 1, 3000},
        {"T12\nC30.\n", 0, 2, 0}, // a C block without coordinates records nothing
        {"T12\nC30.X5.\n", 0, 1, 3000},
        {"T101\nC30.X5.\n", 324, 0, 0},
        {"T12C-45.\n", 0, 1, -4500},
        {"T101C45.\n", 324, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // Error 324 ends the run with -1. Such a case has no position record to look at, so the
        // loop goes on to the next one.
        EXPECT_EQ(run(std::string(c.program) + "G50\n"), c.error ? -1 : 0);
        EXPECT_EQ(errorNo(), c.error);
        if (c.error)
            continue;
        // A run that succeeds closes with two end records, one for G50 and one for the end of the
        // file, so the last record before them is at count() - 3. In the case whose C block
        // records nothing, this is the record of the T block itself.
        const CommandRecord& r = rec(count() - 3);
        EXPECT_EQ(+r.index, c.index);
        EXPECT_EQ(+r.cAngle, c.cAngle);
    }
    // A C block's record keeps the class of the block before it.
    ASSERT_EQ(run("G70X1.T12\nC30.X5.\nG50\n"), 0);
    // G70X1.T12 makes one record, number 0, so record 1 is that of the C block.
    EXPECT_EQ(+rec(1).cls, 70);
    EXPECT_EQ(+rec(1).x, 500);
}

TEST_F(NcPositionTest, ClampBlocks) {
    const char program[] = "T101\n"
                           "G05I100.J500.\n" // passed over: not even scanned
                           "G05I100.J500.\n"
                           "G92X0.Y0.\n"
                           "G05X200.Y600.\n" // after G92 without K: warning 183
                           "G05I1.J2.K3\n"
                           "G50\n";
    // Warning 183 is stored in the clamp block's own record and does not stop the run, hence the
    // result of 0.
    ASSERT_EQ(run(program), 0);
    const std::vector<std::string> expected = {
        "cls=102 skip=0 x=0 y=0 tool=101 index=0 cAngle=0 errorNo=0 line=1 storedLine=0",
        "cls=5 skip=0 x=0 y=0 tool=101 index=0 cAngle=0 errorNo=0 line=3 storedLine=0 "
        "firstX=10000 secondX=50000",
        "cls=5 skip=0 x=0 y=0 tool=101 index=0 cAngle=0 errorNo=183 line=5 storedLine=0 "
        "firstX=20000 secondX=60000",
        "cls=5 skip=0 x=0 y=0 tool=101 index=0 cAngle=0 errorNo=0 line=6 storedLine=0 "
        "firstX=100 secondX=200",
        "cls=50 skip=0 x=0 y=0 tool=0 index=0 cAngle=0 errorNo=0 line=0 storedLine=0",
        "cls=50 skip=0 x=0 y=0 tool=0 index=0 cAngle=0 errorNo=0 line=0 storedLine=0",
    };
    EXPECT_EQ(listing(), expected);
    // Every program starts with its first clamp block passed over.
    ASSERT_EQ(run("G05I100.J500.\nG50\n"), 0);
    EXPECT_EQ(count(), 2);
    // The warning of a replayed clamp block names both lines as an error record does.
    ASSERT_EQ(run("G92X0.Y0.\nU1\nG05I1.J2.\nV1\nW1\nG50\n"), 0);
    // The pass made while the list is being stored uses up the clamp block that is passed over, so
    // the replay by W1 gives the first record. Here line=3 is where the G05 stands and
    // storedLine=5 is the W1 that called it.
    EXPECT_EQ(NcRecordText(rec(0)), "cls=5 skip=0 x=0 y=0 tool=0 index=0 cAngle=0 errorNo=183 "
                                    "line=3 storedLine=5 firstX=100 secondX=200");
}

// The same letter fills a different field depending on the code: K is a hole count in G28, an arc
// angle in G68 and a width across in G66.
TEST_F(NcPositionTest, PatternScannerWords) {
    struct Case {
        int code;
        const char* block;
        PatternWords words; // the fields the block gives; all else 0
    };
    // Builds the expected words from an all-zero set, so a letter stored in the wrong field fails
    // twice: in the field it missed and in the one it hit.
    auto w = [](auto set) {
        PatternWords p;
        set(p);
        return p;
    };
    // Some cases hold a limit or an omission: K400. of G68 is cut to 360, D9. of G22 is ignored
    // although G66 takes D as its end distance, and the K9 in brackets is skipped in favour of the
    // K3 after it.
    const Case cases[] = {
        {26, "G26I55.J22.5K8",
         w([](PatternWords& p) { p.radius = 55, p.startAngle = 22.5f, p.count = 8; })},
        {28, "G28I-20.J0K3", w([](PatternWords& p) { p.spacing = -20, p.count = 3; })},
        {36, "G36I15.P7J15.K4Q30.", w([](PatternWords& p) {
             p.first = 15, p.pCount = 7, p.second = 15, p.kCount = 4, p.gridAngle = 30;
         })},
        {66, "G66I200.J90.P30.Q5.K10.D3.", w([](PatternWords& p) {
             p.length = 200, p.angle = 90, p.toolX = 30, p.toolY = 5, p.acrossWidth = 10,
             p.kSeen = true, p.endDistance = 3;
         })},
        {68, "G68I50.J10.K400.P2.Q3.", w([](PatternWords& p) {
             p.radius = 50, p.startAngle = 10, p.arcAngle = 360, p.toolWidth = 2, p.pitch = 3;
         })},
        {22, "G22X5.Y6.J5.P2.Q3.D9.", w([](PatternWords& p) {
             p.first = 5, p.second = 6, p.endDistance = 5, p.toolWidth = 2, p.pitch = 3;
         })},
        {29, "G29I10.J20.P15.K4", w([](PatternWords& p) {
             p.radius = 10, p.startAngle = 20, p.angleStep = 15, p.count = 4;
         })},
        {67, "G67I10.J40.P5.Q6.",
         w([](PatternWords& p) { p.length = 10, p.yLength = 40, p.toolX = 5, p.toolY = 6; })},
        {5, "G05I1.J2.(K9)K3", w([](PatternWords& p) { p.first = 1, p.second = 2, p.count = 3; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        scanState(c.block);
        gNc.words = PatternWords{};
        // The result is 0 for a block without a C word; the C angle test below shows 1 for an
        // accepted C and -1 for a refused one.
        EXPECT_EQ(NcPatternScan(c.code), 0);
        EXPECT_EQ(describe(gNc.words), describe(c.words));
        EXPECT_EQ(gNc.store.size(), 0);
    }
}

// Only list 1 is filled. W0 gives 186, a list with nothing stored gives 199, and a fourth call in
// one block gives 122. The depth and the list number are set even when the call fails, so W2 still
// leaves depth 1 and list 2.
TEST_F(NcPositionTest, StoredListCallsOfPatternBlocks) {
    struct Case {
        const char* block;
        int error;
        int depth;
        int list; // of the first call
    };
    const Case cases[] = {{"G28W1", 0, 1, 1},     {"G28W0", 186, 1, 0},
                          {"G28W2", 199, 1, 2},   {"G28W100", 199, 1, 100},
                          {"G28W1W1W1", 0, 3, 1}, {"G28W1W1W1W1", 122, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        scanState(c.block);
        gNc.lists[1].push_back(StoredLine{"X1.\n", 3});
        NcPatternScan(28);
        EXPECT_EQ(gNc.store.empty() ? 0 : gNc.store.last().errorNo, c.error);
        EXPECT_EQ(gNc.callDepth, c.depth);
        // Calls are kept from index 1 on, so the first one is at the depth it was made at.
        EXPECT_EQ(gNc.calls[1].callerLine, 9);
        EXPECT_EQ(gNc.calls[1].list, c.list);
    }
}

// The tool check uses the tool in force at the C word. Tool 101 from scanState is refused with a
// record and a message that quotes the block; in the second block the T12 ahead of the C makes the
// angle valid.
TEST_F(NcPositionTest, PatternBlockWithCForAToolThatDoesNotTurn) {
    scanState("G28I10.C45.");
    EXPECT_EQ(NcPatternScan(28), -1);
    EXPECT_EQ(+gNc.store.last().errorNo, 324);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Invalid AITool in gcode G28I10.C45."});
    EXPECT_EQ(sink.records()[0].message.caption, "NcShapeLib");

    scanState("G28I10.T12C45.");
    EXPECT_EQ(NcPatternScan(28), 1);
    EXPECT_EQ(gNc.cState, 1);
    EXPECT_FLOAT_EQ(gNc.cAngle, 45);
}

TEST_F(NcPositionTest, SpecialToolScannerWords) {
    scanState("G126I10.J45.K6X5.Y7.W0", 3);
    gNc.originX = 100;
    gNc.originY = 200;
    gNc.words = PatternWords{};
    NcSpecialToolScan(126);
    EXPECT_FLOAT_EQ(gNc.words.radius, 10);
    EXPECT_FLOAT_EQ(gNc.words.angle, 45);
    EXPECT_EQ(gNc.words.count, 6);
    EXPECT_FLOAT_EQ(gNc.words.first, 105);
    EXPECT_FLOAT_EQ(gNc.words.second, 207);
    EXPECT_EQ(+gNc.store.last().errorNo, 186);

    scanState("G136I1.J2.P3K4Q30.X10.Y20.C9.T5", 3);
    gNc.words = PatternWords{};
    NcSpecialToolScan(136);
    EXPECT_FLOAT_EQ(gNc.words.first, 1);
    EXPECT_FLOAT_EQ(gNc.words.second, 2);
    EXPECT_EQ(gNc.words.pCount, 3);
    EXPECT_EQ(gNc.words.kCount, 4);
    EXPECT_FLOAT_EQ(gNc.words.gridAngle, 30);
    EXPECT_FLOAT_EQ(gNc.words.spX, 10);
    EXPECT_FLOAT_EQ(gNc.words.spY, 20);
    EXPECT_FLOAT_EQ(gNc.cAngle, 0); // no C and no T word, no tool check
    EXPECT_EQ(gNc.tool, 101);
}

TEST_F(NcPositionTest, OriginsUnderTheLayoutOffset) {
    struct Case {
        const char* name;
        bool run; // inside a G75/G76 run
        bool incremental;
        float origin, base;
    };
    // Offset 100, part offset 40, old origin 7 and base 3; G93X5.
    const Case cases[] = {{"outside a run", false, false, 105, 105},
                          {"outside a run, incremental", false, true, 112, 112},
                          {"inside a run", true, false, 45, 105},
                          {"inside a run, incremental", true, true, 45, 108}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before the assignments below, because it runs a whole program, with a G92 of
        // its own, through the same global state.
        scanState("G93X5.");
        gNc.g98Given = true;
        gNc.g98X = 100;
        gNc.partOffsetX = 40;
        gNc.originX = 7;
        gNc.baseOriginX = 3;
        gNc.g75Run = c.run;
        gNc.incremental = c.incremental;
        gNc.centreXFollows = false;
        NcLocalOrigin();
        EXPECT_FLOAT_EQ(gNc.originX, c.origin);
        EXPECT_FLOAT_EQ(gNc.baseOriginX, c.base);
        // The current position moves onto the new origin.
        EXPECT_FLOAT_EQ(gNc.curX, c.origin);
        EXPECT_TRUE(gNc.centreXFollows);
    }
    // Under a rotation G92 is refused and G93 leaves the rotation centre where it is.
    scanState("G93X5.");
    // Set after scanState for the same reason: its G92 must run without a rotation, as error 10
    // below is what a G92 gives under one.
    gNc.rotation = true;
    gNc.centreXFollows = false;
    NcLocalOrigin();
    EXPECT_FALSE(gNc.centreXFollows);
    scanState("G92X5.");
    gNc.rotation = true;
    NcSheetReference();
    EXPECT_EQ(+gNc.store.last().errorNo, 10);
}

} // namespace
