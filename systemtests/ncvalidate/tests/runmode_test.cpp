// The run mode on a laser machine: a nest of two laser parts (one copy turned by 90 degrees), the
// parts' .LCD programs and the pattern's .LCD written by hand; ncvalidate reads every copy's cuts
// from its part program, places them as the nest does and checks the pattern's program. The same
// nest on combination machines: the parts' .gcd and the sheet's .GCD punch and cut.
#include "datalib/nsdata.h"
#include "engine/testjob/jobbuilder.h"
#include "outside/fnfinish/fnfinish.h"
#include "prestage/unfold/unfold.h"
#include "testsupport/fixtures/fnparts.h"
#include "testsupport/fixtures/interpreterfiles.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/fixtures/textlists.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"
#include "testsupport/recordingstub.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

// A rectangle 0..100 x 0..50 with a rectangle shape in its middle.
const char kPlateA[] = "E1\nM100\nG00X0Y0\nG01X100.\nG01Y50.\nG01X0\nG01Y0\n"
                       "G111X50.Y25.I20.J10.Q2.\nG50\n";
// 0..60 x 0..40 with a rounded corner at the top right.
const char kPlateB[] = "E1\nM100\nG00X0Y0\nG01X60.\nG01Y30.\nG03X50.Y40.R10.\nG01X0\nG01Y0\nG50\n";

// The sheet's program: PLATE-A at (10, 10), PLATE-A turned by 90 degrees in its box at (200, 10)
// (its zero point at (250, 10)), PLATE-B at (10, 100).
const char kSheet[] = "E1\nM100\n"
                      "G00X10.Y10.\nG01X110.\nG01Y60.\nG01X10.\nG01Y10.\n"
                      "G111X60.Y35.I20.J10.Q2.\n"
                      "G00X250.Y10.\nG01Y110.\nG01X200.\nG01Y10.\nG01X250.\n"
                      "G111X225.Y60.I20.J10.K90.Q2.\n"
                      "G00X10.Y100.\nG01X70.\nG01Y130.\nG03X60.Y140.R10.\nG01X10.\nG01Y100.\n"
                      "G50\n";

// The nest of both machines' runs: PLATE-A twice (once turned by 90 degrees), PLATE-B once, on a
// sheet of 1000 x 500; each part program (`programA`, `programB`) under `extension` with its
// machine/tool file under `toolExtension` in the input folder.
void writeTwoPartRun(testsupport::Installation& inst, const fixtures::MachineDesc& m,
                     const char* corvelList, const std::string& programA,
                     const std::string& programB, const std::string& extension,
                     const std::string& toolExtension) {
    enginejob::Job job = enginejob::plainJob();
    enginejob::writeJob(inst, job);
    NsNstPrHead head{};
    nsfield::setText(head.material, "SPCC");
    head.thickness = fixtures::thousandths(1.6);
    fixtures::writeNstPr(inst, head, m);
    fixtures::writeInterpreterFiles(inst);
    inst.writeFile(inst.folder("FMS_BIN") + "Corvel_list.dat",
                   std::string("*CORVEL MACHINE LIST\n") + corvelList +
                       "*END CORVEL MACHINE LIST\n");

    // The parts: their names differ from their programs' work names.
    fixtures::TmpDesc a, b;
    a.programName = "PA";
    a.partName = "PLATE-A";
    a.quantity = 2;
    b.programName = "PB";
    b.partName = "PLATE-B";
    b.x = 60;
    b.y = 40;
    b.rotatable = false;
    std::vector<NsTmpRecord> tmp = fixtures::tmpRecords({a, b});
    for (NsTmpRecord& r : tmp)
        r.top_limit = 99999999;
    fixtures::writeTmp(inst, tmp);
    // The parts file the run began with, where FnFinish records the nested copies.
    fixtures::PartDesc lineA, lineB;
    lineA.workName = "PA";
    lineA.partName = "PLATE-A";
    lineA.quantity = 2;
    lineB.workName = "PB";
    lineB.partName = "PLATE-B";
    fixtures::writeParts(inst, {fixtures::partsRecord(lineA), fixtures::partsRecord(lineB)});
    fixtures::FnPartDesc pa = fixtures::rectanglePart("PA", 100, 50, 2, true);
    // Its second shape: turned by 90 degrees (radians x 10000), moved 50 into its box.
    pa.shapes[1].value1 = 500000;
    pa.shapes[1].value3 = 15708;
    fixtures::FnPartDesc pb = fixtures::rectanglePart("PB", 60, 40, 1);
    pb.number = 2;
    fixtures::writeFnParts(inst, {pa, pb});
    fixtures::writeFnPartsR(inst, {fixtures::realPart(pa), fixtures::realPart(pb)});
    fixtures::writeFnLoc(inst, {fixtures::fnLocRecord(1, 1, 0, 10, 10, 100, 50),
                                fixtures::fnLocRecord(1, 1, 1, 200, 10, 50, 100),
                                fixtures::fnLocRecord(1, 2, 0, 10, 100, 60, 40)});
    fixtures::PatternDesc p;
    p.x = 1000;
    p.y = 500;
    p.accepted = true;
    fixtures::writePatterns(inst, {p});
    inst.writeFile(inst.folder("FMS_TEMP") + "RealOutput.dat",
                   fixtures::realOutputList({{"NCTDAT01", "C:\\KTV9R\\OUT", "NCTDAT01"}}));

    const std::string machineFile = fixtures::gmtBytes(fixtures::gmtHead(m), m);
    // The part programs in the configuration's input folder.
    for (const char* part : {"PA", "PB"})
        inst.writeFile(std::string("C:\\KTV9R\\INP\\") + part + toolExtension, machineFile);
    inst.writeFile("C:\\KTV9R\\INP\\PA" + extension, programA);
    inst.writeFile("C:\\KTV9R\\INP\\PB" + extension, programB);
    inst.writeFile("C:\\KTV9R\\OUT\\NCTDAT01" + toolExtension, machineFile);
    inst.writeFile("C:\\KTV9R\\OUT\\NCTDAT01.SCH", "");
}

// ncvalidate's run mode over the installation, the pattern's program `name` written first.
testsupport::RunResult ncvalidateSheet(testsupport::Installation& inst, const std::string& name,
                                       const std::string& program) {
    inst.writeFile("C:\\KTV9R\\OUT\\" + name, program);
    testsupport::RunOptions o;
    o.env = inst.environment();
    o.timeoutSeconds = 120;
    return testsupport::runProgram(testsupport::builtProgram("ncvalidate"), o);
}

class LaserRunMode : public ::testing::Test {
  protected:
    void SetUp() override {
        fixtures::MachineDesc m;
        m.name = "F1";
        m.model = "FS3015";
        m.controller = "FS";
        m.tools = {fixtures::tool(1, 'A', "RO", 10.0)};
        writeTwoPartRun(inst, m, "", kPlateA, kPlateB, ".LCD", ".LMT");
    }

    testsupport::RunResult ncvalidate(const std::string& program) {
        return ncvalidateSheet(inst, "NCTDAT01.LCD", program);
    }

    testsupport::Installation inst;
};

// The sheet as written: sound; each change of it is named with its copy.
TEST_F(LaserRunMode, CopiesOfLaserPartsAgainstTheSheetsProgram) {
    testsupport::RunResult r = ncvalidate(kSheet);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("NCTDAT01.LCD  sheet 1000.0 x 500.0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 program, 0 hits, 15 cuts, no fault"), std::string::npos) << r.out;

    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::string sheet = kSheet;
    const struct {
        const char* what;
        std::string program;
        const char* fault;
    } rows[] = {
        {"a line left out", replaced(sheet, "G01Y110.", "G00Y110."),
         "missing line (250.000, 10.000)-(250.000, 110.000) of PLATE-A [PA] at (200.000, 10.000), "
         "part program line 4"},
        {"a shape 0.5 off", replaced(sheet, "G111X225.Y60.", "G111X225.5Y60."),
         "of PLATE-A [PA] at (200.000, 10.000), part program line 8 moved: the program cuts shape "
         "111 at (225.500, 60.000)"},
        {"the arc twice", replaced(sheet, "G50\n", "G00X70.Y130.\nG03X60.Y140.R10.\nG50\n"),
         "doubled counter-clockwise arc (70.000, 130.000)-(60.000, 140.000) about (60.000, "
         "130.000) (program line 22)"},
        {"the arc reversed", replaced(sheet, "G03X60.Y140.R10.", "G02X60.Y140.R10."),
         "of PLATE-B [PB] at (10.000, 100.000), part program line 6: the program cuts clockwise "
         "arc"},
        {"a line with the beam off", replaced(sheet, "G01X70.\n", "M104\nG01X70.\nM103\n"),
         "line (10.000, 100.000)-(70.000, 100.000) of PLATE-B [PB] at (10.000, 100.000), part "
         "program line 4 cut with the beam off (program line 17)"},
        {"a line past the sheet", replaced(sheet, "G50\n", "G01X1200.\nG50\n"),
         "line (10.000, 100.000)-(1200.000, 100.000) (program line 21) is outside the sheet "
         "1000.000 x 500.000"},
        {"an extra circle", replaced(sheet, "G50\n", "G112X500.Y300.I10.\nG50\n"),
         "shape 112 at (500.000, 300.000) 10.000 10.000 0.000 0.000 0.000 5.000 (program line 21) "
         "where no part asks for a cut"},
        {"a G111 with I 21 for 20", replaced(sheet, "G111X60.Y35.I20.", "G111X60.Y35.I21."),
         "of PLATE-A [PA] at (10.000, 10.000), part program line 8: the program cuts shape 111 at "
         "(60.000, 35.000) 21.000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        r = ncvalidate(row.program);
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_NE(r.err.find(row.fault), std::string::npos) << row.fault << "\n not in:\n" << r.err;
    }
}

// A part that moves without the beam asks for no cut there: the sheet's program may make that
// move without the beam or leave it out, and a program that cuts it is named with the copy.
TEST_F(LaserRunMode, AMoveWithoutTheBeamIsNoCut) {
    inst.writeFile(
        "C:\\KTV9R\\INP\\PB.LCD",
        std::string(kPlateB).insert(std::string(kPlateB).find("G50"), "M104\nG01X30.Y20.\nM103\n"));
    const std::string sheet = kSheet;
    const std::string before = sheet.substr(0, sheet.find("G50"));
    const struct {
        const char* what;
        std::string program;
        const char* fault; // empty: sound
    } rows[] = {
        {"the move without the beam", before + "M104\nG01X40.Y120.\nM103\nG50\n", ""},
        {"the move left out", sheet, ""},
        {"the move cut", before + "G01X40.Y120.\nG50\n",
         "line (10.000, 100.000)-(40.000, 120.000) of PLATE-B [PB] at (10.000, 100.000), part "
         "program line 10 is a move without the beam: the program cuts it (program line 21)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const testsupport::RunResult r = ncvalidate(row.program);
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        if (*row.fault == '\0') {
            EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
            EXPECT_NE(r.out.find("1 program, 0 hits, 15 cuts, no fault"), std::string::npos)
                << r.out;
            continue;
        }
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_NE(r.err.find(row.fault), std::string::npos) << row.fault << "\n not in:\n" << r.err;
    }
}

// The words the interpreter passes over stand with each copy's cuts as its part program gives
// them, read as the controller reads them: the feed (without a point in hundredths), the laser
// set-up G24, the dwells before a cut and a shape's A. A program that changes one in one copy is
// named with the copy; with the conditions from the machine's tables the feed and the set-up are
// the table's, not the part program's.
TEST_F(LaserRunMode, TheWordsThePartGivesBesideItsCutsStandInEveryCopy) {
    auto conditionSwitch = [&](std::uint8_t on) {
        const std::string path = inst.folder("FMS_DATA") + "FNCONF.DAT";
        std::string bytes = inst.readFile(path);
        ASSERT_GE(bytes.size(), sizeof(NsFnConfRecord));
        NsFnConfRecord r{};
        std::memcpy(&r, bytes.data(), sizeof r);
        r.use_cut_condition = r.use_cut_condition_2 = on;
        bytes.replace(0, sizeof r, reinterpret_cast<const char*>(&r), sizeof r);
        inst.writeFile(path, bytes);
    };
    conditionSwitch(1);
    inst.writeFile("C:\\KTV9R\\INP\\PA.LCD",
                   "E1\nM100\nG24S1200P500Q60R.25L1\nG00X0Y0\nG01X100.F4000\nG01Y50.\nG04X1.\n"
                   "G01X0\nG01Y0\nG111X50.Y25.I20.J10.Q2.A3\nG50\n");
    const std::string sheet =
        "E1\nM100\nG24S1200P500Q60R.25L1\n"
        "G00X10.Y10.\nG01X110.F40.\nG01Y60.\nG04X1.\nG01X10.\nG01Y10.\n"
        "G111X60.Y35.I20.J10.Q2.A3\n"
        "G00X250.Y10.\nG01Y110.\nG01X200.\nG04X1.\nG01Y10.\nG01X250.\n"
        "G111X225.Y60.I20.J10.K90.Q2.A3\n"
        "G00X10.Y100.\nG01X70.\nG01Y130.\nG03X60.Y140.R10.\nG01X10.\nG01Y100.\nG50\n";
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.rfind(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const struct {
        const char* what;
        std::string program;
        const char* fault; // empty: sound
        std::uint8_t conditionSwitch = 1;
    } rows[] = {
        {"as the part gives them", sheet, ""},
        {"the second copy's dwell ten times as long", replaced(sheet, "G04X1.", "G04X10."),
         "line (200.000, 110.000)-(200.000, 10.000) of PLATE-A [PA] at (200.000, 10.000), part "
         "program line 8: the program cuts it under the dwells 10 s before it where 1 s are asked "
         "(program line 15)"},
        {"the feed without its point", replaced(sheet, "F40.", "F40"),
         "line (10.000, 10.000)-(110.000, 10.000) of PLATE-A [PA] at (10.000, 10.000), part "
         "program line 5: the program cuts it under the feed F 0.4 where F 40 is asked (program "
         "line 5)"},
        {"the second copy's shape without its A", replaced(sheet, "Q2.A3", "Q2."),
         "of PLATE-A [PA] at (200.000, 10.000), part program line 10: the program cuts it under "
         "the shape's A none where A 3 is asked (program line 17)"},
        {"the set-up's R", replaced(sheet, "R.25", "R2.5"),
         "the program cuts it under the laser set-up G24 R 2.5 where R 0.25 is asked"},
        {"no feed and no set-up: the table's conditions",
         replaced(replaced(sheet, "G24S1200P500Q60R.25L1\n", ""), "F40.", ""), "", 0},
        {"no feed and no set-up with the source's conditions",
         replaced(replaced(sheet, "G24S1200P500Q60R.25L1\n", ""), "F40.", ""),
         "the program cuts it under the feed F none where F 40 is asked"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        conditionSwitch(row.conditionSwitch);
        const testsupport::RunResult r = ncvalidate(row.program);
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        if (*row.fault == '\0') {
            EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
            EXPECT_NE(r.out.find("15 cuts, no fault"), std::string::npos) << r.out;
            continue;
        }
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_NE(r.err.find(row.fault), std::string::npos) << row.fault << "\n not in:\n" << r.err;
    }
}

// The road after the layout post-processor: FnFinish starts BeamGen on the pattern's source
// (ZonePost stands aside: its source is the sheet's program converted by the laser build), the
// .LCD and .LMT go under the output name with the .SCH, and ncvalidate finds every copy's cuts in
// the program BeamGen wrote.
TEST_F(LaserRunMode, FnFinishWithBeamGenGivesAProgramThatPasses) {
    fixtures::writeQnty(inst, {fixtures::qntyRecord(1, 1, 2), fixtures::qntyRecord(1, 2, 1)});
    inst.writeFile("C:\\KTV9R\\INP\\SHEET.LCD", kSheet);
    inst.writeFile("C:\\KTV9R\\INP\\SHEET.LMT", inst.readFile("C:\\KTV9R\\INP\\PA.LMT"));
    for (const char* written : {"NCTDAT01.LMT", "NCTDAT01.SCH"})
        std::filesystem::remove(inst.host(std::string("C:\\KTV9R\\OUT\\") + written));
    NsResetLibraryState();
    ASSERT_EQ(NsReadConfiguration(), 1);
    const std::string base = fnfinish::workBase("NCTDAT01", true);
    const std::string converted = inst.folder("FMS_TEMP") + "SHEET.LRC";
    ASSERT_EQ(
        UnfoldLaserConvert("C:\\KTV9R\\INP\\SHEET.LCD", "C:\\KTV9R\\INP\\SHEET.LMT", converted), 1);
    NsResetLibraryState();
    testsupport::linkStub(inst, "ZonePost", {testsupport::StubAnswer(1)});
    testsupport::setStubFiles(inst, "ZonePost", {{base + ".LRC", inst.readFile(converted)}});
    std::filesystem::create_symlink(testsupport::builtProgram("BeamGen"),
                                    std::filesystem::path(inst.host(inst.folder("FMS_BIN"))) /
                                        "BeamGen");

    testsupport::RunOptions o;
    o.env = inst.environment();
    o.cwd = inst.host(inst.folder("FMS_BIN"));
    o.timeoutSeconds = 120;
    testsupport::RunResult r = testsupport::runProgram(testsupport::builtProgram("FnFinish"), o);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    ASSERT_EQ(r.exitCode, 1) << r.out << r.err;
    for (const char* name : {"NCTDAT01.LCD", "NCTDAT01.LMT", "NCTDAT01.SCH"})
        EXPECT_TRUE(inst.fileExists(std::string("C:\\KTV9R\\OUT\\") + name)) << name;
    EXPECT_FALSE(inst.fileExists("C:\\KTV9R\\OUT\\NCTDAT01.GCD"));

    o.cwd.clear();
    r = testsupport::runProgram(testsupport::builtProgram("ncvalidate"), o);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err << inst.readFile("C:\\KTV9R\\OUT\\NCTDAT01.LCD");
    EXPECT_NE(r.out.find("15 cuts, no fault"), std::string::npos) << r.out;
}

// The same nest on an FS punch/laser combination: each part's .gcd punches a hole and cuts its
// contour with the laser head; the sheet's .GCD does both for every copy.
const char kComboA[] = "G92X100.Y50.\nG90X20.Y25.T1\nM100\nE1\nG00X0Y0\nG01X100.\nG01Y50.\n"
                       "G01X0\nG01Y0\nM101\nG50\n";
const char kComboB[] = "G92X60.Y40.\nM100\nE1\nG00X0Y0\nG01X60.\nG01Y30.\nG03X50.Y40.R10.\n"
                       "G01X0\nG01Y0\nM101\nG50\n";
// The holes of PLATE-A at (30, 35) and, turned, at (225, 30); then the contours.
const char kComboSheet[] = "G92X1000.Y500.\nG90X30.Y35.T1\nX225.Y30.\nM100\nE1\n"
                           "G00X10.Y10.\nG01X110.\nG01Y60.\nG01X10.\nG01Y10.\n"
                           "G00X250.Y10.\nG01Y110.\nG01X200.\nG01Y10.\nG01X250.\n"
                           "G00X10.Y100.\nG01X70.\nG01Y130.\nG03X60.Y140.R10.\nG01X10.\n"
                           "G01Y100.\nM101\nG50\n";

class CombinationRunMode : public ::testing::Test {
  protected:
    void SetUp() override {
        fixtures::MachineDesc m;
        m.name = "C1";
        m.model = "FS2510";
        m.controller = "FS";
        m.tools = {fixtures::tool(1, 'A', "RO", 10.0)};
        writeTwoPartRun(inst, m, "FS2510\n", kComboA, kComboB, ".gcd", ".gmt");
        // The hits are read through the converter, which sets up from the machine file.
        inst.setMachine("File Path", "KTV9R_PERM", "\\KTV9R\\PERM\\");
        fixtures::writePar(inst, m);
    }

    testsupport::RunResult ncvalidate(const std::string& program) {
        return ncvalidateSheet(inst, "NCTDAT01.GCD", program);
    }

    testsupport::Installation inst;
};

// The combination's program passes both checks; a hole moved fails the hit check and a contour
// line moved or left out the cut check, each naming the copy.
TEST_F(CombinationRunMode, HitsAndCutsOfEveryCopy) {
    testsupport::RunResult r = ncvalidate(kComboSheet);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("1 program, 2 hits, 13 cuts, no fault"), std::string::npos) << r.out;

    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::string sheet = kComboSheet;
    const struct {
        const char* what;
        std::string program;
        const char* fault;
    } rows[] = {
        {"a hole 1 mm off", replaced(sheet, "X225.Y30.", "X226.Y30."), "PLATE-A [PA] at (200.000"},
        {"a contour line 1 mm off", replaced(sheet, "G01Y110.", "G01X251.Y110."),
         "line (250.000, 10.000)-(250.000, 110.000) of PLATE-A [PA] at (200.000, 10.000), part "
         "program line 6: the program cuts line (250.000, 10.000)-(251.000, 110.000)"},
        {"PLATE-B's contour left out",
         replaced(sheet, "G00X10.Y100.\nG01X70.\nG01Y130.\nG03X60.Y140.R10.\nG01X10.\nG01Y100.\n",
                  ""),
         "of PLATE-B [PB] at (10.000, 100.000), part program line 7"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        r = ncvalidate(row.program);
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_NE(r.err.find(row.fault), std::string::npos) << row.fault << "\n not in:\n" << r.err;
    }
}

// The run mode on a combination machine: the same nest, each part a punch program with its laser
// section (.gcd), the sheet's .GCD written by hand with the copies' hits and laser sections. Both
// machine families: table A ("G11" with the G31 set-up) on a Corvel machine, table B ("G111") on
// an FS controller in the Corvel list.
struct CombinationFamily {
    const char* what;
    const char* model;
    const char* controller;
    const char* plateA; // the laser sections of the parts, as their .gcd write them
    const char* plateB;
    const char* sheet;  // the sheet's laser section: A at (10, 10), A turned at (200, 10), B
    const char* shapeA; // the turned copy's shape statement, moved by 1 mm below
    const char* shapeAMoved;
};

const CombinationFamily kCombinationFamilies[] = {
    {"type 1: Corvel, table A", "CRV3015", "C16",
     "M100\nG00X0Y0\nG31P1Q1\nG01X100.\nG01Y50.\nG01X0\nG01Y0\nG11X50.Y25.I20.J10.K0E2.\n"
     "G31P0Q0\nM101\n",
     "M100\nG00X0Y0\nG31P1Q1\nG01X60.\nG01Y30.\nG03X50.Y40.R10.\nG01X0\nG01Y0\nG31P0Q0\nM101\n",
     "M100\nG00X10.Y10.\nG31P1Q1\nG01X110.\nG01Y60.\nG01X10.\nG01Y10.\n"
     "G11X60.Y35.I20.J10.K0E2.\nG31P0Q0\n"
     "G00X250.Y10.\nG31P1Q1\nG01Y110.\nG01X200.\nG01Y10.\nG01X250.\n"
     "G11X225.Y60.I20.J10.K90.E2.\nG31P0Q0\n"
     "G00X10.Y100.\nG31P1Q1\nG01X70.\nG01Y130.\nG03X60.Y140.R10.\nG01X10.\nG01Y100.\n"
     "G31P0Q0\nM101\n",
     "G11X225.Y60.", "G11X226.Y60."},
    {"type 6: FS in the Corvel list, table B", "FS3015", "FS",
     "M100\nE1\nG00X0Y0\nG01X100.\nG01Y50.\nG01X0\nG01Y0\nG111X50.Y25.I20.J10.Q2.\nM101\n",
     "M100\nE1\nG00X0Y0\nG01X60.\nG01Y30.\nG03X50.Y40.R10.\nG01X0\nG01Y0\nM101\n",
     "M100\nE1\nG00X10.Y10.\nG01X110.\nG01Y60.\nG01X10.\nG01Y10.\nG111X60.Y35.I20.J10.Q2.\n"
     "G00X250.Y10.\nG01Y110.\nG01X200.\nG01Y10.\nG01X250.\nG111X225.Y60.I20.J10.K90.Q2.\n"
     "G00X10.Y100.\nG01X70.\nG01Y130.\nG03X60.Y140.R10.\nG01X10.\nG01Y100.\nM101\n",
     "G111X225.Y60.", "G111X226.Y60."},
};

class CombinationFamilyRunMode : public ::testing::TestWithParam<CombinationFamily> {
  protected:
    void SetUp() override {
        const CombinationFamily& family = GetParam();
        fixtures::MachineDesc m;
        m.name = "C1";
        m.model = family.model;
        m.controller = family.controller;
        m.tools = {fixtures::tool(1, 'A', "RO", 10.0)};

        // Each part punches one hole at (20, 10) and cuts its laser section.
        const auto program = [](int x, int y, const char* laser) {
            return "O0001\nG92X" + std::to_string(x) + ".Y" + std::to_string(y) +
                   ".\nG90\nX20.Y10.T1\n" + laser + "G50\n%\n";
        };
        const std::string corvelList = std::string(family.model) + "\n";
        writeTwoPartRun(inst, m, corvelList.c_str(), program(100, 50, family.plateA),
                        program(60, 40, family.plateB), ".gcd", ".gmt");
        // The hit check reads the punch programs through the converter: the machine's parameters.
        inst.setMachine("File Path", "KTV9R_PERM", "\\KTV9R\\PERM\\");
        fixtures::writePar(inst, m);
        inst.writeFile(inst.folder("FMS_BIN") + "Kalder_list.dat",
                       "*KALDER MACHINE LIST\n*END KALDER MACHINE LIST\n");
        // A part's blank is its size (the material a copy takes).
        const struct {
            const char* name;
            int x, y;
        } parts[] = {{"PA", 100, 50}, {"PB", 60, 40}};
        for (const auto& part : parts) {
            NsGmtHead partHead = fixtures::gmtHead(m);
            partHead.sheet_x = part.x * 1000;
            partHead.sheet_y = part.y * 1000;
            inst.writeFile(std::string("C:\\KTV9R\\INP\\") + part.name + ".gmt",
                           fixtures::gmtBytes(partHead, m));
        }
    }

    // The sheet's program: the copies' holes at (30, 20), (240, 30) (the turned copy) and
    // (30, 110), then the laser section.
    static std::string sheet(const std::string& laser) {
        return "O0001\nG92X1000.Y500.\nG90\nX30.Y20.T1\nX240.Y30.\nX30.Y110.\n" + laser +
               "G50\n%\n";
    }

    testsupport::RunResult ncvalidate(const std::string& program) {
        return ncvalidateSheet(inst, "NCTDAT01.GCD", program);
    }

    testsupport::Installation inst;
};

// The sheet as written passes both checks; its turned copy's laser section moved by 1 mm fails
// the cut check alone, named with that copy.
TEST_P(CombinationFamilyRunMode, HitsAndLaserSectionsOfEveryCopy) {
    const CombinationFamily& family = GetParam();
    testsupport::RunResult r = ncvalidate(sheet(family.sheet));
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("1 program, 3 hits, 15 cuts, no fault"), std::string::npos) << r.out;

    std::string moved = family.sheet;
    const std::string from = family.shapeA;
    moved.replace(moved.find(from), from.size(), family.shapeAMoved);
    r = ncvalidate(sheet(moved));
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("of PLATE-A [PA] at (200.000, 10.000), part program line 12 moved: the "
                         "program cuts shape"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("1 program, 3 hits, 15 cuts, 1 fault"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Families, CombinationFamilyRunMode,
                         ::testing::ValuesIn(kCombinationFamilies),
                         [](const ::testing::TestParamInfo<CombinationFamily>& info) {
                             return std::string(info.param.controller[0] == 'F' ? "FSCorvel"
                                                                                : "Corvel");
                         });

} // namespace
