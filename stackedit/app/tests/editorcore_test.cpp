// The unloading data editor without its window: the start, the profile, the checks of the edit
// command, the layout editor's round trip and the sheet program list.
#include "stackedit/app/tests/editorfixture.h"

#include "stackedit/app/editorstrings.h"
#include "testsupport/fixtures/unloadingfiles.h"

#include "platform/nstsettings/nstsettings.h"

#include <functional>

namespace stackedittest {
namespace {

using stackedit::EditorArguments;
using stackedit::LoadEditorString;

// Drives StackEditorCore without a window: TraceHost notes what the core asks of its host, the
// recording sink keeps its messages, and the tests read the core's public fields directly. The
// start tests build their own cores, because each case needs a fresh Initialise, while the edit
// and list groups start the fixture's core in SetUp. The edit tests fill and select the list, let
// a stub run under the layout editor's name and poll it to its end before they look at the files.
// Profile values stay stored between cores of one test, which the start tests rely on.
class StackEditorStart : public EditorFixture {};

// A start with arguments differs from one by hand through the given flag, not through filled
// fields; a default EditorArguments stands for the start by hand. The program folder is the one
// writeSy2 writes to.
EditorArguments fourArguments(const std::string& file, const std::string& kzp, int inch = 0) {
    EditorArguments a;
    a.given = true;
    a.initialFile = file;
    a.programFolder = "C:\\KTV9R\\OUT";
    a.kzpName = kzp;
    a.inch = inch;
    return a;
}

TEST_F(StackEditorStart, TheCellIsTheNamedKzpOrTheFirstAndItsMachineGivesTheUnit) {
    // The two cells have opposite units, and A2 sorts before the fixture's M1. A fall back to the
    // first cell therefore shows twice: in the name A2 and as inch 1 from ENGL, where M1 with METR
    // gives 0.
    inst.writeFile("C:\\KTV9R\\PERM\\A2.KZP", "");
    writePar("A2", "ENGL");
    struct Case {
        const char* name;
        bool arguments;
        std::string kzp;
        bool starts;
        std::string cell;
        int inch;
    };
    // The first row passes "m1" and expects "M1": the name is matched without regard to case and
    // then taken in the spelling of the .KZP file.
    const Case cases[] = {{"named, in another case", true, "m1", true, "M1", 0},
                          {"named by the profile", false, "M1", true, "M1", 0},
                          {"unknown, by hand: the first cell", false, "Z9", true, "A2", 1},
                          {"unknown, with arguments: the end", true, "Z9", false, "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        stackedit::StackEditorCore editor(host);
        // The name goes into the profile in each case and must be there before Initialise, which
        // reads it. Writing it anew also replaces the value the previous case left.
        nstsettings::writeProfileString("StackEditor", "Settings", "KZP name", c.kzp);
        EditorArguments a = c.arguments ? fourArguments("", c.kzp) : EditorArguments();
        EXPECT_EQ(editor.Initialise(a), c.starts);
        if (!c.starts) {
            EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                        "KZ parameter (KZP file) for this nesting machine is "
                                        "missing. Make sure to have KZP file for Z9"}));
            // A refused start leaves no cell to check, so the cell and inch values of such a row
            // are not used.
            continue;
        }
        // By hand, an unknown cell is replaced by the first one without a message; only the start
        // with arguments reports it and ends.
        EXPECT_TRUE(sink.texts().empty());
        EXPECT_EQ(editor.kzpNames, (std::vector<std::string>{"A2", "M1"}));
        EXPECT_EQ(editor.kzpName, c.cell);
        EXPECT_EQ(editor.inch, c.inch);
        EXPECT_EQ(editor.machineFolder, "C:\\KTV9R\\PERM");
    }
}

TEST_F(StackEditorStart, ALaserRootOrNoRootEndsTheProgram) {
    struct Case {
        const char* root;
        const char* message;
    };
    const Case cases[] = {
        {"C:\\KTV9R\\LASER", "The system detected ORVANE is currently in LASER mode.\nPlease "
                             "change the mode to PUNCH before running StackEditor."},
        {"", "StackEditor - Cannot load ORVANE from registry"}};
    for (const Case& c : cases) {
        sink.clear();
        // The root is set in both the machine and the user settings, so that the installation's
        // own root cannot be picked up from one of them when the other is changed.
        inst.setMachine("File Path", "KTV9R", c.root);
        inst.setUser("File Path", "KTV9R", c.root);
        stackedit::StackEditorCore editor(host);
        EXPECT_FALSE(editor.Initialise({}));
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
    }
}

TEST_F(StackEditorStart, TheProfileIsReadAsTheStartAllowsAndWrittenWhole) {
    // The stored values differ from what a start with arguments sets itself, for example SYX
    // against SY2 and type 1 against 0. That lets the second core below show which of them it
    // passed over.
    const std::vector<std::pair<std::string, std::string>> stored = {
        {"KZP name", "M1"},      {"SY2 folder", "C:\\JOBS"}, {"Inch mode", "0"},
        {"SY2 type", "1"},       {"SY2 ext", "SYX"},         {"LI1 ext", "LIX"},
        {"LI1 folder", "C:\\S"}, {"Do not show other", "1"}, {"By schedule", "1"}};
    for (const auto& [name, value] : stored)
        nstsettings::writeProfileString("StackEditor", "Settings", name, value);

    stackedit::StackEditorCore byHand(host);
    ASSERT_TRUE(byHand.Initialise({}));
    EXPECT_EQ(byHand.programFolder, "C:\\JOBS");
    EXPECT_EQ(byHand.sy2Type, 1);
    EXPECT_EQ(byHand.sy2Ext, "SYX");
    EXPECT_EQ(byHand.li1Folder, "C:\\S");
    EXPECT_EQ(byHand.hideOther, 1);
    EXPECT_EQ(byHand.bySchedule, 1);

    // With arguments only the last three come from the profile.
    const std::string sy2 = writeSy2("P1.SY2");
    // The same profile is still stored here, so the differences from byHand come from the
    // arguments alone. The inch argument of 1 does not last either: M1's .PAR says METR, and Inch
    // mode is written as 0 below.
    stackedit::StackEditorCore started(host);
    ASSERT_TRUE(started.Initialise(fourArguments(sy2, "M1", 1)));
    EXPECT_EQ(started.sy2Type, 0);
    EXPECT_EQ(started.sy2Ext, "SY2");
    EXPECT_EQ(started.li1Ext, "LI1");
    EXPECT_EQ(started.li1Folder, "C:\\S");
    EXPECT_EQ(started.hideOther, 1);
    // The initial SY2 file is listed and selected; its folder is the program folder.
    EXPECT_EQ(started.entries, std::vector<std::string>{sy2});
    // The selected vector runs parallel to entries, one flag for each path at the same index.
    EXPECT_EQ(started.selected, std::vector<char>{1});
    EXPECT_EQ(started.programFolder, "C:\\KTV9R\\OUT");

    started.sy2Type = 1;
    started.WriteProfile();
    // SY2 folder, SY2 ext and LI1 ext prove that the core's own fields were written: before
    // WriteProfile the store held C:\JOBS, SYX and LIX.
    const std::vector<std::pair<std::string, std::string>> written = {
        {"KZP name", "M1"},          {"SY2 folder", "C:\\KTV9R\\OUT"}, {"Inch mode", "0"},
        {"SY2 type", "1"},           {"SY2 ext", "SY2"},               {"LI1 ext", "LI1"},
        {"LI1 folder", "C:\\S"},     {"Do not show other", "1"},       {"By schedule", "1"}};
    // The default "?" equals none of the expected values, so a key that was not written fails the
    // comparison.
    for (const auto& [name, value] : written)
        EXPECT_EQ(nstsettings::getProfileString("StackEditor", "Settings", name, "?"), value)
            << name;
}

class StackEditorEdit : public EditorFixture {
  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // The fixture's files must be in place first, because Initialise looks for M1.KZP and
        // reads the unit from M1.PAR.
        ASSERT_TRUE(start());
        core.inch = 0;
    }
    // Replaces the whole selection. The indexes are not checked, so the entries must have been
    // added before; an empty list of indexes just clears the flags.
    void select(const std::vector<int>& indexes) {
        std::fill(core.selected.begin(), core.selected.end(), 0);
        for (int i : indexes)
            core.selected[i] = 1;
    }
};

TEST_F(StackEditorEdit, TheChecksStopTheCommandWithTheirTexts) {
    const std::string a = writeSy2("A.SY2"), b = writeSy2("B.SY2");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int message;
        std::vector<std::string> trace;
    };
    // The cases build on one another and must keep this order. Each arrange repairs what stopped
    // the case before and sets up the next obstacle, so the rows also follow the order of the
    // checks: list, selection, machine unit, program unit, cell file.
    const std::vector<Case> cases = {
        {"an empty list", [] {}, stackedit::kIdsListEmpty, {"focus list"}},
        {"none selected",
         [&] {
             core.AddPath(a);
             core.AddPath(b);
             select({});
         },
         stackedit::kIdsNoneSelected,
         {"focus list"}},
        {"two selected", [&] { select({0, 1}); }, stackedit::kIdsMultipleSelected, {"focus list"}},
        {"a machine in inch with mm chosen",
         [&] {
             select({0});
             writePar("M1", "ENGL");
         },
         stackedit::kIdsMachineUnitConflict,
         {}},
        {"a sheet program in inch",
         [&] {
             // Puts the machine back to mm, so that its check passes and the one on the sheet
             // program is reached. That program is found in the program folder under the SY2
             // file's base name: A.SY2 leads to A.GMT.
             writePar("M1", "METR");
             core.programFolder = "C:\\KTV9R\\OUT";
             writeGmt("C:\\KTV9R\\OUT\\A.GMT", "ENGL");
         },
         stackedit::kIdsProgramUnitConflict,
         {}},
        {"a missing cell file",
         [&] {
             // With the .GMT in mm as well, both unit checks pass and only the removed cell file
             // is left to stop the command. The focus then goes to the cell combo instead of the
             // list.
             writeGmt("C:\\KTV9R\\OUT\\A.GMT", "METR");
             ASSERT_TRUE(winpath::removeFile("C:\\KTV9R\\PERM\\M1.KZP"));
         },
         stackedit::kIdsKzpNotReadable,
         {"focus combo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        host.trace.clear();
        c.arrange();
        EXPECT_FALSE(core.EditUnloadingLayout());
        // Exactly one message: the first check that fails ends the command, and later ones add
        // nothing.
        ASSERT_EQ(sink.records().size(), 1u);
        EXPECT_EQ(sink.records()[0].message.text, LoadEditorString(c.message));
        EXPECT_EQ(sink.records()[0].message.caption, "StackEditor");
        EXPECT_EQ(sink.records()[0].message.icon, notice::Icon::Warning);
        EXPECT_EQ(host.trace, c.trace);
    }
    // The layout editor was not started in any case, so the checks come before the launch.
    EXPECT_TRUE(testsupport::stubCalls(inst).empty());
}

TEST_F(StackEditorEdit, TheLayoutEditorRunsAndItsSavedSpotsAreWrittenBack) {
    const std::string sy2 = writeSy2("P1.SY2", 500, 400);
    const std::string original = inst.readFile(sy2);
    core.AddPath(sy2);
    select({0});
    // A sheet program without a .GMT is converted without a unit check.
    ProgramFolder folder(inst.folder("FMS_BIN"));
    // The name and the path follow the fixture's single part, PLATE at 90.0 degrees. The new spot
    // differs from the 500, 400 in the SY2 file, so a write shows in the text.
    fixtures::RvaneLayoutLine moved;
    moved.name = "PLATE (90)";
    moved.path = inst.folder("FMS_TEMP") + "~STACKCONV001-90";
    moved.x = 1234.5;
    moved.y = 678.25;
    // Both runs below are given the same saved spots, which leaves the exit code as the only thing
    // that can decide whether they are used.
    testsupport::setStubFiles(
        inst, "TrayRizero",
        {{inst.folder("FMS_DATA") + "RVANE_LAYOUT_SY2.DAT", fixtures::rvaneLayoutText({moved})}});

    struct Case {
        const char* name;
        int exitCode;
        bool written;
    };
    // Exit code 0 leaves the SY2 file as it was, 1 takes the spots over. The unsaved run must come
    // first, because it compares with the original text, which the saved run changes.
    const Case cases[] = {{"closed without saving", 0, false}, {"saved", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.trace.clear();
        testsupport::linkStub(inst, "TrayRizero", {testsupport::StubAnswer(c.exitCode, 300)});
        // True means started, not finished: the call returns with the controls disabled and the
        // poll timer running. The rest happens in OnPollTimer once the process has ended.
        ASSERT_TRUE(core.EditUnloadingLayout());
        EXPECT_EQ(host.trace, (std::vector<std::string>{"enable 0", "timer 100"}));
        // While it runs every command only beeps.
        EXPECT_FALSE(core.EditUnloadingLayout());
        EXPECT_TRUE(core.RefuseWhileRunning());
        EXPECT_EQ(host.trace.back(), "beep");
        host.trace.clear();
        waitForEditor();
        EXPECT_EQ(host.trace, (std::vector<std::string>{"kill timer", "enable 1"}));
        EXPECT_TRUE(sink.texts().empty());
        const std::string now = inst.readFile(sy2);
        if (c.written) {
            // Coordinates are written with three decimals, so 1234.5 becomes 1234.500 and 678.25
            // becomes 678.250.
            EXPECT_NE(now.find("AX=1234.500\r\nAY=678.250\r\n"), std::string::npos);
        } else {
            EXPECT_EQ(now, original);
        }
    }
    // One line for each of the two cases: the second EditUnloadingLayout call in each was refused
    // before it started a process.
    EXPECT_EQ(testsupport::stubLines(inst),
              (std::vector<std::string>{"TrayRizero 1 0 1 C:\\KTV9R\\PERM\\M1.KZP /SY2EDIT",
                                        "TrayRizero 1 0 1 C:\\KTV9R\\PERM\\M1.KZP /SY2EDIT"}));
}

TEST_F(StackEditorEdit, InchAndACorvelMachineChangeTheLayoutEditorsArguments) {
    // The machine's ENGL and the core's inch 1 go together; an inch machine with mm chosen is
    // refused as a unit conflict. CRV2510 is the model named in the fixture's Corvel_list.dat.
    writePar("M1", "ENGL", "CRV2510");
    core.inch = 1;
    core.AddPath(writeSy2("P1.SY2"));
    select({0});
    ProgramFolder folder(inst.folder("FMS_BIN"));
    testsupport::linkStub(inst, "TrayRizero", {testsupport::StubAnswer(0, 0)});
    ASSERT_TRUE(core.EditUnloadingLayout());
    waitForEditor();
    // In the mm runs with the XJ1000 machine the numbers are 1 0 1; here the first two become 0
    // and 3.
    EXPECT_EQ(testsupport::stubLines(inst),
              std::vector<std::string>{"TrayRizero 0 3 1 C:\\KTV9R\\PERM\\M1.KZP /SY2EDIT"});
}

TEST_F(StackEditorEdit, TheOtherStacksAreTheOtherListedFilesOrNone) {
    const std::string a = writeSy2("A.SY2", 100, 100), b = writeSy2("B.SY2", 200, 200);
    core.AddPath(a);
    core.AddPath(b);
    select({0});
    // The current folder belongs to the whole process, so this object puts the old one back when
    // the test ends.
    ProgramFolder folder(inst.folder("FMS_BIN"));
    testsupport::linkStub(inst, "TrayRizero", {testsupport::StubAnswer(0, 0)});
    const std::string list = inst.folder("FMS_TEMP") + "STACKCONV_OtherSY2List.dat";
    const std::string rects = inst.folder("FMS_TEMP") + "STACKCONV_OtherStackRect.dat";

    ASSERT_TRUE(core.EditUnloadingLayout());
    waitForEditor();
    // The file starts with a five-digit count, followed by one path on each line. The selected
    // A.SY2 is left out of it, and the rectangle below begins with B's AX and AY of 200.
    EXPECT_EQ(inst.readFile(list), "00001\r\n" + b + "\r\n");
    EXPECT_EQ(inst.readFile(rects), "00001\r\n200.000,200.000,100.000,80.000\r\n");

    // A list of only the selected file: no other file, and the rectangles go.
    core.DeleteAll();
    core.AddPath(a);
    select({0});
    ASSERT_TRUE(core.EditUnloadingLayout());
    waitForEditor();
    // With no other file the two outputs differ: the list is still written, with a count of 0,
    // while the rectangle file is removed.
    EXPECT_EQ(inst.readFile(list), "00000\r\n");
    EXPECT_FALSE(inst.fileExists(rects));

    // "Don't show other stacks" deletes them as well.
    core.AddPath(b);
    select({0});
    // The previous run already removed this file. Planting it again shows that hideOther deletes
    // an old one and does not merely skip writing, although B is listed again.
    inst.writeFile(rects, "00000\r\n");
    core.hideOther = 1;
    ASSERT_TRUE(core.EditUnloadingLayout());
    waitForEditor();
    EXPECT_FALSE(inst.fileExists(rects));
}

class StackEditorList : public EditorFixture {
  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_TRUE(start());
    }
    // An external schedule line naming a sheet program in columns 81 to 112.
    static std::string scheduleLine(const std::string& name) {
        // The name starts at index 80 and is padded to index 111, which makes 32 characters;
        // resize would cut a longer one. The text after it checks that the reader stops at column
        // 112.
        std::string line(80, 'x');
        line += name;
        line.resize(112, ' ');
        return line + "  more\r\n";
    }
};

TEST_F(StackEditorList, AChosenFileIsListedOnceWhateverItsCase) {
    const std::string a = writeSy2("A.SY2");
    // One file in three spellings over two calls. The first spelling stays, and the later ones
    // neither add an entry nor clear its selection.
    core.AddSy2Files({a, "C:\\KTV9R\\OUT\\a.sy2"});
    core.AddSy2Files({"c:\\ktv9r\\out\\A.SY2"});
    EXPECT_EQ(core.entries, std::vector<std::string>{a});
    EXPECT_EQ(core.selected, std::vector<char>{1});
    EXPECT_EQ(core.programFolder, "C:\\KTV9R\\OUT");
    EXPECT_EQ(core.sy2Ext, "SY2");
    // The focus request comes once for each call, not once for each file.
    EXPECT_EQ(host.trace, (std::vector<std::string>{"focus list", "focus list"}));
    // Sorted without regard to case.
    core.AddSy2Files({"C:\\KTV9R\\OUT\\b.SY2", "C:\\KTV9R\\OUT\\0.SY2"});
    EXPECT_EQ(core.entries, (std::vector<std::string>{"C:\\KTV9R\\OUT\\0.SY2", a,
                                                      "C:\\KTV9R\\OUT\\b.SY2"}));
}

TEST_F(StackEditorList, AScheduleAddsItsProgramsUpToAMissingOne) {
    writeSy2("P1.SY2");
    writeSy2("P2.SY2");
    core.programFolder = "C:\\KTV9R\\OUT";
    struct Case {
        const char* name;
        std::string file;
        std::string text;
        int answer;
        size_t listed;
        std::vector<std::string> messages;
    };
    const std::string missing = LoadEditorString(stackedit::kIdsSy2Missing);
    auto missingText = [&](const std::string& path) {
        // Drops the last two characters of the text, the place for the path, and appends the path.
        // This holds only while the text ends with that placeholder.
        return missing.substr(0, missing.size() - 2) + path;
    };
    // P1 and P2 exist. The first file skips its short line silently, stops at P3 and keeps the two
    // programs already added, although the answer is 0. A failing JOB.LIN gets a second message
    // that JOB.LI1 does not. The name ..\OUT\P1 is refused for its form, even though the path
    // would lead to the existing P1.SY2. In the last file, p1 in lower case still finds P1.SY2.
    const std::vector<Case> cases = {
        {"a missing third program", "C:\\KTV9R\\SCHED\\JOB.LI1",
         scheduleLine("P1") + "short line\r\n" + scheduleLine("P2") + scheduleLine("P3"), 0, 2,
         {missingText("C:\\KTV9R\\OUT\\P3.SY2")}},
        {"a failing file not named .LI1", "C:\\KTV9R\\SCHED\\JOB.LIN", scheduleLine("P9"), 0, 0,
         {missingText("C:\\KTV9R\\OUT\\P9.SY2"),
          stackedit::FormatEditorString(stackedit::kIdsScheduleUnreadable,
                                        "C:\\KTV9R\\SCHED\\JOB.LIN")}},
        {"a name that leaves the program folder", "C:\\KTV9R\\SCHED\\UP.LI1",
         scheduleLine("..\\OUT\\P1"), 0, 0, {missingText("C:\\KTV9R\\OUT\\..\\OUT\\P1.SY2")}},
        {"every line taken", "C:\\KTV9R\\SCHED\\OK.LI1",
         scheduleLine("P2") + scheduleLine("p1"), 1, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        core.DeleteAll();
        inst.writeFile(c.file, c.text);
        EXPECT_EQ(core.ReadExternalSchedule(c.file), c.answer);
        EXPECT_EQ(core.entries.size(), c.listed);
        EXPECT_EQ(sink.texts(), c.messages);
        // The schedule's folder is remembered even when a missing program ends the reading, as the
        // first case shows.
        if (c.listed > 0) {
            EXPECT_EQ(core.li1Folder, "C:\\KTV9R\\SCHED");
        }
    }
}

TEST_F(StackEditorList, SchedulesNeedTheProgramFolder) {
    core.programFolder.clear();
    // JOB.LI1 does not exist in this test, yet the only message is about the program folder, so
    // that check comes before the file is opened.
    core.ReadSchedules({"C:\\KTV9R\\SCHED\\JOB.LI1"});
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{LoadEditorString(stackedit::kIdsProgramFolderEmpty)});
    EXPECT_EQ(sink.records()[0].message.icon, notice::Icon::Information);
}

TEST_F(StackEditorList, DeletingSelectsTheEntryAtTheCaretOrTheNewLast) {
    struct Case {
        const char* name;
        std::vector<int> selectedEntries;
        int caret;
        std::vector<std::string> left;
        std::vector<char> selected;
    };
    // The caret picks the new selection after the entries have moved up. With C and D gone, caret
    // 3 lies past the end and the last entry, B at index 1, is taken. With B gone, caret 1 now
    // points at C. An emptied list selects nothing.
    const Case cases[] = {
        {"the last two", {2, 3}, 3, {"A", "B"}, {0, 1}},
        {"one in the middle", {1}, 1, {"A", "C", "D"}, {0, 1, 0}},
        {"all of them", {0, 1, 2, 3}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core.DeleteAll();
        // Added in reverse, because AddPath sorts: index 0 is A and index 3 is D. It leaves the
        // new entries unselected, otherwise DeleteSelected would remove more than the case asks
        // for.
        for (const char* p : {"D", "C", "B", "A"})
            core.AddPath(p);
        for (int i : c.selectedEntries)
            core.selected[i] = 1;
        core.caret = c.caret;
        core.DeleteSelected();
        EXPECT_EQ(core.entries, c.left);
        EXPECT_EQ(core.selected, c.selected);
    }
}

} // namespace
} // namespace stackedittest
