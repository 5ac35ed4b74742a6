// The parts-entry view's commands on the list as a whole, the machine's tools and the nesting
// configuration, run through the main frame of the Nesting program on a copy of the sample
// installation: the parts-entry file chooser and the Select Directory dialog scripted, the
// tool-change component replaced by recording sources.
#include "workbench/app/entrydialogs.h"
#include "workbench/app/filechoosers.h"
#include "workbench/app/tests/shellfixture.h"

#include "workbench/entry/entrycommands.h"
#include "workbench/entry/entryedit.h"
#include "workbench/entry/folderlist.h"
#include "workbench/entry/mrpfile.h"
#include "workbench/entry/viewcommands.h"
#include "workbench/results/unloadinglayout.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "datalib/nsmachine.h"
#include "outside/kwbtoolchange/kwbtoolchange.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/uitest.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/machinefiles.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using namespace workbench;

// What the tool-change component was called with.
struct ComponentCall {
    int calls = 0;
    int tools = 0; // used tools before the empty entry
    bool endsEmpty = false;
    int kalder = -1;
    std::string version;
    std::string spToolPath;
    std::string file;
    int answer = 0;
};
// One record shared by both recorders and the tests. It outlives a test, being a function static,
// so SetUp assigns a fresh ComponentCall before each test and a test that loops resets it itself.
ComponentCall& componentCall() {
    static ComponentCall call;
    return call;
}

// Serves as the source for both tool change and tool priority, so a test tells the two commands
// apart by the command it dispatched, not by the record. The return value is the `answer` a test
// put in the record beforehand. A reset of the record therefore has to come before setting the
// answer, or the answer is lost.
int recordToolChange(void*, int, _tools*, int kalder, int, const char* file, const _machine*,
                     const char* spToolPath) {
    ComponentCall& c = componentCall();
    ++c.calls;
    c.kalder = kalder;
    // A null file is recorded as "<null>" so that it stays distinct from an empty name. A
    // std::string could not be assigned from a null pointer in any case.
    c.file = file ? file : "<null>";
    c.spToolPath = spToolPath;
    return c.answer;
}

// Counts the tools by walking the table to the first entry whose tool_no is 0, then checks that
// this entry is blank throughout. With tools 1, 2, 3 and a zeroed fourth entry, `tools` becomes 3
// and `endsEmpty` true.
int recordUsedTool(void*, int, const _tools* tools, int kalder, const char* version,
                   const char* spToolPath) {
    ComponentCall& c = componentCall();
    ++c.calls;
    _tools empty{};
    // The comparison below is bytewise, so padding between fields counts as well.
    // Value-initialising the struct is not relied on for those bytes; memset sets every one of
    // them to zero.
    std::memset(static_cast<void*>(&empty), 0, sizeof empty);
    int n = 0;
    while (n < kNsToolTableSize && tools[n].tool_no != 0)
        ++n;
    c.tools = n;
    c.endsEmpty = std::memcmp(&tools[n], &empty, sizeof empty) == 0;
    c.kalder = kalder;
    c.version = version;
    c.spToolPath = spToolPath;
    return 0;
}

// Adds to the shell fixture the recorder reset, the job files in C:\JOBS and the path of NST.PR,
// whose content the tests use as evidence that a command stored the machine's configuration.
class ViewCommandsTest : public shelltest::ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        componentCall() = ComponentCall{};
    }
    void TearDown() override {
        // The sources are process-wide settings, so a recorder left installed would answer the
        // commands of a later test. Null puts back the "is not available here" behaviour.
        SetKWBToolChangeSource(nullptr);
        SetKWBToolPrioritySource(nullptr);
        SetKWBUsedToolSource(nullptr);
        ShellFixture::TearDown();
    }
    std::string inp() { return inst->folder("FMS_INP") + "\\"; }
    // The sample job's parts-entry file with every line's machine field set to `machine`.
    void writeJobFor(const std::string& name, const std::string& machine) {
        std::istringstream in(inst->readFile(inp() + "JOB1.mrp"));
        std::string line, out;
        // The first line is a heading and is copied unchanged; the machine field is replaced from
        // the second line on.
        bool head = true;
        while (std::getline(in, line)) {
            if (!head) {
                std::vector<std::string> fields;
                std::string field;
                std::istringstream split(line);
                // Splitting on commas drops an empty last field: "a,b," gives two fields, not
                // three. Empty fields in the middle are kept, so the position of the machine field
                // does not shift.
                while (std::getline(split, field, ','))
                    fields.push_back(field);
                // A fatal assertion leaves only this helper, not the test that called it, and no
                // file is written then. It also requires the helper to return void.
                ASSERT_GT(fields.size(), 7u);
                // Counting from 0, a line whose second field is PLATE-A reads PLATE-A, 40, 0, YES,
                // SPCC, 1.600, M1 in fields 1 to 7, which puts the machine at index 7.
                fields[7] = machine;
                line.clear();
                for (std::size_t i = 0; i < fields.size(); ++i)
                    line += (i ? "," : "") + fields[i];
            }
            head = false;
            out += line + "\n";
        }
        inst->writeFile("C:\\JOBS\\" + name, out);
    }
    // The chooser answered with a file of C:\JOBS.
    void chooseJob(uitest::Driver& driver, const std::string& name) {
        chooseFile(driver, "C:\\JOBS", name);
    }
    std::string nstPr() { return inst->folder("FMS_DATA") + "NST.PR"; }
};

// Loads the same job twice, first for the current machine and then for another. Both loads append
// to the list, so its length goes from `before` to twice and then three times that number, and the
// cursor lands on the first appended line each time.
TEST_F(ViewCommandsTest, LoadingTwoFilesAsksOnceForTheOtherMachine) {
    open();
    winpath::makeFolder("C:\\JOBS");
    // The name is in lower case although the current machine is M1. The first load must raise no
    // question, which shows that the machine names are compared without regard to case.
    writeJobFor("first.mrp", "m1");
    writeJobFor("second.mrp", "M2");
    // M2 gets a machine file with four tools of its own, so that the current machine can be
    // changed to it during the second load.
    fixtures::MachineDesc m2;
    m2.name = "M2";
    m2.tools = fixtures::numberedTools(4);
    fixtures::writePar(*inst, m2);
    const int before = RegularParts().count;
    ASSERT_GT(before, 0);
    // An edit step that the load clears.
    frame->view().EditEntryCell(1, kColQuantity, "7");
    ASSERT_TRUE(CanUndo());

    uitest::Driver driver;
    // The chooser's answer is queued before the command is dispatched, because dispatchCommand
    // returns only after the dialog has closed. No pending step afterwards proves that the dialog
    // did open.
    chooseJob(driver, "first.mrp");
    frame->dispatchCommand(32786);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_TRUE(sink.texts().empty()) << sink.texts().front();
    EXPECT_EQ(RegularParts().count, 2 * before);
    // Grid rows count from 1 below the heading and list indexes from 0. If the list held 5 lines,
    // the first appended one has index 5 and stands in row 6.
    EXPECT_EQ(frame->view().grid().row(), before + 1);
    EXPECT_FALSE(CanUndo());

    // Emptied so that any content found later was written by the machine change. The size check
    // below asks for more than the head, meaning that the data after it was stored too.
    inst->writeFile(nstPr(), "");
    sink.script(notice::kIdYes);
    // M2 has no stored configuration yet: the current one is copied to it.
    sink.script(notice::kIdYes);
    chooseJob(driver, "second.mrp");
    frame->dispatchCommand(32786);
    EXPECT_EQ(driver.pending(), 0u);
    ASSERT_FALSE(sink.texts().empty());
    EXPECT_EQ(sink.texts().front(), "Do you want to change current machine ?\nM1 --> M2");
    // Two answers were scripted. None left over shows that the second question was asked as well,
    // although only the text of the first is compared.
    EXPECT_EQ(sink.unusedAnswers(), 0u);
    EXPECT_EQ(NsCurMachineName(), "M2");
    EXPECT_EQ(frame->view().item(kIdcMachineName).text(), "M2");
    EXPECT_GT(inst->readFile(nstPr()).size(), sizeof(NsNstPrHead));
    EXPECT_EQ(RegularParts().count, 3 * before);
    EXPECT_EQ(frame->view().grid().row(), 2 * before + 1);
    EXPECT_EQ(frame->view().grid().text(2 * before + 1, kColMachine), "M2");
}

// A parts-entry file loaded with its archived unloading layout gets the layout's bins, as the
// program's run control applies it: one spot bin 1, several 99, none 0.
TEST_F(ViewCommandsTest, LoadingWithTheArchivedLayoutAppliesItsBins) {
    open();
    winpath::makeFolder("C:\\JOBS");
    writeJobFor("kz.mrp", "M1");
    const int before = RegularParts().count;
    ASSERT_GT(before, 0);
    // A bin set by hand on a line the layout does not mention. It must read 0 afterwards, which
    // shows that applying the layout resets the whole list and not just the loaded lines.
    RegularParts()[0].record.bin = 3;
    // The layout refers to lines by their number in the joined list, counted from 1. With 5 lines
    // before the load, `a` is 6 and `b` is 7, which are the indexes 5 and 6 checked at the end.
    const std::string a = std::to_string(before + 1), b = std::to_string(before + 2);
    // The leading 3 is followed by three spots: line `a` has one and line `b` has two. The bin
    // numbers 4, 5 and 6 in the spots are not what the parts receive; the number of spots decides
    // between 1 and 99.
    const std::string layout = "3\n" + a + ",PLATE-A,C:~SYS\\~N007,0,1,10,20,4,30,40,0\n" + b +
                               ",PANEL-B,C:~SYS\\~N008,0,1,10,20,5,30,40,0\n" + b +
                               ",PANEL-B,C:~SYS\\~N008,0,1,50,20,6,30,40,0\n";
    // What the chooser does when the archive is read: its files in place, both flags set.
    const int loaded = LoadMrpCommand(frame->view(), [&] {
        ClearFolderList();
        AddFolderListItem("C:\\JOBS\\kz.mrp");
        inst->writeFile(RvaneLayoutPath(), layout);
        frame->view().modes().layoutDefined = frame->view().modes().layoutFromArchive = true;
        return 1;
    });
    ASSERT_EQ(loaded, 1);
    EXPECT_TRUE(sink.texts().empty()) << sink.texts().front();
    ASSERT_EQ(RegularParts().count, 2 * before);
    EXPECT_EQ(RegularParts()[0].record.bin, 0);
    EXPECT_EQ(RegularParts()[before].record.bin, 1);
    EXPECT_EQ(RegularParts()[before + 1].record.bin, 99);
    EXPECT_EQ(RegularParts()[before + 2].record.bin, 0);
}

// Save writes a parts-entry file the window read only while the file holds what the window read:
// a run of another installation may have kept its nested quantities in it meanwhile, in place or
// by renaming its new file over it. A file removed meanwhile is written, and so is, again, a file
// the window saved.
TEST_F(ViewCommandsTest, SaveWritesOnlyIntoTheFileAsTheWindowReadIt) {
    open();
    winpath::makeFolder("C:\\JOBS");
    const std::string path = "C:\\JOBS\\job.mrp";
    // Starts at the second field of the job's line, so it is searched for inside the text and not
    // at a line start. `kept` differs only in the ninth of these fields, where 0 becomes 40.
    const std::string line = "PLATE-A,40,0,YES,SPCC,1.600,M1,0,0,";
    const std::string kept = "PLATE-A,40,0,YES,SPCC,1.600,M1,0,40,";
    // Returns a new chooser callback per call, used for loading and saving alike. It captures
    // `path` by reference, so it must not outlive this test.
    auto choose = [&] {
        return [&] {
            ClearFolderList();
            AddFolderListItem(path);
            return 1;
        };
    };
    auto keptIn = [&](const std::string& text) {
        std::string bytes = text;
        // If the line were not found, replace would throw for a position past the end. The
        // assertion in the loop checks for it before a change is applied.
        return bytes.replace(bytes.find(line), line.size(), kept);
    };
    struct Case {
        const char* what;
        // Gets the file's path on the host and its bytes as they were at the load, and plays the
        // part of the other installation between load and save.
        std::function<void(const std::string& host, const std::string& bytes)> change;
        std::string message; // empty: the window's list is written
    } cases[] = {
        {"nothing changed", [](const std::string&, const std::string&) {}, ""},
        {"a run's counts kept in place",
         [&](const std::string& host, const std::string& bytes) {
             // The stream is a temporary, so the file is flushed and closed at the end of the
             // statement, before the save looks at it. Opening it truncates the existing file and
             // keeps its identity, which makes this the "changed" case.
             std::ofstream(host, std::ios::binary) << keptIn(bytes);
         },
         "The job file C:\\JOBS\\job.mrp was changed since this window read or saved it (a "
         "nesting run may have kept its nested quantities in it): it is not written over. Load it "
         "again to save into it."},
        {"a run's counts kept by a new file renamed over it",
         [&](const std::string& host, const std::string& bytes) {
             // Closed at the end of this statement, so the rename below moves a complete file. The
             // rename puts a different file under the old name, which the save reports as
             // "replaced" and not as "changed".
             std::ofstream(host + ".new", std::ios::binary) << keptIn(bytes);
             std::filesystem::rename(host + ".new", host);
         },
         "The job file C:\\JOBS\\job.mrp was replaced since this window read or saved it (a "
         "nesting run may have kept its nested quantities in it): it is not written over. Load it "
         "again to save into it."},
        {"the file removed",
         [](const std::string& host, const std::string&) { std::filesystem::remove(host); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, since the case before it changed, replaced or removed the
        // file.
        writeJobFor("job.mrp", "M1");
        const std::string host = inst->host(path);
        const std::string bytes = inst->readFile(path);
        ASSERT_NE(bytes.find(line), std::string::npos) << bytes;
        // A load appends, so the list is emptied first. Otherwise the job's first line would not
        // be at index 0, where the quantity is edited below.
        RegularParts().count = 0;
        sink.clear();
        ASSERT_EQ(LoadMrpCommand(frame->view(), choose()), 1);
        ASSERT_GT(RegularParts().count, 0);
        RegularParts()[0].record.quantity = 77;
        c.change(host, bytes);
        // Taken after the change and before the save, so a refused save can be shown to have left
        // the other installation's bytes alone. A removed file gives an empty string, and that
        // case expects a write anyway.
        const std::string changed =
            std::filesystem::exists(host) ? inst->readFile(path) : std::string();
        // The result is 1 for a refused save too. The message and the file content are what tell
        // the two outcomes apart.
        EXPECT_EQ(SaveMrpCommand(false, choose()), 1);
        if (!c.message.empty()) {
            EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(inst->readFile(path), changed);
            continue;
        }
        EXPECT_TRUE(sink.texts().empty()) << sink.texts().front();
        EXPECT_NE(inst->readFile(path).find("PLATE-A,77,"), std::string::npos);
        // The file the window saved is its own to save again.
        RegularParts()[0].record.quantity = 78;
        // The first save altered the file, so comparing it with what was loaded would now refuse.
        // This passes only if a save also renews what the window remembers of the file.
        EXPECT_EQ(SaveMrpCommand(false, choose()), 1);
        EXPECT_TRUE(sink.texts().empty()) << sink.texts().front();
        EXPECT_NE(inst->readFile(path).find("PLATE-A,78,"), std::string::npos);
    }
}

// Three commands that discard the list ask first. The edit made beforehand leaves an undo step, so
// an unchanged history can be checked along with the line count; the same step then shows that a
// confirmed reload drops the history.
TEST_F(ViewCommandsTest, ListQuestionsAnsweredNoKeepTheList) {
    open();
    const int lines = RegularParts().count;
    frame->view().EditEntryCell(1, kColQuantity, "7");
    struct Case {
        int id;
        const char* question;
    };
    for (const Case& c :
         {Case{32800, "Re-Load Parts Entry Data ?"}, Case{kCmdNew, "Clear All Data ?"},
          Case{kCmdDeleteAll, "Clear All Data ?"}}) {
        sink.clear();
        sink.script(notice::kIdNo);
        frame->view().grid().select(1, 1);
        frame->dispatchCommand(c.id);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.question}) << c.id;
        EXPECT_EQ(RegularParts().count, lines) << c.id;
        EXPECT_TRUE(CanUndo()) << c.id;
    }
    // Yes to the reload: NSTPARTS.DAT again, the history gone.
    sink.clear();
    sink.script(notice::kIdYes);
    frame->dispatchCommand(32800);
    EXPECT_EQ(RegularParts().count, lines);
    EXPECT_FALSE(CanUndo());
    // The 7 typed at the start is gone only if the reload refreshed the grid from the list, so the
    // cell is compared with the record.
    EXPECT_EQ(frame->view().grid().text(1, kColQuantity),
              std::to_string(RegularParts()[0].record.quantity));
    // New clears all, with the layout flags.
    frame->view().modes().layoutDefined = true;
    sink.script(notice::kIdYes);
    frame->dispatchCommand(kCmdNew);
    EXPECT_EQ(RegularParts().count, 0);
    EXPECT_FALSE(frame->view().modes().layoutDefined);
    // The grid keeps its 31 rows although the list is empty, so a row count says nothing about the
    // number of lines. The empty file name in row 1 is the proof that the text was cleared.
    EXPECT_EQ(frame->view().grid().rows(), 31);
    EXPECT_TRUE(frame->view().grid().text(1, kColFileName).empty());
}

TEST_F(ViewCommandsTest, FillerPartsAreSavedAndLoadedOnTheFillerTab) {
    open();
    // From here on CurrentParts() is the filler list, while RegularParts() stays the regular one.
    // The copy below depends on that difference.
    frame->view().switchTab(1);
    CurrentParts().count = 0;
    frame->dispatchCommand(32790);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"No Parts."});

    // Two of the regular parts as the filler list, saved, then loaded back.
    for (int i = 0; i < 2; ++i)
        CurrentParts()[i] = RegularParts()[i];
    CurrentParts().count = 2;
    sink.clear();
    sink.script(notice::kIdYes);
    frame->dispatchCommand(32790);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Save Filler Parts ?"});
    // Changed in memory only, after the save. It stays 99 when the load is refused and returns to
    // the saved quantity when the load goes through.
    CurrentParts()[0].record.quantity = 99;
    sink.clear();
    sink.script(notice::kIdNo);
    frame->dispatchCommand(32791);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Load Filler Parts ?"});
    EXPECT_EQ(int{CurrentParts()[0].record.quantity}, 99);
    // With an empty list there is nothing to lose, so the load asks nothing. No answer is scripted
    // here, and the sink must stay empty.
    CurrentParts().count = 0;
    sink.clear();
    frame->dispatchCommand(32791);
    EXPECT_TRUE(sink.texts().empty()) << sink.texts().front();
    ASSERT_EQ(CurrentParts().count, 2);
    EXPECT_EQ(int{CurrentParts()[0].record.quantity}, int{RegularParts()[0].record.quantity});
    EXPECT_EQ(nsfield::str(CurrentParts()[1].part_path), nsfield::str(RegularParts()[1].part_path));
    EXPECT_FALSE(frame->view().grid().text(2, kColFileName).empty());
    // Two parts fill rows 1 and 2. An empty row 3 shows that the load did not append to or overrun
    // the two saved lines.
    EXPECT_TRUE(frame->view().grid().text(3, kColFileName).empty());
}

TEST_F(ViewCommandsTest, NestingConfigurationWithAnotherUnloaderClearsEveryBin) {
    const std::string setupPath = inst->folder("FMS_DATA") + "NSTSETUP.DAT";
    std::string setup = inst->readFile(setupPath);
    // The setup file is patched before open(), because the window takes its configuration from it
    // there. The offset is that of the record's field, so the file must begin with the record.
    setup[offsetof(NsSetupRecord, unloader)] = 4;
    inst->writeFile(setupPath, setup);
    open();
    ASSERT_EQ(NsConfiguration().unloader, 4);
    for (int i = 0; i < RegularParts().count; ++i)
        RegularParts()[i].record.bin = 3;
    // The filler list is not the current tab, yet its bins have to be cleared too, since they
    // belong to the same unloader.
    FillerParts().count = 1;
    FillerParts()[0].record.bin = 2;
    frame->view().modes().layoutDefined = true;
    frame->view().SetModeLabel("JRW");
    // The sheet's OK scripted: it stores the configuration with unloader 0.
    const int result = NestingConfigurationCommand(frame->view(), [&] {
        // The callback alters only the file, not the configuration in memory. The unloader of 0
        // seen afterwards therefore proves that the command reads the file again once the sheet is
        // accepted.
        setup[offsetof(NsSetupRecord, unloader)] = 0;
        inst->writeFile(setupPath, setup);
        return 1;
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(NsConfiguration().unloader, 0);
    for (int i = 0; i < RegularParts().count; ++i)
        EXPECT_EQ(int{RegularParts()[i].record.bin}, 0) << i;
    EXPECT_EQ(int{FillerParts()[0].record.bin}, 0);
    EXPECT_FALSE(frame->view().modes().layoutDefined);
    EXPECT_EQ(frame->view().item(kIdcModeLine).text(), "");
    EXPECT_EQ(frame->view().grid().text(1, kColBin), "0");

    // Cancel on the sheet changes nothing.
    RegularParts()[0].record.bin = 5;
    // A result of 0 stands for Cancel. The bin of 5 survives, so clearing depends on an accepted
    // sheet.
    EXPECT_EQ(NestingConfigurationCommand(frame->view(), [] { return 0; }), 0);
    EXPECT_EQ(int{RegularParts()[0].record.bin}, 5);
}

// The component's answer decides about the file: 1 stores NST.PR, while 0 after a tool change and
// 2 after a priority edit leave it empty.
TEST_F(ViewCommandsTest, ToolChangeAndPriorityWriteNstPrOnlyForAChange) {
    open();
    SetKWBToolChangeSource(recordToolChange);
    SetKWBToolPrioritySource(recordToolChange);
    struct Case {
        int id;
        int answer;
        bool written;
    };
    for (const Case& c : {Case{32774, 1, true}, Case{32774, 0, false}, Case{32775, 1, true},
                          Case{32775, 2, false}}) {
        // Emptied for each case, so content left by an earlier case that wrote cannot pass for a
        // write by this one.
        inst->writeFile(nstPr(), "");
        componentCall() = ComponentCall{};
        componentCall().answer = c.answer;
        frame->dispatchCommand(c.id);
        EXPECT_EQ(componentCall().calls, 1) << c.id;
        // Both commands pass an empty file name and not a null pointer, which the recorder would
        // have shown as "<null>".
        EXPECT_EQ(componentCall().file, "") << c.id;
        EXPECT_EQ(componentCall().spToolPath, inst->folder("FMS_DATA") + "NST.PSP") << c.id;
        EXPECT_EQ(!inst->readFile(nstPr()).empty(), c.written) << c.id << " " << c.answer;
    }
    // Without the component: its message, nothing written.
    SetKWBToolChangeSource(nullptr);
    inst->writeFile(nstPr(), "");
    frame->dispatchCommand(32774);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"KWBToolChangeSP is not available here."});
    EXPECT_TRUE(inst->readFile(nstPr()).empty());
}

TEST_F(ViewCommandsTest, UsedToolShowsTheToolsOfTheLinesMachineFile) {
    open();
    SetKWBUsedToolSource(recordUsedTool);
    const std::string part = nsfield::str(RegularParts()[0].part_path);
    fixtures::MachineDesc desc;
    desc.model = "XJ1000";
    desc.tools = fixtures::numberedTools(3);
    // The machine file lies beside the part, under its path with .GMT added. Its head carries the
    // model and the version string that the command must hand to the component.
    inst->writeFile(part + ".GMT", fixtures::gmtBytes(fixtures::gmtHead(desc, "ver2.10"), desc));
    frame->view().grid().select(1, 1);
    frame->dispatchCommand(32777);
    EXPECT_TRUE(sink.texts().empty()) << sink.texts().front();
    EXPECT_EQ(componentCall().calls, 1);
    EXPECT_EQ(componentCall().tools, 3);
    EXPECT_TRUE(componentCall().endsEmpty);
    // The expected value comes from the same test the program has for the model name, so this
    // checks that the file's model XJ1000 was used and not the current machine's.
    EXPECT_EQ(componentCall().kalder, NsIsKalderMachine("XJ1000", 8));
    EXPECT_EQ(componentCall().version, "ver2.10");
    EXPECT_EQ(componentCall().spToolPath, part + ".GSP");

    // A file without tools, and a row below the lines.
    desc.tools.clear();
    inst->writeFile(part + ".GMT", fixtures::gmtBytes(fixtures::gmtHead(desc, "ver2.10"), desc));
    // Row 1 now has a file with no tools, and the row after the last line has no part at all. Both
    // give the same message, and the call count staying at 1 shows that the component was not
    // opened for either.
    for (int row : {1, RegularParts().count + 1}) {
        sink.clear();
        frame->view().grid().select(row, 1);
        UsedToolCommand(frame->view());
        EXPECT_EQ(sink.texts(), std::vector<std::string>{"No Used Tool"}) << row;
    }
    EXPECT_EQ(componentCall().calls, 1);
}

TEST_F(ViewCommandsTest, ChangeWorkFolderTakesTheChosenSubfolder) {
    open();
    const std::string base = WorkbenchEntrySettings().workBaseFolder;
    ASSERT_FALSE(base.empty());
    ASSERT_TRUE(winpath::makeFolder(base + "JOB9"));
    const std::string setupPath = inst->folder("FMS_DATA") + "NSTSETUP.DAT";
    // Emptied so that the size check at the end shows a whole setup record was written, not merely
    // that an old one was still there.
    inst->writeFile(setupPath, "");
    uitest::Driver driver;
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Select Directory");
        ui::Control list = w.item(kIdcEntryList);
        int job9 = -1;
        // The list's order is not assumed: the entry is looked up by its text, and -1 remains if
        // the folder is not offered.
        for (int i = 0; i < list.count(); ++i)
            if (list.itemText(i) == "JOB9")
                job9 = i;
        ASSERT_GE(job9, 0);
        list.setCurSel(job9);
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(ChangeWorkFolder(), 1);
    EXPECT_EQ(driver.pending(), 0u);
    // The folder was created and listed as JOB9, but the setting holds it in lower case and with a
    // closing backslash, so that names can be appended to it directly.
    EXPECT_EQ(WorkbenchEntrySettings().workBaseFolder, base + "job9\\");
    EXPECT_EQ(inst->readFile(setupPath).size(), sizeof(NsSetupRecord));
}

TEST_F(ViewCommandsTest, FileMenuHoldsTheFileCommands) {
    open();
    ui::MenuPopup file = frame->menu()->popup(0);
    ASSERT_EQ(frame->menu()->text(0), "&File");
    // Brings the items' state up to date, as opening the menu would. The enabled checks below read
    // that state without the menu being shown.
    file.update();
    std::vector<std::string> texts;
    for (int i = 0; i < file.count(); ++i)
        texts.push_back(file.text(i));
    EXPECT_EQ(texts, (std::vector<std::string>{"&New\tCtrl+N", "&Load from MRP File...",
                                               "&Save into MRP File...", "Save &As...",
                                               "Load &Filler Parts...", "Save as F&iller Parts...",
                                               "&Reload Parts Entry", "S&tordex Load...",
                                               "&Print\tCtrl+P", "P&rint Setup...", "E&xit"}));
    EXPECT_TRUE(file.enabled(file.indexOf(kCmdPrint)));
    EXPECT_FALSE(file.enabled(file.indexOf(kCmdPrintSetup)));
    // The menu as it opens, for the screenshot.
    QMenuBar* bar = ui::widgetOf(*frame)->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QMenu* menu = bar->actions().value(0)->menu();
    ASSERT_NE(menu, nullptr);
    // popup() returns at once, unlike exec(), which would wait for a choice and block the test.
    // The events processed next let the menu be drawn before the screenshot.
    menu->popup(ui::widgetOf(*frame)->mapToGlobal(QPoint(4, 24)));
    QCoreApplication::processEvents();
    EXPECT_FALSE(uitest::screenshot(menu, "nesting-file-menu").empty());
    menu->hide();
}

// Presses the keys on the grid itself, which must not swallow them. The cases form one sequence on
// the same list, so their order matters: undo, redo, help, New refused, New confirmed, then Print
// on the list that New emptied.
TEST_F(ViewCommandsTest, MenuKeysPressedOnTheGridReachTheirCommands) {
    open();
    // Menu shortcuts act only in an active window, so the frame is activated and the events are
    // processed before a key is sent.
    frame->activate();
    QCoreApplication::processEvents();
    ui::Grid& grid = frame->view().grid();
    const std::string quantity = grid.text(1, kColQuantity);
    // The edit to 7 must be a real change; otherwise undo and redo could not be told apart by the
    // cell's text.
    ASSERT_NE(quantity, "7");
    frame->view().EditEntryCell(1, kColQuantity, "7");
    ASSERT_TRUE(CanUndo());
    struct Case {
        int key;
        int shift;
        int answer;           // the question's scripted answer; 0 none
        const char* message;  // what the command says; nullptr nothing
        const char* quantity; // line 1's quantity afterwards; nullptr: the list is cleared
    };
    // The first case expects the quantity from before the edit and the second the typed 7 again.
    // The pointer from c_str() stays valid because `quantity` is const and outlives the table.
    const Case cases[] = {
        {'Z', ui::kCtrlMask, 0, nullptr, quantity.c_str()},
        {'Y', ui::kCtrlMask, 0, nullptr, "7"},
        {ui::kKeyF1, 0, 0, "Help Topics is not available here.", "7"},
        {'N', ui::kCtrlMask, notice::kIdNo, "Clear All Data ?", "7"},
        {'N', ui::kCtrlMask, notice::kIdYes, "Clear All Data ?", nullptr},
        {'P', ui::kCtrlMask, 0, "No Print Data !! ", nullptr},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.key) + "/" + std::to_string(c.shift);
        sink.clear();
        // Scripted only where a question is expected, so the unused-answer check below also
        // catches a question that was not asked.
        if (c.answer)
            sink.script(c.answer);
        grid.select(1, kColPartsNo);
        uitest::pressKey(grid, c.key, c.shift);
        EXPECT_EQ(sink.texts(),
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << label;
        EXPECT_EQ(sink.unusedAnswers(), 0u) << label;
        if (c.quantity) {
            ASSERT_GT(RegularParts().count, 0) << label;
            EXPECT_EQ(grid.text(1, kColQuantity), c.quantity) << label;
        } else {
            EXPECT_EQ(RegularParts().count, 0) << label;
        }
    }
}

} // namespace
