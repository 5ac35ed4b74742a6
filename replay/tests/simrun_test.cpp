// The simulation run: the words the simulator gets, the kind's refusals, the extents of the
// picture and the errors it shows.
#include "replay/tests/replayfixture.h"

#include <cmath>

using replaytest::kInp;
using replaytest::kPunchNc;

namespace {

class SimRunTest : public replaytest::ReplayTest {
  protected:
    // Prepares a program and its work copy and runs the simulation; its result.
    int simulate(const std::vector<std::string>& words) {
        command(words);
        MakeSimWorkFolders();
        if (Prepare(words[0]) != 1 || PrepareSimWorkCopy() != 1)
            return -1;
        return RunSimulation();
    }
};

// Nine words use every slot and the tenth place of the count: the object carries nine strings,
// so the count stops at nine.
TEST(SimRunWords, TheCountNeverPassesTheNineStrings) {
    EXPECT_EQ(SimulatorWordCount(MakeCommandLine({"A", "0", "0"})), 4);
    EXPECT_EQ(SimulatorWordCount(MakeCommandLine({"A", "0", "0", "1", "N", "0", "T", "8"})), 9);
    EXPECT_EQ(SimulatorWordCount(MakeCommandLine({"A", "0", "0", "1", "N", "0", "T", "8", "9"})),
              9);
    const NcReplayCommandLine cmd = MakeCommandLine({"A", "0", "0", "1", "N", "/x", "/p", "/B"});
    EXPECT_TRUE(cmd.print);
    EXPECT_TRUE(cmd.batch);
    EXPECT_EQ(cmd.number(), 0) << "a word beginning with '/' counts as absent";
    EXPECT_EQ(cmd.text(0), "A 0 0 1 N /x /p /B");
}

TEST(SimRunExtents, ArcsTakeTheQuadrantPointsTheyPass) {
    const double pi = 3.14159265358979323846;
    struct Case {
        double start, end;
        double box[4];
    };
    const Case cases[] = {
        {0, pi / 2, {0, 0, 1, 1}},
        {pi / 2, 0, {-1, -1, 1, 1}}, // three quarters
        {350 * pi / 180, 10 * pi / 180, {0.98480775, -0.17364818, 1, 0.17364818}},
        {1, 1, {-1, -1, 1, 1}}, // start = end: a full circle
    };
    for (const Case& c : cases) {
        double box[4];
        ArcExtents(0, 0, c.start, c.end, 1, box[0], box[1], box[2], box[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(box[i], c.box[i], 1e-6) << c.start << " " << c.end << " " << i;
    }
}

// A program the kind does not take is refused with its text; the refusal keeps slot 1 for the
// runs that follow.
TEST_F(SimRunTest, TheKindRefusesAProgramOfTheOtherFamily) {
    fixtures::MachineDesc laser;
    laser.model = "VJ2040";
    const std::string base = std::string(kInp) + "LASERED";
    write(base + ".GCD", "G50\n");
    write(base + ".GMT", fixtures::gmtBytes(fixtures::gmtHead(laser), laser));
    EXPECT_EQ(simulate({base, "0", "0"}), 0);
    EXPECT_EQ(sink->texts(), std::vector<std::string>{base + " \nthis is not for laser."});
    EXPECT_TRUE(ReplayState().sim.refused);

    ResetReplayState();
    sink->clear();
    const std::string punch = std::string(kInp) + "PUNCHED";
    write(punch + ".LCD", read(std::string(kInp) + "PLATE-A.GCD"));
    write(punch + ".LMT", read(std::string(kInp) + "PLATE-A.GMT"));
    EXPECT_EQ(simulate({punch, "0", "1"}), 0);
    EXPECT_EQ(sink->texts(), std::vector<std::string>{punch + " \nthis is not for punch."});
}

// The sample part through the whole run: the kind, the unit, the extents over its records, the
// over-travel errors of a single part shown only with the check on or a .SCH beside it; a
// re-simulation after an edit simulates the work copy.
TEST_F(SimRunTest, SamplePartRunsAndShowsItsErrorsByTheRules) {
    const std::string base = std::string(kInp) + "PLATE-A";
    ASSERT_EQ(simulate({base, "0", "0"}), 1);
    const SimulationState& s = ReplayState().sim;
    EXPECT_EQ(s.kind, kSimKindPunch);
    EXPECT_EQ(s.inch, 0);
    EXPECT_DOUBLE_EQ(s.scale, 100.0);
    EXPECT_EQ(s.lineCount, 22);
    // The contour runs outside the part, 5 mm (0.5 world units) beyond its edges.
    EXPECT_NEAR(s.minX, -0.5, 1e-9);
    EXPECT_NEAR(s.minY, -0.5, 1e-9);
    EXPECT_NEAR(s.maxX, 20.5, 1e-9);
    EXPECT_NEAR(s.maxY, 12.5, 1e-9);
    EXPECT_EQ(s.errorCount, 2);
    EXPECT_TRUE(s.shownErrors.empty());
    ReplayState().sim.overTravelCheck = true;
    BuildShownErrors();
    EXPECT_EQ(s.shownErrors.size(), 2u);
    ReplayState().sim.overTravelCheck = false;
    ReplayState().prepare.found.sch = true;
    BuildShownErrors();
    EXPECT_EQ(s.shownErrors.size(), 2u);
    EXPECT_TRUE(sink->texts().empty());

    // The re-simulation runs on the work copy: one line fewer.
    std::string none;
    ASSERT_EQ(EditWorkLine(12, none, kDeleteLine, 0), 1);
    ASSERT_EQ(RunSimulation(true), 1);
    EXPECT_EQ(ReplayState().cmd.text(1), std::string(kPunchNc) + "~sim");
    EXPECT_EQ(s.lineCount, 21);
    EXPECT_EQ(s.lineIndex[11].record_count, 0) << "the comment line before the slots";
}

} // namespace
