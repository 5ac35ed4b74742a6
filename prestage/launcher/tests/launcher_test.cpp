// The launcher's worker on jobs in a test installation, with the recording stub standing for
// every program it starts: which programs run with which arguments, prestage.lst, the progress
// values, the batch status table and the parts file, the messages and the exit codes.
#include "prestage/launcher/launcher.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"
#include "testsupport/recordingstub.h"

#include "platform/winpath/winpath.h"
#include "prestage/wheeltool/wheeltool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using testsupport::StubAnswer;

// The folder constants end in a backslash, so a test appends a file name directly, as in kPmet +
// "prestage.lst".
const std::string kInp = "C:\\KTV9R\\INP\\";
const std::string kPmet = "C:\\KTV9R\\PMET\\";
const std::string kTemp = "C:\\KTV9R\\FMS\\TEMP\\";
// SetUp links the recording stub under each of these names. A program the worker starts must be in
// this list, or its start fails in the way ToolPreparationThatCannotStartStopsTheRun brings about
// on purpose.
const char* const kPrograms[] = {"FnToolPrep", "PreStage",  "PreStageA", "FPreStageA", "FsPreStage",
                                 "corestage",  "FnCutMake", "FnJoint",   "SrcUnfold",  "NcUnfold"};

// Shared by all ordinary parts, because most tests look at which files exist and which programs
// run, not at the program text. It has no M500, so the wheel tool test writes its own text.
const char kPlainProgram[] = "%\r\nO0001\r\nG92X1000.Y1000.\r\nG90X100.Y100.T101\r\nM30\r\n";

// The defaults describe a part that still has to be nested: two wanted, none nested, a program
// present and the material of the run. A test changes only the field it is about. Designated
// initializers must follow the order of the fields here, so moving a field can stop tests from
// compiling.
struct JobPart {
    char commonCut = 'N';
    int quantity = 2;
    int nested = 0;
    int bin = 0;
    // With 31 a part is passed over when the list is made. A batch run writes the same value into
    // the record of a part whose program is missing.
    std::uint8_t orientation = 15;
    // When false, writeParts still writes the part's record but neither its program nor its tool
    // file.
    bool program = true;
    std::string material = "SPCC";
};

// Gives each test its own installation with stubs for the child programs, a default configuration,
// set-up and machine, and a hook that records progress. A test then writes its parts, changes what
// it needs, calls Run_preprocessors and compares calls(), listed(), progress and the sink's
// messages.
class Launcher : public testing::Test {
  protected:
    void SetUp() override {
        // The resets come before any file is written and are repeated in TearDown, so that neither
        // library state nor wheel tool lists pass from one test to the next in the same process.
        NsResetLibraryState();
        NsResetWheelToolLists();
        for (const char* name : kPrograms)
            testsupport::linkStub(inst, name);
        // The pre-preprocessors and FnCutMake answer 1 when they are done.
        for (const char* name : {"PreStage", "PreStageA", "FPreStageA", "FsPreStage", "FnCutMake"})
            testsupport::setStubAnswers(inst, name, {StubAnswer(1)});
        fixtures::writeFnConf(inst, fixtures::fnConfRecord(1000));
        writeMachine(fixtures::MachineDesc{});
        writeSetup();
        // FnStageSetProgress stores the percentage before it calls the hook, so reading
        // FnStageProgress() inside the hook gives the value just reported.
        fnstage_progress_hook = [] { progress.push_back(FnStageProgress()); };
        progress.clear();
        previousFolder = winpath::currentFolder();
        // The worker starts child programs by name from the current folder, so this has to be the
        // folder that holds the stubs. The current folder belongs to the whole process, which is
        // why the previous one is kept and put back in TearDown.
        winpath::setCurrentFolder(inst.folder("FMS_BIN"));
    }
    void TearDown() override {
        winpath::setCurrentFolder(previousFolder);
        fnstage_progress_hook = nullptr;
        NsResetLibraryState();
        NsResetWheelToolLists();
    }

    // Writes the whole nesting record anew, so batch mode and the combination laser go back to off
    // unless they are passed again. A later call in the same test replaces the earlier machine.
    void writeMachine(const fixtures::MachineDesc& machine, bool batch = false,
                      const std::string& laser = "") {
        NsNstPrHead head{};
        // The material of the run. It matches the default of JobPart, and a filler part of another
        // material, such as "AL", is passed over.
        nsfield::setText(head.material, "SPCC");
        head.batch = batch ? 1 : 0;
        nsfield::setText(head.combi_laser_machine, laser);
        fixtures::writeNstPr(inst, head, machine);
    }
    // Changes to the setup member reach the worker only through this call, so a test that edits a
    // field must call it before the run.
    void writeSetup() { fixtures::writeSetup(inst, setup); }

    // The parts file and, for each part with a program, its program and tool file (extension
    // pair as the machine kind asks).
    void writeParts(const std::vector<JobPart>& parts, bool filler = false,
                    const char* program = ".gcd", const char* tool = ".gmt") {
        // The position in the vector gives the part its work name, and partPath derives the file
        // path from the same index, so the two must stay in step. Filler parts have their own
        // numbering from 0 and their own records, so a second call with filler set adds to the
        // regular parts instead of replacing them.
        std::vector<NsPartsRecord> records;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const JobPart& p = parts[i];
            fixtures::PartDesc d;
            d.workName = fixtures::workName(static_cast<int>(i), filler);
            d.partName = "PART" + std::to_string(i + 1);
            d.material = p.material;
            d.quantity = p.quantity;
            d.nested = p.nested;
            d.commonCut = p.commonCut;
            d.bin = p.bin;
            NsPartsRecord r = fixtures::partsRecord(d);
            r.orientation = p.orientation;
            records.push_back(r);
            // Files are only added here. A program written by an earlier call stays on disk until
            // the test removes it, even if the new entry has program set to false.
            if (p.program) {
                inst.writeFile(partPath(static_cast<int>(i), filler) + program, kPlainProgram);
                inst.writeFile(partPath(static_cast<int>(i), filler) + tool, "tools");
            }
        }
        fixtures::writeParts(inst, records, filler);
    }
    // The path without an extension, which is also the form in which prestage.lst names a part.
    // Tests append ".gcd", ".lcd" or a rotation such as "180" to it.
    static std::string partPath(int index, bool filler = false) {
        return kInp + "~SYS\\" + fixtures::shortWorkName(index, filler);
    }
    // Splits the list at each CR LF. For "A\r\nB\r\n" the lines end at 1 and 4 and the position
    // moves to 3 and then 6, the size of the text, so the closing line break adds no empty entry.
    // An empty list gives no lines, and a last line without a line break is still returned.
    std::vector<std::string> listed() {
        std::vector<std::string> lines;
        std::string text = inst.readFile(kPmet + "prestage.lst");
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find("\r\n", at);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }
    // One line for each started program with its arguments, in the order of starting. The log goes
    // on growing over several runs in one test, so a test that compares a second run first deletes
    // stubs/calls.log.
    std::vector<std::string> calls() { return testsupport::stubLines(inst); }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    NsSetupRecord setup = fixtures::setupRecord();
    std::string previousFolder;
    // Static because the hook is a plain function pointer: the lambda assigned to it cannot
    // capture the fixture. The values therefore outlive a test, and SetUp has to clear them.
    static std::vector<int> progress;
};
std::vector<int> Launcher::progress;

// The base case for the other tests: with no common cut there is a single corestage pass, and its
// argument is "000".
TEST_F(Launcher, FreeShapePunchRunListsThePartsAndRunsThePreprocessorsInOrder) {
    writeParts({{}, {}, {}});
    EXPECT_EQ(Run_preprocessors(), kFnStageDone);
    EXPECT_EQ(calls(), (std::vector<std::string>{"FnToolPrep", "PreStageA", "corestage 000"}));
    EXPECT_EQ(listed(), (std::vector<std::string>{partPath(0), partPath(1), partPath(2)}));
    EXPECT_EQ(progress, (std::vector<int>{10, 30, 50, 80, 100}));
    EXPECT_TRUE(sink.texts().empty());
}

// One part with common cut among two is enough to bring in the extra pass. The last digit of the
// corestage argument is 1 in the pass before FnCutMake and FnJoint and 0 in the final one.
TEST_F(Launcher, CommonCutRunsTheFirstPassAndTheCutProgramsBeforeTheFinalPass) {
    writeParts({{}, {.commonCut = 'Y'}});
    EXPECT_EQ(Run_preprocessors(), kFnStageDone);
    EXPECT_EQ(calls(), (std::vector<std::string>{"FnToolPrep", "PreStageA", "corestage 001",
                                                 "FnCutMake", "FnJoint", "corestage 000"}));
}

// The middle digit of the corestage argument follows the machine: 0, 2, 4 and 5 in the four cases.
// In the two cases with .lcd programs FnToolPrep is not started.
TEST_F(Launcher, MachineKindChoosesThePrePreprocessorAndTheProgramExtensions) {
    struct Case {
        const char* model;
        const char* controller;
        const char* program;
        const char* tool;
        std::vector<std::string> calls;
    } cases[] = {
        {"XJ1000", "", ".gcd", ".gmt", {"FnToolPrep", "PreStageA", "corestage 000"}},
        {"VJ2000", "", ".lcd", ".lmt", {"PreStage", "corestage 020"}},
        {"PX1000", "FS", ".lcd", ".lmt", {"FsPreStage", "corestage 040"}},
        {"CRVXJ10", "", ".gcd", ".gmt", {"FnToolPrep", "PreStageA", "corestage 050"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // Without this the calls of the earlier cases would stand before those of this one and the
        // comparison would fail.
        std::remove((inst.root() + "/stubs/calls.log").c_str());
        fixtures::MachineDesc machine;
        machine.model = c.model;
        machine.controller = c.controller;
        writeMachine(machine);
        writeParts({{}, {}}, false, c.program, c.tool);
        EXPECT_EQ(Run_preprocessors(), kFnStageDone);
        EXPECT_EQ(calls(), c.calls);
        EXPECT_EQ(listed(), (std::vector<std::string>{partPath(0), partPath(1)}));
    }
}

// The checks of the set-up come before the first program and the first progress report, so each
// case expects one message, no calls and no progress. The log needs no clearing between cases,
// since none of them may start a program.
TEST_F(Launcher, SetUpThatDoesNotFitStopsBeforeAnyProgram) {
    struct Case {
        const char* name;
        const char* model;
        const char* controller;
        int nestType;
        int unloader;
        int kzType;
        std::string message;
    } cases[] = {
        {"rectangular nest", "XJ1000", "", 0, 0, 0,
         "FREE SHAPE preprocessor detected improper nest type for the present machine.\nPossibly "
         "RECT or ZRN nest type has been selected while present machine type is CORVEL or "
         "LASER.\nPlease reset the nest type and try again."},
        {"COMBI on an FS laser", "PX1000", "FS", 3, 0, 0,
         "FREE SHAPE preprocessor detected improper nest type for the present nest mode.\nCOMBI "
         "nest type has been selected while present nest mode is LASER.\nCOMBI nest is valid only "
         "in PUNCH mode."},
        {"ZE-V on a punch", "XJ1000", "", 2, 4, 2,
         "Wrong KZ type for Punch machine KZ.\nPlease select KZ-P in the nesting configuration."},
        {"KZ-P on a punch/laser", "CRV2450", "FS", 2, 5, 0,
         "Wrong KZ type for punch/laser Combo machine KZ.\nPlease select ZE-V in the nesting "
         "configuration."},
        {"KZ on a laser", "VJ2000", "", 2, 4, 0,
         "Wrong parts unloader device detected.\nPlease check the nesting configuration."},
    };
    // The part could be nested as it stands, so a refusal can only come from the set-up.
    writeParts({{}});
    // An FS controller makes kind 6 on a model of the Corvel list, else kind 4.
    inst.writeFile("C:\\KTV9R\\FMS\\BIN\\Corvel_list.dat",
                   "*CORVEL MACHINE LIST\r\nCRV2450\r\n*END CORVEL MACHINE LIST\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        fixtures::MachineDesc machine;
        machine.model = c.model;
        machine.controller = c.controller;
        writeMachine(machine);
        // Each case sets the nest type, the unloader and the KZ type, because setup keeps the
        // values of the case before.
        setup.nest_type = static_cast<std::uint8_t>(c.nestType);
        setup.unloader = static_cast<std::uint8_t>(c.unloader);
        writeSetup();
        NsFnConfRecord fnconf = fixtures::fnConfRecord(1000);
        fnconf.kz_type = static_cast<std::uint8_t>(c.kzType);
        fixtures::writeFnConf(inst, fnconf);
        EXPECT_EQ(Run_preprocessors(), kFnStageFailed);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(calls().empty());
        EXPECT_TRUE(progress.empty());
    }
}

// A combination run keeps two lists, one in PMET and one in LASER\PMET, and starts a
// pre-preprocessor for each list that has parts, with the argument 1. FnToolPrep and the final
// corestage pass run once for both.
TEST_F(Launcher, CombiNestRunsBothPrePreprocessorsWithTheirPassArgument) {
    setup.nest_type = 3;
    writeSetup();
    fixtures::MachineDesc laser;
    laser.name = "LASER1";
    laser.controller = "FS";
    inst.writeFile("C:\\KTV9R\\LASER\\PERM\\LASER1.PAR", fixtures::parBytes(laser));
    writeMachine(fixtures::MachineDesc{}, false, "LASER1");
    writeParts({{}});
    // The same part now has a punch and a laser program, so it belongs in both lists.
    inst.writeFile(partPath(0) + ".lcd", kPlainProgram);
    inst.writeFile(partPath(0) + ".lmt", "tools");
    EXPECT_EQ(Run_preprocessors(), kFnStageDone);
    EXPECT_EQ(calls(), (std::vector<std::string>{"FnToolPrep", "PreStageA 1", "FsPreStage 1",
                                                 "corestage 000"}));
    EXPECT_EQ(inst.readFile("C:\\KTV9R\\LASER\\PMET\\prestage.lst"), partPath(0) + "\r\n");

    // Only laser parts: only the laser pre-preprocessor runs.
    std::remove((inst.root() + "/stubs/calls.log").c_str());
    // Only the laser program is left. The punch list then reads as empty and PreStageA is not
    // started, while FnToolPrep still runs.
    std::remove(inst.host(partPath(0) + ".gcd").c_str());
    EXPECT_EQ(Run_preprocessors(), kFnStageDone);
    EXPECT_EQ(calls(), (std::vector<std::string>{"FnToolPrep", "FsPreStage 1", "corestage 000"}));
    EXPECT_EQ(inst.readFile(kPmet + "prestage.lst"), "");
    inst.writeFile(partPath(0) + ".gcd", kPlainProgram);

    // A laser machine of another controller takes the other laser pre-preprocessor; a missing
    // laser machine file stops the run.
    std::remove((inst.root() + "/stubs/calls.log").c_str());
    laser.controller = "";
    inst.writeFile("C:\\KTV9R\\LASER\\PERM\\LASER1.PAR", fixtures::parBytes(laser));
    EXPECT_EQ(Run_preprocessors(), kFnStageDone);
    EXPECT_EQ(calls(), (std::vector<std::string>{"FnToolPrep", "PreStageA 1", "PreStage 1",
                                                 "corestage 000"}));
    writeMachine(fixtures::MachineDesc{}, false, "NOSUCH");
    sink.clear();
    EXPECT_EQ(Run_preprocessors(), kFnStageFailed);
    ASSERT_EQ(sink.records().size(), 1u);
    // The path of the missing file travels in the message's name field, apart from its text, so
    // both are checked on the record and not through texts().
    EXPECT_EQ(sink.records()[0].message.kind, notice::Kind::TextWithName);
    EXPECT_EQ(sink.records()[0].message.name, "C:\\KTV9R\\LASER\\PERM\\NOSUCH.PAR");
}

// Of the four regular parts only the first is listed: the second has both its pieces nested, the
// third has no program and the fourth has orientation 31. With fillers nested, the first digit of
// the corestage argument is 1.
TEST_F(Launcher, PartsThatAreNotToBeNestedAreNotListed) {
    writeParts({{}, {.quantity = 2, .nested = 2}, {.program = false}, {.orientation = 31}});
    // A filler part of another material is passed over; one of the run's material is listed.
    setup.nest_filler = 1;
    writeSetup();
    writeParts({{.material = "AL"}, {}}, true);
    EXPECT_EQ(Run_preprocessors(), kFnStageDone);
    EXPECT_EQ(listed(), (std::vector<std::string>{partPath(0), partPath(1, true)}));
    EXPECT_EQ(calls(), (std::vector<std::string>{"FnToolPrep", "PreStageA", "corestage 100"}));
}

TEST_F(Launcher, BatchRunMarksAMissingProgramOnce) {
    writeMachine(fixtures::MachineDesc{}, true);
    writeParts({{}, {.program = false}, {}});
    // The table has 600 regular and 600 filler entries of two bytes each, 2400 bytes in all.
    const std::string zeros(2400, '\0');
    inst.writeFile(kTemp + "BATPART.ERR", zeros);
    EXPECT_EQ(Run_preprocessors(), kFnStageDone);
    std::string table = inst.readFile(kTemp + "BATPART.ERR");
    ASSERT_EQ(table.size(), 2400u);
    // The second part has index 1, so its status is in bytes 2 and 3, low byte first. The value is
    // kBatchMissingProgram, and the other entries must stay 0.
    EXPECT_EQ(table[2], 9);
    EXPECT_EQ(table[3], 0);
    EXPECT_EQ(table.substr(4), zeros.substr(4));
    const std::string parts = inst.readFile("C:\\KTV9R\\FMS\\DATA\\NSTPARTS.DAT");
    // The parts file is a head of 4 bytes followed by records of 128 bytes. The orientation is at
    // offset 101 of a record: 4 + 128 + 101 = 233 for the second part, now 31, and 4 + 101 = 105
    // for the first, still 15.
    ASSERT_EQ(parts.size(), 4u + 3 * 128);
    EXPECT_EQ(static_cast<unsigned char>(parts[4 + 128 + 101]), 31);
    EXPECT_EQ(static_cast<unsigned char>(parts[4 + 101]), 15);
    EXPECT_EQ(listed(), (std::vector<std::string>{partPath(0), partPath(2)}));

    // The next run passes the part over without a new status.
    inst.writeFile(kTemp + "BATPART.ERR", zeros);
    // The orientation 31 stored by the first run now keeps the part off the list before its
    // program is looked for, so the zeroed table stays zero and the parts file does not change.
    EXPECT_EQ(Run_preprocessors(), kFnStageDone);
    EXPECT_EQ(inst.readFile(kTemp + "BATPART.ERR"), zeros);
    EXPECT_EQ(inst.readFile("C:\\KTV9R\\FMS\\DATA\\NSTPARTS.DAT"), parts);
}

TEST_F(Launcher, NothingLeftToNest) {
    writeParts({{.quantity = 1, .nested = 1}});
    inst.writeFile(kTemp + "BATPART.ERR", std::string(2400, '\0'));
    // Outside a batch run the final pass still runs.
    EXPECT_EQ(Run_preprocessors(), kFnStageDone);
    // With an empty list no pre-preprocessor is started, but the tool preparation and the final
    // pass are.
    EXPECT_EQ(calls(), (std::vector<std::string>{"FnToolPrep", "corestage 000"}));
    // A batch run ends with 4 before any pre-preprocessor.
    std::remove((inst.root() + "/stubs/calls.log").c_str());
    writeMachine(fixtures::MachineDesc{}, true);
    progress.clear();
    EXPECT_EQ(Run_preprocessors(), kFnStageNothingToNest);
    EXPECT_EQ(calls(), (std::vector<std::string>{"FnToolPrep"}));
    EXPECT_EQ(progress, (std::vector<int>{10}));
}

// Each case changes the answer of one program and checks how far the run gets. FnToolPrep passes
// its 4 on as the exit code, stops the run with 3 and lets it go on with 2. For corestage, -1
// stops with a message and -2 without one, while 5 lets the run finish.
TEST_F(Launcher, ResultsOfTheStartedProgramsDecideTheExitCode) {
    struct Case {
        const char* program;
        int result;
        int exitCode;
        std::vector<std::string> messages;
        std::string lastCall;
    } cases[] = {
        {"FnToolPrep", 4, kFnStageNothingToNest, {}, "FnToolPrep"},
        {"FnToolPrep", 3, kFnStageFailed, {}, "FnToolPrep"},
        {"FnToolPrep", 2, kFnStageDone, {}, "corestage 000"},
        {"PreStageA", 0, kFnStageFailed, {"Pre-Preprocessor execute error"}, "PreStageA"},
        {"corestage",
         -1,
         kFnStageFailed,
         {"Preprocessor execution error or Fatal error found."},
         "corestage 001"},
        {"corestage", -2, kFnStageFailed, {}, "corestage 001"},
        {"corestage", 5, kFnStageDone, {}, "corestage 000"},
        {"FnCutMake", 0, kFnStageFailed, {}, "FnCutMake"},
        {"FnJoint", 1, kFnStageFailed, {}, "FnJoint"},
    };
    // Common cut makes a run start corestage twice and FnCutMake and FnJoint between the two
    // passes, so every program in the table is reached.
    writeParts({{.commonCut = 'Y'}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + std::to_string(c.result));
        std::remove((inst.root() + "/stubs/calls.log").c_str());
        sink.clear();
        testsupport::setStubAnswers(inst, c.program, {StubAnswer(c.result)});
        EXPECT_EQ(Run_preprocessors(), c.exitCode);
        EXPECT_EQ(sink.texts(), c.messages);
        ASSERT_FALSE(calls().empty());
        EXPECT_EQ(calls().back(), c.lastCall);
        // Back to the answer that lets the run go on.
        const bool doneWithOne =
            std::string(c.program) == "PreStageA" || std::string(c.program) == "FnCutMake";
        // A stub keeps its answer for the following cases. PreStageA and FnCutMake report success
        // with 1, the other programs here with 0.
        testsupport::setStubAnswers(inst, c.program, {StubAnswer(doneWithOne ? 1 : 0)});
    }
}

TEST_F(Launcher, ToolPreparationThatCannotStartStopsTheRun) {
    // Removing the stub makes the start itself fail, which differs from a bad answer: there is a
    // message, and nothing is logged.
    std::remove(inst.host(inst.folder("FMS_BIN") + "FnToolPrep").c_str());
    writeParts({{}});
    EXPECT_EQ(Run_preprocessors(), kFnStageFailed);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"FNTOOLPREP.EXE execution error"});
    EXPECT_TRUE(calls().empty());
}

// Rotated programs are listed right after their part and only for parts with a bin. Orientation 3
// adds the 180 program, 1 adds none, and 15 adds 90 and 180 for the third part, which has no 270
// program. The fourth part has rotated files and orientation 15, but with bin 0 only its unrotated
// program is listed.
TEST_F(Launcher, PartRemoverListsTheRotatedProgramsTheOrientationCodeAllows) {
    setup.unloader = 4;
    writeSetup();
    writeParts({{.bin = 1, .orientation = 3},
                {.bin = 1, .orientation = 1},
                {.bin = 1, .orientation = 15},
                {.bin = 0, .orientation = 15}});
    for (int i = 0; i < 4; ++i)
        for (const char* turn : {"90", "180", "270"})
            if (!(i == 2 && std::string(turn) == "270"))
                inst.writeFile(partPath(i) + turn + ".gcd", kPlainProgram);
    EXPECT_EQ(Run_preprocessors(), kFnStageDone);
    EXPECT_EQ(listed(),
              (std::vector<std::string>{partPath(0), partPath(0) + "180", partPath(1), partPath(2),
                                        partPath(2) + "90", partPath(2) + "180", partPath(3)}));
}

TEST_F(Launcher, WheelToolBlocksOfListedProgramsAreMarked) {
    // This entry makes M500 the start of a wheel tool block. The worker then rewrites the listed
    // program in place, with (UM201) before M500 and (VM201) before M501, the number coming from
    // the T201 in force.
    inst.writeFile("C:\\KTV9R\\FMS\\DATA\\McodeList.dat", "500,WHEEL\r\n");
    inst.writeFile("C:\\KTV9R\\FMS\\DATA\\WheelToolMcodeNotCancel.dat", "");
    const std::string wheel = "%\r\nG92X1000.Y1000.\r\nT201\r\nM500\r\nX10.Y10.\r\nM501\r\nM30\r\n";
    writeParts({{}});
    inst.writeFile(partPath(0) + ".gcd", wheel);
    EXPECT_EQ(Run_preprocessors(), kFnStageDone);
    EXPECT_EQ(inst.readFile(partPath(0) + ".gcd"),
              "%\r\nG92X1000.Y1000.\r\nT201\r\n(UM201)\r\nM500\r\nX10.Y10.\r\n(VM201)\r\nM501\r\n"
              "M30\r\n");

    // A block that never ends is refused, and the run stops.
    inst.writeFile(partPath(0) + ".gcd", "%\r\nG92X1000.Y1000.\r\nT201\r\nM500\r\n(LAST)\r\n");
    sink.clear();
    EXPECT_EQ(Run_preprocessors(), kFnStageFailed);
    // Two messages are expected, and only the second, the launcher's own, is compared by its text.
    ASSERT_EQ(sink.texts().size(), 2u);
    EXPECT_EQ(sink.texts()[1],
              "FnStage - Fail to check or modify part program for wheel type tool.");
}

TEST_F(Launcher, CleanUpDeletesTheWorkFilesOfTheLastRun) {
    writeParts({{}});
    // The work files lie in three folders. Those of part index 5 belong to no part of the parts
    // file, so the clean-up must not depend on which parts the present job has.
    const std::vector<std::string> old = {kTemp + "A.LCD",      kTemp + "B.TMP",
                                          kTemp + "C.QVT",      kTemp + "~N001.P00",
                                          kTemp + "~N001.C4A",  kTemp + "~N001.PRC",
                                          kTemp + "~N001.PDA",  "C:\\KTV9R\\FMS\\DATA\\D.QVT",
                                          partPath(5) + ".tcd", partPath(5) + ".se",
                                          partPath(5) + ".trc", partPath(5) + ".gem"};
    for (const std::string& f : old)
        inst.writeFile(f, "x");
    const std::string kept = kTemp + "KEEP.DAT";
    inst.writeFile(kept, "x");
    EXPECT_EQ(Run_preprocessors(), kFnStageDone);
    for (const std::string& f : old)
        EXPECT_FALSE(inst.fileExists(f)) << f;
    EXPECT_TRUE(inst.fileExists(kept));
    // The index is 0, the part of this job: its program lies in the folder being cleaned and has
    // to survive.
    EXPECT_TRUE(inst.fileExists(partPath(5 - 5) + ".gcd"));
}

TEST_F(Launcher, AnEmptyFolderSettingStopsTheRunBeforeItDeletesAnything) {
    writeParts({{}});
    // SetUp made the program folder the current one. With FMS_TEMP empty, a pattern like *.QVT
    // would refer to the current folder, so this file shows whether anything was deleted there.
    inst.writeFile(inst.folder("FMS_BIN") + "X.QVT", "program folder file");
    inst.setMachine("File Path", "FMS_TEMP", "");
    EXPECT_EQ(Run_preprocessors(), kFnStageFailed);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "FnStage - The folder setting \"File Path\"/FMS_TEMP is not set."});
    EXPECT_TRUE(inst.fileExists(inst.folder("FMS_BIN") + "X.QVT"));
    EXPECT_TRUE(calls().empty());
}

// A part is converted only if corestage left a .tcd file for it. The third part has a bin but no
// .tcd, so SrcUnfold is started once, for the first part. The test writes no .QVT file, a case in
// which QvtShiftSource returns 1 without a message, and the run still ends with 0.
TEST_F(Launcher, UnloaderSourcesAreConvertedAndMerged) {
    setup.unloader = 2;
    writeSetup();
    writeParts({{.bin = 1}, {.bin = 0}, {.bin = 3}});
    // CoreStage leaves <part>.tcd beside the programs; here the stub writes it for part 1 only.
    testsupport::setStubFiles(inst, "corestage", {{partPath(0) + ".tcd", kPlainProgram}});
    EXPECT_EQ(Run_preprocessors(), kFnStageDone);
    const std::string p = partPath(0);
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"FnToolPrep", "PreStageA", "corestage 000",
                                        "SrcUnfold " + p + ".tcd " + p + ".gmt " + p + ".trc"}));

    // A conversion that fails (3) or cannot start (-1) stops the run with its message.
    for (int result : {3, -1}) {
        SCOPED_TRACE(result);
        sink.clear();
        testsupport::setStubAnswers(inst, "SrcUnfold", {StubAnswer(result)});
        EXPECT_EQ(Run_preprocessors(), kFnStageFailed);
        EXPECT_EQ(sink.texts(),
                  std::vector<std::string>{"Preprocessor execute error: srcunfold.exe\n"});
    }
}

} // namespace
