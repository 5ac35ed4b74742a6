// Tests of the replays of stored lists: mirrored (G73), rotated (G77), at every part of a
// multiple-part layout (G98 with G75 or G76) and at every hole of a pattern's W form; where they
// leave the local origin, the position and the call depth; their errors.
#include "ncshape/tests/fixture.h"

using nctest::NcTest;

namespace {

class NcReplayTest : public NcTest {
  protected:
    // Runs a program on a machine of multiple-part kind `kind`: 0 when it ran clean, else the
    // error number.
    int runOn(char kind, const std::string& program) {
        head.multi_part_kind = kind;
        const int result = run(program);
        return result == 0 ? 0 : errorNo();
    }
    // "x,y" (millimetres) of every record of class `cls`.
    std::vector<std::string> positions(int cls = 101) const {
        std::vector<std::string> out;
        for (int i = 0; i < count(); ++i)
            if (rec(i).cls == cls)
                out.push_back(std::to_string(rec(i).x / 100) + "," +
                              std::to_string(rec(i).y / 100));
        return out;
    }
    // The record of the last block before the end: where the program stood after the replay.
    const CommandRecord& lastPosition() const {
        int i = count() - 1;
        while (i > 0 && rec(i).cls == 50)
            --i;
        return rec(i);
    }
};

using Origins = std::vector<std::string>;

// The parts of a layout, in the order they are replayed: each replay of list 1 records its local
// origin. The layout: parts at (20, 10), 60 apart along X and 40 along Y, 2 by 3.
TEST_F(NcReplayTest, LayoutWalks) {
    struct Case {
        const char* name;
        char kind;
        const char* replay;
        Origins origins;
    };
    const Case cases[] = {
        {"kind 3, rows from corner 1",
         '3',
         "G75 W1 Q1",
         {"20,10", "80,10", "80,50", "20,50", "20,90", "80,90"}},
        {"a corner never given counts as 1",
         '3',
         "G75 W1",
         {"20,10", "80,10", "80,50", "20,50", "20,90", "80,90"}},
        {"kind 3, rows from corner 2",
         '3',
         "G75 W1 Q2",
         {"80,10", "20,10", "20,50", "80,50", "80,90", "20,90"}},
        {"kind 3, rows from corner 3",
         '3',
         "G75 W1 Q3",
         {"20,90", "80,90", "80,50", "20,50", "20,10", "80,10"}},
        {"kind 3, rows from corner 4",
         '3',
         "G75 W1 Q4",
         {"80,90", "20,90", "20,50", "80,50", "80,10", "20,10"}},
        {"kind 3, columns from corner 1",
         '3',
         "G76 W1 Q1",
         {"20,10", "20,50", "20,90", "80,90", "80,50", "80,10"}},
        {"kind 3, columns from corner 4",
         '3',
         "G76 W1 Q4",
         {"80,90", "80,50", "80,10", "20,10", "20,50", "20,90"}},
        {"kind 2 leaves the start out",
         '2',
         "G75 W1 Q1",
         {"80,10", "80,50", "20,50", "20,90", "80,90"}},
        {"kind 2 starts at corner 1 whatever Q says",
         '2',
         "G75 W1 Q7",
         {"80,10", "80,50", "20,50", "20,90", "80,90"}},
        {"kind 2 in columns", '2', "G76 W1", {"20,50", "20,90", "80,90", "80,50", "80,10"}},
        // Kind 4 runs a list while it is stored until a layout is set.
        {"kind 4: two rows of two", '4', "G75 W1 Q3", {"0,0", "20,10", "80,10", "80,50", "20,50"}},
        {"kind 1 does nothing", '1', "G75 W1", {"0,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(
            runOn(c.kind, std::string("T101\nU1\nG90X0Y0\nV1\nG98 X20. Y10. I60. J40. P1 K2\n") +
                              c.replay + "\nG90X1.Y1.\nG50\n"),
            0);
        Origins origins = positions();
        // The block after the replay is back at the layout's origin, on no call level.
        ASSERT_FALSE(origins.empty());
        EXPECT_EQ(origins.back(), "21,11");
        EXPECT_EQ(+lastPosition().line, 7);
        EXPECT_EQ(+lastPosition().storedLine, 0);
        origins.pop_back();
        EXPECT_EQ(origins, c.origins);
    }
    // The layout's record: at the part origin, its pitches and counts + 1.
    ASSERT_EQ(runOn('3', "T101\nU1\nG90X0Y0\nV1\nG98 X20. Y10. I60. J40. P1 K2\nG50\n"), 0);
    EXPECT_EQ(NcRecordText(rec(1)),
              "cls=98 skip=0 x=2000 y=1000 tool=101 index=0 cAngle=0 errorNo=0 line=5 "
              "storedLine=0 pitchX=6000 countP=2 pitchY=4000 countK=3");
}

// Replayed records carry the G75 line and the line each block was stored on; the current
// position ends on the last part's row; a later G98 is measured from the one before.
TEST_F(NcReplayTest, LayoutRecordsAndPositions) {
    ASSERT_EQ(runOn('3', "T101\nU1\nG90X0Y0\nG91X5.\nV1\nG98 X20. Y10. I60. J40. P1 K1\n"
                         "G75 W1\nG91X0\nG98 X30. Y10.\nG90X0Y0\nG50\n"),
              0);
    EXPECT_EQ(NcRecordText(rec(2)),
              "cls=101 skip=0 x=2000 y=1000 tool=101 index=0 cAngle=0 errorNo=0 line=7 "
              "storedLine=3");
    EXPECT_EQ(NcRecordText(rec(3)),
              "cls=101 skip=0 x=2500 y=1000 tool=101 index=0 cAngle=0 errorNo=0 line=7 "
              "storedLine=4");
    // The last part at (20, 50) left the tool 5 on: the current position stays there.
    const Origins all = positions();
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all[8], "25,50");
    // The second layout moved 10 along X from the first: its origin is at (30, 10).
    EXPECT_EQ(positions(98), (Origins{"20,10", "30,10"}));
    EXPECT_EQ(all[9], "30,10");
}

// A long list replays as its chained lists, each over the whole layout from the start corner.
TEST_F(NcReplayTest, ChainedListsRunOneAfterTheOther) {
    ASSERT_EQ(runOn('3', "T101\nU90\nU1\nG90X0Y0\nV1\nU2\nG90X1.Y0\nV2\nV90\n"
                         "G98 X0 Y0 I10. J10. P1 K0\nG75 W90\nG50\n"),
              0);
    EXPECT_EQ(positions(), (Origins{"0,0", "10,0", "1,0", "11,0"}));
    // A long list without a list inside replays as it stands.
    ASSERT_EQ(runOn('3', "T101\nU90\nG90X0Y0\nG90X1.Y0\nV90\nG98 X0 Y0 I10. J10. P1 K0\nG75 W90\n"
                         "G50\n"),
              0);
    EXPECT_EQ(positions(), (Origins{"0,0", "1,0", "10,0", "11,0"}));
}

// G73 mirrors the list about the middle of its extent from the local origin; G77 turns it about
// the local origin or a centre; afterwards the position is back at the origin and the call
// depth where it was.
TEST_F(NcReplayTest, MirroredAndRotatedReplays) {
    struct Case {
        const char* name;
        const char* blocks;
        Origins replayed;
        std::string after; // the position after the replays: the local origin
    };
    const Case cases[] = {
        {"G73 Q2 X200.: about X = 100", "G73 Q2 X200. W1", {"170,5"}, "0,0"},
        {"G73 Q3 Y100.: about Y = 50", "G73 Q3 Y100. W1", {"30,95"}, "0,0"},
        {"G73 Q4: about both", "G73 Q4 X200. Y100. W1", {"170,95"}, "0,0"},
        {"G73 from a local origin", "G93X100.\nG73 Q2 X200. W1", {"270,5"}, "100,0"},
        {"G77 J90.: about the local origin", "G77 J90. W1", {"-5,30"}, "0,0"},
        {"G77 about a local origin", "G93X100.Y100.\nG77 J90. W1", {"95,130"}, "100,100"},
        {"G77 about a centre", "G77 X50. Y0 J90. W1", {"45,30"}, "0,0"},
        {"G77 incremental centre from the last",
         "G77 X50. Y0 J90. W1\nG91\nG77 X10. W1",
         {"45,30", "55,30"},
         "0,0"},
        {"G77 keeps its angle and list", "G77 J180. W1\nG77", {"-30,-5", "-30,-5"}, "0,0"},
        {"G77 centre follows a new origin again",
         "G77 X50. J90. W1\nG93X10.\nG77",
         {"45,30", "5,30"},
         "10,0"},
        // A local origin set by a replayed block ends with the replay.
        {"G73 of a list that sets an origin",
         "U2\nG93X100.\nG90X30.Y5.\nV2\nG93X10.\nG73 Q2 X200. W2",
         {"130,5", "270,5"},
         "10,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(
            runOn('0', std::string("T101\nU1\nG90X30.Y5.\nV1\n") + c.blocks + "\nG91X0Y0\nG50\n"),
            0);
        Origins got = positions();
        // The stored run first; the block after the replays stands at the local origin, on no
        // call level.
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got.front(), "30,5");
        EXPECT_EQ(got.back(), c.after);
        EXPECT_EQ(+lastPosition().storedLine, 0);
        EXPECT_EQ(Origins(got.begin() + 1, got.end() - 1), c.replayed);
    }
}

// The W forms of the hole patterns replay the list with the local origin at every hole; the
// origin and the call depth are restored after.
TEST_F(NcReplayTest, HolePatternReplays) {
    struct Case {
        const char* name;
        const char* pattern;
        Origins origins;
    };
    const Case cases[] = {
        {"G28: one spacing on for each hole", "G28 I10. J0 K3 W1", {"15,5", "25,5", "35,5"}},
        {"G26: around the centre", "G26 I10. J0 K4 W1", {"15,5", "5,15", "-5,5", "5,-5"}},
        {"G29: along the arc", "G29 I10. J0 P90. K2 W1", {"15,5", "5,15"}},
        {"G36: the grid but its first point, zigzag",
         "G36 I10. J5. P2 K1 W1",
         {"15,5", "25,5", "25,10", "15,10", "5,10"}},
        {"G37: in columns", "G37 I10. J5. P1 K2 W1", {"5,10", "5,15", "15,15", "15,10", "15,5"}},
        {"G26 K0: no hole", "G26 I10. K0 W1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(runOn('0', std::string("T101\nU1\nG90X0Y0\nV1\nG90X5.Y5.\n") + c.pattern +
                                 "\nG90X1.Y1.\nG50\n"),
                  0);
        Origins got = positions();
        // The stored run, the start position; the block after stands at (1, 1) on no level.
        ASSERT_GE(got.size(), 3u);
        EXPECT_EQ(got.back(), "1,1");
        EXPECT_EQ(+lastPosition().storedLine, 0);
        EXPECT_EQ(+lastPosition().line, 7);
        EXPECT_EQ(Origins(got.begin() + 2, got.end() - 1), c.origins);
    }
}

// The errors of the replays and the layout, each on its own line.
TEST_F(NcReplayTest, Errors) {
    struct Case {
        const char* name;
        char kind;
        const char* program;
        int error;
        int line;
    };
    const Case cases[] = {
        {"G73 inside a G77 replay", '0', "U2\nX1.\nV2\nU1\nG73 W2\nV1\nG77 W1\n", 10, 5},
        {"G77 inside a G73 replay", '0', "U2\nX1.\nV2\nU1\nG77 W2\nV1\nG73 Q2 W1\n", 10, 5},
        {"a G28 W form under G77", '0', "U2\nX1.\nV2\nU1\nG28 I1. K2 W2\nV1\nG77 J90. W1\n", 10, 5},
        {"a G36 W form under G77", '0', "U2\nX1.\nV2\nU1\nG36 I1. J1. P1 K1 W2\nV1\nG77 W1\n", 10,
         5},
        {"G98 under G77", '3', "U1\nG98 X1.\nV1\nG77 W1\n", 10, 2},
        {"G75 under G77", '3', "U1\nG75 W1\nV1\nG77 W1\n", 10, 2},
        {"replays four deep", '0',
         "U4\nX1.\nV4\nU3\nG28 I1. K1 W4\nV3\nU2\nG28 I1. K1 W3\nV2\nU1\nG28 I1. K1 W2\nV1\n"
         "G28 I1. K1 W1\n",
         122, 5},
        {"no list number at all", '0', "G73 W0\n", 186, 1},
        {"a list number above 99", '0', "U1\nX1.\nV1\nG73 Q2 W100\n", 186, 4},
        {"the mirror list undefined", '0', "G73 Q2 W5\n", 199, 1},
        {"the layout list undefined", '3', "G98 X1. P1 K1\nG75 W5\n", 192, 2},
        {"G75 on a machine without layouts", '0', "U1\nX1.\nV1\nG98 P1 K1\nG75 W1\n", 193, 5},
        {"G75 while a list is open", '4', "U2\nG75 W1\n", 194, 2},
        {"G75 with P 0", '3', "U1\nX1.\nV1\nG98 P0 K1\nG75 W1\n", 196, 5},
        {"G76 with K 0", '3', "U1\nX1.\nV1\nG98 P1 K0\nG76 W1\n", 196, 5},
        {"G75 with K 0 from corner 3", '3', "U1\nX1.\nV1\nG98 P1 K0\nG75 W1 Q3\n", 197, 5},
        {"G76 with P 0 from corner 2", '3', "U1\nX1.\nV1\nG98 P0 K1\nG76 W1 Q2\n", 197, 5},
        {"a start corner outside 1 to 4", '3', "U1\nX1.\nV1\nG98 P1 K1\nG75 W1 Q5\n", 197, 5},
        {"a start corner of 0", '3', "U1\nX1.\nV1\nG98 P1 K1\nG76 W1 Q0\n", 197, 5},
        {"layout counts beyond 16 bits on G75", '3', "U1\nX1.\nV1\nG98 P1 K1\nG75 W1 K40000\n", 3,
         5},
        {"a layout count beyond 16 bits", '3', "G98 P32767 K1\n", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runOn(c.kind, std::string("T101\n") + c.program), c.error);
        EXPECT_EQ(+rec(count() - 1).line, c.line + 1);
    }
}

} // namespace

namespace {

// A W word in a block that replays nothing (a clamp block, a line of hits) opens no lasting call
// level: the blocks after it are not replayed records, and four of them do not nest too deep.
TEST_F(NcReplayTest, AWordWithoutAReplayClosesItsLevel) {
    ASSERT_EQ(runOn('0', "T101\nU1\nX1.\nV1\nG05\nG05 I10. J20. K1 W1\nG79 I10. J0 Q5. W1\n"
                         "G05 I10. J20. K1 W1\nG79 I10. J0 Q5. W1\nG90X5.\nG50\n"),
              0);
    EXPECT_EQ(+lastPosition().line, 10);
    EXPECT_EQ(+lastPosition().storedLine, 0);
}

} // namespace

namespace {

// A replayed pattern gives words of its own: the pattern that replays it keeps its count, radius
// and start angle.
TEST_F(NcReplayTest, ReplayedPatternsLeaveTheReplayingOneAlone) {
    ASSERT_EQ(runOn('0', "T101\nU1\nG90X0Y0\nG26 I1. J90. K1\nG28 I1. J90. K1\nV1\n"
                         "G90X0Y0\nG28 I10. J0 K3 W1\nG90X0Y0\nG26 I20. J0 K2 W1\n"
                         "G90X0Y0\nG29 I30. J0 P90. K2 W1\nG50\n"),
              0);
    // The stored run, then 3, 2 and 2 replays, each recording its origin.
    EXPECT_EQ(positions(26),
              (Origins{"0,0", "10,0", "20,0", "30,0", "20,0", "-20,0", "30,0", "0,30"}));
}

} // namespace
