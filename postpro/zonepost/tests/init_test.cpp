// The run initialisation: the clamp table, the machine values, the thickness code file.
#include "postpro/zonepost/tests/zpfixture.h"

#include "platform/nstnotice/nstnotice.h"

#include <climits>
#include <filesystem>
#include <functional>

using namespace zptest;
using namespace zonepost;

namespace {

struct ClampCase {
    const char* what;
    double sheetX;
    bool batch;
    bool aiSort;
    bool qyShuttle;  // a QY-list machine with byte 433 = 1
    int answer;      // 0: no question expected
    double location; // of the clamp asked about
    int result;      // of fnInitMachine
    std::vector<double> clamps;
};

} // namespace

// Clamps 400, 1400 (NSTSETUP.DAT) and 1600 mm (FNCONF.DAT): one beyond the sheet is asked about,
// recorded or dropped, and with it every later clamp.
TEST_F(ZonePostTest, ClampTable) {
    const std::vector<ClampCase> cases = {
        {"exactly at the sheet end", 1600.0, false, false, false, 0, 0, 0, {400, 1400, 1600}},
        {"beyond, refused", 1500.0, false, false, false, notice::kIdNo, 1600, -6, {}},
        {"beyond, ignored", 1000.0, false, false, false, notice::kIdYes, 1400, 0, {400}},
        {"beyond in a batch run", 1000.0, true, false, false, 0, 0, 0, {400}},
        {"beyond in an AI sort run", 1500.0, false, true, false, 0, 0, 0, {400, 1400}},
        {"QY machine with a shuttle clamp", 1000.0, false, false, true, 0, 0, 0, {400, 1400, 1600}},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        Job job;
        job.fnconf.clamp4 = 1600000;
        job.head.batch = c.batch ? 1 : 0;
        if (c.qyShuttle) {
            job.machine.shuttle_clamp = 1;
            inst.writeFile(inst.folder("FMS_BIN") + "QY_list.dat",
                           "*QY MACHINE LIST\nTP3015\n*END QY MACHINE LIST\n");
        } else {
            inst.writeFile(inst.folder("FMS_BIN") + "QY_list.dat",
                           "*QY MACHINE LIST\n*END QY MACHINE LIST\n");
        }
        inst.writeFile(inst.folder("FMS_TEMP") + "BATPTRN.ERR", std::string(999 * 6, '\0'));
        writeJob(inst, job);
        ASSERT_EQ(NsReadConfiguration(), 1);
        zonepost::ResetZonePostState();
        zp.run.sheetX = c.sheetX;
        zp.run.patNo = 7;
        zp.run.aiSort = c.aiSort ? 1 : 0;
        if (c.answer != 0)
            sink.script(c.answer);
        EXPECT_EQ(fnInitMachine(), c.result);
        if (c.result == 0) {
            ASSERT_EQ(zp.mach.numClamps, static_cast<int>(c.clamps.size()));
            for (std::size_t i = 0; i < c.clamps.size(); ++i)
                EXPECT_DOUBLE_EQ(zp.mach.clamps[i], c.clamps[i]);
        }
        const bool asked =
            !sink.records().empty() && sink.records()[0].message.kind == notice::Kind::Question;
        EXPECT_EQ(asked, c.answer != 0);
        if (asked) {
            char text[300];
            std::snprintf(text, sizeof text,
                          "There is a clamp located outside blank sheet.\nLocation: %.3f, "
                          "Blank sheet X size: %.3f\n\nDo you want to ignore this clamp and "
                          "continue to generate NC data?",
                          c.location, c.sheetX);
            EXPECT_EQ(sink.records()[0].message.text, text);
            EXPECT_EQ(sink.records().size(), 1u);
        }
        // The batch run records code 23 in the pattern's first slot.
        const std::string errors = inst.readFile(inst.folder("FMS_TEMP") + "BATPTRN.ERR");
        const int code = static_cast<unsigned char>(errors[6 * 6]) |
                         static_cast<unsigned char>(errors[6 * 6 + 1]) << 8;
        EXPECT_EQ(code, c.batch ? 23 : 0);
    }
}

// The machine values of M1 and of a machine with per-tool reach.
TEST_F(ZonePostTest, MachineValues) {
    start();
    const zonepost::MachineValues& m = zp.mach;
    EXPECT_DOUBLE_EQ(m.upper[0], 2996.19);
    EXPECT_DOUBLE_EQ(m.lower[0], 3.81);
    EXPECT_DOUBLE_EQ(m.xStroke, 2996.19);
    EXPECT_FALSE(m.perToolReach);
    EXPECT_DOUBLE_EQ(m.clampWidth[0], 40.0);
    EXPECT_DOUBLE_EQ(m.clampDepth[7], 30.0);
    EXPECT_DOUBLE_EQ(m.halfClampWidth, 40.0);
    EXPECT_DOUBLE_EQ(m.repoMargin, 25.4);
    EXPECT_DOUBLE_EQ(m.thickness, 1.6);
    EXPECT_EQ(zp.run.machineType, 0);
    EXPECT_EQ(zp.run.inch, 0);

    // Digit 8: the reach is the smallest travel of the first 8 heads less twice the margin,
    // centred on the hold-down pad.
    Job reach;
    reach.machine.model_digit = '8';
    reach.machine.x_low[3] = 500000;
    reach.machine.hold_down_width = 200000;
    start(reach);
    EXPECT_TRUE(zp.mach.perToolReach);
    EXPECT_DOUBLE_EQ(zp.mach.xStroke, 2492.38);
    EXPECT_DOUBLE_EQ(zp.mach.maxReach, (100000 + 2492380 / 2.0) / 1000.0);
    EXPECT_DOUBLE_EQ(zp.mach.minReach, (100000 - 2492380 / 2.0) / 1000.0);
}

// A travel value beyond the longest NC length (a broken NST.PR) is refused before the machine
// values are worked out from it: no sum of two limits can wrap.
TEST_F(ZonePostTest, TravelBeyondTheLongestLengthIsRefused) {
    struct Case {
        const char* what;
        std::function<void(_machine&)> spoil;
        const char* text;
    };
    const Case cases[] = {
        {"X travel of the least int", [](_machine& m) { m.x_high[0] = INT32_MIN; },
         "-2147483648 at byte 34 "},
        {"X minimum of the largest int", [](_machine& m) { m.x_low[3] = INT32_MAX; },
         "2147483647 at byte 106 "},
        {"per-tool reach from a broken table",
         [](_machine& m) {
             m.model_digit = '8';
             m.x_high[5] = -2000000000;
         },
         "at byte 54 "},
        {"a Y band", [](_machine& m) { m.y_low[1] = 100000000; }, "at byte 178 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        Job job;
        c.spoil(job.machine);
        writeJob(inst, job);
        ASSERT_EQ(NsReadConfiguration(), 1);
        zonepost::ResetZonePostState();
        zp.run.sheetX = 2000.0;
        EXPECT_EQ(fnInitMachine(), -2);
        ASSERT_FALSE(sink.texts().empty());
        EXPECT_NE(sink.texts().back().find(c.text), std::string::npos) << sink.texts().back();
        EXPECT_NE(sink.texts().back().find("NST.PR is out of range"), std::string::npos);
    }
}

// The travel entry of a tool with per-tool reach: one rule, (tool mod 100) - 1 when 0..14.
TEST_F(ZonePostTest, TravelEntryOfATool) {
    Job job;
    job.machine.model_digit = '9';
    start(job);
    const struct {
        int tool;
        int entry;
    } cases[] = {{101, 0}, {112, 11}, {215, 14}, {116, 0}, {100, 0}, {0, 0}, {9, 8}, {903, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(fnTravelEntry(c.tool), c.entry) << c.tool;
    zp.mach.perToolReach = 0;
    EXPECT_EQ(fnTravelEntry(112), 0);
}

namespace {

// A thickness code file: a metric section with an "OFF" default before its ranges, a range
// without '-' (upper bound from column 18) and an inch section.
std::string thicknessFile() {
    std::string range3 = "9   2.50";
    range3 += std::string(17 - range3.size(), ' ') + "3.20";
    return "0  THICKNESS CODES\n"
           "0  METRIC\n"
           "12  OFF\n"
           "7   1.0-2.0\n" +
           range3 +
           "\n"
           "0  INCH\n"
           "5   0.030-0.060\n";
}

} // namespace

TEST_F(ZonePostTest, ThicknessCodes) {
    start();
    const std::string path = inst.folder("FMS_BIN") + "NSARMAIN.TXT";
    inst.writeFile(path, thicknessFile());
    const struct {
        bool inch;
        int thickness;
        int code;
    } cases[] = {
        {false, 1500, 7},                 // a range after the default wins
        {false, 2000, 7},                 // both ends belong to the range
        {false, 2400, 12},                // no range: the default
        {false, 3000, 9},                 // the range without '-'
        {false, 3201, 12}, {true, 45, 5}, // the inch section
        {true, 1500, 12},                 // "OFF" counts in every section
    };
    for (const auto& c : cases) {
        zp.run.inch = c.inch ? 1 : 0;
        EXPECT_EQ(fnGetThicknessCode(c.thickness), c.code) << c.thickness << " inch " << c.inch;
    }
    EXPECT_TRUE(sink.records().empty());

    // No "OFF" and no matching range: 0 without a message.
    zp.run.inch = 0;
    inst.writeFile(path, "0 METRIC\n7   1.0-2.0\n");
    EXPECT_EQ(fnGetThicknessCode(5000), 0);
    EXPECT_TRUE(sink.records().empty());

    // CR LF line ends of a file brought from elsewhere read the same.
    inst.writeFile(path, "0 METRIC\r\n7   1.0-2.0\r\n");
    EXPECT_EQ(fnGetThicknessCode(1000), 7);

    // A missing file: -1 with the system error text for its path.
    std::filesystem::remove(inst.host(path));
    EXPECT_EQ(fnGetThicknessCode(1500), -1);
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_EQ(sink.texts()[0], path + ": No such file or directory");
}

// Step 14 of the run: the QVT shrink of an inch machine's travel, or the scrap tools of a ZRN
// scrap-strip pattern (the largest and the smallest marked square or rectangle tool).
TEST_F(ZonePostTest, QvtShrinkAndScrapTools) {
    const struct {
        const char* what;
        bool inch;
        double partX; // in the machine's unit
        std::int32_t travel;
        bool shrunk;
    } cases[] = {
        {"inch machine, parts clear of the shrunk travel", true, 50.0, 72001, true},
        {"a part as long as the shrunk travel", true, 53.3, 72001, false},
        {"travel below the shrink limit", true, 50.0, 72000, false},
        {"metric machine", false, 50.0, 3000000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        inst.setMachine("File Path", "QVT_SHRINK", "YES");
        Job job;
        if (c.inch)
            nsfield::setText(job.machine.unit, "ENGL", nsfield::Terminator::Optional);
        job.machine.x_high[0] = c.travel;
        job.setup.unloader = 2;
        job.setup.clamp1 = 10000;
        job.setup.clamp2 = 0;
        job.parts = {{"C:\\KTV9R\\INP\\~SYS\\~N001", "PLATE-A", c.partX, 10.0}};
        start(job, 96.0, 48.0);
        const std::int32_t travel = zp.mach.machine.x_high[0]; // a packed field, read by value
        EXPECT_EQ(travel, c.shrunk ? c.travel - 18701 : c.travel);
        const double stroke = (c.travel - (c.inch ? 150 : 3810)) / 1000.0;
        EXPECT_NEAR(zp.mach.xStroke, c.shrunk ? stroke - 18.701 : stroke, 1e-9);
    }

    Job zrn;
    zrn.setup.nest_type = 1;
    zrn.setup.legacy_flags = 1;
    zrn.desc.tools = {fixtures::tool(101, 'A', "RO", 10.0),
                      fixtures::tool(110, 'A', "SQ", 10.0),
                      fixtures::tool(112, 'A', "RE", 20.0, 5.0, 90.0),
                      fixtures::tool(113, 'A', "RE", 30.0, 8.0),
                      fixtures::tool(114, 'A', "SQ", 8.0),
                      fixtures::tool(115, 'A', "SQ", 40.0)};
    zrn.desc.tools[0].mark = 1; // round: not a scrap tool
    zrn.desc.tools[1].mark = 1;
    zrn.desc.tools[2].mark = 1;
    zrn.desc.tools[3].mark = 1;
    zrn.desc.tools[4].mark = 1;
    // 115 is the largest but not marked.
    start(zrn);
    EXPECT_EQ(zp.run.largeScrapTool, 2); // RE 20 x 5 at 90 degrees: size 20
    EXPECT_EQ(zp.run.scrapPunchTool,
              3); // RE 30 x 8: size 8, before the SQ 8 (a tie keeps the first)
}
