// Tests of the Draw menu and the other commands that start programs: the draw kind of a pattern
// (and the Draw menu it enables), the simulator's arguments and start, the unloading layout viewer
// and its print, the unloading data editor, the schedule note and the two server commands up to
// their dialog. Started programs are the recording stub.
#include "datamanager/main/tests/planfixture.h"

#include "datamanager/main/commands.h"
#include "testsupport/recordingstub.h"

#include <chrono>
#include <thread>

namespace {

using namespace plantest;
using namespace nstplan;

const char* const kSchedulesDraw = "C:\\KTV9R\\SCHEDULE";

class DrawTest : public PlanTest {
  protected:
    void SetUp() override {
        PlanTest::SetUp();
        writeFamilyLists();
    }
    // A pattern whose tool file names a machine.
    void machinePattern(const std::string& name, const fixtures::MachineDesc& m,
                        const std::vector<std::string>& extensions, std::int64_t modified,
                        const fixtures::SchDesc& desc = {}) {
        patternFiles(out, name, extensions, modified, desc);
        inst.writeFile(out + "\\" + name + ".GMT", toolFileBytes(name, '\0', m));
    }
    // Lets the watch see the started program end.
    void waitForTheProgram(MainDialogCore& d) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (d.Busy() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            d.OnTimer();
        }
        EXPECT_FALSE(d.Busy());
    }
};

fixtures::MachineDesc machine(const char* model, char typeLetter = '\0') {
    fixtures::MachineDesc m;
    m.model = model;
    m.typeLetter = typeLetter;
    return m;
}

// The kind follows the shear-line flag, the machine's type letter and family, and the .ZRN; the
// Draw menu opens with the entries of that kind.
TEST_F(DrawTest, TheDrawKindOfAPatternAndItsMenu) {
    struct Case {
        const char* what;
        fixtures::MachineDesc machine;
        bool shear;
        bool zrn;
        int kind;
        bool lShear;
    };
    const Case cases[] = {
        {"type letter P", machine("XJ1000", 'P'), false, false, kDrawToolHitsOnly, false},
        {"type letter L", machine("XJ1000", 'L'), false, false, kDrawToolHitsOnly, false},
        {"type letter Y", machine("XJ1000", 'Y'), false, false, kDrawToolHitsOnly, false},
        {"a Corvel machine", machine("CRV2510"), false, true, kDrawToolHitsOnly, false},
        {"a VJ machine", machine("vj3015"), false, true, kDrawToolHitsOnly, false},
        {"a JWN machine", machine("JWN4020"), false, false, kDrawToolHitsOnly, false},
        {"shear-line pattern", machine("XJ1000", 'P'), true, false, kDrawShear, false},
        {"punch pattern", machine("XJ1000"), false, false, kDrawPunch, false},
        {"punch pattern with a .ZRN", machine("XJ1000"), false, true, kDrawPunchZrn, false},
        {"an L-shear machine", machine("XJ1000L"), false, true, kDrawPunchZrn, true},
    };
    int day = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : std::filesystem::directory_iterator(inst.host(out)))
            std::filesystem::remove(e.path());
        fixtures::SchDesc desc;
        desc.shearPattern = c.shear;
        std::vector<std::string> files = {".GCD"};
        if (c.zrn)
            files.push_back(".ZRN");
        machinePattern("P1", c.machine, files, utc(2020, 1, day++), desc);
        auto d = start();
        host.grid().select(1, kColName);
        EXPECT_EQ(d->ClassifyDrawKind(1, false), 1);
        EXPECT_EQ(d->state().drawKind, c.kind);
        EXPECT_EQ(d->state().drawLShear, c.lShear);

        TestMenu draw(
            {{kCmdToolHits, 0}, {kCmdPattern, 0}, {kCmdToolHitsAndPattern, 0}, {kCmdZrn, 0}});
        d->state().drawKind = kDrawNone;
        d->OnInitMenuPopup(draw);
        EXPECT_EQ(d->state().drawKind, c.kind);
        const bool expected[5][4] = {{true, true, true, true},
                                     {true, false, false, false},
                                     {false, true, false, true},
                                     {true, true, true, false},
                                     {true, true, true, true}};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(draw.entries[i].enabled, expected[c.kind][i]) << i;
        EXPECT_TRUE(sink.records().empty());
    }
}

// No pattern listed, no row selected, several rows, no tool file, no .SCH.
TEST_F(DrawTest, WhenTheKindCannotBeWorkedOut) {
    auto empty = start();
    EXPECT_EQ(empty->ClassifyDrawKind(1, false), -1);
    EXPECT_EQ(empty->state().drawKind, kDrawNone);

    patternFiles(out, "P1", {".GCD"}, utc(2020, 2, 1));
    patternFiles(out, "P2", {".GCD", ".GMT"}, utc(2020, 2, 2));
    auto d = start();
    host.grid().setRowSelected(1, false);
    EXPECT_EQ(d->ClassifyDrawKind(1, false), -2);
    host.grid().select(1, kColName, 2, kColName);
    EXPECT_EQ(d->ClassifyDrawKind(1, false), -3);
    EXPECT_EQ(d->ClassifyDrawKind(1, true), 1);
    ASSERT_EQ(sink.records().size(), 3u);
    EXPECT_EQ(sink.records()[0].message.text, "Please select a NC pattern");
    EXPECT_EQ(sink.records()[0].message.caption, "Nesting Data Manager");
    EXPECT_EQ(sink.records()[1].message.text, "Single Selection Please.");
    // P1 has no tool file: the message, and the kind stays as it was.
    EXPECT_EQ(sink.records()[2].message.text, "GMT or LMT file not found for the nested pattern.");

    d->state().drawKind = kDrawShear;
    TestMenu draw({{kCmdToolHits, 0, false}, {kCmdPattern, 0, false}});
    std::filesystem::remove(inst.host(out) + "/P1.SCH");
    host.grid().select(1, kColName);
    d->OnInitMenuPopup(draw);
    EXPECT_FALSE(draw.entries[0].enabled || draw.entries[1].enabled); // not updated
}

// The four Draw commands start the simulator with the file, the mode and the program family; a
// missing file is a message and nothing starts.
TEST_F(DrawTest, TheSimulatorGetsThePatternModeAndFamily) {
    testsupport::linkStub(inst, "NcReplay");
    ProgramFolder folder(inst.folder("FMS_BIN"));
    patternFiles(out, "P1", {".GCD", ".GMT", ".PLI", ".ZRN", ".ZMS"}, utc(2020, 3, 1));
    patternFiles(out, "P2", {".GCD", ".GMT", ".LCD", ".LMT"}, utc(2020, 3, 2));
    auto d = start();
    struct Case {
        int row;
        int command;
        int chooseFirst;
        std::string line;
    };
    const Case cases[] = {
        {1, kCmdPattern, 1, "NcReplay " + out + "\\P1 1 0"},
        {1, kCmdToolHitsAndPattern, 1, "NcReplay " + out + "\\P1 2 0"},
        {1, kCmdZrn, 1, "NcReplay " + out + "\\P1 2 2"},
        {1, kCmdToolHits, 1, "NcReplay " + out + "\\P1 0 0"},
        // The .GCD or the .LCD: the laser program's family is "1".
        {2, kCmdToolHits, 1, "NcReplay " + out + "\\P2 0 0"},
        {2, kCmdToolHits, 0, "NcReplay " + out + "\\P2 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        host.grid().select(c.row, kColName);
        host.trace.clear();
        host.chooseFirst = c.chooseFirst;
        d->OnCommand(c.command);
        EXPECT_TRUE(d->Busy());
        EXPECT_EQ(host.linesOf("enable"),
                  (std::vector<std::string>{"enable 1069 0", "enable 32797 0", "enable 32798 0"}));
        waitForTheProgram(*d);
        EXPECT_EQ(testsupport::stubLines(inst).back(), c.line);
        EXPECT_EQ(host.linesOf("choose").size(), c.row == 2 ? 1u : 0u);
    }
    EXPECT_TRUE(host.saw("choose P2.GCD P2.LCD"));
    EXPECT_TRUE(sink.records().empty());

    // With a .ZRN beside the .GCD and an .LCD, the choice offers the .ZRN: no laser program, and
    // nothing starts.
    inst.writeFile(out + "\\P1.LCD", "%\r\n");
    host.grid().select(1, kColName);
    const std::size_t started = testsupport::stubLines(inst).size();
    d->OnCommand(kCmdToolHits);
    EXPECT_FALSE(d->Busy());
    EXPECT_EQ(testsupport::stubLines(inst).size(), started);
}

TEST_F(DrawTest, MissingFilesAndAStartThatFails) {
    ProgramFolder folder(inst.folder("FMS_BIN"));
    patternFiles(out, "P1", {".GCD"}, utc(2020, 4, 1));
    auto d = start();
    host.grid().select(1, kColName);
    const std::string base = out + "\\P1";
    const std::pair<int, const char*> cases[] = {
        {kCmdPattern, ".PLI file not found."},
        {kCmdToolHitsAndPattern, ".GCD, .GMT, or .PLI file not found"},
        {kCmdZrn, ".ZRN or .ZMS file not found"},
    };
    for (const auto& [command, message] : cases) {
        sink.clear();
        d->OnCommand(command);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{message});
    }
    sink.clear();
    d->OnCommand(kCmdToolHits);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{base + ".GMT not available"});
    std::filesystem::remove(inst.host(out) + "/P1.GCD");
    sink.clear();
    d->OnCommand(kCmdToolHits);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{base + ".GCD and\n" + base + ".GMT not available"});
    inst.writeFile(base + ".LCD", "%\r\n");
    sink.clear();
    host.chooseFirst = 0;
    d->OnCommand(kCmdToolHits);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{base + ".LCD and/or\n" + base + ".LMT not available"});
    EXPECT_TRUE(testsupport::stubLines(inst).empty());

    // No simulator in the program folder: its message, the three controls enabled again.
    inst.writeFile(base + ".PLI", "x");
    inst.writeFile(base + ".GCD", "%\r\n");
    sink.clear();
    host.trace.clear();
    d->OnCommand(kCmdPattern);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Fail to execute simulation module!!"});
    EXPECT_EQ(host.linesOf("enable"),
              (std::vector<std::string>{"enable 1069 0", "enable 32797 0", "enable 32798 0",
                                        "enable 1069 1", "enable 32797 1", "enable 32798 1"}));
    EXPECT_FALSE(d->Busy());

    // Several rows: nothing.
    patternFiles(out, "P2", {".GCD", ".PLI"}, utc(2020, 4, 2));
    auto two = start();
    host.grid().select(1, kColName, 2, kColName);
    sink.clear();
    two->OnCommand(kCmdPattern);
    EXPECT_TRUE(sink.records().empty());
}

class ScheduleProgramsTest : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        fixtures::MachineDesc m;
        NsGmtHead h = fixtures::gmtHead(m);
        nsfield::setText(h.machine_name, "KZCELL1");
        std::memcpy(h.unit_text, "ENGL", 4);
        patternFiles(out, "W1", {".GCD", ".SY2"}, utc(2020, 5, 1));
        patternFiles(out, "W2", {".GCD", ".SY2"}, utc(2020, 5, 2));
        inst.writeFile(out + "\\W1.GMT", fixtures::gmtBytes(h, m));
        inst.writeFile(out + "\\W2.GMT", fixtures::gmtBytes(h, m));
        inst.writeFile(
            std::string(kSchedulesDraw) + "\\WEEK1.LIN",
            fixtures::linText("5.00", "WEEK1", 2, {"1,C:\\KTV9R\\OUT,W1", "2,C:\\KTV9R\\OUT,W2"}));
        writeCurrentMachine("WEEK1");
        inst.setUser("System data", "Schedule name", "WEEK1");
        for (const char* name : {"TrayViewer", "StackEditor"})
            testsupport::linkStub(inst, name);
        folder = std::make_unique<ProgramFolder>(inst.folder("FMS_BIN"));
        d = start();
        ASSERT_EQ(d->state().listedCount, 2);
    }
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainDialogCore> d;
};

// The viewer on the schedule's .ULV, after one warning when an .SY2 was changed after it; its
// print with "/p" "/s" and the whole window disabled.
TEST_F(ScheduleProgramsTest, TheUnloadingLayoutViewerAndItsPrint) {
    d->OnCommand(kCmdViewUnloadingLayout);
    EXPECT_FALSE(d->Busy()); // no .ULV: nothing
    const std::string ulv = std::string(kSchedulesDraw) + "\\WEEK1.ULV";
    inst.writeFile(ulv, "view");
    winpath::setModificationTime(ulv, {utc(2020, 5, 10), 0});
    winpath::setModificationTime(out + "\\W1.SY2", {utc(2020, 5, 9), 0});
    winpath::setModificationTime(out + "\\W2.SY2", {utc(2020, 5, 9), 0});
    d->OnCommand(kCmdViewUnloadingLayout);
    waitForTheProgram(*d);
    EXPECT_TRUE(sink.records().empty());
    winpath::setModificationTime(out + "\\W1.SY2", {utc(2020, 5, 11), 0});
    winpath::setModificationTime(out + "\\W2.SY2", {utc(2020, 5, 11), 0});
    d->OnCommand(kCmdViewUnloadingLayout);
    waitForTheProgram(*d);
    ASSERT_EQ(sink.records().size(), 1u); // once, however many are newer
    EXPECT_EQ(sink.records()[0].message.text.substr(0, 76),
              "SY2 file for unloading layout is newer than unloading view of this schedule.");

    host.trace.clear();
    d->OnCommand(kCmdPrintUnloadingLayout);
    EXPECT_TRUE(host.saw("window 0"));
    EXPECT_TRUE(host.linesOf("enable").empty());
    waitForTheProgram(*d);
    EXPECT_EQ(testsupport::stubLines(inst),
              (std::vector<std::string>{"TrayViewer " + ulv, "TrayViewer " + ulv,
                                        "TrayViewer " + ulv + " /p /s"}));
}

// The editor gets the schedule's .Li1, the .SY2 folder, the machine parameter name and "1" for
// an inch program; without the .LI1 the .SY2 of the selected row after the message; an unreadable
// tool file ends the command after its message.
TEST_F(ScheduleProgramsTest, TheUnloadingDataEditor) {
    const std::string li1 = std::string(kSchedulesDraw) + "\\WEEK1.Li1";
    inst.writeFile(std::string(kSchedulesDraw) + "\\WEEK1.LI1", "x");
    d->OnCommand(kCmdEditUnloadingLayout);
    waitForTheProgram(*d);
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(testsupport::stubLines(inst).back(), "StackEditor " + li1 + " " + out + " KZCELL1 1");

    std::filesystem::remove(inst.host(kSchedulesDraw) + "/WEEK1.LI1");
    host.grid().select(2, kColName);
    d->OnCommand(kCmdEditUnloadingLayout);
    waitForTheProgram(*d);
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_EQ(sink.records()[0].message.text.substr(0, 51),
              "Since no .LI1 file found for this nest, single shee");
    EXPECT_EQ(sink.records()[0].message.icon, notice::Icon::Information);
    EXPECT_EQ(testsupport::stubLines(inst).back(),
              "StackEditor " + out + "\\W2.SY2 " + out + " KZCELL1 1");

    // An unreadable tool file: the message, and no start with undefined arguments.
    sink.clear();
    inst.writeFile(out + "\\W2.GMT", "short");
    const std::size_t started = testsupport::stubLines(inst).size();
    d->OnCommand(kCmdEditUnloadingLayout);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Fail to read sheet GMT file:" + out + "\\W2.GMT"});
    EXPECT_FALSE(d->Busy());
    EXPECT_EQ(testsupport::stubLines(inst).size(), started);
}

// The note: written in the user's editor (a read-only one with a warning first), deleted after
// the question.
TEST_F(ScheduleProgramsTest, TheScheduleNote) {
    testsupport::linkStub(inst, "editor", {testsupport::StubAnswer(0)}, "C:\\TOOLS");
    inst.setUser("Option", "Editor", inst.host("C:\\TOOLS") + "/editor");
    const std::string note = std::string(kSchedulesDraw) + "\\WEEK1.TXT";
    d->OnCommand(kCmdWriteNote);
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(testsupport::stubLines(inst).back(),
              "editor " + inst.host(kSchedulesDraw) + "/WEEK1.TXT");

    inst.writeFile(note, "cut on Monday\r\n");
    readOnly(note);
    d->OnCommand(kCmdWriteNote);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"The existing file is a read-only file.\nYou cannot edit "
                                       "the contents and save\n" +
                                       note});
    EXPECT_EQ(testsupport::stubLines(inst).size(), 2u);
    readOnly(note, false);

    sink.clear();
    sink.script(notice::kIdNo);
    d->OnCommand(kCmdDeleteNote);
    EXPECT_TRUE(inst.fileExists(note));
    sink.script(notice::kIdYes);
    d->OnCommand(kCmdDeleteNote);
    EXPECT_FALSE(inst.fileExists(note));
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Are you sure you want to delete?",
                                                      "Are you sure you want to delete?"}));
}

// The server commands collect the patterns' programs and reach their dialog, which is not here.
TEST_F(ScheduleProgramsTest, TheServerCommandsUpToTheirDialog) {
    d->OnCommand(kCmdServerScheduleSave);
    EXPECT_TRUE(host.saw("server save 1 WEEK1 " + out + "\\W1.GCD " + out + "\\W2.GCD"));
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"STORDEX Schedule Save is not available here."});

    // A pattern without its program: the message, no dialog.
    std::filesystem::remove(inst.host(out) + "/W2.GCD");
    sink.clear();
    host.trace.clear();
    d->OnCommand(kCmdServerScheduleSave);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"G-code file (GCD or LCD) and/or setup file "
                                                     "(GMTor LMT) doesn't exist."});
    EXPECT_TRUE(host.linesOf("server save").empty());

    d->OnModeChange("STORAGE");
    host.grid().setRowSelected(1, false);
    sink.clear();
    d->OnCommand(kCmdServerSave);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Please select a NC pattern to save"});
    inst.writeFile(out + "\\W1.LCD", "%\r\n");
    inst.writeFile(out + "\\W1.LMT", toolFileBytes("W1", ' '));
    std::filesystem::remove(inst.host(out) + "/W1.GCD");
    host.grid().select(1, kColName);
    sink.clear();
    d->OnCommand(kCmdServerSave);
    EXPECT_TRUE(host.saw("server save 1 - " + out + "\\W1.LCD"));
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"STORDEX Save is not available here."});
}

} // namespace
