// The rewritten program punches what the program punched: real programs read by the interpreter,
// their hits taken, the program saved and read again, hit for hit (the taken ones now at the end).
#include "lastpunch/rewrite/rewrite.h"

#include "lastpunch/tests/interpretedrecords.h"
#include "lastpunch/tests/lasthittest.h"
#include "ncshape/tests/fixture.h"
#include "testsupport/fixtures/lasthitprograms.h"

namespace {

// Fixture that sends a program through interpreter, rewrite and interpreter again. roundTrip turns
// the first interpretation into records and lines, assigns the hits to one large part, saves and
// reads the result back; expectSameHits then compares the two lists of hits. The process state and
// the current view are shared by the whole process, so the constructor sets them up and the
// destructor clears them.
class LastHitCoreRewriteRoundTrip : public nctest::NcTest {
  protected:
    LastHitCoreRewriteRoundTrip() {
        ResetProcessState();
        SetCurrentView(&view);
    }
    ~LastHitCoreRewriteRoundTrip() override {
        // The view is a member and dies after this body, so the process must let go of its pointer
        // first.
        SetCurrentView(nullptr);
        ResetProcessState();
    }

    // A hit to take: the record (in list order), its hit, and whether it is the last hit.
    struct Take {
        int record;
        // Counted from 0, like the record: {0, 2, true} takes the third hit of the first record.
        int hit;
        bool last;
    };

    // Interprets the program, takes the hits, saves it and interprets the result; both programs'
    // hits in program units.
    void roundTrip(const std::string& text, const std::vector<Take>& takes,
                   std::vector<Point>& before, std::vector<Point>& after, std::string& saved) {
        const std::string path = inputFile("PART.GCD");
        inst.writeFile(path, text);
        // The machine file's name is derived from the program's, so it is written before the
        // program is analysed, and once more below for OUT.GCD.
        inst.writeFile(NcMachineFilePath(path), machineFile());
        NcShapeLib interpreter;
        // ASSERT macros return from the function they stand in, which must be void for that; hence
        // the results go out through references.
        ASSERT_EQ(interpreter.AnalyzeGCode(path.c_str()), 1) << text;
        // The interpreter's lengths are a tenth of a metric program's; the same factor serves both
        // readings.
        const double unit = interpreter.metric ? 10 : 1;
        before = lasthittest::PunchedHits(interpreter, unit);
        fixtures::LastHitProgram program;
        ASSERT_TRUE(lasthittest::RecordsOfProgram(interpreter, program.geo, program.lines));
        // The part is far larger than the sheets used here, so the hits to take lie inside it.
        program.AddPart(-1000, -1000, 1000, 1000, static_cast<short>(interpreter.metric));
        // The unit flag belongs to the process and is set before the save to match the program.
        CurrentApp().m_bMetric = interpreter.metric;
        for (const Take& t : takes)
            ASSERT_TRUE(program.Assign(0, t.record, t.hit, t.last));
        const std::string out = inputFile("OUT.GCD");
        ASSERT_EQ(SaveReleaseHitProgram(program.lines, program.geo, program.parts, out), 0);
        inst.writeFile(NcMachineFilePath(out), machineFile());
        saved = inst.readFile(out);
        NcShapeLib again;
        ASSERT_EQ(again.AnalyzeGCode(out.c_str()), 1) << saved;
        after = lasthittest::PunchedHits(again, unit);
    }

    static void expectSameHits(const std::vector<Point>& before, const std::vector<Point>& after,
                               const std::string& saved) {
        // The sizes must agree before the loop, which reads both lists with one index. A hit lost
        // or punched twice already stops here.
        ASSERT_EQ(before.size(), after.size()) << saved;
        for (std::size_t i = 0; i < before.size(); ++i) {
            // Words are written with three decimals, so one can be off by 0.0005; the tolerance
            // leaves room for a few such roundings to add up.
            EXPECT_NEAR(before[i].GetX(), after[i].GetX(), 0.0015) << i << "\n" << saved;
            EXPECT_NEAR(before[i].GetY(), after[i].GetY(), 0.0015) << i << "\n" << saved;
        }
    }

    GeometryScope geometry;
    lasthittest::RecordingView view;
};

TEST_F(LastHitCoreRewriteRoundTrip, EveryHitIsPunchedOnceWhereItWas) {
    inch();
    // Tool and sheet sizes are in thousandths of an inch: 1000 is the 1 of P1. in the programs,
    // and the sheet's 10000 is the 10 of G92.
    tools = {nctest::tool(5, 'A', "RE", 1000, 200), nctest::tool(6, 'A', "RO", 250),
             nctest::tool(12, 'C', "RE", 1000, 200, 0, 'A')};
    head.sheet_x = 10000;
    head.sheet_y = 10000;
    struct Case {
        const char* name;
        std::string program;
        std::vector<Take> takes;
    } cases[] = {
        {"G66, the middle of five",
         "G92X10.Y10.\nG72X1.Y5.\nG66I4.8J0P1.T5\nG50\n",
         {{0, 2, true}}},
        {"G66 with D, two hits",
         "G92X10.Y10.\nG72X1.Y5.\nG66I6.8J0P1.D0.5T5\nG50\n",
         {{0, 1, false}, {0, 5, true}}},
        {"G66 with D, the first and the last",
         "G92X10.Y10.\nG72X1.Y5.\nG66I4.8J0P1.D0.5T5\nX8.Y8.T6\nG50\n",
         {{0, 0, false}, {0, 6, true}}},
        {"G66 leftwards", "G92X10.Y10.\nG72X6.Y5.\nG66I-4.8J0P1.T5\nG50\n", {{0, 0, true}}},
        {"G66 at an angle, its last hit, then a G66 that follows it",
         "G92X10.Y10.\nG72X1.Y1.\nG66I4.J30.P1.T5\nG66I3.J90.P1.\nG50\n",
         {{0, 4, true}}},
        {"G66 on an auto-index tool",
         "G92X10.Y10.\nG72X1.Y5.\nG66I4.8J0P1.T12C30.\nG50\n",
         {{0, 3, true}}},
        {"G28, the first of six", "G92X10.Y10.\nG72X1.Y2.\nG28I0.5J0K6T6\nG50\n", {{0, 0, true}}},
        {"G28, the second and the fifth",
         "G92X10.Y10.\nG72X1.Y2.\nG28I0.5J45.K6T6\nG50\n",
         {{0, 1, false}, {0, 4, true}}},
        {"single hits around a comment",
         "G92X10.Y10.\nG90X1.Y1.T6\nX2.\n(ROW)\nX3.\nY2.\nG50\n",
         {{1, 0, true}}},
        {"a single hit before a G66 without G72",
         "G92X10.Y10.\nG90X1.Y1.T6\nX2.Y2.T5\nG66I3.J0P1.\nG50\n",
         {{1, 0, true}}},
        {"a local origin",
         "G92X10.Y10.\nG93X2.Y1.\nG90X1.Y1.T6\nX2.\nG72X1.Y3.\nG66I2.9J0P1.T5\nG50\n",
         {{1, 0, false}, {2, 2, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that a case whose roundTrip stops early does not compare the
        // hits of the case before.
        std::vector<Point> before, after;
        std::string saved;
        roundTrip(c.program, c.takes, before, after, saved);
        expectSameHits(before, after, saved);
    }
}

TEST_F(LastHitCoreRewriteRoundTrip, AMetricProgramIsWrittenInMillimetres) {
    // Sizes are in thousandths of a millimetre here: 10000 is the 10 of P10.
    tools = {nctest::tool(5, 'A', "RE", 10000, 2000), nctest::tool(6, 'A', "RO", 2500)};
    head.sheet_x = 100000;
    head.sheet_y = 100000;
    std::vector<Point> before, after;
    std::string saved;
    // One hit is taken from each kind of block: the single hit, the third of the G66 and the last
    // of the four of the G28.
    roundTrip("G92X100.Y100.\nG90X80.Y20.T6\nG72X10.Y50.\nG66I48.J0P10.T5\nG28I5.J0K4T6\nG50\n",
              {{0, 0, false}, {1, 2, false}, {2, 3, true}}, before, after, saved);
    expectSameHits(before, after, saved);
    // The geometry holds this hit as (8, 2); the saved text must give it in millimetres again, 80
    // and 20.
    EXPECT_NE(saved.find("X80.000Y20.000T6(LAST)"), std::string::npos) << saved;
}

} // namespace
