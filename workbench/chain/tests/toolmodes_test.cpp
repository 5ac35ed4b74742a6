// Tests of the tool modes of channel 1 on the fake host: each mode's program with its arguments
// and what comes before and after it, the last-hit assignment's KZ rules, the viewer's program
// and arguments for each kind of part, the drawing-window flag and its refusals, the starters.
#include "workbench/chain/tests/fakehost.h"

#include "workbench/chain/chainsteps.h"
#include "workbench/chain/gcodeview.h"
#include "workbench/chain/runservices.h"
#include "workbench/chain/toolmodes.h"

#include "workbench/entry/partsdata.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "datalib/nsmachine.h"
#include "outside/autocamlib/autocamlib.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/installation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <optional>

namespace {

using chaintest::FakeHost;
using chaintest::kNotStarted;

std::string joinedTrace(const std::vector<std::string>& calls) {
    std::string out;
    for (const std::string& c : calls)
        if (c.empty() || c[0] != '.' || c == ".ReloadCurrentMachine" || c == ".BeginWaitCursor" ||
            c == ".EndWaitCursor")
            out += (out.empty() ? "" : " | ") + c;
    return out;
}

// The configuration, FNCONF.DAT (none when nullopt) and NST.PR of machine M1.
void writeToolJob(const testsupport::Installation& inst, int unloader,
                  std::optional<int> kzType = std::nullopt) {
    NsResetLibraryState();
    NsSetupRecord setup = fixtures::setupRecord();
    setup.unloader = static_cast<std::uint8_t>(unloader);
    fixtures::writeSetup(inst, setup);
    if (kzType) {
        NsFnConfRecord fnconf = fixtures::fnConfRecord();
        fnconf.kz_type = static_cast<std::uint8_t>(*kzType);
        fixtures::writeFnConf(inst, fnconf);
    }
    fixtures::MachineDesc machine;
    machine.name = "M1";
    fixtures::writeNstPr(inst, NsNstPrHead{}, machine);
    ASSERT_EQ(NsReadConfiguration(), 1);
    ASSERT_EQ(NsReadCurMachine(), 1);
}

class ToolModesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRunServices();
        ResetWorkbenchEntryState();
        GcodeViewerPart() = ViewerPartData();
        writeToolJob(inst, 0);
    }
    void TearDown() override {
        ResetRunServices();
        ResetWorkbenchEntryState();
        GcodeViewerPart() = ViewerPartData();
        NsResetLibraryState();
    }
    testsupport::Installation inst;
};

// Each tool mode starts its program with the arguments of its row, from the program folder (the
// ZCP folder for 109), with the main frame disabled; it ends with the frame enabled, the mode idle
// and the folder current again that was current when the command ran.
TEST_F(ToolModesTest, EachToolModeStartsItsProgramAndRestoresTheFolder) {
    struct Case {
        int mode;
        std::function<int()> start; // nullptr: StartToolMode(mode)
        std::string trace;
        std::string folder;   // current at the program's start
        std::string restored = {}; // current at the end ("": the folder of the command)
    };
    const std::string bin = "C:\\KTV9R\\FMS\\BIN";
    const Case cases[] = {
        {101, nullptr, "1:0 | 1:10 | StockEnroll | 1:11 | 1:99", bin},
        {102, nullptr, "1:0 | 1:10 | WriteNstPr | NstPlan | 1:11 | .ReloadCurrentMachine | 1:99",
         bin},
        {103, nullptr, "1:0 | 1:10 | WriteNstPr | ShelfKeep | 1:11 | .ReloadCurrentMachine | 1:99",
         bin},
        {104, nullptr, "1:0 | 1:10 | MachSetup | 1:11 | CheckMachineFileDate | 1:99", bin},
        {105, [] { return StartGcodeViewer("C:\\PARTS\\A1"); },
         "1:0 | 1:10 | NcReplay C:\\PARTS\\A1 0 0 | 1:11 | PumpMessages | 1:99", bin},
        {108, nullptr, "1:0 | 1:10 | PartRelease | 1:11 | 1:99", bin},
        {109, nullptr, "1:0 | 1:10 | ZCP | 1:11 | 1:99", "C:\\KTV9R\\ZCP\\BIN"},
        {110, [] { return StartTelmAtf("C:\\KTV9R\\FMS\\TEMP\\ToolingPara.atp", "x"); },
         "1:0 | 1:10 | TelmAtf 'C:\\KTV9R\\FMS\\TEMP\\ToolingPara.atp' | 1:11 | 1:99", bin,
         bin}, // StartTelmAtf makes the program folder current before the mode starts
        {201, nullptr, "1:0 | 1:10 | DxfToSpoTool | 1:11 | 1:99", bin},
    };
    winpath::makeFolder("C:\\KTV9R\\ZCP");
    winpath::makeFolder("C:\\KTV9R\\ZCP\\BIN");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(winpath::setCurrentFolder(inst.folder("FMS_DATA")));
        FakeHost host;
        host.exits["StockEnroll"] = {5}; // a tool program's exit code ends the mode all the same
        std::vector<std::string> folders;
        host.onStart = [&] { folders.push_back(winpath::currentFolder()); };
        ASSERT_EQ(c.start ? c.start() : StartToolMode(nullptr, c.mode), 1);
        EXPECT_EQ(Chain().channel[0].mode, c.mode);
        EXPECT_FALSE(host.frameEnabled);
        host.runClock();
        EXPECT_EQ(joinedTrace(host.calls), c.trace);
        EXPECT_EQ(folders, std::vector<std::string>{c.folder});
        EXPECT_EQ(host.frameAtStart, std::vector<bool>{false});
        EXPECT_TRUE(host.frameEnabled);
        EXPECT_EQ(Chain().channel[0].mode, 0);
        EXPECT_EQ(Chain().lastEnd, ChainEnd::Completed);
        EXPECT_EQ(winpath::currentFolder() + "\\",
                  c.restored.empty() ? inst.folder("FMS_DATA") : c.restored + "\\");
        EXPECT_FALSE(DrawingWindowOpen());
    }
}

// After the machine parameter program the machine is offered for reloading only when its .PAR
// file is newer than NST.PR.
TEST_F(ToolModesTest, MachineParameterManagerAsksToReloadOnlyANewerPar) {
    fixtures::MachineDesc machine;
    machine.name = "M1";
    const std::string par = fixtures::writePar(inst, machine);
    const std::string nstpr = inst.folder("FMS_DATA") + "NST.PR";
    const std::string question = "msg The original file of nesting machine has been changed\nDo "
                                 "you want to reload nesting machine?";
    struct Case {
        std::int64_t par, nstpr;
        bool asked;
    };
    for (const Case& c :
         {Case{1'700'000'000, 1'700'000'000, false}, Case{1'600'000'000, 1'700'000'000, false},
          Case{1'700'000'001, 1'700'000'000, true}}) {
        SCOPED_TRACE(c.par);
        ASSERT_TRUE(winpath::setModificationTime(par, {c.par, 0}));
        ASSERT_TRUE(winpath::setModificationTime(nstpr, {c.nstpr, 0}));
        FakeHost host;
        host.realMachineFileDate = true;
        host.answers = {notice::kIdNo};
        StartToolMode(nullptr, 104);
        host.runClock();
        const std::string trace = joinedTrace(host.calls);
        EXPECT_EQ(trace, "1:0 | 1:10 | MachSetup | 1:11 | CheckMachineFileDate | " +
                             (c.asked ? question + " | " : std::string()) + "1:99");
        EXPECT_EQ(host.answers.empty(), c.asked);
    }
}

// A program that cannot be started ends the mode with its message; the viewer's flag is cleared
// although phase 11 never ran, so the next command is not refused.
TEST_F(ToolModesTest, AProgramThatCannotBeStartedEndsTheMode) {
    for (const char* program : {"NcReplay", "NstPlan"}) {
        SCOPED_TRACE(program);
        FakeHost host;
        host.exits[program] = {kNotStarted};
        if (std::string(program) == "NcReplay")
            StartGcodeViewer("C:\\PARTS\\A1");
        else
            StartToolMode(nullptr, 102);
        EXPECT_EQ(host.trace().back(), "1:99");
        EXPECT_NE(std::find(host.calls.begin(), host.calls.end(),
                            "msg " + std::string(program) + " Error Result:-1"),
                  host.calls.end());
        EXPECT_EQ(host.timer, 0);
        EXPECT_FALSE(DrawingWindowOpen());
        EXPECT_TRUE(host.frameEnabled);
        EXPECT_EQ(Chain().lastEnd, ChainEnd::Stopped);
    }
}

// The last-hit assignment of a part remover (unloader 4 or 5) passes the KZ type + 5 and the
// machine's parameter file when FNCONF.DAT and the file agree on the type.
TEST_F(ToolModesTest, LastHitAssignmentChecksTheKzType) {
    const char* const kzp = "C:\\KTV9R\\PERM\\M1.KZP";
    const std::string inconsistent = "msg Inconsistent KZ parameter detected.\nPlease use KZ/KZUL "
                                     "Parameters under Machine menu to reset your KZ parameter.";
    struct Case {
        const char* what;
        int unloader;
        std::optional<int> fnconfType; // nullopt: no FNCONF.DAT
        std::optional<int> fileType;   // nullopt: no "KzType" (-1)
        std::string trace;
    };
    const Case cases[] = {
        {"no unloader", 0, 1, 1, "1:0 | 1:10 | PartRelease | 1:11 | 1:99"},
        {"QVT", 2, 1, 1, "1:0 | 1:10 | PartRelease | 1:11 | 1:99"},
        {"KZ type 1 agreed", 4, 1, 1,
         "1:0 | 1:10 | PartRelease 6 C:\\KTV9R\\PERM\\M1.KZP | 1:11 | 1:99"},
        {"KZ-UL type 2 agreed", 5, 2, 2,
         "1:0 | 1:10 | PartRelease 7 C:\\KTV9R\\PERM\\M1.KZP | 1:11 | 1:99"},
        {"type 0 and no KzType", 4, 0, std::nullopt,
         "1:0 | 1:10 | PartRelease 5 C:\\KTV9R\\PERM\\M1.KZP | 1:11 | 1:99"},
        {"a type above 2 counts as 0", 5, 7, 0,
         "1:0 | 1:10 | PartRelease 5 C:\\KTV9R\\PERM\\M1.KZP | 1:11 | 1:99"},
        {"type 1 without KzType", 4, 1, std::nullopt, "1:0 | 1:10 | " + inconsistent + " | 1:99"},
        {"types differ", 4, 2, 1, "1:0 | 1:10 | " + inconsistent + " | 1:99"},
        {"FNCONF.DAT unreadable: type 0", 4, std::nullopt, std::nullopt,
         "1:0 | 1:10 | msg C:\\KTV9R\\FMS\\DATA\\FNCONF.DAT: No such file or directory | msg "
         "Failed to read FNCONF.DAT | PartRelease 5 C:\\KTV9R\\PERM\\M1.KZP | "
         "1:11 | 1:99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(inst.host(inst.folder("FMS_DATA") + "FNCONF.DAT"));
        writeToolJob(inst, c.unloader, c.fnconfType);
        FakeHost host;
        if (c.fileType)
            host.kzTypes[kzp] = *c.fileType;
        StartToolMode(nullptr, 108);
        host.runClock();
        EXPECT_EQ(joinedTrace(host.calls), c.trace);
        EXPECT_TRUE(host.frameEnabled);
        EXPECT_EQ(Chain().channel[0].mode, 0);
    }
}

// The viewer's program and arguments for each kind of part: a program or a foreign NC file with
// NcReplay (its kind and extension when the part has the drawing flag), a CAD drawing with
// CadGlance, a PRT part converted first.
TEST_F(ToolModesTest, TheViewerForEachKindOfPart) {
    struct Case {
        const char* what;
        std::string file;
        ViewerPartData part;
        int nestingMode;
        std::string dxf; // the conversion's answer ("" fails)
        std::string trace;
    };
    const std::string ok = "C:\\KTV9R\\WORK\\~9-999.dxf";
    const Case cases[] = {
        {"a program, punch", "C:\\P\\A", {}, 1, ok, "NcReplay C:\\P\\A 0 0 | 1:11 | PumpMessages"},
        {"a program, laser", "C:\\P\\A", {}, 2, ok, "NcReplay C:\\P\\A 0 1 | 1:11 | PumpMessages"},
        {"a foreign NC file",
         "\"c:\\p q\\a\"",
         {true, 3, "NCD"},
         1,
         ok,
         "NcReplay \"c:\\p q\\a\" 0 0 3 NCD | 1:11 | PumpMessages"},
        {"the drawing flag without a CAD kind, laser",
         "C:\\P\\A",
         {true, 2, "LCD"},
         2,
         ok,
         "NcReplay C:\\P\\A 0 1 2 LCD | 1:11 | PumpMessages"},
        {"a DXF drawing",
         "C:\\P\\A",
         {true, 4, "DXF"},
         1,
         ok,
         "CadGlance C:\\P\\A.DXF | 1:11 | PumpMessages"},
        {"a KRQ drawing in quotes",
         "\"c:\\p q\\a\"",
         {true, 5, "KRQ"},
         2,
         ok,
         "CadGlance \"c:\\p q\\a.KRQ\" | 1:11 | PumpMessages"},
        {"a PRT part",
         "C:\\P\\A",
         {true, 6, "PRT"},
         1,
         ok,
         ".BeginWaitCursor | ConvertPrtToDxf C:\\P\\A.PRT (wait cursor 1) | .EndWaitCursor | "
         "CadGlance C:\\KTV9R\\WORK\\~9-999.dxf C:\\P\\A.PRT | 1:11 | PumpMessages"},
        {"a PRT part that cannot be converted",
         "C:\\P\\A",
         {true, 6, "PRT"},
         1,
         "",
         ".BeginWaitCursor | ConvertPrtToDxf C:\\P\\A.PRT (wait cursor 1) | .EndWaitCursor | msg "
         "QM540US PRT to DXF conversion Error: \nC:\\P\\A.PRT "},
        {"no drawing flag: the kind is not passed",
         "C:\\P\\A",
         {false, 4, "DXF"},
         1,
         ok,
         "NcReplay C:\\P\\A 0 0 | 1:11 | PumpMessages"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkbenchEntrySettings().nestingMode = c.nestingMode;
        GcodeViewerPart() = c.part;
        FakeHost host;
        host.convertedDxf = c.dxf;
        ASSERT_EQ(StartGcodeViewer(c.file), 1);
        host.runClock();
        EXPECT_EQ(joinedTrace(host.calls), "1:0 | 1:10 | " + c.trace + " | 1:99");
        EXPECT_FALSE(DrawingWindowOpen());
        EXPECT_TRUE(host.frameEnabled);
    }
}

// While the viewer runs the flag is set: a second viewer and every tool command are refused, and
// nothing of the running one changes; its end clears the flag.
TEST_F(ToolModesTest, TheDrawingWindowFlagRefusesOtherStarts) {
    FakeHost host;
    host.runningPolls = 5; // the viewer runs for five ticks
    ASSERT_EQ(StartGcodeViewer("C:\\P\\A"), 1);
    EXPECT_TRUE(DrawingWindowOpen());
    host.calls.clear();
    EXPECT_EQ(StartGcodeViewer("C:\\P\\B"), 0);
    EXPECT_EQ(StartToolMode(nullptr, 102), 0);
    EXPECT_EQ(ShowGcodeFile("C:\\P\\B"), 1);
    EXPECT_EQ(host.calls, (std::vector<std::string>{
                              "msg Another drawing window is open. \nPlease close previous drawing "
                              "window before open new one. \nC:\\P\\B ",
                              std::string("msg ") + kDrawingWindowOpenText,
                              std::string("msg ") + kDrawingWindowOpenText}));
    EXPECT_EQ(Chain().channel[0].mode, 105);
    host.runningPolls = 0;
    host.runClock();
    EXPECT_FALSE(DrawingWindowOpen());
    EXPECT_EQ(StartToolMode(nullptr, 101), 1);
    host.runClock();
    EXPECT_EQ(host.trace().back(), "1:99");
}

// The Drawing command shows the entry of the current row with its drawing data; a row beyond the
// entries shows nothing.
TEST_F(ToolModesTest, TheDrawingCommandShowsTheEntryOfTheRow) {
    PartsTable& table = CurrentParts();
    table.count = 2;
    nsfield::setText(table[0].part_path, "C:\\PARTS\\Plate A");
    nsfield::setText(table[1].part_path, "C:\\PARTS\\P2");
    table[1].source_mode = 1;
    table[1].file_kind = 4;
    nsfield::setText(table[1].extension, "DXF");
    FakeHost host;
    EXPECT_EQ(ShowEntryDrawing(1), 1);
    host.runClock();
    EXPECT_EQ(host.trace()[2], "NcReplay \"c:\\parts\\plate a\" 0 0");
    host.calls.clear();
    EXPECT_EQ(ShowEntryDrawing(2), 1);
    host.runClock();
    EXPECT_EQ(host.trace()[2], "CadGlance c:\\parts\\p2.DXF");
    // The part is the command's: a later start without an entry shows a program.
    EXPECT_FALSE(GcodeViewerPart().drawing);
    host.calls.clear();
    EXPECT_EQ(ShowEntryDrawing(3), 0);
    EXPECT_EQ(ShowEntryDrawing(0), 0);
    EXPECT_TRUE(host.calls.empty());
}

// The part-open dialog's viewer (channel 3) takes the file's kind from the dialog's request; a
// PRT part that cannot be converted is shown all the same.
TEST_F(ToolModesTest, ThePartOpenDialogsViewerOnChannelThree) {
    struct Case {
        int fileType;
        const char* extension;
        std::string dxf;
        std::string start;
    };
    const Case cases[] = {
        {1, "GCD", "C:\\W\\~9-999.dxf", "NcReplay \"C:\\P\\A\" 0 0"},
        {3, "NCD", "C:\\W\\~9-999.dxf", "NcReplay \"C:\\P\\A\" 0 0 3 NCD"},
        {4, "DXF", "C:\\W\\~9-999.dxf", "CadGlance \"C:\\P\\A.DXF\""},
        {6, "PRT", "", "CadGlance  \"C:\\P\\A.PRT\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileType);
        ViewerRequest().fileType = c.fileType;
        ViewerRequest().extension = c.extension;
        FakeHost host;
        host.convertedDxf = c.dxf;
        StartPreviewViewer("\"C:\\P\\A\"");
        EXPECT_TRUE(DrawingWindowOpen());
        host.runClock();
        const std::vector<std::string> trace = host.trace();
        EXPECT_NE(std::find(trace.begin(), trace.end(), c.start), trace.end())
            << ::testing::PrintToString(trace);
        EXPECT_EQ(trace.back(), "3:99");
        EXPECT_FALSE(DrawingWindowOpen());
        EXPECT_EQ(Chain().channel[2].mode, 0);
    }
    // A viewer that cannot be started leaves the flag clear and the buttons enabled.
    FakeHost host;
    ViewerRequest().fileType = 1;
    host.exits["NcReplay"] = {kNotStarted};
    StartPreviewViewer("\"C:\\P\\A\"");
    EXPECT_FALSE(DrawingWindowOpen());
    EXPECT_EQ(host.calls.back(), ".EnableDisplayButtons");
}

TEST(ToolModeStarters, QuoteArgSingleAndTelmAtf) {
    struct Case {
        const char* text;
        const char* quoted;
    };
    for (const Case& c :
         {Case{"a b", "'a b'"}, Case{"'x y'", "'x y'"}, Case{"", ""}, Case{"x'", "'x''"}}) {
        EXPECT_EQ(QuoteArgSingle(c.text), c.quoted) << c.text;
    }
    FakeHost host;
    ASSERT_EQ(StartTelmAtf("a b", "x"), 1);
    host.runClock();
    EXPECT_EQ(host.trace(),
              (std::vector<std::string>{"1:0", "1:10", "TelmAtf 'a b'", "1:11", "1:99"}));
    host.calls.clear();
    ASSERT_EQ(StartTelmAtf("'c d'", ""), 1);
    host.runClock();
    EXPECT_EQ(host.trace()[2], "TelmAtf 'c d'");
}

TEST(ToolModeStarters, PartsBenchStartsWithoutWaiting) {
    FakeHost host;
    EXPECT_EQ(RunPartsBench(), 1);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"PARTSBENCH.EXE", ".CloseProgram"}));
    EXPECT_EQ(host.timer, 0);
    host.calls.clear();
    host.exits["PARTSBENCH.EXE"] = {kNotStarted};
    EXPECT_EQ(RunPartsBench(), 0);
    EXPECT_EQ(host.calls, (std::vector<std::string>{
                              "PARTSBENCH.EXE", "msg Error Execute (spawnlp)\nPARTSBENCH.EXE"}));
}

} // namespace

namespace {

// The DXF analyzer runs only on a CAD drawing's row, not while a drawing window is open, and only
// with a tooling file registered for the first part's material and thickness.
TEST_F(ToolModesTest, TheDxfAnalyzerNeedsADrawingAndATcfFile) {
    PartsTable& table = CurrentParts();
    table.count = 2;
    nsfield::setText(table[0].part_path, "C:\\PARTS\\P1");
    nsfield::setText(table[0].record.material, "SPCC");
    table[0].record.thickness = 1000;
    nsfield::setText(table[1].part_path, "C:\\PARTS\\D1");
    table[1].source_mode = 1;
    table[1].file_kind = kPartKindDxf;
    nsfield::setText(table[1].extension, "DXF");
    EXPECT_FALSE(IsDxfAnalyzerEnabled(1));
    EXPECT_TRUE(IsDxfAnalyzerEnabled(2));
    EXPECT_FALSE(IsDxfAnalyzerEnabled(3));
    FakeHost host;
    EXPECT_EQ(RunDxfAnalyzer(nullptr, 1), 0); // not a drawing: nothing at all
    EXPECT_TRUE(host.calls.empty());
    DrawingWindowOpen() = true;
    EXPECT_EQ(RunDxfAnalyzer(nullptr, 2), 0);
    EXPECT_EQ(host.calls, std::vector<std::string>{std::string("msg ") + kDrawingWindowOpenText});
    DrawingWindowOpen() = false;
    host.calls.clear();
    host.answers = {notice::kIdNo}; // no configuration of its own for the machine: not copied
    EXPECT_EQ(RunDxfAnalyzer(nullptr, 2), 0);
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.back(),
              "msg No TCF file for this material type and thickness is registered under the "
              "current machine.\nPlease register a TCF file through the Edit TCF File List button "
              "in the Nesting Configuration.\nAlso make sure the material type and thickness are "
              "properly selected.");
    EXPECT_EQ(Chain().channel[0].mode, 0);
    EXPECT_FALSE(DxfAnalyzerMode().active);
}

} // namespace

namespace {

double gAnalyzerValue = -1;

// The automatic tooling library's parameter file, as the library would write it.
int writeParameterFile(const AutoToolingDxfParams& params, const char* path) {
    gAnalyzerValue = params.analyzerValue;
    const std::optional<std::string> host = winpath::toHost(path, winpath::Resolve::Create);
    if (!host)
        return 1;
    std::ofstream(*host) << "parameters\n";
    return 0;
}

// With a tooling file for the first part's material and thickness, the drawing's part check
// writes the tooling parameter file (the PRT flag as the analyzer value) and the automatic
// tooling starts on it.
TEST_F(ToolModesTest, TheDxfAnalyzerStartsTheAutomaticToolingOnItsParameterFile) {
    inst.writeFile("C:\\KTV9R\\PERM\\M1.TcfL",
                   "Material,Sub,Thickness,TCF file\r\nSPCC,-,2000,C:\\TCF\\SPCC.TCF\r\n");
    inst.writeFile("C:\\PARTS\\D1.DXF", "0\nEOF\n");
    PartsTable& table = CurrentParts();
    table.count = 1;
    nsfield::setText(table[0].part_path, "C:\\PARTS\\D1");
    nsfield::setText(table[0].record.material, "SPCC");
    table[0].record.thickness = 1000;
    table[0].source_mode = 1;
    table[0].file_kind = kPartKindDxf;
    nsfield::setText(table[0].extension, "DXF");
    ASSERT_TRUE(NstRegistrySetTcfFilePath("C:\\TCF\\SPCC.TCF"));
    const AutoToolingParaSource previous = SetAutoToolingParaSource(writeParameterFile);
    FakeHost host;
    host.answers = {notice::kIdNo};
    EXPECT_EQ(RunDxfAnalyzer(nullptr, 1), 1);
    host.runClock();
    const std::vector<std::string> trace = host.trace();
    ASSERT_GE(trace.size(), 5u) << ::testing::PrintToString(trace);
    EXPECT_EQ(
        std::vector<std::string>(trace.end() - 5, trace.end()),
        (std::vector<std::string>{"1:0", "1:10", "TelmAtf 'C:\\KTV9R\\FMS\\TEMP\\ToolingPara.atp'",
                                  "1:11", "1:99"}));
    EXPECT_EQ(gAnalyzerValue, 0.0);
    EXPECT_FALSE(DxfAnalyzerMode().active);
    SetAutoToolingParaSource(previous);
}

} // namespace
