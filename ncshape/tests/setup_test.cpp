// Tests of the start of a run: the machine/tool file, the machine flags, the configuration
// files, the folder rules, the cosine table and the error report with GCODE.ERR.
#include "ncshape/tests/fixture.h"

#include "platform/nstsettings/nstsettings.h"

#include <cmath>
#include <filesystem>

using nctest::NcTest;
using nctest::tool;

namespace {

// A short program that runs to result 0 with the fixture's machine data, so in most of these tests
// the result depends on the set-up files alone. The run does not insist that tool 101 is in the
// tool table: the machine file with no tools and the table without a 101 further down both give 0.
const char kProgram[] = "G92X100.Y100.\nG90X10.Y10.T101\nG50\n";
const char kMachineFails[] = "Error Getting machine data! Please check machine data file.";

// The extension is compared without regard to case, but the folder and stem are kept as written,
// so p1.gcd gives p1.GMT. Only the last extension counts: P1.GCD.BAK comes back unchanged, and the
// dot in the folder X.Y is not taken for one.
TEST_F(NcTest, MachineFileBesideTheProgram) {
    struct Case {
        const char* program;
        const char* machineFile;
    };
    const Case cases[] = {
        {"C:\\X\\P1.GCD", "C:\\X\\P1.GMT"},         {"C:\\X\\p1.gcd", "C:\\X\\p1.GMT"},
        {"C:\\X\\P1.LCD", "C:\\X\\P1.LMT"},         {"C:\\X\\P1.Lcd", "C:\\X\\P1.LMT"},
        {"C:\\X\\P1.TXT", "C:\\X\\P1.TXT"},         {"C:\\X.Y\\P1", "C:\\X.Y\\P1"},
        {"C:\\X\\P1.GCD.BAK", "C:\\X\\P1.GCD.BAK"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NcMachineFilePath(c.program), c.machineFile) << c.program;

    // A laser program reads its .LMT; any other extension reads the program file itself.
    EXPECT_EQ(run(kProgram, "P1.LCD"), 0);
    // P1.TXT is its own machine file, so the machine bytes are put where the program text would
    // be. It can therefore not go through a whole run; programPath is set by hand and the reading
    // step is called alone, with 1 as its success result.
    inst.writeFile(inputFile("P1.TXT"), machineFile());
    gNc.programPath = inputFile("P1.TXT");
    EXPECT_EQ(NcReadMachineData(), 1);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(NcTest, MachineFilesThatCannotBeRead) {
    struct Case {
        const char* name;
        int tools;     // tool count of the head
        int toolBytes; // tool records written
        std::vector<std::string> messages;
    };
    // The head's count is checked both against the table and against the bytes that follow. 99
    // tools are the most accepted; 100 is refused although all 100 records are in the file, and a
    // count of 3 with only 2 records behind it fails as a short read.
    const Case cases[] = {
        {"no tools", 0, 0, {}},
        {"99 tools", 99, 99, {}},
        {"above the table", 100, 100, {kMachineFails}},
        {"negative count", -1, 0, {kMachineFails}},
        {"short tool records", 3, 2, {kMachineFails}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        NsGmtHead h = head;
        h.tool_count = static_cast<std::int16_t>(c.tools);
        // The file is the head, then the machine record, then the tool records, with nothing
        // between them. The number of records written comes from toolBytes and not from the head,
        // which lets the two disagree.
        std::string bytes = fixtures::bytesOf(h) + fixtures::bytesOf(machine);
        for (int i = 0; i < c.toolBytes; ++i)
            bytes += fixtures::bytesOf(tool(i + 1, 'A', "RO", 1000));
        inst.writeFile(inputFile("P.GCD"), kProgram);
        inst.writeFile(inputFile("P.GMT"), bytes);
        EXPECT_EQ(NcInterpretProgram(inputFile("P.GCD")), c.messages.empty() ? 0 : -1);
        EXPECT_EQ(sink.texts(), c.messages);
    }
    // A missing machine file gives two messages in this order: the failed opening with the path,
    // then the general machine data text. A file that opens but holds bad data gives only the
    // second.
    sink.clear();
    inst.writeFile(inputFile("Q.GCD"), kProgram);
    EXPECT_EQ(NcInterpretProgram(inputFile("Q.GCD")), -1);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Error open file " + inputFile("Q.GMT"), kMachineFails}));
    EXPECT_EQ(sink.records()[0].message.caption, "NcShapeLib");
}

TEST_F(NcTest, UnitOfTheHeadAndTheMachineRecordMustAgree) {
    struct Case {
        char head;
        const char* machine;
        int result;
    };
    // Agreement alone is not enough: X with XXXX match each other and are still refused, because
    // only the metric and inch pairs are known units.
    const Case cases[] = {{'M', "METR", 0},
                          {'E', "ENGL", 0},
                          {'M', "ENGL", -1},
                          {'E', "METR", -1},
                          {'X', "XXXX", -1}};
    for (const Case& c : cases) {
        sink.clear();
        head.unit = c.head;
        // Four letters are copied without a NUL, as the unit is compared as a fixed field of the
        // record.
        std::memcpy(machine.unit, c.machine, 4);
        EXPECT_EQ(run(kProgram), c.result) << c.head << " " << c.machine;
        const std::vector<std::string> expected =
            c.result == 0 ? std::vector<std::string>{}
                          : std::vector<std::string>{"Internal Error - 96"};
        EXPECT_EQ(sink.texts(), expected);
    }
}

// Records with key K and records without it take their cycles from separate counters. The keyed
// ones get 2, 4, 6, 8, 10 and then start again at 2, as the sixth keyed record at index 8 shows;
// the others get 3, 5, 7, 9 in file order, whatever lies between them.
TEST_F(NcTest, ToolRecordsAsTheRunHoldsThem) {
    std::memcpy(machine.version, "2.00", 4);
    // Station 305 is the second tool of the list below, so that tool should be marked as turning;
    // station 12 belongs to none of the tools.
    machine.auto_index1 = 305;
    machine.auto_index2 = 12;
    _tools keyed = tool(20, 'B', "RO", 10000);
    keyed.key = 'K';
    tools = {keyed,
             tool(305, 'C', "OB", 30000, 6000),
             tool(0, 'A', "RO", 1000),
             keyed,
             tool(801, 'A', "RO", 1000),
             keyed,
             keyed,
             keyed,
             keyed,
             tool(800, 'A', "RO", 1000, 0, 45000)};
    ASSERT_EQ(run(kProgram), 0);
    const int cycles[] = {2, 3, 5, 4, 7, 6, 8, 10, 2, 9};
    // A station number outside the range becomes -1 while the record keeps its place and its
    // cycle. 0 and 801 are out, 800 is still in.
    const int stations[] = {20, 305, -1, 20, -1, 20, 20, 20, 20, 800};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(+gNc.tools[i].cycle, cycles[i]) << i;
        EXPECT_EQ(+gNc.tools[i].tool_no, stations[i]) << i;
    }
    // Before data version 2.50 the stations named in the machine record turn.
    EXPECT_EQ(+gNc.tools[1].auto_index, 'A');
    EXPECT_TRUE(NcIsAutoIndexTool(305));
    EXPECT_FALSE(NcIsAutoIndexTool(20));
    EXPECT_EQ(+gNc.tools[9].angle, 4500); // hundredths of a degree
    EXPECT_EQ(+gNc.machine.station_count, 10);

    // Only the version changes here. auto_index1 still names 305, yet from 2.50 on that no longer
    // marks the tool, and its field stays blank.
    std::memcpy(machine.version, "2.50", 4);
    ASSERT_EQ(run(kProgram), 0);
    EXPECT_EQ(+gNc.tools[1].auto_index, ' ');
}

// Metric lengths are divided by ten and cut towards zero, so 123456 gives 12345 and -15 gives -1,
// not -2. Inch lengths stay as they are in the file. Angles are divided by ten in both units:
// 90000 becomes 9000 and 45000 becomes 4500.
TEST_F(NcTest, LengthsAndAnglesInTheRunsUnits) {
    head.sheet_x = 3000000;
    head.clamp_x[3] = 123456;
    machine.size_x = 3000000;
    machine.y_low[2] = -15;
    machine.max_pitch = 8000;
    machine.max_angle_step = 90000;
    machine.head_offset_y = 470005;
    machine.origin_x = 12345;
    tools = {tool(101, 'A', "RO", 3005, 0, 45000)};
    tools[0].size3 = 1234;
    struct Case {
        bool metric;
        std::int32_t sheetX, clamp3, sizeX, yLow2, maxPitch, maxAngle, offsetY, originX;
        std::int32_t toolSize, toolAngle, toolSize3;
        float maxPitchUnits;
    };
    // The metric row has to come first, since nothing in the loop turns the records back after
    // inch() has changed them.
    const Case cases[] = {
        {true, 300000, 12345, 300000, -1, 800, 9000, 47000, 1234, 300, 4500, 123, 8.0f},
        {false, 3000000, 123456, 3000000, -15, 8000, 9000, 470005, 12345, 3005, 4500, 1234, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metric ? "metric" : "inch");
        if (!c.metric)
            inch();
        ASSERT_EQ(run(kProgram), 0);
        EXPECT_EQ(+gNc.head.sheet_x, c.sheetX);
        EXPECT_EQ(+gNc.head.clamp_x[3], c.clamp3);
        EXPECT_EQ(+gNc.machine.size_x, c.sizeX);
        EXPECT_EQ(+gNc.machine.y_low[2], c.yLow2);
        EXPECT_EQ(+gNc.machine.max_pitch, c.maxPitch);
        EXPECT_EQ(+gNc.machine.max_angle_step, c.maxAngle);
        EXPECT_EQ(+gNc.machine.head_offset_y, c.offsetY);
        EXPECT_EQ(+gNc.machine.origin_x, c.originX);
        EXPECT_EQ(+gNc.tools[0].size_x, c.toolSize);
        EXPECT_EQ(+gNc.tools[0].angle, c.toolAngle);
        EXPECT_EQ(+gNc.tools[0].size3, c.toolSize3);
        // 8 mm on the metric machine; the inch machine's 8000 thousandths are 8 inches.
        EXPECT_FLOAT_EQ(gNc.maxPitch, c.maxPitchUnits);
        // The step of 9000 hundredths is 90 degrees on both machines, because angles do not depend
        // on the unit.
        EXPECT_FLOAT_EQ(gNc.maxCStep, 90.0f);
    }
}

// Each flag has its own source: the controller text FS, the model's presence in Kalder_list.dat,
// the start of the model name, the model digit 8 or 9, the clamp kind H and the type letter Y. The
// rows mix them so that a flag taken from the wrong field shows up.
TEST_F(NcTest, MachineFlags) {
    inst.writeFile(inst.folder("FMS_BIN") + "Kalder_list.dat", fixtures::kalderList({"KD2510"}));
    struct Case {
        const char* model;
        const char* controller;
        char digit, clampKind, typeLetter;
        std::int32_t clamp3, clamp4;
        bool fs, kalder, zenta, xj, variant, h, y;
        int headMode, controllerKind;
    };
    // headMode follows the last clamp that is set: none of the third and fourth gives 2, the third
    // alone 3, and the fourth gives 4 even when the third is 0. The clamps stand at 1, which the
    // metric division by ten would turn into 0, so the mode has to come from the value before that
    // division.
    const Case cases[] = {
        {"TP3015", "0", '0', ' ', ' ', 0, 0, false, false, false, false, false, false, false, 2, 1},
        {"KD2510", "FS", '8', 'H', 'Y', 1, 0, true, true, false, false, true, true, true, 3, 1},
        {"ZENTA30", "2", '9', ' ', ' ', 0, 1, false, false, true, false, true, false, false, 4, 3},
        {"XJ1000", "3", '7', ' ', ' ', 1, 1, false, false, false, true, false, false, false, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // The field is cleared first because the names differ in length. Without this, XJ1000
        // copied over ZENTA30 would keep the last 0 and read XJ10000; the controller 2 after FS
        // would read 2S.
        std::memset(machine.model, 0, 8);
        std::memcpy(machine.model, c.model, std::strlen(c.model));
        std::memset(machine.controller, 0, 8);
        std::memcpy(machine.controller, c.controller, std::strlen(c.controller));
        machine.model_digit = c.digit;
        machine.clamp_kind = c.clampKind;
        machine.type_letter = c.typeLetter;
        head.clamp_x[2] = c.clamp3;
        head.clamp_x[3] = c.clamp4;
        ASSERT_EQ(run(kProgram), 0);
        EXPECT_EQ(gNc.fsController, c.fs);
        EXPECT_EQ(gNc.kalder, c.kalder);
        EXPECT_EQ(gNc.zenta, c.zenta);
        EXPECT_EQ(gNc.xj, c.xj);
        EXPECT_EQ(gNc.variant89, c.variant);
        EXPECT_EQ(gNc.hFlag, c.h);
        EXPECT_EQ(gNc.yFlag, c.y);
        EXPECT_EQ(gNc.headMode, c.headMode);
        EXPECT_EQ(gNc.controllerKind, c.controllerKind);
    }
}

// An offset is half the hold-down width less the middle of the table's X range, all in the run's
// units. For table 0 that is 10000 - (10000 + 30000) / 2 = -10000. Table 8 lies evenly about zero
// after the division, so its offset is the plain half width, as it is for table 1, whose limits
// are not set here.
TEST_F(NcTest, TableOffsetsOfModel8And9Machines) {
    machine.model_digit = '8';
    machine.hold_down_width = 200000; // half 100000, after the metric division 10000
    machine.x_low[0] = 100000;
    machine.x_high[0] = 300000;
    machine.x_low[8] = -50000;
    machine.x_high[8] = 50001;
    ASSERT_EQ(run(kProgram), 0);
    EXPECT_EQ(gNc.tableOffsets[0], 10000 - (10000 + 30000) / 2);
    EXPECT_EQ(gNc.tableOffsets[8], 10000 - (-5000 + 5000) / 2);
    EXPECT_EQ(gNc.tableOffsets[1], 10000);
}

TEST_F(NcTest, ConfigurationFiles) {
    std::string config(60, '\0');
    // Both lengths are 32-bit values at bytes 14 and 18, which are not aligned for them; they are
    // therefore copied in and out with memcpy instead of being read through a pointer.
    const std::int32_t a = 10000, b = -5001;
    std::memcpy(&config[14], &a, 4);
    std::memcpy(&config[18], &b, 4);
    inst.writeFile("C:\\KTV9R\\PERM\\CONFIG.DAT", config);
    std::string configS(14, '\0');
    // The flag needs exactly 3 in byte 2: the 2 written for the second run turns it off, and so
    // does the 5 in the short file of the next test.
    configS[2] = 3;
    inst.writeFile("C:\\KTV9R\\PERM\\CONFIG-S.DAT", configS);
    // The lines try the reader's rules: a slash line, the M0 line and the X line give no value, a
    // tab may stand before the number and blanks after it, and -1 ends the table, so the 4.0 of M4
    // is not taken.
    inst.writeFile("C:\\KTV9R\\PERM\\MULTITAP.DAT", "/ tap drills\r\n"
                                                    "M- mode 0   0.0\r\n"
                                                    "M0 skipped  9.9\r\n"
                                                    "M2 M2.5     2.5\r\n"
                                                    "X  ignored  8.8\r\n"
                                                    "M3 M3\t3.25  \r\n"
                                                    "-1\r\n"
                                                    "M4 after the end 4.0\r\n");
    ASSERT_EQ(run(kProgram), 0);
    std::int32_t v;
    std::memcpy(&v, &gNc.config[14], 4);
    EXPECT_EQ(v, 2540); // ten-thousandths of an inch to hundredths of a millimetre
    std::memcpy(&v, &gNc.config[18], 4);
    // -5001 ten-thousandths of an inch are -1270.254 hundredths of a millimetre, and the fraction
    // is dropped.
    EXPECT_EQ(v, -1270);
    EXPECT_TRUE(gNc.configSFlag);
    // 2.5 and 3.25 come from the M2 and M3 lines. The values from 3.7 on are not in the file:
    // entries that it does not fill keep their built-in sizes.
    const float taps[] = {0.0f, 2.5f, 3.25f, 3.7f, 4.68f, 5.6f, 7.5f, 0.0f, 0.0f};
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(gNcKeep.tapTable[i], taps[i]) << i;

    // On an inch machine the configuration lengths are not converted, so the same file now leaves
    // 10000 in place.
    inch();
    configS[2] = 2;
    inst.writeFile("C:\\KTV9R\\PERM\\CONFIG-S.DAT", configS);
    ASSERT_EQ(run(kProgram), 0);
    std::memcpy(&v, &gNc.config[14], 4);
    EXPECT_EQ(v, 10000);
    EXPECT_FALSE(gNc.configSFlag);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(NcTest, ConfigurationFilesThatCannotBeRead) {
    struct Case {
        const char* file;
        const char* bytes; // nullptr: the file is missing
        std::size_t size;
        std::string message;
    };
    const std::string perm = "C:\\KTV9R\\PERM\\";
    // bytes only tells a present file from a missing one; the content is always size zero bytes.
    // CONFIG.DAT must hold 60 bytes, so 59 are one too few.
    const Case cases[] = {
        {"CONFIG.DAT", "", 59, "Internal Error - 80"},
        {"CONFIG.DAT", nullptr, 0, "Error open configuration file  " + perm + "CONFIG.DAT"},
        {"CONFIG-S.DAT", nullptr, 0, "Error open configuration file  " + perm + "CONFIG-S.DAT"},
        {"MULTITAP.DAT", nullptr, 0, "Error open configuration file  " + perm + "MULTITAP.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        sink.clear();
        // All the files are written anew for each row, since the row before has removed or
        // shortened one of them and its message would otherwise appear again.
        fixtures::writeInterpreterFiles(inst);
        const std::string path = perm + c.file;
        if (c.bytes)
            inst.writeFile(path, std::string(c.size, '\0'));
        else
            std::filesystem::remove(inst.host(path));
        EXPECT_EQ(run(kProgram), -1);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
    }
    // A short CONFIG-S.DAT is read as far as it goes.
    sink.clear();
    fixtures::writeInterpreterFiles(inst);
    // 13 bytes of 5 are accepted where a short CONFIG.DAT stops the run. Byte 2 is there but is
    // not 3, so the flag stays off.
    inst.writeFile(perm + "CONFIG-S.DAT", std::string(13, '\5'));
    EXPECT_EQ(run(kProgram), 0);
    EXPECT_FALSE(gNc.configSFlag);
}

TEST_F(NcTest, FoldersOfTheSetUpFiles) {
    struct Case {
        const char* root; // KTV9R; nullptr: missing
        const char* param;
        const char* perm;
        const char* input;
        const char* paramFolder;
        const char* permFolder;
        const char* fixedFolder;
        const char* inputFolder;
    };
    // Only the drive of KTV9R is used: D:\SYS gives D:\KTV9R\PARAM, not a folder below SYS. A
    // setting that starts with a backslash gets that drive, one with its own drive keeps it, and a
    // missing final backslash is added. The fixed PERM folder ignores the root's drive and stays
    // on C until KTV9R_PERM is set. Without FMS_INP these rows get the PERM folder as input
    // folder.
    const Case cases[] = {
        {"D:\\SYS", nullptr, nullptr, nullptr, "D:\\KTV9R\\PARAM\\", "D:\\KTV9R\\PERM\\",
         "C:\\KTV9R\\PERM\\", "D:\\KTV9R\\PERM\\"},
        {nullptr, nullptr, nullptr, nullptr, "c:\\KTV9R\\PARAM\\", "c:\\KTV9R\\PERM\\",
         "C:\\KTV9R\\PERM\\", "c:\\KTV9R\\PERM\\"},
        {"E:\\K", "\\P\\", "\\Q", "\\IN", "E:\\P\\", "E:\\Q\\", "E:\\Q\\", "E:\\IN\\"},
        {"E:\\K", "F:\\P\\", "G:\\Q\\", "H:\\IN", "F:\\P\\", "G:\\Q\\", "G:\\Q\\", "H:\\IN\\"},
        {"", "", "", "", "c:\\KTV9R\\PARAM\\", "c:\\KTV9R\\PERM\\", "C:\\KTV9R\\PERM\\",
         "c:\\KTV9R\\PERM\\"}, // empty settings count as missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root ? c.root : "no root");
        const std::pair<const char*, const char*> settings[] = {{"KTV9R", c.root},
                                                                {"KTV9R_PARAM", c.param},
                                                                {"KTV9R_PERM", c.perm},
                                                                {"FMS_INP", c.input}};
        for (const auto& [name, value] : settings) {
            if (value)
                inst.setUser("File Path", name, value);
            else {
                // The setting is taken out of both layers, because a value left in the machine
                // layer would still be found once the user's is gone.
                nstsettings::remove(nstsettings::Layer::User, "File Path", name);
                nstsettings::remove(nstsettings::Layer::Machine, "File Path", name);
            }
        }
        EXPECT_EQ(NcParamFolder(), c.paramFolder);
        EXPECT_EQ(NcPermFolder(), c.permFolder);
        EXPECT_EQ(NcPermFolderFixed(), c.fixedFolder);
        EXPECT_EQ(NcInputFolder(), c.inputFolder);
    }
}

TEST_F(NcTest, CosineTableFromTheRootDrive) {
    // KTV9R on drive D without KTV9R_PARAM: D:\KTV9R\PARAM\COSTABLE.DAT.
    inst.setMachine("Drives", "D", inst.root() + "/D");
    std::filesystem::create_directories(inst.root() + "/D");
    std::string error;
    ASSERT_TRUE(nstsettings::openInstallation(error)) << error;
    inst.setUser("File Path", "KTV9R", "D:\\SYS");
    inst.writeFile("D:\\KTV9R\\PARAM\\COSTABLE.DAT", fixtures::cosTableBytes());
    // With the root on D the PERM folder would move there as well. KTV9R_PERM therefore points
    // back to C, so that the cosine table is the only file the run looks for on D. 60 bytes are
    // what CONFIG.DAT needs at least.
    for (const char* f : {"CONFIG.DAT", "CONFIG-S.DAT", "MULTITAP.DAT"})
        inst.writeFile(std::string("C:\\KTV9R\\PERM\\") + f, std::string(60, '\0'));
    inst.setUser("File Path", "KTV9R_PERM", "C:\\KTV9R\\PERM\\");
    // With the usual table gone, the run can only succeed by reading the one on D.
    std::filesystem::remove(inst.host("C:\\KTV9R\\PARAM\\COSTABLE.DAT"));
    EXPECT_EQ(run(kProgram), 0);
    EXPECT_TRUE(sink.records().empty());
    // 16384, or 2 to the 14th, stands for a cosine of 1.
    EXPECT_EQ(cosT(0), 16384);
}

TEST_F(NcTest, CosineTableMissingOrShort) {
    const std::string path = "C:\\KTV9R\\PARAM\\COSTABLE.DAT";
    struct Case {
        const char* name;
        bool readBefore;   // an earlier run of the process read a table
        std::size_t bytes; // 0: the file is missing
        int result;
        const char* message;
    };
    // The message appears in every row, but the run fails only if the process has no table from
    // before. 18001 bytes still count as short.
    const Case cases[] = {
        {"missing, never read", false, 0, -1, "Internal Error - 77"},
        {"short, never read", false, 18001, -1, "Internal Error - 78"},
        {"missing, read before", true, 0, 0, "Internal Error - 77"},
        {"short, read before", true, 100, 0, "Internal Error - 78"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table outlives a run, so it must be dropped here; otherwise a "never read" row could
        // go on with the table of the row before.
        NcResetKeptState();
        inst.writeFile(path, fixtures::cosTableBytes());
        if (c.readBefore) {
            ASSERT_EQ(run(kProgram), 0);
        }
        sink.clear();
        if (c.bytes == 0)
            std::filesystem::remove(inst.host(path));
        else
            inst.writeFile(path, std::string(c.bytes, '\x7f'));
        // The short file is filled with 7F bytes, so a partial read into the table would change
        // cosT(0) from its 16384.
        EXPECT_EQ(run(kProgram), c.result);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
        // The table read before stays; a broken file never replaces it.
        if (c.readBefore) {
            EXPECT_EQ(cosT(0), 16384);
        }
    }
}

TEST_F(NcTest, CosineAndSineFoldedByQuadrant) {
    // The run is needed only to load the table that cosT and sinT read.
    ASSERT_EQ(run(kProgram), 0);
    // Angles are hundredths of a degree. The list takes both sides of a quadrant's edge, 8999 and
    // 9000, and angles beyond a full turn in both directions: 76500 is two turns and 45 degrees,
    // -108100 three turns back and one degree more. For 13500 the exact cosine is about -11585.24,
    // so the nearest whole number, -11585, lies within the 0.5 allowed.
    for (int angle : {0, 1, 4500, 8999, 9000, 13500, 18000, 22500, 27000, 31500, 35999, 36000,
                      -9000, -13500, 72000 + 4500, -36000 * 3 - 100}) {
        const double radians = angle * 0.01 * M_PI / 180.0;
        EXPECT_NEAR(cosT(angle), std::cos(radians) * 16384, 0.5) << angle;
        EXPECT_NEAR(sinT(angle), std::sin(radians) * 16384, 0.5) << angle;
    }
}

TEST_F(NcTest, ErrorTextsOfGcodeErr) {
    std::map<int, std::string> texts = {{7, "Seventh"}, {147, "Pitch too long"}, {150, ""}};
    // Each record takes 81 bytes, a length byte and up to 80 characters, and the error number is
    // its index: record 147 starts at 147 * 81 = 11907.
    std::string bytes = fixtures::gcodeErrBytes(texts);
    // Record 160: a length byte of 200 and 90 characters; record 170 ends after 10 of its 50.
    bytes.resize(170 * 81, '\0');
    // The length byte must be read as unsigned and then limited: 200 is more than the 80
    // characters a record can hold, so the text ends after 80 and does not run on into record 161.
    bytes[160 * 81] = static_cast<char>(200);
    std::memset(&bytes[160 * 81 + 1], 'L', 80);
    // Record 170 starts at byte 13770 and promises 50 characters, but the file ends after 10, and
    // those 10 are returned. Record 171 would start beyond the end, which makes it the first
    // number out of range.
    bytes += static_cast<char>(50);
    bytes += std::string(10, 'S');
    const std::string file = "C:\\KTV9R\\BIN\\GCODE.ERR";
    inst.writeFile(file, bytes);
    // Checks the fixture itself: 0E is 14, the length of the text behind it.
    ASSERT_EQ(bytes.substr(147 * 81, 15), std::string("\x0e") + "Pitch too long");

    struct Case {
        int code;
        std::string text;
    };
    const Case cases[] = {
        {7, "Seventh"},
        {147, "Pitch too long"}, // the record at byte 11907
        {150, "'" + file + "' No text for Error 150"},
        {160, std::string(80, 'L')},
        {170, "SSSSSSSSSS"},
        {171, "'" + file + "'  Error 171 out of range."},
        {100000, "'" + file + "'  Error 100000 out of range."},
        {-4, "Unknown error no. -4"},
    };
    // None of these cases reports anything to the sink; a number without a text is explained in
    // the returned string alone.
    for (const Case& c : cases)
        EXPECT_EQ(NcErrorText(c.code), c.text) << c.code;
    EXPECT_TRUE(sink.records().empty());

    EXPECT_EQ(NcErrorTextFrom("", 3), "Error file not specified");
    // A file that cannot be opened is the one case here that also sends a message, while the
    // returned text still carries the error number.
    std::filesystem::remove(inst.host(file));
    EXPECT_EQ(NcErrorText(3), "'" + file + "' not found. Error 3.");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Fail to open " + file});
    // Without KTV9R the folder of the file is unknown. The text differs from the one for a missing
    // file, so the setting is checked before any opening is tried.
    nstsettings::remove(nstsettings::Layer::Machine, "File Path", "KTV9R");
    EXPECT_EQ(NcErrorText(3), "where is GCODE.ERR?");
}

// The run stops at the third line. The report joins the error text, the program path and the line
// with its number, and the X1. behind it adds nothing to either count.
TEST_F(NcTest, ErrorReportOfAFailingLine) {
    EXPECT_EQ(run("G92X100.Y100.\nG90X10.Y10.T101\nX123456.\nX1.\n"), -1);
    EXPECT_EQ(gNcKeep.errorText,
              "Value out of range (3) \n" + inputFile("PART.GCD") + " \n3: X123456. ");
    ASSERT_EQ(count(), 2);
    // The last listing entry carries the error number and the line it arose on, with tool 101
    // still in force from the line before.
    EXPECT_EQ(listing()[1],
              "cls=50 skip=0 x=0 y=0 tool=101 index=0 cAngle=0 errorNo=3 line=3 storedLine=0");
    // The failing line has no entry.
    EXPECT_EQ(gNc.blocks.count(), 2);
}

} // namespace
