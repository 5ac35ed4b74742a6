// FnFinish in a test installation, with the recording stub standing for ZonePost and the
// generators: which programs start with which arguments, the exit codes it hands the chain, the
// work machine/tool file and the schedule file read back field by field, the output list and the
// results under the output names.
#include "outside/fnfinish/fnfinish.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "datalib/nslists.h"
#include "datalib/nsmachine.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/fixtures/sourcefiles.h"
#include "testsupport/fixtures/textlists.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"
#include "testsupport/recordingsink.h"
#include "testsupport/recordingstub.h"

#include "platform/winpath/winpath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using testsupport::StubAnswer;

// These are installation paths in Windows form, which the installation object maps into its own
// root on the host. Each ends in a backslash, so a file name is appended directly.
const std::string kTemp = "C:\\KTV9R\\FMS\\TEMP\\";
const std::string kData = "C:\\KTV9R\\FMS\\DATA\\";
const std::string kJobs = "C:\\JOBS\\";

// Gives every test one sound job: three patterns of which the first and third are marked, the
// stubs for the children, and an output list. A test changes one of the members, writes it again
// with the matching write helper and then calls run, because the program reads its input from the
// files and not from these members.
class FnFinish : public testing::Test {
  protected:
    void SetUp() override {
        // The runs happen inside the test process, so library state from an earlier test would
        // still be there. It is dropped here, after each run and in TearDown.
        NsResetLibraryState();
        // A single answer serves every start of a stub: the plain job starts ZonePost twice and
        // gets 1 both times. For these children 1 means success.
        testsupport::linkStub(inst, "ZonePost", {StubAnswer(1)});
        testsupport::linkStub(inst, "TurretGen", {StubAnswer(1)});
        testsupport::linkStub(inst, "ComboGen", {StubAnswer(1)});
        inst.writeFile(kJobs + "keep.txt", "");
        // The outputs of the job go to C:\JOBS, the installation's schedule folder.
        inst.setMachine("File Path", "KTV9R_SCHEDULE", "C:\\JOBS");
        setup = fixtures::setupRecord();
        // Lengths in the records are thousandths of the values in the descriptions, so 500000 here
        // is 500.0. The first three clamps come from this record and land in clamp_x[0] to
        // clamp_x[2] of the machine/tool file.
        setup.clamp1 = 500000;
        setup.clamp2 = 1500000;
        setup.clamp3 = 0;
        fixtures::writeSetup(inst, setup);
        NsFnConfRecord conf = fixtures::fnConfRecord(1000);
        // The fourth clamp lives in the other configuration record, not in the setup, and ends up
        // as clamp_x[3].
        conf.clamp4 = 2500000;
        // Called after the last field change and before the record is written, so that the second
        // copies carry the changed value too.
        fixtures::copyFnConfSecondCopies(conf);
        fixtures::writeFnConf(inst, conf);
        // The empty station between two mounted ones is deliberate: the machine/tool file must
        // skip it and still keep the table order.
        machine.tools = {fixtures::tool(101, 'A', "RO", 10.0), _tools{},
                         fixtures::tool(205, 'B', "SQ", 20.0)};
        writeMachine();
        fixtures::PatternDesc one;
        one.name = "NCTDAT01";
        one.accepted = true;
        // The kinds of a pattern match the number of its quantity records below: two for pattern
        // 1, one each for patterns 2 and 3.
        one.kinds = 2;
        one.sheets = 3;
        fixtures::PatternDesc two = one;
        two.name = "NCTDAT02";
        // Pattern 2 stays unmarked between two marked ones, so that pattern numbers and output
        // order differ: NCTDAT03 is pattern 3 but second in the output.
        two.accepted = false;
        two.kinds = 1;
        fixtures::PatternDesc three = one;
        three.name = "NCTDAT03";
        three.x = 2500.0;
        three.y = 1250.5;
        three.kinds = 1;
        patterns = {one, two, three};
        writePatterns();
        // The arguments are pattern number, part number and copies a sheet. Part 4 does not exist
        // among the three parts written below: numbers above the part count mean rotated twins, so
        // 4 - 3 = 1 makes it the twin of part 1.
        fixtures::writeQnty(inst, {fixtures::qntyRecord(1, 1, 4), fixtures::qntyRecord(1, 4, 2),
                                   fixtures::qntyRecord(2, 2, 1), fixtures::qntyRecord(3, 2, 6)});
        fixtures::TmpDesc a;
        a.programName = "C:~SYS\\~N001"; // as the preprocessor names it; the lists key "~N001"
        a.partName = "BRACKET";
        a.x = 120.0;
        a.y = 80.0;
        a.quantity = 30;
        fixtures::TmpDesc b;
        b.programName = "~N002";
        b.partName = "PLATE";
        b.x = 200.0;
        b.y = 100.0;
        b.quantity = 30;
        fixtures::writeTmp(inst, fixtures::tmpRecords({a, b, a}));
        // The parts file the preprocessor read: each line 30 to make, none nested yet.
        for (const char* work : {"C:~SYS\\~N001", "C:~SYS\\~N002", "C:~SYS\\~N001"}) {
            fixtures::PartDesc line;
            line.workName = work;
            line.quantity = 30;
            partLines.push_back(line);
        }
        writePartLines();
        // The paths on the right are what the schedule file later shows as part_path, found
        // through the bare work name.
        fixtures::writeText(inst, kData + "FileNameList.txt",
                            fixtures::fileNameList({{"~N001", "D:\\PARTS\\BRACKET-L"},
                                                    {"~N002", "D:\\PARTS\\PLATE-A"},
                                                    {"~N003", "D:\\PARTS\\BRACKET-L"}}));
        // NCTDAT02 has an entry although it is not marked, which lets the tests show that the mark
        // decides about output and not the list.
        writeOutputs({{"NCTDAT01", "C:\\JOBS", "JOB101"},
                      {"NCTDAT02", "C:\\JOBS", "JOB102"},
                      {"NCTDAT03", "C:\\JOBS", "JOB103"}});
        previousFolder = winpath::currentFolder();
        // Children are started by bare name from the current folder, so it must be the one that
        // holds the stubs. The folder belongs to the whole process, hence the saved one is put
        // back in TearDown.
        winpath::setCurrentFolder(inst.folder("FMS_BIN"));
        // workBase builds on the configured output folder, so the configuration has to be read
        // before generatorWrites. The reset after the loop lets run begin without it and read it
        // by itself.
        NsReadConfiguration();
        for (const char* name : {"NCTDAT01", "NCTDAT02", "NCTDAT03"})
            generatorWrites(name);
        NsResetLibraryState();
    }
    void TearDown() override {
        winpath::setCurrentFolder(previousFolder);
        NsResetLibraryState();
    }

    void writeMachine() { fixtures::writeNstPr(inst, NsNstPrHead{}, machine); }
    void writePartLines(bool filler = false) {
        std::vector<NsPartsRecord> records;
        for (const fixtures::PartDesc& line : partLines)
            records.push_back(fixtures::partsRecord(line));
        fixtures::writeParts(inst, records, filler);
    }
    // The nested quantity of each line of NSTPARTS.DAT (or PARTSBENCH.DAT).
    std::vector<int> nestedOfLines(int which = 0) {
        // run leaves the library reset, so the configuration is read again before the parts file
        // can be found, and dropped again at the end so that a following run starts fresh.
        std::vector<int> nested;
        NsReadConfiguration();
        FILE* f = nullptr;
        int count = 0;
        EXPECT_EQ(NsOpen_r_NSTPARTS(f, count, which), 1) << NsLibraryError().value;
        for (int i = 0; i < count; ++i) {
            NsPartsRecord r{};
            EXPECT_EQ(NsRead_NSTPARTS(r, f), 1);
            nested.push_back(r.nested);
        }
        // EXPECT only records a failed open and goes on, so the handle has to be checked before it
        // is closed.
        if (f)
            NsClose_NSTPARTS(f);
        NsResetLibraryState();
        return nested;
    }
    void writePatterns() { fixtures::writePatterns(inst, patterns); }
    void writeOutputs(const std::vector<fixtures::RealOutputEntry>& entries) {
        fixtures::writeText(inst, kTemp + "RealOutput.dat", fixtures::realOutputList(entries));
    }
    // The work base of a pattern, and the stub of the generator writes its NC text there.
    void generatorWrites(const std::string& pattern) {
        // Called once per pattern in order, so bases[i] and gcd[i] belong to pattern i + 1: index
        // 0 is NCTDAT01 and index 2 is NCTDAT03. Both generator stubs get the whole list each
        // time, because which of them runs depends on the machine type.
        const std::string base = fnfinish::workBase(pattern, false);
        bases.push_back(base);
        gcd.push_back({base + ".GCD", "%\nO0001 (" + pattern + ")\nM30\n%\n"});
        for (const char* generator : {"TurretGen", "ComboGen"})
            testsupport::setStubFiles(inst, generator, gcd);
    }

    // The arguments are taken by value because argv needs writable characters; the pointers stay
    // valid as long as args does, which covers the call.
    int run(std::vector<std::string> args = {}) {
        std::vector<char*> argv{const_cast<char*>("FnFinish")};
        for (std::string& a : args)
            argv.push_back(a.data());
        const int code = fnfinish::run(static_cast<int>(argv.size()), argv.data());
        // Without this reset the next run in the same test could work with what this one had
        // loaded, rather than with files the test has rewritten since.
        NsResetLibraryState();
        return code;
    }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    NsSetupRecord setup{};
    fixtures::MachineDesc machine;
    std::vector<fixtures::PatternDesc> patterns;
    std::vector<fixtures::PartDesc> partLines;
    std::vector<std::string> bases;
    std::vector<testsupport::StubFile> gcd;
    std::string previousFolder;
};

// Fixes the whole contract with the children in one go: their order, arguments and working folder,
// and then which results arrive under the output names.
TEST_F(FnFinish, StartsZonePostAndTheGeneratorPerMarkedPatternAndCopiesTheResults) {
    ASSERT_EQ(run(), fnfinish::kDone);
    // The sheet size goes out with three decimals, followed by the pattern number, its name and
    // its place among the marked patterns. NCTDAT03 therefore has 3 and then 2. The generator's
    // last argument is -1 as long as the setup gives no O number.
    const std::vector<std::string> expected = {
        "ZonePost 3000.000 1500.000 1 NCTDAT01 1 /FNFINISH", "TurretGen /nest " + bases[0] + " -1",
        "ZonePost 2500.000 1250.500 3 NCTDAT03 2 /FNFINISH", "TurretGen /nest " + bases[2] + " -1"};
    EXPECT_EQ(testsupport::stubLines(inst), expected);
    for (const testsupport::StubCall& call : testsupport::stubCalls(inst))
        EXPECT_EQ(call.cwd + "\\", inst.folder("FMS_BIN")) << call.line();
    // rfind with position 0 matches only at the very start, so this tests that the work base
    // begins with the output folder.
    EXPECT_EQ(bases[0].rfind(inst.folder("FMS_OUT"), 0), 0u) << bases[0];

    EXPECT_EQ(inst.readFile(kJobs + "JOB101.GCD"), gcd[0].bytes);
    EXPECT_EQ(inst.readFile(kJobs + "JOB103.GCD"), gcd[2].bytes);
    // The .GMT is written by the program itself, not by a stub, so the copy is compared with the
    // work file instead of fixed bytes.
    EXPECT_EQ(inst.readFile(kJobs + "JOB101.GMT"), inst.readFile(bases[0] + ".GMT"));
    for (const char* ext : {".GCD", ".GMT", ".SCH"})
        EXPECT_FALSE(inst.fileExists(kJobs + "JOB102" + ext)) << ext;
    EXPECT_TRUE(inst.fileExists(kJobs + "JOB103.SCH"));
    // No stub makes a .PLI, and the run still ended done: a companion that is absent is left out
    // without a message.
    EXPECT_FALSE(inst.fileExists(kJobs + "JOB101.PLI"));
}

TEST_F(FnFinish, OptionalCompanionsTravelAndTheONumberFollowsTheOutputOrder) {
    // Counting starts at this number and goes up by one for each marked pattern: NCTDAT01 gets 1
    // and NCTDAT03 gets 2, although it is pattern 3.
    setup.o_number = 1;
    fixtures::writeSetup(inst, setup);
    // Only the third work base gets a .GSP, so the test sees both a companion that is copied and
    // one that is absent.
    gcd.push_back({bases[2] + ".GSP", "1.00\n001\n001*SPECIAL\n"});
    testsupport::setStubFiles(inst, "TurretGen", gcd);
    ASSERT_EQ(run(), fnfinish::kDone);
    const std::vector<std::string> lines = testsupport::stubLines(inst);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "TurretGen /nest " + bases[0] + " 1");
    EXPECT_EQ(lines[3], "TurretGen /nest " + bases[2] + " 2");
    EXPECT_EQ(inst.readFile(kJobs + "JOB103.GSP"), gcd.back().bytes);
    EXPECT_FALSE(inst.fileExists(kJobs + "JOB101.GSP"));
    FILE* f = nullptr;
    NsSchHead head{};
    ASSERT_EQ(NsOpen_r_NSTSCH(f, head, kJobs + "JOB103.SCH"), 1);
    NsClose_NSTSCH(f);
    // The schedule file carries the same number the generator was started with.
    EXPECT_EQ(head.o_number, 2);
}

// Runs the same job on four machines; only the program name in the generator's start may change,
// not its arguments.
TEST_F(FnFinish, TheGeneratorFollowsTheMachineType) {
    struct Case {
        const char* model;
        char typeLetter;
        const char* generator;
    };
    const Case cases[] = {
        {"XJ1000", '\0', "TurretGen"}, // type 0
        {"PL2000", 'Y', "TurretGen"},  // plasma, type 3
        {"LC2000", 'L', "ComboGen"},   // combination, type 1
        {"CRVXJ1", '\0', "ComboGen"},  // type 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        machine.model = c.model;
        machine.typeLetter = c.typeLetter;
        writeMachine();
        // The call log grows over the runs of one test, so it is removed before each case;
        // otherwise the second case would find eight lines instead of four. Removing a file that
        // is not there yet is no error.
        std::filesystem::remove(inst.root() + "/stubs/calls.log");
        ASSERT_EQ(run(), fnfinish::kDone);
        const std::vector<std::string> lines = testsupport::stubLines(inst);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[1], std::string(c.generator) + " /nest " + bases[0] + " -1");
    }
}

// A laser machine (an FS controller outside the Corvel list): the real BeamGen makes each
// marked pattern's program from the .LRC that ZonePost leaves; the .LCD and the .LMT go under the
// output names.
TEST_F(FnFinish, LaserPatternsAreMadeByBeamGen) {
    // These two fields together make the machine a laser, which switches the generator, the work
    // folder and the file extensions.
    machine.model = "FS3015";
    machine.controller = "FS";
    writeMachine();
    const std::filesystem::path link =
        std::filesystem::path(inst.host(inst.folder("FMS_BIN"))) / "BeamGen";
    // The real program is linked under its bare name into the folder the children start from.
    // SetUp puts no BeamGen stub there, so the name is still free.
    std::filesystem::create_symlink(testsupport::builtProgram("BeamGen"), link);
    // SetUp ended with a reset, and workBase needs the configuration to find the laser output
    // folder.
    NsReadConfiguration();
    std::vector<testsupport::StubFile> sources;
    std::vector<std::string> laserBases;
    for (const char* name : {"NCTDAT01", "NCTDAT03"}) {
        laserBases.push_back(fnfinish::workBase(name, true));
        sources.push_back(
            {laserBases.back() + ".LRC", fixtures::sourceBytes("pattern=9: 31=7\npattern=28:\n")});
    }
    NsResetLibraryState();
    // ZonePost remains a stub, but it now leaves the pattern sources from which the real BeamGen
    // has to work.
    testsupport::setStubFiles(inst, "ZonePost", sources);

    ASSERT_EQ(run(), fnfinish::kDone);
    const std::string lcd = inst.readFile(kJobs + "JOB101.LCD");
    // The first check pins the start of the program, the next one its end sequence wherever it
    // stands. For the second pattern it is enough that the copy equals the work file.
    EXPECT_EQ(lcd.rfind("\r\nM102(", 0), 0u) << lcd;
    EXPECT_NE(lcd.find("\r\nM100\r\nM7\r\nM101\r\nG50\r\n%\r\n"), std::string::npos) << lcd;
    EXPECT_EQ(inst.readFile(kJobs + "JOB103.LCD"), inst.readFile(laserBases[1] + ".LCD"));
    EXPECT_EQ(inst.readFile(kJobs + "JOB101.LMT"), inst.readFile(laserBases[0] + ".LMT"));
    EXPECT_FALSE(inst.fileExists(kJobs + "JOB102.LCD"));
}

// Two laser patterns with stored macros and the sub-program rewrite on: the second pattern's
// sub-program numbers run on from the first's through CSUBNUMB.DAT.
TEST_F(FnFinish, LaserSubProgramNumbersRunOnFromPatternToPattern) {
    machine.model = "FS3015";
    machine.controller = "FS";
    writeMachine();
    // This replaces the record written in SetUp as a whole, so the fourth clamp has to be set
    // again along with the two switches.
    NsFnConfRecord conf = fixtures::fnConfRecord(1000);
    conf.clamp4 = 2500000;
    conf.sub_program_mode = 1;
    conf.use_cut_condition = 1;
    fixtures::copyFnConfSecondCopies(conf);
    fixtures::writeFnConf(inst, conf);
    // The file holds one 16-bit number in the machine's own byte order, so its two raw bytes are
    // written, not its digits.
    const std::int16_t base = 2500;
    inst.writeFile(kData + "CSUBNUMB.DAT",
                   std::string(reinterpret_cast<const char*>(&base), sizeof base));
    const std::filesystem::path link =
        std::filesystem::path(inst.host(inst.folder("FMS_BIN"))) / "BeamGen";
    std::filesystem::create_symlink(testsupport::builtProgram("BeamGen"), link);
    NsReadConfiguration();
    // Builds a source that calls two stored macros and then defines each as a block of its own; a
    // and b are the block numbers, and they have to agree between call and definition.
    auto withMacros = [](int first, int second) {
        const std::string a = std::to_string(first), b = std::to_string(second);
        return fixtures::sourceBytes("block 0\n"
                                     "pattern=336: 325=" +
                                     a +
                                     " 307=10000 308=10000\n"
                                     "pattern=336: 325=" +
                                     b +
                                     " 307=20000 308=10000\n"
                                     "pattern=28: 326=2\n"
                                     "block " +
                                     a +
                                     "\npattern=301: 328=1000\n"
                                     "block " +
                                     b + "\npattern=301: 329=1000\n");
    };
    const std::vector<testsupport::StubFile> sources = {
        {fnfinish::workBase("NCTDAT01", true) + ".LRC", withMacros(3, 5)},
        {fnfinish::workBase("NCTDAT03", true) + ".LRC", withMacros(1, 2)}};
    NsResetLibraryState();
    testsupport::setStubFiles(inst, "ZonePost", sources);

    ASSERT_EQ(run(), fnfinish::kDone);
    const std::string first = inst.readFile(kJobs + "JOB101.LCD");
    // A macro gets base + number - 1: with base 2500, macro 3 becomes 2502 and macro 5 becomes
    // 2504. The closing sub-program takes the next number after the highest macro, 2505.
    EXPECT_NE(first.find("\r\nO2502\r\n"), std::string::npos) << first;
    EXPECT_NE(first.find("\r\nO2504\r\n"), std::string::npos) << first;
    EXPECT_NE(first.find("\r\nO2505\r\nM96P0001\r\nM30\r\n%\r\n"), std::string::npos);
    const std::string second = inst.readFile(kJobs + "JOB103.LCD");
    // The base is now 2506, one past the first pattern's closing number. Macros 1 and 2 become
    // 2506 and 2507, the closing one 2508, and the call has to name the same number as the
    // definition.
    EXPECT_NE(second.find("\r\nM96P2506\r\n"), std::string::npos) << second;
    EXPECT_NE(second.find("\r\nO2506\r\nG01X1.\r\nM97\r\n"), std::string::npos) << second;
    EXPECT_NE(second.find("\r\nO2507\r\nG01Y1.\r\nM97\r\n"), std::string::npos) << second;
    EXPECT_NE(second.find("\r\nO2508\r\nM96P0001\r\nM30\r\n%\r\n"), std::string::npos);
    EXPECT_TRUE(inst.fileExists(kJobs + "JOB103.LMT"));
    const std::string after = inst.readFile(kData + "CSUBNUMB.DAT");
    ASSERT_EQ(after.size(), 2u);
    std::int16_t next = 0;
    // The size is asserted first, so the copy cannot read past the string. The value left for a
    // later run is the last number used plus one: 2508 + 1 = 2509.
    std::memcpy(&next, after.data(), sizeof next);
    EXPECT_EQ(next, 2509);
}

TEST_F(FnFinish, TheWorkMachineToolFileReadsBackFieldByField) {
    ASSERT_EQ(run(), fnfinish::kDone);
    NsGmtFile gmt;
    // Reads the work file of the third pattern, whose sheet size differs from the others, so a
    // size taken from the wrong pattern would show.
    ASSERT_EQ(NsReadGmtWhole(bases[2] + ".GMT", gmt), NsGmtPart::None);
    const NsGmtHead& h = gmt.head;
    EXPECT_EQ(h.sheet_x, 2500000);
    EXPECT_EQ(h.sheet_y, 1250500);
    EXPECT_EQ(h.thickness, 1600);
    EXPECT_EQ(h.clamp_x[0], 500000);
    EXPECT_EQ(h.clamp_x[1], 1500000);
    EXPECT_EQ(h.clamp_x[2], 0);
    EXPECT_EQ(h.clamp_x[3], 2500000);
    // The text is the output name from the list, not the pattern name NCTDAT03.
    EXPECT_EQ(nsfield::str(h.pattern_text), "JOB103");
    // The length is given explicitly, so the comparison does not depend on a terminator in the
    // field.
    EXPECT_EQ(std::string(h.unit_text, 4), "METR");
    EXPECT_EQ(h.tool_count, 2);
    EXPECT_EQ(h.entry_count, 0);
    EXPECT_EQ(std::string(h.machine_name, 8), "TESTMACH");
    EXPECT_EQ(nsfield::str(h.material), "SPCC");
    const _machine record = fixtures::machineRecord(machine);
    // The machine record goes into the file unchanged, so it is compared byte for byte with the
    // one the fixture would write.
    EXPECT_EQ(std::memcmp(&gmt.machine, &record, sizeof record), 0);
    // The mounted stations in table order; the empty station is left out.
    ASSERT_EQ(gmt.tools.size(), 2u);
    EXPECT_EQ(gmt.tools[0].tool_no, 101);
    EXPECT_EQ(gmt.tools[1].tool_no, 205);
    EXPECT_TRUE(gmt.hasTail);
    const NsGmtTail zero{};
    EXPECT_EQ(std::memcmp(&gmt.tail, &zero, sizeof zero), 0);
}

TEST_F(FnFinish, TheScheduleFileReadsBackFieldByField) {
    // A value with a fraction shows the scaling: 74.5 has to arrive as 74500 in the head.
    patterns[0].ratio = 74.5;
    writePatterns();
    // The creation time can only be bounded: it must not be earlier than the moment before the
    // run.
    const std::int32_t before = static_cast<std::int32_t>(std::time(nullptr));
    ASSERT_EQ(run(), fnfinish::kDone);
    FILE* f = nullptr;
    NsSchHead h{};
    ASSERT_EQ(NsOpen_r_NSTSCH(f, h, kJobs + "JOB101.SCH"), 1);
    NsSchRecord r[2]{};
    ASSERT_EQ(NsRead_NSTSCH(r[0], f), 1);
    ASSERT_EQ(NsRead_NSTSCH(r[1], f), 1);
    NsSchRecord extra{};
    // After the two expected records the file must be at its end, so this also catches a record
    // too many that record_count does not mention.
    EXPECT_EQ(std::fread(&extra, 1, sizeof extra, f), 0u);
    NsClose_NSTSCH(f);

    const NsPtrnRecord p = fixtures::ptrnRecord(patterns[0]);
    EXPECT_EQ(h.version, 5000);
    EXPECT_GE(h.created, before);
    EXPECT_EQ(nsfield::str(h.material), "SPCC");
    EXPECT_EQ(h.thickness, 1600);
    // This is the number of sheets, while each record's quantity is already multiplied by it: 4 x
    // 3 = 12 and 2 x 3 = 6.
    EXPECT_EQ(h.pattern_quantity, 3);
    EXPECT_EQ(h.sheet_x, 3000000);
    EXPECT_EQ(h.sheet_y, 1500000);
    EXPECT_EQ(h.trim, p.trim);
    EXPECT_EQ(h.ratio, 74500);
    EXPECT_EQ(h.gross_ratio, p.gross_yield);
    EXPECT_EQ(h.record_count, 2);
    EXPECT_EQ(h.names_only, 0);
    EXPECT_EQ(h.o_number, -1);
    EXPECT_EQ(h.unit, 'M');

    // Part 1 upright, four a sheet; part 4 is part 1's rotated twin, two a sheet.
    EXPECT_EQ(nsfield::str(r[0].part_path), "D:\\PARTS\\BRACKET-L");
    EXPECT_EQ(nsfield::str(r[0].part_number), "BRACKET");
    EXPECT_EQ(static_cast<int>(r[0].quantity), 12);
    EXPECT_EQ(r[0].turned, 0);
    EXPECT_EQ(r[0].filler, 0);
    EXPECT_EQ(r[0].order_number, 1);
    EXPECT_EQ(r[0].size_x, 120000);
    EXPECT_EQ(r[0].size_y, 80000);
    EXPECT_EQ(nsfield::str(r[1].part_path), "D:\\PARTS\\BRACKET-L");
    EXPECT_EQ(static_cast<int>(r[1].quantity), 6);
    // The twin is told apart by this flag alone: its path and size are those of the upright part,
    // and the size is not swapped.
    EXPECT_EQ(r[1].turned, 1);
    EXPECT_EQ(r[1].size_x, 120000);
    EXPECT_EQ(r[1].size_y, 80000);
}

// The run's copies go into the parts lines the workbench reads back: copies a sheet x sheets of
// the marked patterns, a rotated twin's with its part. A second pass of the same run (after
// "Return to Choose Pattern?" Yes) records its own choice in place of the first, never both; a
// pass with nothing marked leaves the lines as the run found them.
TEST_F(FnFinish, RecordsTheRunsCopiesOnceHoweverOftenTheRunPassesHere) {
    // Line 2 had 5 nested before the run: the preprocessor gave it 25 to nest.
    partLines[1].nested = 5;
    writePartLines();
    fixtures::TmpDesc a, b;
    a.programName = "C:~SYS\\~N001";
    a.quantity = 30;
    b.programName = "~N002";
    b.quantity = 25;
    fixtures::writeTmp(inst, fixtures::tmpRecords({a, b, a}));

    // Pattern 1 (3 sheets): part 1 4 a sheet and its twin 2; pattern 3 (3 sheets): part 2 6 a
    // sheet; pattern 2 is not marked.
    ASSERT_EQ(run(), fnfinish::kDone);
    EXPECT_EQ(nestedOfLines(), (std::vector<int>{18, 5 + 18, 0}));
    ASSERT_EQ(run(), fnfinish::kDone);
    // Adding to the file's present values would give 36 and 41 here.
    EXPECT_EQ(nestedOfLines(), (std::vector<int>{18, 5 + 18, 0}));

    patterns[0].accepted = false;
    patterns[1].accepted = true; // part 2, 1 a sheet on 3 sheets
    writePatterns();
    ASSERT_EQ(run(), fnfinish::kDone);
    EXPECT_EQ(nestedOfLines(), (std::vector<int>{0, 5 + 3 + 18, 0}));

    for (fixtures::PatternDesc& p : patterns)
        p.accepted = false;
    writePatterns();
    ASSERT_EQ(run(), fnfinish::kDone);
    // A pass without any marked pattern still has to write: it takes the earlier choice out again
    // and leaves the 5 from before the run.
    EXPECT_EQ(nestedOfLines(), (std::vector<int>{0, 5, 0}));
}

// A filler part's copies go into its line of PARTSBENCH.DAT (its order number counts the filler
// lines); NSTPARTS.DAT keeps its regular lines.
TEST_F(FnFinish, AFillerPartsCopiesGoIntoTheFillerFile) {
    fixtures::TmpDesc a, f;
    a.programName = "C:~SYS\\~N001";
    a.quantity = 30;
    f.programName = "C:~SYS\\~F002";
    f.filler = true;
    // The filler is the second part of the nest and also the second line of its own file; both the
    // flag and this number are needed to find the line.
    f.orderNumber = 2;
    f.quantity = 9;
    fixtures::writeTmp(inst, fixtures::tmpRecords({a, f}));
    fixtures::writeQnty(inst, {fixtures::qntyRecord(1, 1, 4), fixtures::qntyRecord(1, 2, 1),
                               fixtures::qntyRecord(3, 2, 2)});
    std::vector<fixtures::PartDesc> regular = partLines;
    // The member is reused for the two filler lines. NSTPARTS.DAT on disk keeps the three regular
    // lines from SetUp, because the next write goes to the filler file only.
    partLines.assign(2, fixtures::PartDesc{});
    partLines[0].workName = "C:~SYS\\~F001";
    partLines[1].workName = "C:~SYS\\~F002";
    partLines[1].quantity = 10;
    partLines[1].nested = 1;
    writePartLines(true);
    ASSERT_EQ(run(), fnfinish::kDone);
    EXPECT_EQ(nestedOfLines(0), (std::vector<int>{12, 0, 0}));
    // The line had 1 nested, gets 1 x 3 from pattern 1 and 2 x 3 from pattern 3, and so reaches
    // the 10 it asks for.
    EXPECT_EQ(nestedOfLines(1), (std::vector<int>{0, 1 + 3 + 6}));
}

// Copies put on a line that is not the part's would corrupt the job: a NSTTMP.DAT that does not
// match the parts files stops the run before any pattern is output, and nothing is recorded.
TEST_F(FnFinish, APartThatIsNotItsLineStopsBeforeAnyOutput) {
    struct Case {
        const char* name;
        const char* program;
        int order;
        int quantity;
        const char* message;
    };
    // One case for each thing that must agree: the work name, the line itself (the file has three)
    // and the quantity. With 31 to nest of 30 asked, the line would have had -1 nested before the
    // run.
    const Case cases[] = {
        {"another name", "C:~SYS\\~N007", 1, 30, "(C:~SYS\\~N007) is not line 1 of NSTPARTS.DAT"},
        {"no such line", "C:~SYS\\~N001", 4, 30, "is not line 4 of NSTPARTS.DAT"},
        {"more to nest than the line asks", "C:~SYS\\~N001", 1, 31,
         "is to nest 31 of line 1 of NSTPARTS.DAT, which asks 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TmpDesc a, b;
        a.programName = c.program;
        a.orderNumber = c.order;
        a.quantity = c.quantity;
        b.programName = "~N002";
        b.quantity = 30;
        fixtures::writeTmp(inst, fixtures::tmpRecords({a, b}));
        std::filesystem::remove(inst.root() + "/stubs/calls.log");
        // Messages collect over the cases, so the sink is emptied to make the last text belong to
        // this run.
        sink.clear();
        EXPECT_EQ(run(), fnfinish::kStopped);
        // No child at all was started, which places the check before the first pattern and not
        // merely before the recording.
        EXPECT_TRUE(testsupport::stubLines(inst).empty());
        ASSERT_FALSE(sink.texts().empty());
        EXPECT_NE(sink.texts().back().find(c.message), std::string::npos) << sink.texts().back();
        EXPECT_FALSE(inst.fileExists(kJobs + "JOB101.SCH"));
        EXPECT_EQ(nestedOfLines(), (std::vector<int>{0, 0, 0}));
    }
}

TEST_F(FnFinish, AnOutputListThatLacksAPatternIsWrittenAnew) {
    // The entry for the marked NCTDAT01 is left out, while the one for NCTDAT03 stays valid.
    writeOutputs({{"NCTDAT03", "C:\\JOBS", "JOB103"}});
    ASSERT_EQ(run(), fnfinish::kDone);
    std::string folder, name;
    // Orders count from 1. The added pattern takes its own name and the default output folder, and
    // the known one keeps its entry. The unmarked NCTDAT02 is not added, so order 3 finds nothing.
    ASSERT_EQ(NsFindRealOutputByOrder(1, &folder, name), 1);
    EXPECT_EQ(name, "NCTDAT01");
    EXPECT_EQ(folder, "C:\\KTV9R\\OUT");
    ASSERT_EQ(NsFindRealOutputByOrder(2, &folder, name), 1);
    EXPECT_EQ(name, "JOB103");
    EXPECT_EQ(folder, "C:\\JOBS");
    EXPECT_EQ(NsFindRealOutputByOrder(3, &folder, name), 0);
    EXPECT_TRUE(inst.fileExists("C:\\KTV9R\\OUT\\NCTDAT01.SCH"));
    EXPECT_TRUE(inst.fileExists(kJobs + "JOB103.SCH"));
}

// Nothing marked is a normal end, not a stop, so the chain may go on.
TEST_F(FnFinish, NoMarkedPatternEndsDoneWithoutAStart) {
    for (fixtures::PatternDesc& p : patterns)
        p.accepted = false;
    writePatterns();
    EXPECT_EQ(run(), fnfinish::kDone);
    EXPECT_TRUE(testsupport::stubLines(inst).empty());
}

// With the part remover and a part it takes, ZonePost's AI sort pass saves each pattern's pickup
// order before the pattern's own run; a pass that fails stops the run before that pattern.
TEST_F(FnFinish, KzPartsGetThePickupOrderPassFirst) {
    // The extra pass needs both sides: this setting and at least one part with an unloader value.
    // Part b has none, and one such part in the job is enough for every pattern.
    setup.unloader = 4;
    fixtures::writeSetup(inst, setup);
    fixtures::TmpDesc a;
    a.programName = "C:~SYS\\~N001";
    a.unloader = 3;
    fixtures::TmpDesc b;
    b.programName = "~N002";
    fixtures::writeTmp(inst, fixtures::tmpRecords({a, b, a}));
    ASSERT_EQ(run(), fnfinish::kDone);
    // The sort pass has the same arguments as the main run except for the last one, and comes
    // directly before it for each pattern.
    const std::vector<std::string> expected = {
        "ZonePost 3000.000 1500.000 1 NCTDAT01 1 /CALL_FOR_AISORT",
        "ZonePost 3000.000 1500.000 1 NCTDAT01 1 /FNFINISH",
        "TurretGen /nest " + bases[0] + " -1",
        "ZonePost 2500.000 1250.500 3 NCTDAT03 2 /CALL_FOR_AISORT",
        "ZonePost 2500.000 1250.500 3 NCTDAT03 2 /FNFINISH",
        "TurretGen /nest " + bases[2] + " -1"};
    EXPECT_EQ(testsupport::stubLines(inst), expected);

    // The answers go to ZonePost's starts in turn: sort pass and main run of the first pattern,
    // then the sort pass of the second. With one TurretGen start between them that makes four
    // starts.
    testsupport::setStubAnswers(inst, "ZonePost", {1, 1, 9});
    // The successful run above left this file, so it has to go before its absence can prove
    // anything.
    winpath::removeFile(kJobs + "JOB103.SCH");
    std::filesystem::remove(inst.root() + "/stubs/calls.log");
    sink.clear();
    // A 9 in this pass stops the run; only in the main run does it ask for the pattern choice.
    EXPECT_EQ(run(), fnfinish::kStopped);
    EXPECT_EQ(testsupport::stubLines(inst).size(), 4u);
    ASSERT_FALSE(sink.texts().empty());
    EXPECT_EQ(sink.texts().back(),
              "FnFinish - ZonePost ended with 9 in the pickup order pass of pattern NCTDAT03.");
    EXPECT_FALSE(inst.fileExists(kJobs + "JOB103.SCH"));

    // Without a part the remover takes, no pass is made.
    a.unloader = 0;
    fixtures::writeTmp(inst, fixtures::tmpRecords({a, b, a}));
    testsupport::setStubAnswers(inst, "ZonePost", {1});
    std::filesystem::remove(inst.root() + "/stubs/calls.log");
    ASSERT_EQ(run(), fnfinish::kDone);
    // The count is four again, but now made of two ZonePost and two TurretGen starts.
    EXPECT_EQ(testsupport::stubLines(inst).size(), 4u);
}

// What a child answers, and what FnFinish hands the chain. Pattern 1's results stay whole when
// pattern 3 fails.
TEST_F(FnFinish, ChildCodesTable) {
    struct Case {
        const char* name;
        std::vector<StubAnswer> zonePost;
        std::vector<StubAnswer> generator;
        bool zonePostLinked;
        int exitCode;
        std::size_t starts;
        const char* message;
    };
    // The second answer hits pattern 3. A failing ZonePost makes three starts, since the generator
    // no longer follows, and a failing generator makes four. Only ZonePost's 9 gives exit code 2;
    // other codes than 1, and a child that cannot start, give 3.
    const Case cases[] = {
        {"zonepost 3", {1, 3}, {1}, true, 3, 3, "ZonePost ended with 3 for pattern NCTDAT03"},
        {"zonepost 9", {1, 9}, {1}, true, 2, 3, "choose the patterns again"},
        {"zonepost -1", {1, -1}, {1}, true, 3, 3, "ZonePost ended with -1"},
        {"zonepost absent", {1}, {1}, false, 3, 0, "ZonePost could not be started"},
        {"generator 3", {1}, {1, 3}, true, 3, 4, "TurretGen ended with 3 for pattern NCTDAT03"},
        {"generator 0", {1}, {1, 0}, true, 3, 4, "TurretGen ended with 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed so that finding it later proves that this case wrote it again.
        winpath::removeFile(kJobs + "JOB101.GCD");
        if (c.zonePostLinked)
            testsupport::linkStub(inst, "ZonePost", c.zonePost);
        else
            winpath::removeFile(inst.folder("FMS_BIN") + "ZonePost");
        testsupport::setStubAnswers(inst, "TurretGen", c.generator);
        std::filesystem::remove(inst.root() + "/stubs/calls.log");
        sink.clear();
        EXPECT_EQ(run(), c.exitCode);
        EXPECT_EQ(testsupport::stubLines(inst).size(), c.starts);
        const std::vector<std::string> texts = sink.texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_NE(texts.back().find(c.message), std::string::npos) << texts.back();
        // Without ZonePost not even pattern 1 is made, so there is no first result to look for.
        if (c.zonePostLinked) {
            EXPECT_EQ(inst.readFile(kJobs + "JOB101.GCD"), gcd[0].bytes);
            EXPECT_TRUE(inst.fileExists(kJobs + "JOB101.SCH"));
        }
        // The schedule file comes after both children, so a failure of either leaves none for the
        // pattern.
        EXPECT_FALSE(inst.fileExists(kJobs + "JOB103.SCH"));
    }
}

TEST_F(FnFinish, BadInputStopsWithAMessageAndKeepsEarlierPatterns) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* message;
        // Tells on which side of the first output the fault is found. Input files, names and
        // permitted folders are checked for all marked patterns beforehand; the size of the copies
        // and the existence of the folder show only when pattern 3 is reached.
        bool firstWritten;
    };
    const Case cases[] = {
        {"unreadable setup", [&] { inst.writeFile(kData + "NSTSETUP.DAT", "short"); },
         "NSTSETUP.DAT", false},
        {"unreadable patterns", [&] { inst.writeFile(kData + "NSTPTRN.DAT", "xx"); }, "NSTPTRN",
         false},
        {"output list is a folder",
         [&] {
             winpath::removeFile(kTemp + "RealOutput.dat");
             // A folder of that name makes the list impossible to read as a file and also
             // impossible to write anew.
             winpath::makeFolder(kTemp + "RealOutput.dat");
         },
         "RealOutput.dat", false},
        {"pattern name with a folder",
         [&] {
             patterns[2].name = "..\\X";
             writePatterns();
         },
         "is not a file name", false},
        {"output name with a folder",
         [&] {
             writeOutputs({{"NCTDAT01", "C:\\JOBS", "JOB101"}, {"NCTDAT03", "C:\\JOBS", "A\\B"}});
         },
         "is not a file name", false},
        {"sheets whose copies no schedule file holds",
         [&] {
             // Pattern 3 has 6 copies a sheet, so this many sheets would give 12884901882 copies,
             // more than 32 bits can count.
             patterns[2].sheets = 2147483647;
             writePatterns();
         },
         "do not fit the schedule file", true},
        {"output folder missing",
         [&] {
             writeOutputs(
                 {{"NCTDAT01", "C:\\JOBS", "JOB101"}, {"NCTDAT03", "C:\\JOBS\\NONE", "JOB103"}});
         },
         "C:\\JOBS\\NONE", true},
        // An output list is no licence to write anywhere: only the output and schedule folders
        // (and the folders in them) take outputs, checked before anything is written.
        {"output folder elsewhere",
         [&] {
             writeOutputs({{"NCTDAT01", "C:\\JOBS", "JOB101"},
                           {"NCTDAT03", "C:\\KTV9R\\FMS\\BIN", "JOB103"}});
         },
         "FnFinish - The output folder \"C:\\KTV9R\\FMS\\BIN\" of pattern NCTDAT03 is neither the "
         "output folder nor the schedule folder.",
         false},
        {"output folder climbing out of the output folder",
         [&] {
             // The text begins with the schedule folder, but it leads to C:\KTV9R, so comparing
             // the beginnings of the paths would not be enough.
             writeOutputs({{"NCTDAT01", "C:\\JOBS", "JOB101"},
                           {"NCTDAT03", "C:\\JOBS\\..\\KTV9R", "JOB103"}});
         },
         "is neither the output folder nor the schedule folder", false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Each case spoils one input of a sound job.
        fixtures::writeSetup(inst, setup);
        patterns[2].name = "NCTDAT03";
        patterns[2].sheets = 3;
        writePatterns();
        winpath::removeFolder(kTemp + "RealOutput.dat");
        writeOutputs({{"NCTDAT01", "C:\\JOBS", "JOB101"}, {"NCTDAT03", "C:\\JOBS", "JOB103"}});
        // Both results of pattern 1 are cleared, so that their presence afterwards answers
        // firstWritten for this case alone.
        winpath::removeFile(kJobs + "JOB101.GCD");
        winpath::removeFile(kJobs + "JOB101.SCH");
        c.spoil();
        sink.clear();
        EXPECT_EQ(run(), fnfinish::kStopped);
        const std::vector<std::string> texts = sink.texts();
        ASSERT_FALSE(texts.empty());
        bool named = false;
        // A fault may bring several messages, and the one that names it need not be the last, so
        // all texts are searched.
        for (const std::string& t : texts)
            named = named || t.find(c.message) != std::string::npos;
        EXPECT_TRUE(named) << texts.back();
        EXPECT_EQ(inst.fileExists(kJobs + "JOB101.SCH"), c.firstWritten);
        if (c.firstWritten) {
            EXPECT_EQ(inst.readFile(kJobs + "JOB101.GCD"), gcd[0].bytes);
        }
    }
}

// Starts the built program itself, without an installation, since all these command lines end
// before any job is read.
TEST(FnFinishProgram, HandBackAndCommandLine) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    // The switch counts in either case, but its value must be a whole number with nothing after
    // it. An empty or broken value, a further argument or an unknown word ends with 3, while
    // /armain=3 gives 3 because that is the code handed over.
    const Case cases[] = {
        {{"/ARMAIN=9"}, 9}, {{"/ARMAIN=1"}, 1},      {{"/armain=3"}, 3},
        {{"/ARMAIN=x"}, 3}, {{"/ARMAIN="}, 3},       {{"/ARMAIN=9x"}, 3},
        {{"extra"}, 3},     {{"/ARMAIN=1", "2"}, 3}, {{"--help"}, 0},
    };
    for (const Case& c : cases) {
        testsupport::RunOptions options;
        options.args = c.args;
        const testsupport::RunResult r =
            testsupport::runProgram(testsupport::builtProgram("FnFinish"), options);
        ASSERT_TRUE(r.clean()) << r.err;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0];
        // The usage text is expected only for a word that is no switch; a 3 after a slash may be a
        // proper hand-back and is not tested for it.
        if (c.exitCode == 3 && c.args[0][0] != '/') {
            EXPECT_NE(r.err.find("Usage: FnFinish"), std::string::npos) << c.args[0] << r.out;
        }
    }
}

} // namespace
