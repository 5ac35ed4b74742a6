// The part remover's path as the programs run it: FnFinish starts ZonePost's pickup order pass and
// its own run for each pattern of a two-pattern job; the SY2 files, the carried locations, the
// saved order files and the zone list are read against a golden folder. Then the division's KZ
// rules one by one: the KZ break of the unloader lines and its dead zone, the window flag, the
// array groups of the common block list and a fresh SY2 file on a second run.
#include "postpro/zonepost/kzunload.h"
#include "postpro/zonepost/tests/divtest.h"

#include "testsupport/fixtures/textlists.h"
#include "testsupport/fixtures/unloadingfiles.h"
#include "testsupport/golden.h"
#include "testsupport/recordingstub.h"

#include <cstring>
#include <filesystem>

using namespace zptest;
using namespace zonepost;
namespace golden = testsupport::golden;

namespace {

const char kBlockHead[] = "G92X2500.Y1250.\nG90X10.Y10.T107(LAST)\n";

// A part NC program with its part-removal comment block.
std::string lastHitProgram(const char* offsetX, const char* tool, const char* armY) {
    return std::string(kBlockHead) + "(KZ_PARTRELEASE_OFFSET_X " + offsetX +
           ")\n(KZ_PARTRELEASE_OFFSET_Y -1.500)\n(KZ_PARTRELEASE_T " + tool +
           ")\n(KZ_ARM_X 420.00)\n(KZ_ARM_Y " + armY +
           ")\n(KZ_ARM_O 30.00)\n(KZ_ARM_IA 1F)\n(KZ_ARM_IB 3)\n";
}

// The unloader program: the part remover's pick (pattern 5) and its corner hit (pattern 2).
const char kQvtProgram[] = "pattern=5: 1=0 2=0 37=107\npattern=2: 1=50000 2=25000 37=107\n"
                           "pattern=28:";

fixtures::RvaneLayoutLine spot(int order, double x, double y, double sx, double sy, int angle) {
    fixtures::RvaneLayoutLine l;
    l.number = order;
    l.x = x;
    l.y = y;
    l.sizeX = sx;
    l.sizeY = sy;
    l.angle = angle;
    return l;
}

// The job: part 1 (KZ kind 1) and part 2 (kind 3, placed turned by 90 degrees) with unloader and
// last-hit programs, part 3 (kind 0) without; pattern 1 holds all three and is cut on 3 sheets,
// pattern 2 holds parts 1 and 2.
Job kzJob() {
    Job job;
    job.setup.unloader = 4;
    job.fnconf.kz_type = 1;
    job.fnconf.kz_feed_rate = 2;
    job.parts = {{"C:\\KTV9R\\INP\\~SYS\\~N001", "BRACKET"},
                 {"C:\\KTV9R\\INP\\~SYS\\~N002", "PLATE"},
                 {"C:\\KTV9R\\INP\\~SYS\\~N003", "COVER"}};
    job.parts[0].unloader = 1;
    job.parts[1].unloader = 3;
    fixtures::FnPartDesc plate = fixtures::rectanglePart("C:~SYS\\~N002", 200, 100, 1, true);
    plate.number = 2;
    plate.shapes[1].value3 = 15708;
    job.nest.parts = {part(1, 100, 50), plate, part(3, 150, 60)};
    for (const fixtures::FnPartDesc& p : job.nest.parts)
        job.nest.variants.push_back(fixtures::realPart(p));
    job.nest.locations = {fixtures::fnLocRecord(1, 1, 0, 50, 60, 100, 50),
                          fixtures::fnLocRecord(1, 2, 1, 150, 80, 100, 200),
                          fixtures::fnLocRecord(1, 3, 0, 400, 60, 150, 60),
                          fixtures::fnLocRecord(2, 2, 1, 70, 90, 100, 200)};
    const std::string hit = "pattern=2: 1=20000 2=20000 37=107\npattern=28:";
    job.nest.programs = {{hitList(1), hit},
                         {hitList(2, "P4A"), hit},
                         {hitList(3), hit},
                         {tempProgram("~N001.QVT"), kQvtProgram},
                         {tempProgram("~N00290.QVT"), kQvtProgram}};
    return job;
}

// The readable form of KZUL_LOC.DAT: its records one a line.
std::string kzulText(const std::string& bytes) {
    std::int32_t count = 0;
    if (bytes.size() < sizeof count)
        return "broken: no count\n";
    std::memcpy(&count, bytes.data(), sizeof count);
    std::string out = "count " + std::to_string(count) + "\n";
    if (bytes.size() != sizeof count + sizeof(KzulLocation) * static_cast<std::size_t>(count))
        return out + "broken: " + std::to_string(bytes.size()) + " bytes\n";
    for (std::int32_t i = 0; i < count; ++i) {
        KzulLocation l;
        std::memcpy(&l, bytes.data() + sizeof count + sizeof l * static_cast<std::size_t>(i),
                    sizeof l);
        out += "order=" + std::to_string(l.order) + " used=" + std::to_string(l.useCount) +
               " x=" + std::to_string(l.x) + " y=" + std::to_string(l.y) +
               " size=" + std::to_string(l.sizeX) + "x" + std::to_string(l.sizeY) +
               " angle=" + std::to_string(l.angle) + "\n";
    }
    return out;
}

// The readable form of a cPloc file.
std::string orderFileText(const std::string& bytes) {
    std::int32_t count = 0;
    if (bytes.size() < sizeof count)
        return "broken: no count\n";
    std::memcpy(&count, bytes.data(), sizeof count);
    std::string out = "count " + std::to_string(count) + "\n";
    if (bytes.size() != sizeof count + sizeof(cPloc) * static_cast<std::size_t>(count))
        return out + "broken: " + std::to_string(bytes.size()) + " bytes\n";
    for (std::int32_t i = 0; i < count; ++i) {
        cPloc r;
        std::memcpy(&r, bytes.data() + sizeof count + sizeof r * static_cast<std::size_t>(i),
                    sizeof r);
        out += describe(r) + "\n";
    }
    return out;
}

// A text file as LF lines; a line that does not end in CR LF is marked.
std::string lfText(const std::string& bytes) {
    std::string out;
    std::size_t from = 0;
    while (from < bytes.size()) {
        const std::size_t lf = bytes.find('\n', from);
        const std::size_t end = lf == std::string::npos ? bytes.size() : lf;
        std::string line = bytes.substr(from, end - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        else
            line += " <no CR LF>";
        out += line + "\n";
        from = end + 1;
    }
    return out;
}

const std::string kBrokenLayout = "1\r\n1,A,B,0,1,1.0,2.0,0,3.0,4.0\r\n";

class ZonePostKz : public ZonePostTest {
  protected:
    std::string temp(const std::string& name) const { return inst.folder("FMS_TEMP") + name; }
    std::string out(const std::string& name) const { return inst.folder("FMS_OUT") + "\\" + name; }

    // The two-pattern job with its parts file, unloading layout, file-name list, part NC programs
    // and the programs FnFinish starts: ZonePost itself, FnPathOrder's stand-in, the stub as
    // TurretGen.
    void install(const Job& job) {
        writeJob(inst, job);
        // The parts file the run began with, where FnFinish records the nested copies.
        std::vector<NsPartsRecord> lines;
        for (const fixtures::TmpDesc& p : job.parts) {
            fixtures::PartDesc line;
            line.workName = p.programName;
            line.partName = p.partName;
            line.quantity = p.quantity;
            lines.push_back(fixtures::partsRecord(line));
        }
        fixtures::writeParts(inst, lines);
        fixtures::PatternDesc one;
        one.name = "NCTDAT01";
        one.sheets = 3;
        one.x = 2500.0;
        one.y = 1250.0;
        one.accepted = true;
        one.kinds = 3;
        fixtures::PatternDesc two = one;
        two.name = "NCTDAT02";
        two.sheets = 1;
        two.kinds = 1;
        fixtures::writePatterns(inst, {one, two});
        fixtures::writeQnty(inst, {fixtures::qntyRecord(1, 1, 1), fixtures::qntyRecord(1, 5, 1),
                                   fixtures::qntyRecord(1, 3, 1), fixtures::qntyRecord(2, 5, 1)});
        fixtures::writeStockSheets(inst, {fixtures::SheetDesc{}});
        // The engine's rectangle view of the same placements, which the layout editor's export
        // reads beside FNLOC.DAT.
        std::vector<NsLocRecord> locs;
        for (const NsFnLocRecord& f : job.nest.locations) {
            NsLocRecord l{};
            l.pattern = f.pattern;
            l.part = static_cast<std::int16_t>(f.shape != 0 ? f.part + 3 : f.part);
            l.x = f.locX;
            l.y = f.locY;
            l.count_x = l.count_y = 1;
            locs.push_back(l);
        }
        inst.writeFile(inst.folder("FMS_DATA") + "NSTLOC.DAT", fixtures::countedFile(locs));
        inst.writeFile(inst.folder("FMS_DATA") + "FileNameList.txt",
                       fixtures::fileNameList({{"~N001", "C:\\JOBS\\Bracket-7"},
                                               {"~N002", "C:\\JOBS\\Plate"},
                                               {"~N003", "C:\\JOBS\\Cover"}}));
        inst.writeFile(inst.folder("FMS_DATA") + "RVANE_LAYOUT.DAT",
                       fixtures::rvaneLayoutText(
                           {spot(1, 1500, 400, 120, 70, 0), spot(2, 1700, 300, 120, 220, 90),
                            spot(2, 1900, 300, 120, 220, 90), spot(2, 2100, 300, 220, 120, 0)}));
        inst.writeFile(inst.folder("FMS_INP") + "\\~SYS\\~N001.GCD",
                       lastHitProgram("8.250", "260", "95.50"));
        inst.writeFile(inst.folder("FMS_INP") + "\\~SYS\\~N00290.GCD",
                       lastHitProgram("4.000", "120", "80.25"));
        inst.linkProgram(testsupport::builtProgram("standins"), "FnPathOrder");
        inst.linkProgram(testsupport::builtProgram("ZonePost"), "ZonePost");
        inst.linkProgram(testsupport::builtProgram("FnFinish"), "FnFinish");
        testsupport::linkStub(inst, "TurretGen", {testsupport::StubAnswer(1)});
        // Each generator start also breaks the unloading layout: a later pattern that read it
        // instead of the carried locations would fail.
        testsupport::setStubFiles(inst, "TurretGen",
                                  {{out("NCTDAT01.GCD"), "%\nM30\n%\n"},
                                   {out("NCTDAT02.GCD"), "%\nM30\n%\n"},
                                   {inst.folder("FMS_DATA") + "RVANE_LAYOUT.DAT", kBrokenLayout}});
    }

    testsupport::RunResult runProgram(const std::string& program,
                                      const std::vector<std::string>& args) {
        testsupport::RunOptions options;
        options.args = args;
        options.env = inst.environment();
        options.cwd = inst.host(inst.folder("FMS_BIN"));
        return testsupport::runProgram(testsupport::builtProgram(program), options);
    }
};

class KzGolden : public ZonePostKz, public ::testing::WithParamInterface<golden::Case> {};

} // namespace

// The whole job through FnFinish; what the part remover's files hold is in the golden folder.
TEST_P(KzGolden, Matches) {
    const golden::Case& c = GetParam();
    ASSERT_TRUE(golden::complete(c));
    install(kzJob());
    const testsupport::RunResult r = runProgram("FnFinish", {});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    ASSERT_EQ(r.exitCode, 1) << r.err;
    std::string produced = "# starts\n";
    for (const std::string& line : testsupport::stubLines(inst))
        produced += line.substr(0, line.find(' ')) + "\n";
    for (const char* name : {"NCTDAT01.SY2", "NCTDAT02.SY2"})
        produced += std::string("# ") + name + "\n" + lfText(inst.readFile(out(name)));
    produced += "# KZUL_LOC.DAT\n" + kzulText(inst.readFile(temp("KZUL_LOC.DAT")));
    for (const char* name : {"LOCZN010_P1Z1.DAT", "LOCZN010_P2Z1.DAT"})
        produced += std::string("# ") + name + "\n" + orderFileText(inst.readFile(temp(name)));
    produced += "# LeLayoutZoneList.dat\n" + lfText(inst.readFile(temp("LeLayoutZoneList.dat")));
    EXPECT_TRUE(golden::matches(c, "expected.txt", produced));

    // A new run of pattern 1 starts the carried locations afresh from the layout and writes its
    // SY2 file anew.
    inst.writeFile(inst.folder("FMS_DATA") + "RVANE_LAYOUT.DAT",
                   fixtures::rvaneLayoutText(
                       {spot(1, 1500, 400, 120, 70, 0), spot(2, 1700, 300, 120, 220, 90)}));
    const std::string before = inst.readFile(out("NCTDAT01.SY2"));
    const testsupport::RunResult again =
        runProgram("ZonePost", {"2500", "1250", "1", "NCTDAT01", "1"});
    ASSERT_TRUE(again.clean()) << again.err << again.sanitizerLog;
    ASSERT_EQ(again.exitCode, 1) << again.err;
    EXPECT_EQ(kzulText(inst.readFile(temp("KZUL_LOC.DAT"))),
              "count 2\n"
              "order=1 used=3 x=1500000 y=400000 size=120000x70000 angle=0\n"
              "order=2 used=3 x=1700000 y=300000 size=120000x220000 angle=90\n");
    EXPECT_EQ(inst.readFile(out("NCTDAT01.SY2")), before);
}

INSTANTIATE_TEST_SUITE_P(ZonePostKz, KzGolden,
                         ::testing::ValuesIn(golden::cases(NST_SOURCE_DIR
                                                           "/postpro/zonepost/tests/golden-kz",
                                                           {"expected.txt"})),
                         golden::caseName);

// The pickup order pass writes the layout editor's files once, before its first order edit; when
// that export fails the pass ends with 3.
TEST_F(ZonePostKz, AFailedExportEndsThePickupOrderPassWith3) {
    install(kzJob());
    std::filesystem::remove(inst.host(inst.folder("FMS_DATA") + "NSTLOC.DAT"));
    const testsupport::RunResult r =
        runProgram("ZonePost", {"2500", "1250", "1", "NCTDAT01", "1", "/CALL_FOR_AISORT"});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("Zonepost - LeExportDataToLE_C_NoRes() failed"), std::string::npos)
        << r.err;
    EXPECT_FALSE(inst.fileExists(temp("LeLayoutZoneList.dat")));
}
