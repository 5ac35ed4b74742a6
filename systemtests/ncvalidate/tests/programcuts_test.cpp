// The cuts of hand-written laser programs as the interpreter runs them, against the cuts written
// out by hand.
#include "systemtests/ncvalidate/cuts.h"

#include "ncshape/core/ncshapecore.h"
#include "testsupport/fixtures/interpreterfiles.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/sourcefiles.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using ncvalidate::Cut;
using ncvalidate::CutKind;

Cut lineCut(double x0, double y0, double x1, double y1) {
    Cut c;
    c.kind = CutKind::Line;
    c.x0 = x0, c.y0 = y0, c.x1 = x1, c.y1 = y1;
    return c;
}

Cut arcCut(double x0, double y0, double x1, double y1, double cx, double cy, bool ccw) {
    Cut c = lineCut(x0, y0, x1, y1);
    c.kind = CutKind::Arc;
    c.cx = cx, c.cy = cy, c.ccw = ccw;
    return c;
}

Cut shapeCut(int cls, double x, double y, std::vector<double> sizes, double angle = 0.0) {
    Cut c;
    c.kind = CutKind::Shape;
    c.shapeClass = cls;
    c.x0 = x, c.y0 = y;
    c.sizes = std::move(sizes);
    c.angle = angle;
    return c;
}

class ProgramCutsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        NcResetKeptState();
        fixtures::writeInterpreterFiles(inst, {{330, "Laser is off"}});
        head.unit = 'M';
        head.multi_part_kind = '0';
        std::memcpy(machine.unit, "METR", 4);
        std::memcpy(machine.version, "2.50", 4);
        machine.macro_capacity = 8000;
    }
    void TearDown() override {
        NcFreeRunBuffers();
        NcResetKeptState();
    }

    // Writes the program as PART.LCD with the machine/tool file of a laser (`fs`: its name and
    // controller "FS"; `inch`: an inch machine) and reads its cuts.
    bool cuts(const std::string& program, bool fs, bool inch, std::vector<Cut>& out,
              std::string& error) {
        std::memcpy(machine.model, fs ? "FS3015\0\0" : "LC3015\0\0", 8);
        std::memset(machine.controller, 0, sizeof machine.controller);
        std::memcpy(machine.controller, fs ? "FS" : "0", fs ? 2 : 1);
        std::memcpy(machine.unit, inch ? "ENGL" : "METR", 4);
        head.unit = inch ? 'E' : 'M';
        head.tool_count = 0;
        const std::string path = inst.folder("FMS_INP") + "\\PART.LCD";
        inst.writeFile(path, program);
        inst.writeFile(NcMachineFilePath(path),
                       fixtures::bytesOf(head) + fixtures::bytesOf(machine));
        return ncvalidate::ProgramCuts(path, out, error);
    }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    _machine machine{};
    NsGmtHead head{};
};

// Each program cuts what is written out for it: no fault, and each cut on its own program line.
TEST_F(ProgramCutsTest, ProgramsCutWhatTheyAskFor) {
    struct Row {
        const char* what;
        bool fs, inch;
        const char* program;
        std::vector<Cut> expected;
        std::vector<int> lines; // the program line of each cut
    };
    const Row rows[] = {
        {"a closed contour of four lines and an arc",
         false,
         false,
         "M100\nG00X10.Y10.F100\nG01X100.\nG01Y50.\nG03X90.Y60.R10.\nG01X10.\nG01Y10.\nG50\n",
         {lineCut(10, 10, 100, 10), lineCut(100, 10, 100, 50), arcCut(100, 50, 90, 60, 90, 50, true),
          lineCut(90, 60, 10, 60), lineCut(10, 60, 10, 10)},
         {3, 4, 5, 6, 7}},
        {"a clockwise arc runs from its start",
         false,
         false,
         "M100\nG00X0Y0F100\nG02X0Y30.R25.\nG50\n",
         {arcCut(0, 0, 0, 30, 20, 15, false)},
         {3}},
        {"a table-B shape with its sizes and turn",
         true,
         false,
         "E1\nM100\nG111X50.Y35.I31.J10.K45.R2.H.5Q3.\nG50\n",
         {shapeCut(111, 50, 35, {31, 10, 2, 0, 0.5, 3}, 45)},
         {3}},
        {"a table-A shape compares as its table-B statement",
         false,
         false,
         "M100\nG11X50.Y35.I31.J10.K0Q3.F100\nG50\n",
         {shapeCut(111, 50, 35, {31, 10, 0, 0, 0, 3})},
         {2}},
        {"a circle of shapes repeats a definition that is not cut itself",
         true,
         false,
         "E1\nM100\nG112I10.Q2.\nG126X100.Y100.I50.J0K4\nG50\n",
         {shapeCut(112, 150, 100, {10, 10, 0, 0, 0, 2}), shapeCut(112, 100, 150, {10, 10, 0, 0, 0, 2}),
          shapeCut(112, 50, 100, {10, 10, 0, 0, 0, 2}), shapeCut(112, 100, 50, {10, 10, 0, 0, 0, 2})},
         {4, 4, 4, 4}},
        {"an inch program in inches",
         false,
         true,
         "M100\nG00X1.Y1.F10\nG01X2.5\nG50\n",
         {lineCut(1, 1, 2.5, 1)},
         {3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<Cut> actual;
        std::string error;
        ASSERT_TRUE(cuts(row.program, row.fs, row.inch, actual, error)) << error;
        const std::vector<std::string> faults =
            ncvalidate::CompareCuts(row.expected, actual, row.inch ? 0.001 : 0.01, 1250, 1000);
        EXPECT_TRUE(faults.empty()) << faults.front();
        ASSERT_EQ(actual.size(), row.lines.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].line, row.lines[i]) << ncvalidate::CutText(actual[i]);
            EXPECT_TRUE(actual[i].beamOn) << ncvalidate::CutText(actual[i]);
        }
    }
}

// A line cut after the beam went off is read with the beam off and named as such; a rapid move
// is no cut.
TEST_F(ProgramCutsTest, BeamOffLine) {
    std::vector<Cut> actual;
    std::string error;
    ASSERT_TRUE(cuts("E1\nM100\nG00X5.Y5.\nM104\nG01X20.\nG50\n", true, false, actual, error))
        << error;
    ASSERT_EQ(actual.size(), 1u);
    EXPECT_FALSE(actual[0].beamOn);
    EXPECT_EQ(actual[0].line, 5);
    const std::vector<std::string> faults =
        ncvalidate::CompareCuts({lineCut(5, 5, 20, 5)}, actual, 0.01, 1250, 1000);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("cut with the beam off (program line 5)"), std::string::npos)
        << faults[0];
}

// An interpreter error ends the reading with its number, program line and text; no cuts come.
TEST_F(ProgramCutsTest, InterpreterErrorIsNamed) {
    std::vector<Cut> actual;
    std::string error;
    EXPECT_FALSE(cuts("M100\nG00X0Y0F100\nG01X10.\nM104\nG01X20.\nG50\n", false, false, actual,
                      error));
    EXPECT_TRUE(actual.empty());
    EXPECT_NE(error.find("interpreter error 330 on line 5"), std::string::npos) << error;
    EXPECT_NE(error.find("Laser is off"), std::string::npos) << error;

    // A program that is not there.
    EXPECT_FALSE(ncvalidate::ProgramCuts(inst.folder("FMS_INP") + "\\NONE.LCD", actual, error));
    EXPECT_FALSE(error.empty());
}

// The command line: one program against its source, a line and a verdict; a cut left out fails
// with its fault; a file that is not there and a wrong command line are said.
TEST_F(ProgramCutsTest, CommandLineChecksOneProgram) {
    const std::string source =
        fixtures::writeSource(inst, "C:\\KTV9R\\FMS\\TEMP\\PART.LRC", R"(
pattern=300: 307=10000 308=10000 336=0
pattern=301: 328=100000 329=10000 336=0
pattern=301: 328=100000 329=50000 336=0
pattern=302: 328=90000 329=60000 330=90000 331=50000 332=1 336=0
pattern=301: 328=10000 329=60000 336=0
pattern=301: 328=10000 329=10000 336=0
pattern=28:
)");
    const std::string contour =
        "M100\nG00X10.Y10.F100\nG01X100.\nG01Y50.\nG03X90.Y60.R10.\nG01X10.\nG01Y10.\nG50\n";
    std::vector<Cut> unused;
    std::string error;
    ASSERT_TRUE(cuts(contour, false, false, unused, error)) << error;
    const std::string program = inst.folder("FMS_INP") + "\\PART.LCD";
    auto ncvalidate = [&](std::vector<std::string> args) {
        testsupport::RunOptions o;
        o.env = inst.environment();
        o.args = std::move(args);
        o.timeoutSeconds = 60;
        return testsupport::runProgram(testsupport::builtProgram("ncvalidate"), o);
    };
    testsupport::RunResult r = ncvalidate({"--program", program, "--source", source});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("5 cuts, 5 asked for (mm)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 program, no fault"), std::string::npos) << r.out;

    // The second side left out.
    inst.writeFile(program, "M100\nG00X10.Y10.F100\nG01X100.\nG00Y50.\nG03X90.Y60.R10.\n"
                            "G01X10.\nG01Y10.\nG50\n");
    r = ncvalidate({"--program", program, "--source", source});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("missing line (100.000, 10.000)-(100.000, 50.000) of source line 3"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("1 program, 1 fault"), std::string::npos) << r.out;

    r = ncvalidate({"--program", inst.folder("FMS_INP") + "\\NONE.LCD", "--source", source});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("NONE.LCD"), std::string::npos) << r.err;
    r = ncvalidate({"--program", program, "--source", "C:\\NONE.LRC"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the source file cannot be read"), std::string::npos) << r.err;

    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--program", program}, {"--program", program, "--source"},
          {"--source", source, "--verbose"}}) {
        r = ncvalidate(wrong);
        EXPECT_EQ(r.exitCode, 2) << wrong.back();
        EXPECT_NE(r.err.find("usage: ncvalidate"), std::string::npos) << r.err;
    }
}

} // namespace
