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
#include <iterator>

namespace {

using ncvalidate::Cut;
using ncvalidate::CutKind;

// Builds an expected line from its ends alone. The program line, compensation side, pierce and
// passed words keep their defaults, so a comparison against it judges position and beam: the
// programs below run under E1 or with an F word and still match without a fault.
Cut lineCut(double x0, double y0, double x1, double y1) {
    Cut c;
    c.kind = CutKind::Line;
    c.x0 = x0, c.y0 = y0, c.x1 = x1, c.y1 = y1;
    return c;
}

// The centre is given as an absolute point, not as offsets from the start. The direction matters
// as much as the points: the same ends and centre with the other ccw describe the rest of the
// circle.
Cut arcCut(double x0, double y0, double x1, double y1, double cx, double cy, bool ccw) {
    Cut c = lineCut(x0, y0, x1, y1);
    c.kind = CutKind::Arc;
    c.cx = cx, c.cy = cy, c.ccw = ccw;
    return c;
}

// The sizes stand in a fixed order whatever the order of the words in the program: I, J, R, a
// fourth value that is 0 for a G111, H and Q. K is no size but goes to the angle, so G111 with
// I31.J10.K45.R2.H.5Q3. becomes {31, 10, 2, 0, 0.5, 3} with angle 45.
Cut shapeCut(int cls, double x, double y, std::vector<double> sizes, double angle = 0.0) {
    Cut c;
    c.kind = CutKind::Shape;
    c.shapeClass = cls;
    c.x0 = x, c.y0 = y;
    c.sizes = std::move(sizes);
    c.angle = angle;
    return c;
}

// Runs the real interpreter inside the test process on programs written to a temporary
// installation. The machine and head records are members so that a test can change a field before
// calling cuts(), which writes them beside the program.
class ProgramCutsTest : public ::testing::Test {
  protected:
    // The interpreter keeps state between runs in the process, so it is reset before anything is
    // read. The message file gets a text for error 330 because one test expects that text in the
    // reading's error. The values set here hold for the test unless cuts() or the test itself
    // overwrites them.
    void SetUp() override {
        NcResetKeptState();
        fixtures::writeInterpreterFiles(inst, {{330, "Laser is off"}});
        head.unit = 'M';
        head.multi_part_kind = '0';
        // Four characters fill the copy exactly and no terminator is written, so the length must
        // stay 4 here and wherever the unit is set again.
        std::memcpy(machine.unit, "METR", 4);
        std::memcpy(machine.version, "2.50", 4);
        machine.macro_capacity = 8000;
    }
    // The run buffers are freed and the kept state is cleared again, so that a test which ended in
    // an interpreter error leaves nothing to the next one.
    void TearDown() override {
        NcFreeRunBuffers();
        NcResetKeptState();
    }

    // Writes the program as PART.LCD with the machine/tool file of a laser (`fs`: its name and
    // controller "FS"; `inch`: an inch machine) and reads its cuts.
    bool cuts(const std::string& program, bool fs, bool inch, std::vector<Cut>& out,
              std::string& error) {
        // The two written zeros pad the six-letter name to the eight bytes copied, so switching
        // between the two names leaves no rest of the former one.
        std::memcpy(machine.model, fs ? "FS3015\0\0" : "LC3015\0\0", 8);
        // The field is cleared first because the two values differ in length: after a call with
        // "FS", copying the single "0" alone would leave "0S".
        std::memset(machine.controller, 0, sizeof machine.controller);
        std::memcpy(machine.controller, fs ? "FS" : "0", fs ? 2 : 1);
        std::memcpy(machine.unit, inch ? "ENGL" : "METR", 4);
        // The unit stands in both records, and the two are changed together so that the
        // machine/tool file does not contradict itself.
        head.unit = inch ? 'E' : 'M';
        // With no tools counted, the file is the head followed directly by the machine record, as
        // it is written below.
        head.tool_count = 0;
        const std::string path = inst.folder("FMS_INP") + "\\PART.LCD";
        inst.writeFile(path, program);
        // The machine file's path is derived from the program's path, so a program under another
        // name needs a machine file of its own. The file stays in place afterwards: a test may
        // overwrite PART.LCD alone and still have it read for the same machine.
        inst.writeFile(NcMachineFilePath(path),
                       fixtures::bytesOf(head) + fixtures::bytesOf(machine));
        return ncvalidate::ProgramCuts(path, out, error);
    }

    // Holds the folders and files of one test. GoogleTest makes a new fixture object for each
    // test, so programs and machine files do not carry over from one test to another.
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    // Value-initialised, as is the head, so that fields which no test sets go into the file with
    // defined contents.
    _machine machine{};
    NsGmtHead head{};
};

// Each program cuts what is written out for it: no fault, and each cut on its own program line.
TEST_F(ProgramCutsTest, ProgramsCutWhatTheyAskFor) {
    // The expected cuts carry no program line, so the lines are listed apart, one entry per cut in
    // the order the program makes them.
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
         {lineCut(10, 10, 100, 10), lineCut(100, 10, 100, 50),
          arcCut(100, 50, 90, 60, 90, 50, true), lineCut(90, 60, 10, 60), lineCut(10, 60, 10, 10)},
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
         {shapeCut(112, 150, 100, {10, 10, 0, 0, 0, 2}),
          shapeCut(112, 100, 150, {10, 10, 0, 0, 0, 2}),
          shapeCut(112, 50, 100, {10, 10, 0, 0, 0, 2}),
          shapeCut(112, 100, 50, {10, 10, 0, 0, 0, 2})},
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
        // The tolerance is in the program's own unit, so an inch program is held to 0.001 inch,
        // not to 0.01.
        const std::vector<std::string> faults =
            ncvalidate::CompareCuts(row.expected, actual, row.inch ? 0.001 : 0.01, 1250, 1000);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(faults.empty()) << faults.front();
        // Stops the test on a different count, since the loop below indexes the lines by the cuts
        // that were read.
        ASSERT_EQ(actual.size(), row.lines.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].line, row.lines[i]) << ncvalidate::CutText(actual[i]);
            EXPECT_TRUE(actual[i].beamOn) << ncvalidate::CutText(actual[i]);
        }
    }
}

// Beside its points each cut carries its compensation side and D word, its pierce and its cutting
// condition as the program gives them; a program that cuts the same points under another side,
// another pierce or another condition differs from it, and the comparison names how.
TEST_F(ProgramCutsTest, TheSidePierceAndConditionOfEveryCut) {
    const std::string part = "M100\nE3\nG00X10.Y10.\nG41D2\nG01X20.\nG01Y20.\nE1\nG01X10.\nG40\n"
                             "G112X50.Y50.I5.\nG50\n";
    // Read from the program rather than written by hand, so that these cuts carry the words a
    // hand-written cut lacks. Without them the comparisons below would have no side, pierce or
    // condition to hold the changed programs to.
    std::vector<Cut> asked;
    std::string error;
    ASSERT_TRUE(cuts(part, true, false, asked, error)) << error;
    struct Read {
        int side;
        bool pierce;
        double condition;
    };
    // Side 1 is G41 and 0 is G40. The first line pierces because a rapid move comes before it, the
    // next two run on from the cut before, and the hole pierces anew.
    const Read read[] = {{1, true, 3}, {1, false, 3}, {1, false, 1}, {0, true, 1}};
    ASSERT_EQ(asked.size(), std::size(read));
    for (std::size_t i = 0; i < asked.size(); ++i) {
        SCOPED_TRACE(ncvalidate::CutText(asked[i]));
        EXPECT_EQ(asked[i].side, read[i].side);
        EXPECT_EQ(asked[i].pierce, read[i].pierce);
        EXPECT_EQ(asked[i].passed->condition, read[i].condition);
    }

    // One replacement in the part program and a piece of a fault it must cause. An empty
    // replacement removes the statement together with its line end, which moves the later lines up
    // by one.
    struct Row {
        const char* what;
        const char* from;
        const char* to;
        const char* fault;
    };
    // The rapid move to X20.Y10. goes to the point where the head already stands, so the geometry
    // stays the same and only the pierce tells the programs apart. Switching the beam off and on
    // has the same effect without any move.
    const Row rows[] = {
        {"the other side", "G41D2\n", "G42D2\n",
         "cuts it under the compensation G42 where G41 is asked (program line 5)"},
        {"no compensation", "G41D2\n", "", "cuts it under the compensation G40 where G41 is asked"},
        {"another D word", "G41D2\n", "G41D3\n",
         "cuts it under the compensation G41 D3 where G41 D2 is asked (program line 5)"},
        {"no D word", "G41D2\n", "G41\n",
         "cuts it under the compensation G41 where G41 D2 is asked"},
        {"a rapid move where the head stands", "G01Y20.", "G00X20.Y10.\nG01Y20.",
         "line (20.000, 10.000)-(20.000, 20.000) of source line 6: the program pierces at its "
         "start where the part runs on into it from the cut before"},
        {"the beam off and on again", "G01Y20.", "M104\nM103\nG01Y20.",
         "the program pierces at its start where the part runs on into it"},
        {"another condition", "E1\n", "",
         "cuts it under the cutting condition E3 where E1 is asked"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string program = part;
        // Replaces the first place found. A text that is not in the part makes find return npos,
        // and replace then throws, so a row that no longer fits the part cannot pass unnoticed.
        program.replace(program.find(row.from), std::strlen(row.from), row.to);
        std::vector<Cut> actual;
        ASSERT_TRUE(cuts(program, true, false, actual, error)) << error;
        std::string faults;
        // The faults are joined and searched, not counted, because one change can touch several
        // cuts: without G41D2 all three lines lose their side.
        for (const std::string& f : ncvalidate::CompareCuts(asked, actual, 0.01, 1250, 1000))
            faults += f + "\n";
        EXPECT_NE(faults.find(row.fault), std::string::npos) << faults;
    }
}

// A line cut after the beam went off is read with the beam off and named as such; a rapid move
// is no cut.
TEST_F(ProgramCutsTest, BeamOffLine) {
    std::vector<Cut> actual;
    std::string error;
    // This needs the "FS" machine. On the other one a G01 after M104 ends the reading with error
    // 330, as the next test shows.
    ASSERT_TRUE(cuts("E1\nM100\nG00X5.Y5.\nM104\nG01X20.\nG50\n", true, false, actual, error))
        << error;
    ASSERT_EQ(actual.size(), 1u);
    EXPECT_FALSE(actual[0].beamOn);
    EXPECT_EQ(actual[0].line, 5);
    const std::vector<std::string> faults =
        ncvalidate::CompareCuts({lineCut(5, 5, 20, 5)}, actual, 0.01, 1250, 1000);
    // A single fault means that the dark line was paired with the line asked for; it is not
    // reported as missing as well.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("cut with the beam off (program line 5)"), std::string::npos)
        << faults[0];
}

// An interpreter error ends the reading with its number, program line and text; no cuts come.
TEST_F(ProgramCutsTest, InterpreterErrorIsNamed) {
    std::vector<Cut> actual;
    std::string error;
    EXPECT_FALSE(
        cuts("M100\nG00X0Y0F100\nG01X10.\nM104\nG01X20.\nG50\n", false, false, actual, error));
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
    // Lengths are in thousandths of a millimetre, and the lines are counted from the first pattern
    // line. The 300 line is a rapid move, so the five lines after it are the five cuts asked for.
    const std::string source = fixtures::writeSource(inst, "C:\\KTV9R\\FMS\\TEMP\\PART.LRC", R"(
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
    // Called to put the program and its machine file in place; the cuts it reads are not looked
    // at, since the started program reads the files again.
    ASSERT_TRUE(cuts(contour, false, false, unused, error)) << error;
    const std::string program = inst.folder("FMS_INP") + "\\PART.LCD";
    // Starts the built program as a process of its own with the installation's environment, so
    // that it sees the files written here. Its exit codes as checked below are 0 for no fault, 1
    // for a fault or an unreadable file and 2 for a wrong command line.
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
    // In the rewritten program the second side is a rapid move to the same corner. The arc
    // therefore still starts at (100, 50), and one fault is left instead of a chain of moved cuts.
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

    // A program without a source, an option without its value, and a source without a program next
    // to an unknown option. Each must end with the usage text before any verdict.
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{"--program", program},
                                                  {"--program", program, "--source"},
                                                  {"--source", source, "--verbose"}}) {
        r = ncvalidate(wrong);
        EXPECT_EQ(r.exitCode, 2) << wrong.back();
        EXPECT_NE(r.err.find("usage: ncvalidate"), std::string::npos) << r.err;
    }
}

// Sources and the programs written for them, checked as the command line checks them: a shape's
// words left to the interpreter's defaults, patterns of shapes, a macro stored and called with
// offsets ("U", "V", "W", "G93") and the same macro rewritten into a sub-program ("M98P", "O" ...
// "M99", with the driver program at the end), 4-decimal inch words.
TEST_F(ProgramCutsTest, ProgramsAgainstTheirSources) {
    // Block 0 is the part and block 2 the macro that item 325 calls, with items 307 and 308 as the
    // offset. The call at (300, 50) puts the hole at (310, 60) and the line from (320, 50) to
    // (340, 50); with the first call that makes four cuts.
    const char* macroSource = R"(
block 0
pattern=336: 325=2 307=100000 308=50000
pattern=336: 325=2 307=300000 308=50000
pattern=28:
block 2
pattern=304: 307=10000 308=10000 309=8000
pattern=300: 307=20000 308=0
pattern=301: 328=40000 329=0
)";
    // The count is of the cuts the program makes, not of those asked for: with one call dropped it
    // is 2 of 4. In the grid and line statements the program counts steps where the source counts
    // shapes, so K2 answers 317=3 and P1K1 a grid of two by two. Together with the circle's 4 that
    // gives 4 + 3 + 4 = 11. The inch line ends at 4.5693 for 4.5678, and 0.0015 is over the
    // tolerance of 0.001, though the fault prints three decimals.
    const struct Row {
        const char* what;
        bool inch;
        const char* source;
        const char* program;
        std::size_t cuts;
        std::vector<std::string> faults; // each found among the faults; none when empty
    } rows[] = {
        {"shapes without Q, a slot without J, a polygon and an arc slot",
         false,
         "pattern=303: 307=50000 308=35000 309=31000 310=10000\n"
         "pattern=304: 307=100000 308=35000 309=6000\n"
         "pattern=306: 307=150000 308=35000 309=20000 310=6\n"
         "pattern=307: 307=200000 308=35000 309=90000 310=4000 315=30000\n"
         "pattern=28:\n",
         "E1\nM100\nG111X50.Y35.I31.J10.\nG112X100.Y35.I6.\nG114X150.Y35.I20.J6\n"
         "G115X200.Y35.I90.J4.R30.\nG50\n",
         4,
         {}},
        {"a circle of turned shapes, a line and a grid of a definition",
         false,
         "pattern=304: 309=8000\n"
         "pattern=308: 330=100000 331=100000 315=-50000 316=0 317=4 318=90000\n"
         "pattern=309: 307=10000 308=10000 320=20000 317=3\n"
         "pattern=309: 307=10000 308=200000 320=20000 321=30000 317=2 319=2 363=1\n"
         "pattern=28:\n",
         "E1\nM100\nG112I8.\nG126X100.Y100.I-50.J0K4\nG128X10.Y10.I20.J0K2\n"
         "G136X10.Y200.I20.J30.P1K1\nG50\n",
         11,
         {}},
        {"arcs of shapes: three 30 degrees apart, and a step of 0 sharing the full turn",
         false,
         "pattern=304: 309=8000\n"
         "pattern=308: 330=100000 331=100000 315=50000 316=0 317=3 318=30000\n"
         "pattern=308: 330=300000 331=100000 315=50000 316=45000 317=4 318=0\n"
         "pattern=28:\n",
         "E1\nM100\nG112I8.\nG129X100.Y100.I50.J0P30.K3\nG129X300.Y100.I50.J45.P0K4\nG50\n",
         7,
         {}},
        {"a macro stored and called at two offsets",
         false,
         macroSource,
         "E1\nM100\nG93X100.Y50.\nU2\nG112X10.Y10.I8.\nG00X20.Y0\nG01X40.\nV2\nW2\nG93X0Y0\n"
         "G93X300.Y50.\nW2\nG93X0Y0\nG50\n",
         4,
         {}},
        {"the macro rewritten into a sub-program",
         false,
         macroSource,
         "E1\nM100\nG93X100.Y50.\nM98P1001\nG93X0Y0\nG93X300.Y50.\nM98P1001\nG93X0Y0\nG50\n"
         "\nO1001(MACRO 2\\..)\nG112X10.Y10.I8.\nG00X20.Y0\nG01X40.\nM99\n\nO1002\nM98P0001\nM30\n"
         "%\n",
         4,
         {}},
        {"the rewritten form with one call dropped",
         false,
         macroSource,
         "E1\nM100\nG93X100.Y50.\nM98P1001\nG93X0Y0\nG50\n"
         "\nO1001\nG112X10.Y10.I8.\nG00X20.Y0\nG01X40.\nM99\n\nO1002\nM98P0001\nM30\n%\n",
         2,
         {"missing shape 112 at (310.000, 60.000) 8.000 8.000 0.000 0.000 0.000 4.000 of macro 2 "
          "line 1 at (300.000, 50.000), source line 2",
          "missing line (320.000, 50.000)-(340.000, 50.000) of macro 2 line 3 at (300.000, "
          "50.000), source line 2"}},
        {"inch words of four decimals",
         true,
         "pattern=300: 307=12345 308=23456\n"
         "pattern=301: 328=45678 329=23456\n"
         "pattern=303: 307=60000 308=20000 309=12500 310=5000\n"
         "pattern=28:\n",
         "E1\nM100\nG00X1.2345Y2.3456\nG01X4.5678\nG111X6.Y2.I1.25J.5\nG50\n",
         2,
         {}},
        {"an inch line 0.0015 off",
         true,
         "pattern=300: 307=12345 308=23456\npattern=301: 328=45678 329=23456\npattern=28:\n",
         "E1\nM100\nG00X1.2345Y2.3456\nG01X4.5693\nG50\n",
         1,
         {"of source line 2: the program cuts line (1.235, 2.346)-(4.569, 2.346) (program line "
          "4)"}},
        {"a G117, which the interpreter does not read",
         false,
         "pattern=339: 307=5000 308=5000 309=3000\npattern=28:\n",
         "E1\nM100\nG117X5.Y5.I3.\nG50\n",
         0,
         {}},
    };
    // A laser whose controller only stores a macro between "U" and "V"; "W" cuts it.
    head.multi_part_kind = '2';
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<Cut> unused;
        std::string error;
        // Writes the row's program and machine file, and shows that the interpreter takes the
        // program without an error. The check below reads both files anew.
        ASSERT_TRUE(cuts(row.program, true, row.inch, unused, error)) << error;
        const std::string source =
            fixtures::writeSource(inst, "C:\\KTV9R\\FMS\\TEMP\\PART.LRC", row.source);
        ncvalidate::ProgramCheck check;
        ASSERT_TRUE(ncvalidate::CheckProgramAgainstSource(inst.folder("FMS_INP") + "\\PART.LCD",
                                                          source, check, error))
            << error;
        EXPECT_EQ(check.cuts, row.cuts);
        EXPECT_EQ(check.inch, row.inch);
        // The comparison gives true or false, which counts as 1 or 0, so this holds while a row
        // has at most one 339 line.
        EXPECT_EQ(check.notRead.size(), std::string(row.source).find("=339:") != std::string::npos);
        std::string all;
        for (const std::string& f : check.faults)
            all += f + "\n";
        if (row.faults.empty()) {
            EXPECT_TRUE(check.faults.empty()) << all;
        }
        // The count catches faults beyond those listed, which the search for each text below would
        // miss.
        EXPECT_EQ(check.faults.size(), row.faults.size()) << all;
        for (const std::string& f : row.faults)
            EXPECT_NE(all.find(f), std::string::npos) << f << "\n not in:\n" << all;
    }
}

} // namespace

namespace {

// A program whose patterns of shapes make far more than the part program asks stops being read
// there, with one fault: a grid of 32767 x 32767 shapes, and 2,000 lines of 32767 shapes each.
TEST_F(ProgramCutsTest, FarMoreShapesThanAskedStopTheReading) {
    const std::string part = "E1\nM100\nG112X50.Y50.I3.\nG50\n";
    std::vector<Cut> asked;
    std::string error;
    // Besides reading the part, this leaves the head and machine records set for a metric "FS"
    // laser and puts the machine file for PART.LCD in place. Both are used below.
    ASSERT_TRUE(cuts(part, true, false, asked, error)) << error;
    ASSERT_EQ(ncvalidate::CutCount(asked), 1u);
    // What is asked for comes here from a second laser program instead of a source file. It needs
    // its own machine file, whose path follows from its name.
    const std::string partPath = inst.folder("FMS_INP") + "\\ASKED.LCD";
    inst.writeFile(partPath, part);
    inst.writeFile(NcMachineFilePath(partPath),
                   fixtures::bytesOf(head) + fixtures::bytesOf(machine));
    const std::string program = inst.folder("FMS_INP") + "\\PART.LCD";
    // Both readings must end with the same text, whether one statement or many exceed the bound.
    const std::string far = program + ": the program makes more than 2002 hits and shapes of "
                                      "patterns where 1 cuts and 0 hits are asked for: far more "
                                      "than asked, not compared one by one";

    // P and K count steps, so 32766 of them make 32767 shapes each way, over a thousand million in
    // all. The file is written directly because cuts() reads without a bound and would try to
    // collect every one.
    inst.writeFile(program, "E1\nM100\nG112X50.Y50.I3.\nG136X10.Y10.I0.1J0.1P32766K32766\nG50\n");
    ncvalidate::ProgramCheck check;
    ASSERT_TRUE(ncvalidate::CheckProgramAgainstSource(program, partPath, check, error)) << error;
    ASSERT_EQ(check.faults.size(), 1u);
    EXPECT_EQ(check.faults[0], far);

    std::string lines = "E1\nM100\nG112X50.Y50.I3.\n";
    for (int i = 0; i < 2000; ++i)
        lines += "G128X10.Y10.I0.01J0K32766\n";
    inst.writeFile(program, lines + "G50\n");
    std::vector<Cut> read;
    // One cut and no hits asked for, the same numbers the check above takes from the part program.
    const ncvalidate::Asked bound{1, 0};
    // Here the excess is a failed reading: the text comes back as the error and the list stays
    // empty. The check above instead returns true and reports the same text as its one fault.
    EXPECT_FALSE(ncvalidate::ProgramCuts(program, read, error, nullptr, &bound));
    EXPECT_EQ(error, far);
    EXPECT_TRUE(read.empty());
}

} // namespace
