// The sorted source: its opening and closing lines, its head, the laser-mode lines of a
// combination machine and the merged kept-together flags.
#include "postpro/zonepost/tests/zpfixture.h"

using namespace zptest;
using namespace zonepost;

namespace {

int store(const std::string& text) {
    const std::string bytes = lineBytes(text);
    return sStoreSortedSrc(reinterpret_cast<const unsigned char*>(bytes.data()));
}

// The whole sorted source of a run that only opens and closes it, with the skip bytes shown.
std::vector<std::string> openAndClose(const testsupport::Installation& inst) {
    EXPECT_EQ(sCreateSortSrc(), 0);
    EXPECT_EQ(sCloseSortSrc(), 0);
    return fileLines(inst, zp.run.outputSource);
}

} // namespace

// M1 without loader or unloader: the program start with the machine's X and Y extents and a bare
// END line; the head counts one section and marks the metric job.
TEST_F(ZonePostTest, SortedSourceOfThePlainTurret) {
    start();
    EXPECT_EQ(openAndClose(inst), withLengths({"pattern=27: 1=3000000 2=1500000", "pattern=28:"}));
    const std::string bytes = inst.readFile(zp.run.outputSource);
    NsSourceHead head;
    std::memcpy(&head, bytes.data(), sizeof head);
    EXPECT_EQ(head.block_count, 1);
    EXPECT_EQ(head.line_count[0], 2);
    EXPECT_EQ(head.zrn_flag, 1); // the word at 202: metric
    Job inch;
    nsfield::setText(inch.machine.unit, "ENGL", nsfield::Terminator::Optional);
    inch.setup.clamp1 = 20000;
    inch.setup.clamp2 = 0;
    start(inch, 98.0, 48.0);
    openAndClose(inst);
    std::memcpy(&head, inst.readFile(zp.run.outputSource).data(), sizeof head);
    EXPECT_EQ(head.zrn_flag, 0);
}

namespace {

struct OpeningCase {
    const char* what;
    int machineType;
    int loader;      // NSTSETUP.DAT byte 99
    int manipulator; // byte 101
    int detector;    // byte 139
    int clampRepo;   // machine record byte 418
    std::vector<std::string> opening;
};

} // namespace

// The opening lines by machine type, loader, manipulator and thickness detector (thickness code
// 12 from NSARMAIN.TXT for 1.6 mm; a sheet 1250 mm wide takes pad group M code 325).
TEST_F(ZonePostTest, SortedSourceOpening) {
    const std::string start27 = "pattern=27: 1=3000000 2=1500000";
    const std::vector<OpeningCase> cases = {
        {"loader and thickness detector",
         0,
         1,
         0,
         1,
         0,
         {"pattern=9 res=1: 31=12 101=0", "pattern=9 res=1: 31=33 101=0", start27}},
        {"the QNF loader takes no M33", 0, 2, 0, 1, 0, {"pattern=9 res=1: 31=12 101=0", start27}},
        {"manipulator", 0, 0, 1, 0, 0, {start27}},
        {"clamp repositioning", 0, 0, 0, 0, 1, {"pattern=11: 1=400000 3=1400000 87=0", start27}},
        {"laser with manipulator",
         2,
         0,
         1,
         0,
         0,
         {"pattern=316 res=1: 301=12", "pattern=316 res=1: 301=325", "pattern=316 res=1: 301=33"}},
        {"laser with loader", 2, 1, 0, 0, 0, {"pattern=316 res=1: 301=33"}},
        {"FS laser without either", 4, 0, 0, 0, 0, {}},
    };
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        job.setup.loader = static_cast<std::uint8_t>(c.loader);
        job.setup.manipulator = static_cast<std::uint8_t>(c.manipulator);
        job.setup.thickness_detector = static_cast<std::uint8_t>(c.detector);
        job.machine.clamp_reposition = static_cast<std::uint8_t>(c.clampRepo);
        inst.writeFile(inst.folder("FMS_BIN") + "NSARMAIN.TXT", "0 METRIC\n12  1.5-1.7\n");
        start(job);
        zp.run.machineType = static_cast<std::uint8_t>(c.machineType);
        ASSERT_EQ(sCreateSortSrc(), 0);
        ASSERT_EQ(sCloseSortSrc(), 0);
        std::vector<std::string> lines = fileLines(inst, zp.run.outputSource);
        ASSERT_FALSE(lines.empty());
        lines.pop_back();
        std::vector<std::string> expected;
        for (const std::string& l : c.opening) {
            // "res=1" lines carry the skip byte.
            std::string t = l;
            const bool skip = t.find(" res=1:") != std::string::npos;
            if (skip)
                t.erase(t.find(" res=1"), 6);
            std::string w = withLength(t);
            if (skip)
                w.replace(w.find("res=0"), 5, "res=1");
            expected.push_back(w);
        }
        EXPECT_EQ(lines, expected);
    }
}

namespace {

struct ClosingCase {
    const char* what;
    int machineType;
    int unloader;
    int manipulator;
    bool mit;
    int unloadSheetTo; // FNCONF.DAT byte 186
    double sheetX;
    std::vector<std::string> closing;
};

} // namespace

TEST_F(ZonePostTest, SortedSourceClosing) {
    const std::vector<ClosingCase> cases = {
        {"no unloader", 0, 0, 0, false, 0, 2500, {"pattern=28:"}},
        {"KZ part remover", 0, 4, 0, false, 0, 2500, {"pattern=28:"}},
        {"KZ remover with unloader, short sheet with manipulator",
         0,
         5,
         1,
         false,
         0,
         1500,
         {"pattern=28:"}},
        {"KZ remover with unloader", 0, 5, 0, false, 0, 1500, {"pattern=29: 26=1500000 31=58"}},
        {"KZ remover with unloader, other unload place",
         0,
         5,
         0,
         false,
         2,
         2500,
         {"pattern=29: 26=2500000 31=59"}},
        {"standard unloader", 1, 1, 0, false, 0, 2500, {"pattern=29: 26=2500000"}},
        {"standard unloader with MIT, short sheet",
         0,
         1,
         0,
         true,
         0,
         1000,
         {"pattern=29: 26=1000000 31=302"}},
        {"standard unloader with MIT", 0, 1, 0, true, 0, 1200, {"pattern=29: 26=1200000 31=301"}},
        {"CRVXJ standard unloader",
         5,
         1,
         0,
         false,
         0,
         2500,
         {"pattern=33: 26=2500000 31=380", "pattern=9: 31=30 101=0"}},
        {"laser unloader",
         2,
         1,
         0,
         false,
         0,
         2500,
         {"pattern=340: 301=2500000", "pattern=317: 326=5"}},
        {"FS laser with manipulator",
         4,
         0,
         1,
         false,
         0,
         2500,
         {"pattern=29: 26=2500000", "pattern=317: 326=5"}},
        {"FS laser", 4, 0, 0, false, 0, 2500, {"pattern=317: 326=5"}},
    };
    for (const ClosingCase& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        job.setup.unloader = static_cast<std::uint8_t>(c.unloader);
        job.setup.manipulator = static_cast<std::uint8_t>(c.manipulator);
        job.fnconf.unload_sheet_to = static_cast<std::uint8_t>(c.unloadSheetTo);
        job.setup.clamp2 = 800000;
        inst.writeFile(inst.folder("FMS_BIN") + "NSARMAIN.TXT", "0 METRIC\n12  1.5-1.7\n");
        start(job, c.sheetX);
        zp.run.machineType = static_cast<std::uint8_t>(c.machineType);
        zp.run.mit = c.mit ? 1 : 0;
        std::vector<std::string> lines = openAndClose(inst);
        ASSERT_GE(lines.size(), c.closing.size());
        lines.erase(lines.begin(), lines.end() - static_cast<long>(c.closing.size()));
        EXPECT_EQ(lines, withLengths(c.closing));
    }
}

// A combination machine switches the laser on before laser lines and off before punch lines;
// two switches in a row cancel; a parking move keeps the laser on; M-code lines need no switch.
TEST_F(ZonePostTest, LaserModeLines) {
    Job job;
    nsfield::setText(job.machine.controller, "0");
    start(job);
    zp.run.machineType = 1;
    ASSERT_EQ(sCreateSortSrc(), 0);
    ASSERT_EQ(store("pattern=2: 1=100000 2=100000 37=107"), 0);
    ASSERT_EQ(store("pattern=301: 307=200000 308=100000"), 0);
    ASSERT_EQ(store("pattern=9: 31=5 101=0"), 0);
    zp.sorted.parkingMove = 1;
    ASSERT_EQ(store("pattern=15: 1=300000 2=100000"), 0);
    zp.sorted.parkingMove = 0;
    ASSERT_EQ(store("pattern=302: 307=300000 308=100000"), 0);
    ASSERT_EQ(store("pattern=2: 1=400000 2=100000 37=107"), 0);
    // An explicit pair in a row leaves the mode as it was.
    ASSERT_EQ(sStoreLaserModeSrc(1), 1);
    ASSERT_EQ(sStoreLaserModeSrc(0), 1);
    ASSERT_EQ(store("pattern=2: 1=500000 2=100000 37=107"), 0);
    ASSERT_EQ(sCloseSortSrc(), 0);
    EXPECT_EQ(fileLines(inst, zp.run.outputSource),
              withLengths({"pattern=27: 1=3000000 2=1500000", "pattern=2: 1=100000 2=100000 37=107",
                           "pattern=48: 62=1", "pattern=301: 307=200000 308=100000",
                           "pattern=9: 31=5 101=0", "pattern=15: 1=300000 2=100000",
                           "pattern=302: 307=300000 308=100000", "pattern=48: 62=0",
                           "pattern=2: 1=400000 2=100000 37=107",
                           "pattern=2: 1=500000 2=100000 37=107", "pattern=28:"}));
}

namespace {

struct MergeCase {
    const char* what;
    int first;  // item 101 of the first line
    int second; // item 101 of the next line of the same block
    int firstOut;
    int secondOut;
};

constexpr int bit(int n) {
    return 1 << n;
}

} // namespace

// Two neighbouring lines of one block: an opening (bit 26) after a kept line (bit 24) is joined,
// else the first line is marked as ending (bit 25); a closing (bit 27) before a kept line is
// joined, else the next line is marked (bit 28). Bits 17 and 19 always go (16-19 without M00).
TEST_F(ZonePostTest, KeptTogetherFlagsOfNeighbours) {
    const std::vector<MergeCase> cases = {
        {"opening after a kept line", bit(24), bit(24) | bit(26), bit(24), bit(24)},
        {"opening after a free line", 0, bit(26), bit(25), bit(26)},
        {"closing before a kept line", bit(24) | bit(27), bit(24), bit(24), bit(24)},
        {"closing before a free line", bit(27), 0, bit(27), bit(28)},
        {"stop bits", bit(16) | bit(17) | bit(18) | bit(19), 0, bit(16) | bit(18), 0},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        ASSERT_EQ(sCreateSortSrc(), 0);
        ASSERT_EQ(store("pattern=2: 1=100000 37=107 101=" + std::to_string(c.first) + " 104=7"), 0);
        ASSERT_EQ(store("pattern=2: 1=200000 37=107 101=" + std::to_string(c.second) + " 104=7"),
                  0);
        ASSERT_EQ(sCloseSortSrc(), 0);
        const std::vector<std::string> lines = fileLines(inst, zp.run.outputSource);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[1], withLength("pattern=2: 1=100000 37=107 101=" +
                                       std::to_string(c.firstOut) + " 104=7"));
        EXPECT_EQ(lines[2], withLength("pattern=2: 1=200000 37=107 101=" +
                                       std::to_string(c.secondOut) + " 104=7"));
    }
}

// The small writers: a tool selection (0 means 201), a parking move with the current tool, an
// M-code line with its skip byte.
TEST_F(ZonePostTest, SmallWriters) {
    start();
    ASSERT_EQ(sCreateSortSrc(), 0);
    ASSERT_EQ(sStoreTnoCmd(0), 0);
    EXPECT_EQ(zp.sorted.currentTool, 201);
    ASSERT_EQ(sStoreMoveCmd(1500000, 750000), 0);
    ASSERT_EQ(sStoreMcodeCmd(8, 1), 0);
    ASSERT_EQ(sCloseSortSrc(), 0);
    const std::vector<std::string> lines = fileLines(inst, zp.run.outputSource);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], withLength("pattern=2: 37=201"));
    EXPECT_EQ(lines[2], withLength("pattern=15: 1=1500000 2=750000 15=0 37=201 44=78"));
    EXPECT_EQ(lines[3], "pattern=9 len=16 res=1: 31=8 101=0");
}
