// The fixture of ZonePost's tests: an installation with a machine like the sample's M1 (a metric
// turret punch, 3000 mm X travel, clamps at 400 and 1400 mm with dead zones 40 mm to each side and
// 30 mm deep), the configuration records and the part shapes of a job; the run's initialisation
// as the program does it; source lines written and read in their readable form.
#pragma once

#include "postpro/zonepost/zonepost.h"

#include "outside/standins/rows.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/fnparts.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/fixtures/sourcefiles.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <string>
#include <vector>

namespace zptest {

// The tools of the test machine (a part of M1's turret).
inline std::vector<_tools> m1Tools() {
    return {fixtures::tool(101, 'A', "RO", 3.0),
            fixtures::tool(107, 'A', "RO", 10.0),
            fixtures::tool(110, 'A', "SQ", 10.0),
            fixtures::tool(112, 'A', "RE", 10.0, 3.0),
            fixtures::tool(201, 'B', "RO", 14.0),
            fixtures::tool(206, 'B', "SQ", 15.0),
            fixtures::tool(301, 'C', "RO", 40.0),
            fixtures::tool(303, 'C', "RE", 50.0, 10.0),
            fixtures::tool(305, 'C', "RE", 50.0, 5.0, 0.0, 'A')};
}

inline fixtures::MachineDesc m1Desc() {
    fixtures::MachineDesc desc;
    desc.name = "M1";
    desc.model = "TP3015";
    desc.unit = 'M';
    desc.stations = 32;
    desc.autoIndex1 = 305;
    desc.tools = m1Tools();
    return desc;
}

// The machine record of M1: travel, table, clamps and dead zones.
inline _machine m1Record(const fixtures::MachineDesc& desc = m1Desc()) {
    _machine m = fixtures::machineRecord(desc);
    nsfield::setText(m.unit, "METR", nsfield::Terminator::Optional);
    m.size_x = 3000000;
    m.size_y = 1500000;
    for (int k = 0; k < 9; ++k) {
        m.x_high[k] = 3000000;
        m.x_low[k] = 0;
    }
    for (int k = 0; k < 3; ++k) {
        m.y_high[k] = 1500000;
        m.y_low[k] = 0;
    }
    m.max_pitch = 8000;
    m.max_angle_step = 90000;
    m.clamp_kind = 'H';
    m.clamp_size1 = 80000;
    m.clamp_size2 = 30000;
    m.dead_zone_x = 80000;
    m.dead_zone_y = 30000;
    m.common_dz_width = 40000;
    m.common_dz_depth = 30000;
    m.macro_capacity = 8000;
    m.reserved_tools = 'N';
    return m;
}

// The nest of the job's pattern 1 as the engine and the preprocessor leave it: the part shapes
// (FNPARTS.DAT, the variants FNPARTSR.DAT when given), the placements (FNLOC.DAT, lengths in mm
// with fixtures::fnLocRecord), the sheets of the pattern (NSTPTRN.DAT), the part programs (hit
// lists or sources, in their readable form, by Windows path) and the list of part programs
// NSTSRLST.DAT (one record a part).
struct Nest {
    std::vector<fixtures::FnPartDesc> parts;
    std::vector<r_cPart> variants;
    std::vector<NsFnLocRecord> locations;
    std::vector<std::pair<std::string, std::string>> programs;
    int sheets = 1;
};

// The default nest: part 1 "C:~SYS\~N001", a 100 x 50 rectangle (1 mm cells) at (10, 10), its
// hit list ~N001.P00 one hit at its centre with tool 107.
Nest defaultNest();

// A hit list or source of FMS_TEMP by its file name ("~N001.P00").
std::string tempProgram(const std::string& name);

// What a test installs: NST.PR (head and machine record), NSTSETUP.DAT, FNCONF.DAT, the part
// shapes NSTTMP.DAT, the nest and the message file with the division's messages.
struct Job {
    fixtures::MachineDesc desc = m1Desc();
    _machine machine = m1Record();
    NsNstPrHead head = [] {
        NsNstPrHead h{};
        nsfield::setText(h.material, "SPCC");
        h.thickness = 1600;
        return h;
    }();
    NsSetupRecord setup = fixtures::setupRecord();
    NsFnConfRecord fnconf = fixtures::fnConfRecord();
    std::vector<fixtures::TmpDesc> parts = {{"C:\\KTV9R\\INP\\~SYS\\~N001", "PLATE-A"}};
    Nest nest = defaultNest();
};

// Writes the nest's files into the installation.
void writeNest(const testsupport::Installation& inst, const Nest& nest);

// The bytes of NST.PR with the job's own machine record.
inline std::string nstPrBytes(const Job& job) {
    std::string out = fixtures::bytesOf(job.head) + fixtures::bytesOf(job.machine);
    for (const _tools& t : fixtures::toolRecords(job.desc))
        out += fixtures::bytesOf(t);
    out += fixtures::bytesOf(fixtures::offsetData());
    return out;
}

// Empty machine family lists in FMS_BIN: the classification and the clamp check read them.
inline void writeFamilyLists(const testsupport::Installation& inst) {
    const std::string bin = inst.folder("FMS_BIN");
    inst.writeFile(bin + "QY_list.dat", "*QY MACHINE LIST\n*END QY MACHINE LIST\n");
    inst.writeFile(bin + "Kalder_list.dat", "*KALDER MACHINE LIST\n*END KALDER MACHINE LIST\n");
    inst.writeFile(bin + "Corvel_list.dat", "*CORVEL MACHINE LIST\n*END CORVEL MACHINE LIST\n");
}

// The texts of the division's numbered messages (a message file of the tests).
constexpr const char* kText966 = "Zone division without progress";
constexpr const char* kText967 = "Section longer than the stroke:";
constexpr const char* kText973 = "More than five sequence levels";

// The first call also makes FMS_BIN the current folder (ZonePostTest restores it afterwards).
inline void writeJob(const testsupport::Installation& inst, const Job& job) {
    if (!inst.fileExists(inst.folder("FMS_BIN") + "Corvel_list.dat")) {
        writeFamilyLists(inst);
        // The path sort programs the installation lacks (ToolOrder, HitMapper) answer through
        // the stand-in; the run starts them from FMS_BIN, its current folder.
        std::string error;
        EXPECT_TRUE(standins::linkRows(inst.host(inst.folder("FMS_BIN")),
                                       testsupport::builtProgram("standins"), error))
            << error;
        winpath::setCurrentFolder(inst.folder("FMS_BIN"));
    }
    inst.writeFile(inst.folder("FMS_BIN") + "NSTERROR.MSG", std::string("966  ") + kText966 +
                                                                "\n967  " + kText967 + "\n973  " +
                                                                kText973 + "\n");
    inst.writeFile(inst.folder("FMS_DATA") + "NST.PR", nstPrBytes(job));
    fixtures::writeSetup(inst, job.setup);
    fixtures::writeFnConf(inst, job.fnconf);
    fixtures::writeTmp(inst, fixtures::tmpRecords(job.parts));
    writeNest(inst, job.nest);
}

// A source line from its readable form ("pattern=2: 1=15000 2=15000 37=101").
inline std::string lineBytes(const std::string& text) {
    const std::string source = fixtures::sourceBytes(text);
    if (source.size() <= sizeof(NsSourceHead))
        return {};
    return source.substr(sizeof(NsSourceHead));
}

// A readable line with its length and reserved byte filled in, as the form prints it
// ("pattern=2: 1=100" gives "pattern=2 len=10 res=0: 1=100").
std::string withLength(const std::string& text);
std::vector<std::string> withLengths(const std::vector<std::string>& lines);

// The counted lines of a source file, one readable line each without its number ("pattern=2
// len=22 res=0: 1=15000 ..."); empty when the file is missing.
std::vector<std::string> fileLines(const testsupport::Installation& inst,
                                   const std::string& winPath);

class ZonePostTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Installs the job and runs the run's initialisation as the program does for a pattern of
    // this sheet size; expects it to succeed. One zone at offset 0 is set up for the division.
    void start(const Job& job = Job(), double sheetX = 2500.0, double sheetY = 1250.0);

    // Breaks a line (readable form) into a break step of zone 1, window 0, level 0.
    int breakLine(const std::string& text, int step = zonepost::SOURCE_BREAK_STEP);
    // Closes the step's files of zone 1 and reads the lines of one clamp class.
    std::vector<std::string> stepLines(int step, int clamp, int zone = 1, int window = 0,
                                       int level = 0);
    std::string stepPath(int step, int clamp, int zone = 1, int window = 0, int level = 0);

    testsupport::Installation inst;
    testsupport::RecordingSink sink;

  private:
    std::filesystem::path hostFolder_; // the current folder before the test, restored after it
};

} // namespace zptest
