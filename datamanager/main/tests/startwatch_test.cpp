// Tests of the start (command line, settings, the current machine, the report files), the three
// ways out, the start-up timer of a scheduling step and of a PrintOnly run, the commands of the
// main dialog (the print commands of later work say they are not available), the folder and find
// commands, and the watch over a started program with the recording stub as the program.
#include "datamanager/main/tests/planfixture.h"

#include "datamanager/main/commands.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/winpath/winpath.h"
#include "testsupport/recordingstub.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace plantest;
using namespace nstplan;

TEST(CommandLine, EnableReverseWinsOverPrintOnly) {
    struct Case {
        const char* line;
        bool enableReverse;
        bool printOnly;
    };
    const Case cases[] = {
        {"EnableReverse", true, false},
        {"PrintOnly", false, true},
        {"PrintOnly EnableReverse", true, false},
        {"/xEnableReverse2", true, false},
        {"enablereverse printonly", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        const StartOptions o = ParseCommandLine(c.line);
        EXPECT_EQ(o.enableReverse, c.enableReverse) << c.line;
        EXPECT_EQ(o.printOnly, c.printOnly) << c.line;
    }
}

class StartTest : public PlanTest {};

// What the start lists follows the current machine's last run and the settings.
TEST_F(StartTest, TheStartListsWhatTheLastRunLeft) {
    struct Case {
        const char* what;
        std::string lastSchedule;    // in NST.PR's head
        std::string scheduleSetting; // "System data"/"Schedule name"
        std::string nestingMode;     // "System data"/"Nesting mode"
        bool noCurrentMachine;
        int mode;
        int listed;
        bool punch;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"a nesting run without schedule", "", "", "1", false, kStorageMode, 1, true, {}},
        {"a schedule run", "OLD", "WEEK1", "1", false, kScheduleMode, 2, true, {}},
        {"a schedule run whose name the settings lack",
         "OLD",
         "",
         "1",
         false,
         kScheduleMode,
         0,
         true,
         {}},
        {"no current machine",
         "",
         "",
         "1",
         true,
         kStorageMode,
         0,
         true,
         {"NsStoInit - NsReadCurMachine error"}},
        {"a nesting mode that means nothing",
         "",
         "",
         "3",
         false,
         kStorageMode,
         1,
         false,
         {"Fatal error: fail to read Nesting Mode from registry"}},
        {"laser nesting", "", "", "2", false, kStorageMode, 1, false, {}},
    };
    pattern(out, "P1", fixtures::SchDesc(), utc(2011, 1, 1));
    pattern(out + "\\WEEK", "W1", fixtures::SchDesc(), utc(2011, 1, 2));
    pattern(out + "\\WEEK", "W2", fixtures::SchDesc(), utc(2011, 1, 3));
    inst.writeFile("C:\\KTV9R\\SCHEDULE\\WEEK1.LIN",
                   fixtures::linText("5.00", "WEEK1", 2,
                                     {"1,C:\\KTV9R\\OUT\\WEEK,W2", "2,C:\\KTV9R\\OUT\\WEEK,W1"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        writeCurrentMachine(c.lastSchedule);
        if (c.noCurrentMachine)
            std::filesystem::remove(inst.host("C:\\KTV9R\\FMS\\DATA\\NST.PR"));
        if (c.scheduleSetting.empty())
            nstsettings::remove(nstsettings::Layer::User, "System data", "Schedule name");
        else
            inst.setUser("System data", "Schedule name", c.scheduleSetting);
        inst.setUser("System data", "Nesting mode", c.nestingMode);
        FakeHost h;
        MainDialogCore d(h, {});
        d.OnInitDialog();
        EXPECT_EQ(d.state().listMode, c.mode);
        EXPECT_EQ(d.state().listedCount, c.listed);
        EXPECT_EQ(d.state().punchNesting, c.punch);
        EXPECT_EQ(sink.texts(), c.messages);
        EXPECT_EQ(h.mode, c.mode == kScheduleMode ? "SCHEDULE" : "STORAGE");
        EXPECT_EQ(h.shown.count(kCmdFolderButton) && !h.shown[kCmdFolderButton],
                  c.mode == kScheduleMode);
        // A plain start hides the Return button and sets no timer; the window comes up.
        EXPECT_TRUE(h.saw("show 32797 0"));
        EXPECT_TRUE(h.linesOf("timer").empty());
        EXPECT_EQ(h.trace.back(), "raise");
    }
    // The schedule run lists its schedule, oldest first after the start.
    FakeHost h;
    MainDialogCore d(h, {});
    writeCurrentMachine("OLD");
    inst.setUser("System data", "Schedule name", "WEEK1");
    d.OnInitDialog();
    EXPECT_EQ(d.state().scheduleName, "WEEK1");
    EXPECT_EQ(h.grid().text(1, kColName), "W1");
    EXPECT_EQ(h.texts[kIdcScheduleName], "WEEK1");
}

// The report files of an earlier run go at the start; other files stay.
TEST_F(StartTest, TheReportFilesOfAnEarlierRunAreDeleted) {
    const std::string temp = inst.folder("FMS_TEMP");
    for (const char* name : {"nstprint.txt", "nstprint.txt1", "NSTPRINT.TXT12", "other.txt"})
        inst.writeFile(temp + name, "old report");
    auto d = start();
    EXPECT_EQ(d->state().reportBasePath, temp + "nstprint.txt");
    EXPECT_EQ(d->state().reportPath, temp + "nstprint.txt");
    EXPECT_FALSE(inst.fileExists(temp + "nstprint.txt"));
    EXPECT_FALSE(inst.fileExists(temp + "nstprint.txt1"));
    EXPECT_FALSE(inst.fileExists(temp + "NSTPRINT.TXT12"));
    EXPECT_TRUE(inst.fileExists(temp + "other.txt"));
}

// The three ways out and the start-up timer: a scheduling step comes to the front and may go
// back to the pattern choice; a PrintOnly run minimises, prints and ends by itself, refusing to
// be closed meanwhile.
TEST_F(StartTest, WaysOutAndTheStartUpTimer) {
    {
        FakeHost h;
        MainDialogCore d(h, {true, false});
        d.OnInitDialog();
        EXPECT_FALSE(h.saw("show 32797 0"));
        EXPECT_EQ(h.linesOf("timer"), std::vector<std::string>{"timer 2 20"});
        h.trace.clear();
        d.OnTimer();
        EXPECT_EQ(h.trace, (std::vector<std::string>{"kill 2", "front"}));
        d.OnCommand(kCmdReturn);
        EXPECT_EQ(h.exitCode, kReturnCode);
        d.OnCommand(kCmdExit);
        EXPECT_EQ(h.exitCode, kExitCode);
        h.exitCode = 0;
        d.OnCloseRequest();
        EXPECT_EQ(h.exitCode, kExitCode);
    }
    FakeHost h;
    MainDialogCore d(h, {false, true});
    d.OnInitDialog();
    EXPECT_TRUE(h.saw("caption Printing Production Schedule Sheet"));
    EXPECT_TRUE(d.Busy());
    d.OnCloseRequest();
    EXPECT_EQ(h.exitCode, 0);
    EXPECT_EQ(h.trace.back(), "beep 700 100");
    h.trace.clear();
    d.OnTimer();
    EXPECT_EQ(h.trace, (std::vector<std::string>{"kill 2", "minimize", "end 1"}));
    // Nothing is listed here, so there is no pattern to print.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Please select NC pattern(s) for printing"});
}

// With nothing listed the print commands of selected patterns ask for a selection and the
// schedule's (Simple List, Note) do nothing in storage mode; About does its part and an unknown
// command nothing.
TEST_F(StartTest, PrintCommandsWithNothingListed) {
    auto d = start();
    const std::pair<int, const char*> cases[] = {
        {kCmdProductionSchedule, "Please select NC pattern(s) for printing"},
        {kCmdPrintGcode, "Please select NC pattern(s) for printing"},
        {kCmdPatternPlot, "Please select NC pattern(s) for printing"},
        {kCmdPrintUsedTool, "Please select NC pattern(s) for printing"},
        {kCmdSimpleList, nullptr},
        {kCmdPrintNote, nullptr},
    };
    for (const auto& c : cases) {
        sink.clear();
        d->OnCommand(c.first);
        if (!c.second) {
            EXPECT_TRUE(sink.records().empty()) << c.first;
            continue;
        }
        ASSERT_EQ(sink.records().size(), 1u);
        EXPECT_EQ(sink.records()[0].message.text, c.second);
        EXPECT_EQ(sink.records()[0].message.caption, "Nesting Data Manager-Print");
    }
    sink.clear();
    d->OnCommand(kCmdAbout);
    d->OnCommand(4711);
    EXPECT_TRUE(sink.texts().empty());
    EXPECT_TRUE(host.saw("about"));
    EXPECT_EQ(host.exitCode, 0);
}

// "&Change Directory...": a reserved folder is refused, the same folder changes nothing, another
// folder is listed (and kept only for this run).
TEST_F(StartTest, ChangeDirectory) {
    pattern(out, "P1", fixtures::SchDesc(), utc(2012, 1, 1));
    pattern(out + "\\JOB2", "Q1", fixtures::SchDesc(), utc(2012, 1, 2));
    pattern(out + "\\JOB2", "Q2", fixtures::SchDesc(), utc(2012, 1, 1));
    auto d = start();
    ASSERT_EQ(d->state().listedCount, 1);

    host.pickResult = 0;
    host.pickedFolder = out + "\\JOB2";
    d->OnCommand(kCmdChangeDirectory);
    EXPECT_EQ(d->state().storageFolder, out);

    host.pickResult = 1;
    host.pickedFolder = "C:\\KTV9R\\FMS\\DATA";
    d->OnCommand(kCmdFolderButton);
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_EQ(sink.records()[0].message.text,
              "C:\\KTV9R\\FMS\\DATA\nis reserved by the system.\nPlease select different folder.");
    EXPECT_EQ(sink.records()[0].message.caption, "Nesting Data Manager");
    EXPECT_EQ(sink.records()[0].message.icon, notice::Icon::Information);
    EXPECT_EQ(d->state().storageFolder, out);

    host.pickedFolder = "c:\\ktv9r\\out\\job2";
    d->OnCommand(kCmdChangeDirectory);
    EXPECT_EQ(d->state().storageFolder, "c:\\ktv9r\\out\\job2");
    EXPECT_EQ(d->state().listedCount, 2);
    EXPECT_EQ(column(kColName, 3), (std::vector<std::string>{"Q2", "Q1", ""}));
    EXPECT_EQ(host.texts[kIdcFolder], "c:\\ktv9r\\out\\job2");
    EXPECT_EQ(host.grid().rowData(1), "C:\\KTV9R\\OUT\\JOB2\\Q2");
    const std::size_t traced = host.trace.size();
    host.pickedFolder = "C:\\KTV9R\\OUT\\JOB2";
    d->OnCommand(kCmdChangeDirectory);
    EXPECT_EQ(host.trace.size(), traced + 1); // the chooser only
    std::string setting;
    ASSERT_TRUE(NstRegistryGetOutputDir(setting));
    EXPECT_EQ(setting, out);
}

// "&Find...": the folder of the menu row's pattern, then the row the dialog found; the dialog's
// search takes the typed name without blanks and without case.
TEST_F(StartTest, Find) {
    pattern(out, "ALPHA", fixtures::SchDesc(), utc(2013, 1, 1));
    pattern(out, "BETA", fixtures::SchDesc(), utc(2013, 1, 2));
    auto d = start();
    d->state().menuRow = 1;
    host.findRow = 2;
    d->OnCommand(kCmdFind);
    EXPECT_TRUE(host.saw("find C:\\KTV9R\\OUT\\"));
    EXPECT_EQ(host.grid().row(), 2);
    EXPECT_EQ(host.grid().topRow(), 2);

    struct Case {
        const char* typed;
        int row;
        const char* message;
    };
    const Case cases[] = {
        {"BETA", 2, nullptr},
        {"  alpha ", 1, nullptr},
        {"   ", 0, "Blank File Name! Please try again"},
        {"GAMMA", 0, "GAMMA not found, Please try again "},
        {"OUT\\BETA", 0, "OUT\\BETA not found, Please try again "},
    };
    for (const Case& c : cases) {
        sink.clear();
        EXPECT_EQ(FindPatternRow(host.grid(), "C:\\KTV9R\\OUT\\", c.typed), c.row) << c.typed;
        if (c.message) {
            ASSERT_EQ(sink.records().size(), 1u) << c.typed;
            EXPECT_EQ(sink.records()[0].message.text, c.message);
            EXPECT_EQ(sink.records()[0].message.caption, "Search failure");
        } else {
            EXPECT_TRUE(sink.texts().empty()) << c.typed;
        }
    }
}

// While a started program runs, a grid click and closing beep and are refused and every command
// is disabled; when it ends the controls come back and the window comes up.
TEST_F(StartTest, TheWatchOverAStartedProgram) {
    pattern(out, "P1", fixtures::SchDesc(), utc(2014, 1, 1));
    testsupport::linkStub(inst, "NcReplay", {testsupport::StubAnswer(0, 1500)});
    ProgramFolder folder(inst.folder("FMS_BIN"));
    auto d = start();
    host.trace.clear();

    ASSERT_TRUE(d->StartWatchedProgram("NcReplay", {"C:\\KTV9R\\OUT\\P1", "1", "0"}, "Fail"));
    EXPECT_EQ(host.trace, (std::vector<std::string>{"enable 1069 0", "enable 32797 0",
                                                    "enable 32798 0", "timer 1 100"}));
    EXPECT_TRUE(d->Busy());
    host.trace.clear();
    EXPECT_TRUE(d->OnBeforeMouseDown());
    d->OnCloseRequest();
    EXPECT_EQ(host.trace, (std::vector<std::string>{"beep 700 100", "beep 700 100"}));
    EXPECT_EQ(host.exitCode, 0);
    for (int id : {kCmdExit, kCmdAbout, kCmdChangeDirectory, kCmdFind})
        EXPECT_FALSE(d->CommandEnabledNow(id)) << id;
    TestMenu file({{kCmdChangeDirectory, 0}, {kCmdExit, 0}});
    d->OnInitMenuPopup(file);
    EXPECT_FALSE(file.entries[0].enabled || file.entries[1].enabled);

    host.trace.clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (d->Busy() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        d->OnTimer();
    }
    ASSERT_FALSE(d->Busy());
    EXPECT_EQ(host.trace, (std::vector<std::string>{"kill 1", "system menu", "enable 1069 1",
                                                    "enable 32797 1", "enable 32798 1", "raise"}));
    EXPECT_EQ(d->state().timerValue, 0);
    EXPECT_EQ(testsupport::stubLines(inst),
              std::vector<std::string>{"NcReplay C:\\KTV9R\\OUT\\P1 1 0"});
    EXPECT_FALSE(d->OnBeforeMouseDown());
    EXPECT_TRUE(d->CommandEnabledNow(kCmdExit));

    // A program that does not start: its message, and the controls come back at once.
    host.trace.clear();
    EXPECT_FALSE(d->StartWatchedProgram("NoSuchViewer", {}, "Fail to execute simulation module!!"));
    EXPECT_EQ(sink.texts().back(), "Fail to execute simulation module!!");
    EXPECT_EQ(host.linesOf("enable"),
              (std::vector<std::string>{"enable 1069 0", "enable 32797 0", "enable 32798 0",
                                        "enable 1069 1", "enable 32797 1", "enable 32798 1"}));
    EXPECT_FALSE(d->Busy());
}

} // namespace
