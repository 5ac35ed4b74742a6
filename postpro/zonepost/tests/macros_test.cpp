// Laser macros of the division: a level of a placed shape's laser program is kept once as a macro
// and called at every placement; a one-line level stays a plain line; the macros become the
// sorted source's sections 1 to n; the call lines of each machine type; the limit of 99 macros;
// the macros of a wide part's sections kept apart.
#include "postpro/zonepost/tests/divtest.h"

using namespace zptest;
using namespace zonepost;

namespace {

const char kOneLaserLine[] = "pattern=301: 307=10000 308=10000\npattern=28:";
const char kTwoLaserLines[] = "pattern=301: 307=10000 308=10000\n"
                              "pattern=301: 307=50000 308=20000\n"
                              "pattern=28:";

// Machine type 1 (punch and laser): part 1 with a one-line laser program, part 2 with a two-line
// one, placed 1, 2, 2, 1 along X; their punch programs are empty.
Job laserJob() {
    Job job;
    job.machine.type_letter = 'L';
    job.parts = {{"C:\\KTV9R\\INP\\~SYS\\~N001", "ONE"}, {"C:\\KTV9R\\INP\\~SYS\\~N002", "TWO"}};
    job.nest.parts = {part(1, 100, 50), part(2, 100, 50)};
    job.nest.locations = {fixtures::fnLocRecord(1, 1, 0, 100, 100, 100, 50),
                          fixtures::fnLocRecord(1, 2, 0, 300, 100, 100, 50),
                          fixtures::fnLocRecord(1, 2, 0, 500, 100, 100, 50),
                          fixtures::fnLocRecord(1, 1, 0, 700, 100, 100, 50)};
    job.nest.programs = {{hitList(1), "pattern=28:"},
                         {hitList(2), "pattern=28:"},
                         {hitList(1, "L00"), kOneLaserLine},
                         {hitList(2, "L00"), kTwoLaserLines}};
    return job;
}

cPloc placement(int part, int shape, std::int32_t section, std::int32_t x) {
    cPloc r{};
    r.part = static_cast<std::int16_t>(part);
    r.shape = static_cast<std::int16_t>(shape);
    r.section = section;
    r.x = x;
    r.y = 100000;
    return r;
}

} // namespace

// Part 1's level of one line makes no macro: the line is stored at the placement and part 2 gets
// the number back; the second placement of part 2 only calls its macro; part 1 placed again reads
// its program again (its level was recorded without a macro).
TEST_F(DivisionTest, MacrosOfTheLaserPrograms) {
    ASSERT_EQ(divide(laserJob(), 2500.0), 1) << ::testing::PrintToString(sink.texts());
    ASSERT_EQ(zp.run.machineType, 1);
    EXPECT_TRUE(sink.records().empty()) << ::testing::PrintToString(sink.texts());
    EXPECT_EQ(
        keptLines(kLaserStep),
        withLengths({"pattern=301: 307=110000 308=110000", "pattern=7: 23=300000 24=100000 29=1",
                     "pattern=7: 23=500000 24=100000 29=1", "pattern=301: 307=710000 308=110000"}));
    const std::string macros = inst.readFile(tempProgram("fnmacro.src"));
    NsSourceHead head;
    ASSERT_GE(macros.size(), sizeof head);
    std::memcpy(&head, macros.data(), sizeof head);
    EXPECT_EQ(head.block_count, 1);
    EXPECT_EQ(head.line_count[0], 0);
    EXPECT_EQ(head.line_count[1], 2);
    EXPECT_EQ(macros.substr(sizeof head, 32), lineBytes("pattern=301: 307=10000 308=10000") +
                                                  lineBytes("pattern=301: 307=50000 308=20000"));
}

// Macro n is section n of the sorted source: its line count is head word n + 1.
TEST_F(DivisionTest, MacrosAreTheSectionsOfTheSortedSource) {
    ASSERT_EQ(divide(laserJob(), 2500.0), 1) << ::testing::PrintToString(sink.texts());
    zp.run.debugLevel = 0;
    SetZoneDivision([]() { return 1; }); // divided above
    ASSERT_EQ(FnAutoRepoGen(0), 0) << ::testing::PrintToString(sink.texts());
    const std::string text = fixtures::sourceText(inst.readFile(zp.run.outputSource));
    // Section 0: the program start, the laser lines, a parking move after them (lines were
    // written), the laser-mode-off line and the end.
    EXPECT_NE(text.find("blocks 2\nlines 0=9 1=2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  [7] pattern=15 len=22 res=0: 1=1500000 2=750000 44=78\n"
                        "  [8] pattern=48 len=10 res=0: 62=0\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("block 1\n  [1] pattern=301 len=16 res=0: 307=10000 308=10000\n"
                        "  [2] pattern=301 len=16 res=0: 307=50000 308=20000\n"),
              std::string::npos)
        << text;
}

// The call line of each machine type: pattern 7 with 23, 24, 29; the lasers 310 (type 2) and 336
// (type 4) with 307, 308 and 325, in ten-thousandths in an inch job.
TEST_F(DivisionTest, MacroCallLines) {
    struct Case {
        int machineType;
        bool inch;
        const char* line;
    };
    const Case cases[] = {
        {1, false, "pattern=7: 23=120000 24=-3000 29=5"},
        {3, true, "pattern=7: 23=120000 24=-3000 29=5"},
        {2, false, "pattern=310: 307=120000 308=-3000 325=5"},
        {2, true, "pattern=310: 307=1200000 308=-30000 325=5"},
        {4, true, "pattern=336: 307=1200000 308=-30000 325=5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        start();
        zp.run.machineType = static_cast<std::uint8_t>(c.machineType);
        zp.run.inch = c.inch ? 1 : 0;
        ASSERT_EQ(fnStoreMcallSrc(5, 120000, -3000, 1, 1, kLaserStep, 0), 1);
        EXPECT_EQ(stepLines(kLaserStep, 0, 1, 1), withLengths({c.line}));
        ResetZonePostState();
    }
}

// Numbers 1 to 99: the 100th macro is not made (its lines go to the laser step directly); a
// number taken back is given again.
TEST_F(DivisionTest, NinetyNineMacros) {
    start();
    long position = -1;
    dv.macroHead.block_count = 98;
    EXPECT_EQ(new_macro_no(position), 99);
    EXPECT_EQ(position, 256);
    EXPECT_EQ(new_macro_no(position), 0);
    EXPECT_EQ(position, 0);
    ASSERT_EQ(reset_macro_no(99, 256), 1);
    EXPECT_EQ(new_macro_no(position), 99);
}

// The macros of a wide part's sections are kept by section: a placement of the first section
// calls the first section's macro even after the second section made its own.
TEST_F(DivisionTest, MacrosKeptBySection) {
    start();
    zp.run.machineType = 1;
    const cPloc first = placement(1, 0, 0, 100000);
    const cPloc second = placement(1, 0, 2000000, 100000);
    ASSERT_EQ(set_macro_no_loc(first, 0, 1, 0), 1);
    EXPECT_EQ(fnHasMacroLoc(second), 0);
    ASSERT_EQ(set_macro_no_loc(second, 1, 2, 0), 1);
    EXPECT_EQ(get_macro_no_loc(first, 1, 0), 1);
    EXPECT_EQ(get_macro_no_loc(second, 1, 0), 2);
    ASSERT_EQ(fnStoreMcallLoc(placement(1, 0, 0, 900000)), 1);
    ASSERT_EQ(fnStoreMcallLoc(placement(1, 0, 2000000, 900000)), 1);
    EXPECT_EQ(stepLines(kLaserStep, 0), withLengths({"pattern=7: 23=900000 24=100000 29=1",
                                                     "pattern=7: 23=900000 24=100000 29=2"}));
    // Another shape of the part has no macros; a level above 4 is refused.
    EXPECT_EQ(fnHasMacroLoc(placement(1, 1, 0, 0)), 0);
    EXPECT_EQ(set_macro_no_loc(first, 1, 3, 5), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"set_macro_no_loc - invalid seqlvl 5\n"});
}

// With the MIT switch the .MIT companion's lines follow the laser program's: into its macro when
// one is open (machine type 1: one laser line and one companion line make a macro of two), else
// moved into the laser step (machine type 6 keeps no macros).
TEST_F(DivisionTest, CompanionLinesOfTheLaserProgram) {
    for (int type : {1, 6}) {
        SCOPED_TRACE(type);
        Job job = laserJob();
        job.nest.locations.resize(1);
        job.nest.programs.push_back({tempProgram("~N001.MIT"), "pattern=301: 307=20000 308=5000\n"
                                                               "pattern=28:"});
        prepare(job);
        zp.run.machineType = static_cast<std::uint8_t>(type);
        zp.run.mit = 1;
        ASSERT_EQ(fndivprt(), 1) << ::testing::PrintToString(sink.texts());
        if (type == 1) {
            EXPECT_EQ(keptLines(kLaserStep), withLengths({"pattern=7: 23=100000 24=100000 29=1"}));
            const std::string macros = inst.readFile(tempProgram("fnmacro.src"));
            NsSourceHead head;
            ASSERT_EQ(macros.size(), sizeof head + 32);
            std::memcpy(&head, macros.data(), sizeof head);
            EXPECT_EQ(head.block_count, 1);
            EXPECT_EQ(head.line_count[1], 2);
            EXPECT_EQ(macros.substr(sizeof head), lineBytes("pattern=301: 307=10000 308=10000") +
                                                      lineBytes("pattern=301: 307=20000 308=5000"));
        } else {
            EXPECT_EQ(keptLines(kLaserStep), withLengths({"pattern=301: 307=110000 308=110000",
                                                          "pattern=301: 307=120000 308=105000"}));
            EXPECT_FALSE(inst.fileExists(tempProgram("fnmacro.src")));
        }
        ResetZonePostState();
        NsDeleteFiles(inst.folder("FMS_TEMP") + "F*.SRC");
    }
}

// The laser lines of machine type 1 keep absolute positions in ten-thousandths in an inch job: the
// placement's location is moved by ten times its value.
TEST_F(DivisionTest, InchLaserLinesMovedInTenThousandths) {
    Job job = laserJob();
    job.nest.locations.resize(1);
    prepare(job);
    zp.run.inch = 1;
    ASSERT_EQ(fndivprt(), 1) << ::testing::PrintToString(sink.texts());
    EXPECT_EQ(keptLines(kLaserStep), withLengths({"pattern=301: 307=1010000 308=1010000"}));
}
