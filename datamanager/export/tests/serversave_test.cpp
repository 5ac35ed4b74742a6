// The server save without its window: setup paths and files, the machines' data-type codes, the
// settings file StordexSave.ini (its ten groups, the unit and restore lines, the history), what
// opening and closing the dialog ask of the key-manager control, the patterns stored and the
// schedule file of a schedule's save stored after its programs.
#include "datamanager/export/serversave.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/schedulefiles.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"
#include "testsupport/stordexfake.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace nstplan;

// Tests the server save in three layers of fixtures, each building on the one before. This first
// one gives the dialog a scripted control that records the operations asked of it, which suits the
// tests of opening, closing and the settings file. ServerStoreTest runs the saves on a key manager
// whose server is a folder, so stored programs can be checked as files. ScheduleStoreTest adds the
// .SCH files that a schedule's lines need. In the last two, a test connects the key manager to a
// server and folder before it saves, unless the missing connection is what it tests. Messages land
// in the sink, which also supplies the scripted answers to questions.
class ServerSaveTest : public testing::Test {
  protected:
    void SetUp() override {
        NsResetLibraryState();
        fixtures::writeSetup(inst, fixtures::setupRecord());
        ASSERT_EQ(NsReadConfiguration(), 1);
        // CRV2510 is the one Corvel machine here, which gives it the codes 15 and 14.
        inst.writeFile(inst.folder("FMS_BIN") + "Corvel_list.dat",
                       "*CORVEL MACHINE LIST\r\nCRV2510\r\n*END CORVEL MACHINE LIST\r\n");
        // The fake is a member and is installed before SetUp runs, so the control created here
        // reports its calls to the script.
        control = stordex::CreateKeyManager();
    }
    void TearDown() override { NsResetLibraryState(); }

    // A pattern's setup file on a machine.
    std::string setupFile(const std::string& base, const char* extension, const char* model) {
        fixtures::MachineDesc m;
        m.model = model;
        m.tools = {fixtures::tool(1, 'A', "RO", 10)};
        NsGmtHead h = fixtures::gmtHead(m);
        // The file is the head, the machine and one tool record, followed by the program record. A
        // reader finds the program record by skipping as many tools as the head counts.
        std::string bytes = fixtures::gmtBytes(h, m);
        NsGmtBlock1 program{};
        program.sheet_time = 4321;
        bytes += fixtures::bytesOf(program);
        inst.writeFile(base + extension, bytes);
        return base + extension;
    }
    // This has to be the path the dialog uses by itself: the opening test writes and reads the
    // file here without passing the path to Open or Close.
    std::string settings() const { return inst.folder("FMS_DATA") + "StordexSave.ini"; }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    testsupport::StordexFakeScript script;
    testsupport::StordexFakeInstall fake{script};
    // Declared last, so it is destroyed first, while the fake and its script still exist.
    std::unique_ptr<stordex::CSTORDEXKeyManager> control;
};

TEST(ServerSetup, SetupPathsAndTypeCodes) {
    EXPECT_EQ(MakeSetupPath("C:\\OUT\\P1.GCD"), "C:\\OUT\\P1.GMT");
    EXPECT_EQ(MakeSetupPath("C:\\OUT\\P1.gcd"), "C:\\OUT\\P1.GMT");
    EXPECT_EQ(MakeSetupPath("C:\\OUT\\P1.LCD"), "C:\\OUT\\P1.LMT");
    // The dot belongs to the folder, so the name has no extension and ".LMT" is appended.
    EXPECT_EQ(MakeSetupPath("C:\\OUT.D\\P1"), "C:\\OUT.D\\P1.LMT");
}

TEST_F(ServerSaveTest, TheSetupFileAndTheMachinesTypeCodes) {
    // The lower-case "vj3015" shows that the "VJ" prefix is compared without regard to case;
    // XJ1000 matches neither rule and gets the default codes.
    const struct {
        const char* model;
        int gcode, schedule;
    } cases[] = {{"CRV2510", 15, 14}, {"vj3015", 10, 11}, {"XJ1000", 20, 23}};
    for (const auto& c : cases) {
        const std::string path = setupFile("C:\\OUT\\P1", ".GMT", c.model);
        NsGmtHead head{};
        _machine machine{};
        _tools tools[kNsToolTableSize]{};
        NsGmtBlock1 program{};
        ASSERT_EQ(ReadSetupFile(path, head, machine, tools, &program), 1);
        const int firstTool = tools[0].tool_no;
        const int sheetTime = program.sheet_time;
        EXPECT_EQ(firstTool, 1);
        EXPECT_EQ(sheetTime, 4321);
        const ServerTypes t = ClassifyServerMachine(machine);
        EXPECT_EQ(t.gcode, c.gcode) << c.model;
        EXPECT_EQ(t.schedule, c.schedule) << c.model;
    }
    // A file that ends before its program record, a missing file.
    const std::string whole = inst.readFile("C:\\OUT\\P1.GMT");
    // The cut falls inside the program record, the last one in the file. A read that does not ask
    // for that record still succeeds, and one that asks for it fails.
    inst.writeFile("C:\\OUT\\P2.GMT", whole.substr(0, whole.size() - 10));
    NsGmtHead head{};
    _machine machine{};
    NsGmtBlock1 program{};
    EXPECT_EQ(ReadSetupFile("C:\\OUT\\P2.GMT", head, machine, nullptr, nullptr), 1);
    EXPECT_EQ(ReadSetupFile("C:\\OUT\\P2.GMT", head, machine, nullptr, &program), 0);
    EXPECT_EQ(ReadSetupFile("C:\\OUT\\P3.GMT", head, machine, nullptr, nullptr), 0);
}

// With a stored server and folder and restore on, opening asks the control for 13, 44, 39, 17,
// 16, 1, 2, 30, 17, 36; closing reads 15, 31, 41, 40, 38 and writes the ten groups.
TEST_F(ServerSaveTest, OpeningAndClosingOnTheControl) {
    setupFile("C:\\OUT\\P1", ".GMT", "CRV2510");
    // The lines are the server, the folder, the number of column widths (2) and the widths, the
    // unit, the restore flag, the number of history entries (3) and the entries, then the
    // schedule's server and folder. The reader accepts bare LF although the writer ends lines with
    // CR LF.
    inst.writeFile(settings(), "SRV1\nJOBS\\WEEK\n2\n120\n80\nmm\nRelocate_Yes\n3\nA\nB\nC\n"
                               "SCHSRV\nSCHF\n");
    ServerSaveCore core({"C:\\OUT\\P1.GCD"}, "", 1, *control);
    core.Open();
    // 15 is the G-code type of CRV2510, taken from the first pattern's setup file, and the 0 after
    // 17 is the metric unit from "mm".
    EXPECT_EQ(script.calls,
              (std::vector<std::string>{"13:15", "44:15", "39:A|B|C", "17:0", "16:SRV1", "1",
                                        "2:SRV1", "30:JOBS\\WEEK", "17:0", "36"}));
    EXPECT_EQ(core.Title(), "STORDEX Save");
    EXPECT_EQ(core.scheduleServer, "SCHSRV");

    // Cleared so that the next comparison holds only the calls made by the unit change and the
    // closing.
    script.calls.clear();
    // The blanks around the name must be gone in the written file.
    script.server = "  SRV2 ";
    script.position = "JOBS";
    // Three widths where the file had two: the count that is written follows the control, not what
    // was read.
    script.numbers = {150, 60, 40};
    script.history = {"X", "Y", "Z"};
    core.restore = 0;
    // Calls 17 and 36 come from this change at once; Close adds the other five.
    core.OnUnitChange(1);
    core.Close();
    EXPECT_EQ(script.calls, (std::vector<std::string>{"17:1", "36", "15", "31", "41", "40", "38"}));
    // A text file: CR LF.
    EXPECT_EQ(inst.readFile(settings()),
              "SRV2\r\nJOBS\r\n3\r\n150\r\n60\r\n40\r\ninch\r\nRelocate_No\r\n3\r\nX\r\nY\r\n"
              "Z\r\nSCHSRV\r\nSCHF\r\n");
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(ServerSaveTest, SettingsFileCases) {
    setupFile("C:\\OUT\\P1", ".GMT", "XJ1000");
    ServerSaveCore core({"C:\\OUT\\P1.GCD"}, "WEEK1", 1, *control);
    EXPECT_EQ(core.Title(), "STORDEX Schedule Save - G-code");

    // No file: the defaults (inch, restore) and nothing asked of the control.
    EXPECT_EQ(core.ReadServerSettings(settings()), 0);
    EXPECT_EQ(core.displayUnit, 1);
    EXPECT_EQ(core.restore, 1);
    EXPECT_TRUE(script.calls.empty());

    // "MM" is not "mm"; "Relocate_No" clears the restore flag; an empty server: only 39 and 1.
    inst.writeFile(settings(), "\n\n0\nMM\nRelocate_No\n0\n\n\n");
    EXPECT_EQ(core.ReadServerSettings(settings()), 1);
    EXPECT_EQ(core.displayUnit, 1);
    EXPECT_EQ(core.restore, 0);
    EXPECT_EQ(script.calls, (std::vector<std::string>{"39:", "1"}));

    // Ten history entries stay ten; the first empty one ends the count.
    for (const auto& history :
         {std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
          std::vector<std::string>{"1", "2", "", "4"}}) {
        // The control returns the history when the settings are written. In the second list the
        // "4" after the gap is lost and the count is 2.
        script.history = history;
        core.WriteServerSettings(settings());
        const std::string text = inst.readFile(settings());
        const std::string expected =
            history.size() == 10 ? "\r\n10\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n"
                                 : "\r\n2\r\n1\r\n2\r\n";
        // "Relocate_No" is expected because the file read above cleared the restore flag, and this
        // core still holds it.
        EXPECT_NE(text.find("Relocate_No" + expected), std::string::npos) << text;
    }

    // A first setup file that cannot be read: the message, and the codes of an unlisted machine.
    ServerSaveCore missing({"C:\\OUT\\NONE.GCD"}, "", 1, *control);
    // Open does not stop at the message; the type codes keep their defaults.
    missing.Open();
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Fatal error - Fail to read setup file:C:\\OUT\\NONE.GMT"});
    EXPECT_EQ(missing.types.gcode, 20);
}

} // namespace

namespace {

// The save on the folder-backed server of the client's settings: server SRV1, folder JOBS.
class ServerStoreTest : public ServerSaveTest {
  protected:
    // The base SetUp runs first because it resets the library and writes the configuration these
    // files add to.
    void SetUp() override {
        ServerSaveTest::SetUp();
        inst.setMachine(stordex::kClientSection, "Root", "C:\\SERVER");
        // Writing a file creates the folder JOBS, which the client must find when a test sets the
        // browse position.
        inst.writeFile("C:\\SERVER\\SRV1\\JOBS\\keep.txt", "");
        // The list must name each model under its kind, since a sheet file is not written for an
        // unlisted machine and the save needs that file.
        inst.writeFile(inst.folder("FMS_BIN") + "StordexMachType.txt",
                       "*PUNCH\r\nXJ1000;20\r\nCRV2510;15\r\n*LASER\r\nVJ3015;10\r\n");
        inst.writeFile(inst.folder("FMS_BIN") + "Corvel_list.dat",
                       "*CORVEL MACHINE LIST\r\nCRV2510\r\n*END CORVEL MACHINE LIST\r\n");
    }
    // A pattern's program and setup file.
    std::string pattern(const std::string& name, const char* model, bool laser = false) {
        // The two extensions have to pair up, because the save derives the setup path from the
        // program path: .GCD leads to .GMT and .LCD to .LMT.
        const std::string base = "C:\\OUT\\" + name;
        setupFile(base, laser ? ".LMT" : ".GMT", model);
        inst.writeFile(base + (laser ? ".LCD" : ".GCD"), "%\r\nG28\r\n");
        return base + (laser ? ".LCD" : ".GCD");
    }
    // The server keeps a subfolder for each type code, so callers pass names such as "20\\P1.NCD".
    bool stored(const std::string& file) const {
        return inst.fileExists("C:\\SERVER\\SRV1\\JOBS\\" + file);
    }
    // The server comes before the folder, which is looked up on it. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void connect(stordex::CSTORDEXKeyManager& c) {
        ASSERT_TRUE(c.Op2ConnectServer("SRV1"));
        ASSERT_TRUE(c.Op30SetBrowsePosition("JOBS"));
    }
};

TEST_F(ServerStoreTest, TwoPatternsGoToTheServer) {
    stordex::CSTORDEXKeyManager server;
    connect(server);
    // Two machines in one save: the program type is worked out for each pattern, so P1 goes under
    // 20 and P2 under 15, while the information files of both go under 24.
    ServerSaveCore core({pattern("P1", "XJ1000"), pattern("P2", "CRV2510")}, "", 1, server);
    EXPECT_EQ(core.SaveGcodeToServer(), notice::kIdOk);
    EXPECT_TRUE(sink.records().empty()) << sink.texts().front();
    for (const char* file : {"20\\P1.NCD", "24\\P1.PIF", "24\\P1.SIF", "24\\P1.UTL", "15\\P2.NCD",
                             "24\\P2.PIF", "24\\P2.SIF", "24\\P2.UTL"})
        EXPECT_TRUE(stored(file)) << file;
    EXPECT_EQ(inst.readFile("C:\\SERVER\\SRV1\\JOBS\\20\\P1.NCD"), "%\r\nG28\r\n");
    // The copy in the temporary folder is still there after the program has been stored.
    EXPECT_TRUE(inst.fileExists(inst.folder("FMS_TEMP") + "P1.NCD"));

    // Again: P1 answered "&No" is skipped, P2 answered "Yes to &All"; the save still ends OK.
    std::vector<std::string> asked;
    // The first question is declined and the second accepted with the flag set. A declined pattern
    // is only skipped, so the loop must go on to P2 and still return OK.
    core.confirm = [&asked](const std::string& text, int& yesToAll) {
        asked.push_back(text);
        if (asked.size() == 1)
            return notice::kIdCancel;
        yesToAll = 1;
        return notice::kIdOk;
    };
    EXPECT_EQ(core.SaveGcodeToServer(), notice::kIdOk);
    // Two questions: declining P1 did not silence the one for P2, and the flag came too late to
    // suppress any.
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "P1\nThe file already exists in the database, do you want to replace "
                         "existing one?",
                         "P2\nThe file already exists in the database, do you want to replace "
                         "existing one?"}));
}

TEST_F(ServerStoreTest, ALaserPatternOfAVjMachine) {
    stordex::CSTORDEXKeyManager server;
    connect(server);
    // Punch 0 goes with the laser section of the machine list, and the "VJ" name gives G-code type
    // 10, which has no .UTL file.
    ServerSaveCore core({pattern("L1", "VJ3015", true)}, "", 0, server);
    EXPECT_EQ(core.SaveGcodeToServer(), notice::kIdOk);
    EXPECT_TRUE(sink.records().empty());
    EXPECT_TRUE(stored("10\\L1.NCD"));
    EXPECT_TRUE(stored("24\\L1.SIF"));
    EXPECT_FALSE(stored("24\\L1.UTL"));
    // The .UTL file is not even made locally, so this is more than a skipped store.
    EXPECT_FALSE(inst.fileExists(inst.folder("FMS_TEMP") + "L1.UTL"));
}

// The server answers an access error for the second pattern: string 57647, the loop stops and
// the first pattern stays stored; an unreadable setup file stops it as well.
TEST_F(ServerStoreTest, AStoppedSaveKeepsWhatWasStored) {
    struct SecondFails : stordex::CSTORDEXKeyManager {
        int tests = 0;
        // The save asks once per pattern whether the name exists, so the second call belongs to
        // P2, and -1 stands for an access error. If the save came to ask more often, this count
        // would hit another step.
        std::int32_t Op46Exists(const std::string& name, std::int16_t type) override {
            return ++tests == 2 ? -1 : CSTORDEXKeyManager::Op46Exists(name, type);
        }
    } server;
    connect(server);
    ServerSaveCore core({pattern("P1", "XJ1000"), pattern("P2", "XJ1000")}, "", 1, server);
    EXPECT_EQ(core.SaveGcodeToServer(), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Database access error.\nPlease make sure a "
                                                     "sever and a folder is selected."});
    EXPECT_TRUE(stored("20\\P1.NCD"));
    EXPECT_FALSE(stored("20\\P2.NCD"));

    sink.clear();
    stordex::CSTORDEXKeyManager plain;
    connect(plain);
    ServerSaveCore missing({"C:\\OUT\\NONE.GCD"}, "", 1, plain);
    EXPECT_EQ(missing.SaveGcodeToServer(), 0);
    // The text lacks the "Fatal error - " that Open puts before the same failure.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Fail to read setup file:C:\\OUT\\NONE.GMT"});

    // No server root, so no server: the access error before anything is written.
    sink.clear();
    inst.setMachine(stordex::kClientSection, "Root", "");
    stordex::CSTORDEXKeyManager none;
    ServerSaveCore unconnected({pattern("P3", "XJ1000")}, "", 1, none);
    EXPECT_EQ(unconnected.SaveGcodeToServer(), 0);
    EXPECT_EQ(sink.records().size(), 1u);
    // The server is checked before the program is copied, so the temporary folder stays empty of
    // P3.
    EXPECT_FALSE(inst.fileExists(inst.folder("FMS_TEMP") + "P3.NCD"));
}

} // namespace

namespace {

// The schedule section: patterns with the setup head and the .SCH head a schedule line reads.
class ScheduleStoreTest : public ServerStoreTest {
  protected:
    // Writes the three files a schedule line draws on: the setup file, the program and the .SCH
    // with the sheet count and the shelf.
    std::string schedulePattern(const std::string& name, int sheets, int shelf) {
        const std::string base = "C:\\OUT\\" + name;
        fixtures::MachineDesc m;
        m.model = "XJ1000";
        m.tools = {fixtures::tool(1, 'A', "RO", 10)};
        NsGmtHead h = fixtures::gmtHead(m);
        // Thousandths again: 2500000 appears in the schedule line as 2500.000000.
        h.sheet_x = 2500000;
        h.sheet_y = 1250000;
        h.clamp_x[0] = 300000;
        h.clamp_x[1] = 900000;
        h.thickness = 1600;
        nsfield::setText(h.material, "SPCC");
        // The zeroed program record keeps the file complete for the sheet file, which needs the
        // sheet time from it.
        inst.writeFile(base + ".GMT", fixtures::gmtBytes(h, m) + fixtures::bytesOf(NsGmtBlock1{}));
        inst.writeFile(base + ".GCD", "%\r\nG28\r\n");
        fixtures::SchDesc sch;
        sch.quantity = sheets;
        sch.shelf = shelf;
        inst.writeFile(base + ".SCH", fixtures::schBytes(sch));
        return base + ".GCD";
    }
    // Builds the expected line from the five values that vary; the rest is fixed by
    // schedulePattern and the fixtures. For P1 with 3 sheets on shelf 7, the program path is
    // followed by ",3,0,0000" and the line ends in "7,0,WEEK1, ,".
    static std::string patternLine(const char* program, int sheets, int shelf, const char* name,
                                   const char* comment) {
        return std::string("C:\\VoxaPC\\CNC\\GprogSch\\") + program + "," + std::to_string(sheets) +
               ",0,0000,0000,0,0000/00/00 00:00:00,00:00:00,TESTMACH,0,0,0,SPCC,,,,2500.000000,"
               "1250.000000,300.000000,900.000000,0.000000,0.000000,0.000000," +
               std::to_string(shelf) + ",0," + name + "," + comment + ",\r\n";
    }
    // 23 is the schedule type of XJ1000, the model schedulePattern uses, so this path does not fit
    // a schedule whose first machine is of another kind.
    std::string storedSchedule(const char* name) const {
        return inst.readFile(std::string("C:\\SERVER\\SRV1\\JOBS\\23\\") + name + ".SCH");
    }
};

// "Save S&chedule": the programs are stored, then the schedule file, which reads back line by
// line; a second save asks before replacing the schedule and stores only the schedule.
TEST_F(ScheduleStoreTest, TheScheduleFollowsItsProgramsAndReadsBack) {
    stordex::CSTORDEXKeyManager server;
    connect(server);
    ServerSaveCore core({schedulePattern("P1", 3, 7), schedulePattern("P2", 1, 2)}, "WEEK1", 1,
                        server);
    EXPECT_EQ(core.Title(), "STORDEX Schedule Save - G-code");
    // The name is trimmed and upper-cased to "WEEK1". The blank comment is stored as a single
    // blank, which shows as ", ," at the end of each line.
    EXPECT_EQ(core.SaveScheduleToServer("  week1 ", "  "), notice::kIdOk);
    EXPECT_TRUE(sink.records().empty()) << sink.texts().front();
    for (const char* file : {"20\\P1.NCD", "24\\P1.PIF", "20\\P2.NCD", "24\\P2.SIF"})
        EXPECT_TRUE(stored(file)) << file;
    EXPECT_EQ(storedSchedule("WEEK1"), "1,0\r\n,,C:\\VoxaPC\\CNC\\GprogSch,,,,\r\n" +
                                           patternLine("P1.NCD", 3, 7, "WEEK1", " ") +
                                           patternLine("P2.NCD", 1, 2, "WEEK1", " "));
    // Both were empty before; a stored schedule takes them over from the control's current server
    // and folder.
    EXPECT_EQ(core.scheduleServer, "SRV1");
    EXPECT_EQ(core.scheduleFolder, "JOBS");
    EXPECT_TRUE(core.programsStored());
    EXPECT_EQ(core.Title(), "STORDEX Schedule Save - Schedule");

    // Stored already: No ends the save with nothing changed; Yes replaces the schedule alone
    // (the programs are not offered again).
    sink.script(notice::kIdNo);
    EXPECT_EQ(core.SaveScheduleToServer("WEEK1", "Rush"), 0);
    // Fatal, because the next lines index the first record.
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_EQ(sink.records()[0].message.text,
              "WEEK1\nThe file already exists in the database, do you want to replace existing "
              "one?");
    EXPECT_EQ(sink.records()[0].message.caption, "Confirmation");
    // The old blank comment is still there, so "Rush" never reached the server.
    EXPECT_NE(storedSchedule("WEEK1").find(",WEEK1, ,"), std::string::npos);
    sink.clear();
    sink.script(notice::kIdYes);
    // P1 and P2 are already stored, so storing them again would have to come through this
    // function. Without one, they would be replaced silently and the test would not notice.
    core.confirm = [](const std::string&, int&) -> int {
        ADD_FAILURE() << "the programs were offered again";
        return notice::kIdOk;
    };
    EXPECT_EQ(core.SaveScheduleToServer("WEEK1", " Rush "), notice::kIdOk);
    // The one message is the question about the schedule itself.
    EXPECT_EQ(sink.records().size(), 1u);
    EXPECT_NE(storedSchedule("WEEK1").find(",WEEK1,Rush,\r\n"), std::string::npos);
}

// What stops a schedule's save before anything reaches the server, each with its message.
TEST_F(ScheduleStoreTest, TheChecksStopBeforeTheServer) {
    const std::string p1 = schedulePattern("P1", 3, 7);
    const std::string p2 = schedulePattern("P2", 1, 2);
    // A program without a setup file, for the case where the head cannot be read.
    inst.writeFile("C:\\OUT\\P3.GCD", "%\r\n");
    const std::string noSch = schedulePattern("P4", 1, 0);
    // schedulePattern has just written this file; the setup file and the program stay, so the .SCH
    // is all that P4 lacks.
    std::remove(inst.host("C:\\OUT\\P4.SCH").c_str());
    struct Case {
        const char* what;
        std::vector<std::string> paths;
        const char* name;
        bool connected;
        const char* message;
    };
    // Each row breaks one condition and expects one message. In the last row P2 is complete and
    // comes first, so the failure appears only at the second line of the schedule.
    const Case cases[] = {
        {"blank name", {p1}, "   ", true, "Schedule name is blank.  Please specify schedule name."},
        {"a folder in the name",
         {p1},
         "..\\WEEK1",
         true,
         "A file name cannot contain any of the following characters:\n\\ / : * ? \" < > |"},
        {"a device name", {p1}, "com1", true, "The file name you entered is invalid"},
        {"no setup file",
         {"C:\\OUT\\P3.GCD"},
         "WEEK1",
         true,
         "Fail to read GMT header and machine"},
        {"no server",
         {p1},
         "WEEK1",
         false,
         "Database access error.\nPlease make sure a sever and a folder is selected."},
        {"a pattern without its .SCH",
         {p2, noSch},
         "WEEK1",
         true,
         "Failed to open file: C:\\OUT\\P4.SCH"},
    };
    for (const Case& c : cases) {
        sink.clear();
        // Without a server root the client has no server at all.
        inst.setMachine(stordex::kClientSection, "Root", c.connected ? "C:\\SERVER" : "");
        stordex::CSTORDEXKeyManager server;
        if (c.connected)
            connect(server);
        // The name given here only marks the save as a schedule's; the name under test is the one
        // passed to SaveScheduleToServer.
        ServerSaveCore core(c.paths, "WEEK1", 1, server);
        EXPECT_EQ(core.SaveScheduleToServer(c.name, ""), 0) << c.what;
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_FALSE(core.programsStored()) << c.what;
        // For the last row this fixes the order of steps: the schedule file must be written in
        // full before any program is stored, or P2 would already be on the server.
        EXPECT_FALSE(inst.fileExists("C:\\SERVER\\SRV1\\JOBS\\20\\P2.NCD")) << c.what;
        EXPECT_FALSE(inst.fileExists("C:\\SERVER\\SRV1\\JOBS\\23\\WEEK1.SCH")) << c.what;
    }

    inst.setMachine(stordex::kClientSection, "Root", "C:\\SERVER");
    // The server refuses the schedule: its message; the programs stay stored.
    struct RefusesSchedules : stordex::CSTORDEXKeyManager {
        bool Op53Store(const std::string& path, const std::string& name, float thickness,
                       float value4, std::int16_t material, const std::string& sizeText,
                       const std::string& machine, float value8, float value9,
                       const std::string& comment, std::int16_t english,
                       const std::string& materialName, std::int16_t value13,
                       std::int16_t value14) override {
            // Programs and information files pass through to the base class under types 20 and 24.
            // For type 23 the call returns false before the base class is reached, so nothing is
            // written.
            return MachineType() != 23 &&
                   CSTORDEXKeyManager::Op53Store(path, name, thickness, value4, material, sizeText,
                                                 machine, value8, value9, comment, english,
                                                 materialName, value13, value14);
        }
    } refusing;
    connect(refusing);
    sink.clear();
    ServerSaveCore core({p1}, "WEEK1", 1, refusing);
    EXPECT_EQ(core.SaveScheduleToServer("WEEK1", ""), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Failed to save schedule to STORDEX."});
    EXPECT_TRUE(stored("20\\P1.NCD"));
    // The programs count as stored although the save returned 0, so another attempt on this dialog
    // would store only the schedule.
    EXPECT_EQ(core.Title(), "STORDEX Schedule Save - Schedule");
}

} // namespace
