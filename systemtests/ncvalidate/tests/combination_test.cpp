// A combination machine's program, punch hits and a laser section in one .GCD, read back by both
// checks: the hit check (through the converter) and the cut check (through the interpreter).
#include "systemtests/ncvalidate/cuts.h"
#include "systemtests/ncvalidate/ncvalidate.h"

#include "datalib/nsdata.h"
#include "ncshape/core/ncshapecore.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/interpreterfiles.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/sourcefiles.h"
#include "testsupport/installation.h"

#include <gtest/gtest.h>

namespace {

// The source: two hits of tool 107, then the laser head's rectangle.
const char kCombinationSource[] = R"(
pattern=27: 1=1250000 2=1000000
pattern=2: 1=100000 2=100000 37=107
pattern=2: 1=200000 2=100000 37=107
pattern=48: 62=1
pattern=303: 307=300000 308=200000 309=40000 310=20000 312=5000
pattern=48: 62=0
pattern=28:
)";

struct Checks {
    std::vector<std::string> hitFaults, cutFaults;
    std::size_t hits = 0, cuts = 0;
};

class CombinationProgram : public ::testing::Test {
  protected:
    void SetUp() override { NcResetKeptState(); }
    void TearDown() override {
        NcFreeRunBuffers();
        NcResetKeptState();
        NsResetLibraryState();
    }

    // Writes the program with the machine/tool file of the machine and runs both checks.
    Checks check(const fixtures::MachineDesc& m, const std::string& program) {
        Checks out;
        inst.setMachine("File Path", "KTV9R_PERM", "\\KTV9R\\PERM\\");
        fixtures::writeInterpreterFiles(inst, {});
        fixtures::writePar(inst, m);
        inst.writeFile(inst.folder("FMS_BIN") + "Kalder_list.dat",
                       "*KALDER MACHINE LIST\n*END KALDER MACHINE LIST\n");
        fixtures::writeSetup(inst, fixtures::setupRecord());
        EXPECT_EQ(NsReadConfiguration(), 1);
        const std::string path = "C:\\KTV9R\\OUT\\P01.GCD";
        inst.writeFile(path, program);
        inst.writeFile("C:\\KTV9R\\OUT\\P01.GMT", fixtures::gmtBytes(fixtures::gmtHead(m), m));
        const std::string source =
            fixtures::writeSource(inst, "C:\\KTV9R\\OUT\\P01.SRC", kCombinationSource);

        ncvalidate::ToolTable tools;
        std::vector<ncvalidate::Hit> actual, wanted;
        std::string error;
        EXPECT_TRUE(ncvalidate::ProgramHits(path, tools, actual, error)) << error;
        EXPECT_TRUE(ncvalidate::ExpandSource(source, tools, wanted, error)) << error;
        std::vector<ncvalidate::ExpectedHit> expected;
        for (const ncvalidate::Hit& h : wanted) {
            ncvalidate::ExpectedHit e;
            e.hit = h;
            e.tool = tools[h.tool];
            e.copy = "the part";
            expected.push_back(e);
        }
        out.hits = actual.size();
        out.hitFaults = ncvalidate::CompareHits(expected, actual, tools, 1250, 1000);

        ncvalidate::ProgramCheck cut;
        EXPECT_TRUE(ncvalidate::CheckProgramAgainstSource(path, source, cut, error)) << error;
        out.cuts = cut.cuts;
        out.cutFaults = cut.faults;
        return out;
    }

    testsupport::Installation inst;
};

// Table A on a machine that is not FS ("G11" at the point of "G72"), table B on an FS machine
// ("G111" with its point): both checks pass; the laser section moved by 1 mm fails the cut check
// alone, as a moved shape.
TEST_F(CombinationProgram, HitsAndCutsEachPass) {
    const char* punches = "O0001\nG92X1250.Y1000.\nG90\nX100.Y100.T107\nX200.Y100.\n";
    const struct {
        const char* what;
        bool fs;
        const char* laser;      // the laser section as written for the source
        const char* laserMoved; // the same moved by 1 mm in X
    } rows[] = {
        {"table A", false, "M100\nG72X300.Y200.\nG31I3J4P800Q20\nG11I40.J20.K0E5.F100\nM101\n",
         "M100\nG72X301.Y200.\nG31I3J4P800Q20\nG11I40.J20.K0E5.F100\nM101\n"},
        {"table B on FS", true, "M100\nE1\nG111X300.Y200.I40.J20.Q5.\nM101\n",
         "M100\nE1\nG111X301.Y200.I40.J20.Q5.\nM101\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fixtures::MachineDesc m;
        m.name = row.fs ? "F1" : "C1";
        m.model = row.fs ? "FS2510" : "CL2510";
        m.controller = row.fs ? "FS" : "0";
        m.tools = {fixtures::tool(107, 'A', "RO", 10.0)};
        Checks sound = check(m, std::string(punches) + row.laser + "G50\n%\n");
        EXPECT_EQ(sound.hits, 2u);
        EXPECT_TRUE(sound.hitFaults.empty()) << sound.hitFaults.front();
        EXPECT_EQ(sound.cuts, 1u);
        EXPECT_TRUE(sound.cutFaults.empty()) << sound.cutFaults.front();

        Checks moved = check(m, std::string(punches) + row.laserMoved + "G50\n%\n");
        EXPECT_TRUE(moved.hitFaults.empty()) << moved.hitFaults.front();
        ASSERT_EQ(moved.cutFaults.size(), 1u);
        EXPECT_NE(moved.cutFaults[0].find("shape 111 at (300.000, 200.000) 40.000 20.000 0.000 "
                                          "0.000 0.000 5.000 of source line 5 moved: the program "
                                          "cuts shape 111 at (301.000, 200.000)"),
                  std::string::npos)
            << moved.cutFaults[0];
    }
}

} // namespace
