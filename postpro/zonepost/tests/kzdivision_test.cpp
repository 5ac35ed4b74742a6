// The zone division's KZ rules in this process: the unloader lines broken into hits or kept
// whole by KZ type, a hit in a clamp dead zone stopping the division, the window flag of KZ parts,
// a KZ array taken as one group from its far end and counted per zone in the common block list.
#include "postpro/zonepost/kzunload.h"
#include "postpro/zonepost/tests/divtest.h"

#include "testsupport/fixtures/textlists.h"
#include "testsupport/fixtures/unloadingfiles.h"

#include <cstring>

using namespace zptest;
using namespace zonepost;

namespace {

const char kBlock[] = "(KZ_PARTRELEASE_OFFSET_X 1.0)\n(KZ_PARTRELEASE_OFFSET_Y 1.0)\n"
                      "(KZ_PARTRELEASE_T 260)\n(KZ_ARM_X 1.0)\n(KZ_ARM_Y 1.0)\n(KZ_ARM_O 1.0)\n"
                      "(KZ_ARM_IA 1)\n(KZ_ARM_IB 1)\n(KZ_M383_M384 384)\n";

class KzDivisionTest : public DivisionTest {
  protected:
    // A KZ job of one part (kind `kind`) at (x, y) with the unloader program `qvt`, its NC
    // program, its spot and the file-name list.
    Job kzJob(int kind, double x, double y, const std::string& qvt) {
        Job job;
        job.setup.unloader = 4;
        job.fnconf.kz_type = 1;
        job.parts[0].unloader = kind;
        job.nest.locations = {fixtures::fnLocRecord(1, 1, 0, x, y, 100.0, 50.0)};
        job.nest.programs.push_back({tempProgram("~N001.QVT"), qvt});
        for (const fixtures::FnPartDesc& p : job.nest.parts)
            job.nest.variants.push_back(fixtures::realPart(p));
        return job;
    }

    // The files of the part remover and of the layout editor's export beside the job's.
    void writeKzFiles(const Job& job) {
        inst.writeFile(inst.folder("FMS_INP") + "\\~SYS\\~N001.GCD", kBlock);
        inst.writeFile(
            inst.folder("FMS_DATA") + "FileNameList.txt",
            fixtures::fileNameList({{"~N001", "C:\\JOBS\\PLATE"}, {"~N002", "C:\\JOBS\\PLAIN"}}));
        fixtures::RvaneLayoutLine spot;
        spot.number = 1;
        inst.writeFile(inst.folder("FMS_DATA") + "RVANE_LAYOUT.DAT",
                       fixtures::rvaneLayoutText({spot}));
        fixtures::writeStockSheets(inst, {fixtures::SheetDesc{}});
        std::vector<NsLocRecord> locs;
        for (const NsFnLocRecord& f : job.nest.locations) {
            NsLocRecord l{};
            l.pattern = f.pattern;
            l.part = f.part;
            l.x = f.locX;
            l.y = f.locY;
            l.count_x = l.count_y = 1;
            locs.push_back(l);
        }
        inst.writeFile(inst.folder("FMS_DATA") + "NSTLOC.DAT", fixtures::countedFile(locs));
    }

    // The pickup order pass, then the pattern's own division; the result of the second.
    int dividePasses(const Job& job, double sheetX) {
        prepare(job, sheetX);
        writeKzFiles(job);
        zp.run.aiSort = 1;
        EXPECT_EQ(fndivprt(), 1) << testing::PrintToString(sink.texts());
        zp.run.aiSort = 0;
        return fndivprt();
    }
};

const std::string kPickAndHit = "pattern=5: 1=0 2=0 37=107\npattern=2: 1=50000 2=25000 37=107\n"
                                "pattern=28:";

// The part remover's pick and corner hit in a clamp dead zone: the KZ-P types break the lines
// into the zone's hits and stop there (exit 9, 3 in a batch run); ZE-V V2 keeps them whole.
TEST_F(KzDivisionTest, TheKzBreakStopsAtAClampDeadZoneUnlessZevV2) {
    const std::string qvt = "pattern=5: 1=0 2=0 37=107\npattern=2: 1=20000 2=5000 37=107\n"
                            "pattern=28:";
    struct Case {
        int kzType;
        bool batch;
        bool stops;
    };
    for (const Case& c : {Case{0, false, true}, Case{1, true, true}, Case{2, false, false}}) {
        SCOPED_TRACE(c.kzType);
        sink.clear();
        Job job = kzJob(0, 380, 5, qvt);
        job.fnconf.kz_type = static_cast<std::uint8_t>(c.kzType);
        job.head.batch = c.batch ? 1 : 0;
        prepare(job, 2500);
        writeKzFiles(job);
        if (!c.stops) {
            ASSERT_EQ(fndivprt(), 1) << testing::PrintToString(sink.texts());
            EXPECT_EQ(keptLines(QVT_BREAK_STEP),
                      withLengths({"pattern=5: 1=3800000 2=50000 37=107",
                                   "pattern=2: 1=400000 2=10000 37=107"}));
            EXPECT_EQ(fnRunExitCode(0), 1);
            continue;
        }
        EXPECT_EQ(fndivprt(), 0);
        ASSERT_FALSE(sink.texts().empty());
        EXPECT_EQ(sink.texts().back(), "KZ-UL corner hit or last hit is in the clamp dead zone.\n"
                                       "Cannot continue the process.");
        EXPECT_EQ(fnRunExitCode(-1), c.batch ? 3 : 9);
    }
}

TEST_F(KzDivisionTest, WindowFlagIsClearedForKzPartsOnly) {
    Job job = kzJob(1, 100, 100, kPickAndHit);
    job.fnconf.window_nest_later = 1;
    job.nest.parts.push_back(part(2, 100, 50));
    job.nest.variants.push_back(fixtures::realPart(job.nest.parts.back()));
    job.parts.push_back({"C:\\KTV9R\\INP\\~SYS\\~N002", "PLAIN"});
    job.nest.locations[0].windowFill = 1;
    NsFnLocRecord plain = fixtures::fnLocRecord(1, 2, 0, 600, 100, 100, 50);
    plain.windowFill = 1;
    job.nest.locations.push_back(plain);
    job.nest.programs.push_back({hitList(2), "pattern=2: 1=10000 2=10000 37=110\npattern=28:"});
    ASSERT_EQ(dividePasses(job, 2500), 1) << testing::PrintToString(sink.texts());
    EXPECT_EQ(keptLines(SOURCE_BREAK_STEP, 1, 0, 0),
              withLengths({"pattern=2: 1=150000 2=125000 37=107"}));
    EXPECT_EQ(keptLines(SOURCE_BREAK_STEP, 1, 0, 1),
              withLengths({"pattern=2: 1=610000 2=110000 37=110"}));
}

// An array of 2 rows of 35 parts on a 4000 mm sheet: 30 of each row in zone 1, 5 in zone 2. The
// part remover takes it from its last row back; the common block list counts it per zone.
TEST_F(KzDivisionTest, AKzArrayIsOneGroupCountedPerZone) {
    Job job = kzJob(1, 0, 0, kPickAndHit);
    job.nest.parts[0].rotationFlag = 2; // corner mode: rows
    job.nest.variants = {fixtures::realPart(job.nest.parts[0])};
    NsFnLocRecord array = fixtures::fnLocRecord(1, 1, 0, 0, 100, 3500, 100);
    array.type = 2;
    array.rows = 2;
    array.oddItems = 35;
    job.nest.locations = {array};
    job.nest.programs.push_back({hitList(1, "C00"), "pattern=2: 1=50000 2=25000 37=107\n"
                                                    "pattern=28:"});
    prepare(job, 4000);
    writeKzFiles(job);
    zp.run.aiSort = 1;
    ASSERT_EQ(fndivprt(), 1) << testing::PrintToString(sink.texts());
    ASSERT_EQ(zp.zones.numZones, 2);
    const std::string bytes =
        inst.readFile(inst.folder("FMS_TEMP") + "LeLayoutCommonBlockList1.dat");
    ASSERT_EQ(bytes.size(), 4u + 80);
    std::int32_t values[21];
    std::memcpy(values, bytes.data(), sizeof values);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 60);
    EXPECT_EQ(values[2], 10);
    EXPECT_EQ(values[3], 0);
    // The saved order of zone 1 begins with the last row and carries the group.
    const std::vector<cPloc> zone1 = locations(1);
    ASSERT_FALSE(zone1.empty());
    EXPECT_EQ(zone1.front().y, 150000);
    EXPECT_EQ(zone1.front().clId, 1);
    EXPECT_EQ(zone1.back().y, 100000);
    const std::string list = inst.readFile(inst.folder("FMS_TEMP") + "LeLayoutZoneList.dat");
    EXPECT_NE(list.find("1,2\r\n//Number of locations, file path\r\n60,"), std::string::npos)
        << list;
}

} // namespace
