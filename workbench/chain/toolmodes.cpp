// The tool modes of channel 1, the viewer step of both viewer channels, the starters of the
// workbench's tool commands and the DXF analyzer command.
#include "workbench/chain/toolmodes.h"

#include "workbench/chain/chain.h"
#include "workbench/chain/chainsteps.h"
#include "workbench/chain/runservices.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/machineload.h"
#include "workbench/entry/nestingchecks.h"
#include "workbench/entry/nestingcommand.h"
#include "workbench/entry/partsdata.h"
#include "workbench/entry/staging.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "datalib/nsmachine.h"
#include "datalib/nsspawn.h"
#include "extlibs/setup/nstsetup.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/winpath/winpath.h"

#include <cctype>
#include <cstdio>

// Runs each tool program as a mode of the execution chain. A starter such as StartToolMode or
// StartTelmAtf stores the mode number in the chain state and sends phase 0; a step function then
// launches the program, and a Finish step does what must follow it and ends the chain. Because
// steps receive just the view, what they need is left beforehand in function-local statics: the
// argument of mode 110, the viewer's part and the viewer's program record. The drawing-window
// flag, raised and lowered by the viewer mode, keeps StartToolMode and RunDxfAnalyzer from
// starting meanwhile.
const char* const kDrawingWindowOpenText =
    "Drawing window is open. \nPlease close drawing window first. ";

namespace {

void messageToolModes(const std::string& text) {
    notice::messageBox(text, "", notice::Buttons::Ok, notice::Icon::Warning);
}

// Needs a chain host, as the pointer is not tested here. StartToolMode and StartTelmAtf make that
// test before they send phase 0; code that gets to these steps by another route must do the same.
ChainHost& hostToolModes() {
    return *CurrentChainHost();
}

// The one argument of mode 110 (StartTelmAtf).
std::string& telmAtfArgument() {
    // Outlives the call because StartTelmAtf fills it and StartTelmAtfStep reads it later, in a
    // separate step of the chain.
    static std::string argument;
    return argument;
}

} // namespace

// ---- steps -------------------------------------------------------------------------------------

void StartStockEnroll(CKWBView* view) {
    StartChainProgram(view, "StockEnroll");
}

// The data manager and the storage manager read the current machine from NST.PR, and may change
// it there: it is written before and read back after.
void StartNstPlanManager(CKWBView* view) {
    hostToolModes().WriteCurrentMachine();
    StartChainProgram(view, "NstPlan");
}

void StartShelfKeep(CKWBView* view) {
    hostToolModes().WriteCurrentMachine();
    StartChainProgram(view, "ShelfKeep");
}

void StartMachSetup(CKWBView* view) {
    StartChainProgram(view, "MachSetup");
}

void StartViewerMode(CKWBView* view) {
    // Set before the launch, so that StartToolMode and RunDxfAnalyzer refuse while the viewer
    // runs; FinishViewerMode clears it.
    DrawingWindowOpen() = true;
    StartViewer(view, 1, ViewerProgram().file, GcodeViewerPart());
}

namespace {

// The KZ type of FNCONF.DAT (a value above 2 counts as 0), 0 after "Failed to read FNCONF.DAT".
int fnconfKzType() {
    NsFnConfRecord fnconf{};
    if (!Read_FNCONF(fnconf)) {
        messageToolModes("Failed to read FNCONF.DAT");
        return 0;
    }
    const int type = fnconf.kz_type;
    // Callers get 0, 1 or 2: a stored 2 stays 2, a stored 3 becomes 0, and so would a negative
    // value.
    return type > 2 || type < 0 ? 0 : type;
}

} // namespace

// The part remover's kinds (KZ 4, KZ-UL 5) pass the KZ type and the parameter file, which must
// agree on the type: a parameter file made for another type would drive the unloader wrongly.
void StartPartRelease(CKWBView* view) {
    const int unloader = NsConfiguration().unloader;
    if (unloader != 4 && unloader != 5) {
        StartChainProgram(view, "PartRelease");
        return;
    }
    const int type = fnconfKzType();
    const std::string parameters = KzParameterFile();
    const int fileType = hostToolModes().GetKzType(parameters);
    // A file type of -1 is accepted with type 0 alone; otherwise both must be equal. So -1 with 0
    // and 1 with 1 agree, while -1 with 2 does not.
    const bool agree = fileType == -1 ? type == 0 : fileType == type;
    if (!agree) {
        messageToolModes("Inconsistent KZ parameter detected.\nPlease use KZ/KZUL Parameters under "
                         "Machine menu to reset your KZ parameter.");
        // No program has been launched, so the step ends the chain itself instead of leaving the
        // mode waiting at this phase.
        FinishChain(view, ChainEnd::Stopped);
        return;
    }
    // The types 0, 1 and 2 are passed as "5", "6" and "7".
    StartChainProgram(view, "PartRelease", {std::to_string(type + 5), parameters});
}

void StartZcp(CKWBView* view) {
    StartZcpProgram(view, "ZCP");
}

void StartTelmAtfStep(CKWBView* view) {
    StartChainProgram(view, "TelmAtf", {telmAtfArgument()});
}

void StartDxfToSpoTool(CKWBView* view) {
    StartChainProgram(view, "DxfToSpoTool");
}

void FinishToolMode(CKWBView* view) {
    FinishChain(view);
}

void FinishWithMachineReload(CKWBView* view) {
    hostToolModes().ReloadCurrentMachine();
    FinishChain(view);
}

void FinishMachineSetup(CKWBView* view) {
    hostToolModes().CheckMachineFileDate();
    FinishChain(view);
}

void FinishViewerMode(CKWBView* view) {
    // Waiting messages are handled while the flag is still set, so a tool command among them is
    // refused by StartToolMode instead of starting before this mode has ended.
    hostToolModes().PumpMessages();
    DrawingWindowOpen() = false;
    FinishChain(view);
}

// ---- the viewer --------------------------------------------------------------------------------

ViewerPartData& GcodeViewerPart() {
    static ViewerPartData part;
    return part;
}

ViewerProgramRecord& ViewerProgram() {
    // Shared by both viewer channels: startOn overwrites the program name at each launch, so it
    // names the viewer started last. The file is read by StartViewerMode and must be set before
    // mode 105 is sent.
    static ViewerProgramRecord record;
    return record;
}

namespace {

// The file name with "." and the drawing extension; a name in double quotes keeps its closing
// quote last.
std::string withExtension(const std::string& file, const std::string& extension) {
    // With extension DXF, C:\P\A1 becomes C:\P\A1.DXF, and "C:\P\A1" in quotes becomes
    // "C:\P\A1.DXF", still one quoted argument.
    const std::string dotted = "." + extension;
    if (!file.empty() && file.back() == '"')
        return file.substr(0, file.size() - 1) + dotted + "\"";
    return file + dotted;
}

void startOn(CKWBView* view, int channel, const char* program,
             const std::vector<std::string>& args) {
    ViewerProgram().program = program;
    if (channel == 3)
        StartViewerChannelProgram(view, program, args);
    else
        StartChainProgram(view, program, args);
}

} // namespace

// Kinds 4 to 6 go to CadGlance, but only with the drawing flag set; a foreign NC file (kind 3) and
// a plain program go to NcReplay. The file comes without its extension for drawings, which is why
// it is appended here for CadGlance and handed over as a separate argument for NcReplay.
void StartViewer(CKWBView* view, int channel, const std::string& file, const ViewerPartData& part) {
    const std::string extension = part.extension.substr(0, 3);
    if (part.drawing && part.kind >= 4 && part.kind <= 6) {
        const std::string drawing = withExtension(file, extension);
        if (part.kind != 6) {
            startOn(view, channel, "CadGlance", {drawing});
            return;
        }
        std::string dxf;
        hostToolModes().BeginWaitCursor();
        const int converted = hostToolModes().ConvertPrtToDxf(drawing, dxf);
        hostToolModes().EndWaitCursor();
        // Only channel 1 stops here; on channel 3 CadGlance is started whatever the conversion
        // returned.
        if (channel == 1 && !converted) {
            messageToolModes("QM540US PRT to DXF conversion Error: \n" + drawing + " ");
            FinishChain(view, ChainEnd::Stopped);
            return;
        }
        // The converted DXF comes first and the PRT drawing second, whereas kinds 4 and 5 pass
        // their drawing alone.
        startOn(view, channel, "CadGlance", {dxf, drawing});
        return;
    }
    // A program in punch mode gives file, "0", "0"; a foreign NC file in laser mode gives file,
    // "0", "1", "3" and its extension.
    std::vector<std::string> args = {file, "0", GetNestingMode() == 2 ? "1" : "0"};
    if (part.drawing) {
        args.push_back(std::to_string(part.kind));
        args.push_back(extension);
    }
    startOn(view, channel, "NcReplay", args);
}

// Channel 3: the file the part-open dialog asked for, as its type says: a foreign NC file or a
// drawing carries its kind and extension, a program none.
void RunViewerStep(CKWBView* view) {
    const ViewerRequestRecord& request = ViewerRequest();
    ViewerPartData part;
    part.drawing = request.fileType >= 3 && request.fileType <= 6;
    // Copied for plain programs too, which does no harm: StartViewer looks at the kind only when
    // the drawing flag is set.
    part.kind = request.fileType;
    part.extension = request.extension;
    StartViewer(view, 3, request.path, part);
}

// ---- starters ----------------------------------------------------------------------------------

int StartToolMode(CKWBView* view, int mode) {
    // Both refusals come before the chain state is touched, so a refused command leaves the mode
    // already stored there as it was.
    if (DrawingWindowOpen()) {
        messageToolModes(kDrawingWindowOpenText);
        return 0;
    }
    if (!CurrentChainHost()) {
        messageToolModes("The nesting run control is not available.");
        return 0;
    }
    ChainState& s = Chain();
    // The array counts from 0 and SendChainPhase from 1, so channel[0] is channel 1. The mode must
    // be stored before the phase is sent.
    s.channel[0].mode = mode;
    SendChainPhase(view ? view : s.view, 1, 0);
    return 1;
}

// Looks at the first character alone, so quoting a text twice adds nothing; quotes inside the text
// are kept as they are.
std::string QuoteArgSingle(const std::string& text) {
    if (text.empty() || text.front() == '\'')
        return text;
    return "'" + text + "'";
}

// Takes no view and does not test the drawing-window flag: the caller has to do that test and
// leave the right view in the chain state, as RunDxfAnalyzer does.
int StartTelmAtf(const std::string& first, const std::string& second) {
    ChdirFmsBin();
    telmAtfArgument() = QuoteArgSingle(first);
    (void)QuoteArgSingle(second); // quoted as the first, but the program takes one argument
    if (!CurrentChainHost()) {
        messageToolModes("The nesting run control is not available.");
        return 0;
    }
    ChainState& s = Chain();
    s.channel[0].mode = 110;
    SendChainPhase(s.view, 1, 0);
    return 1;
}

int RunPartsBench() {
    std::string name = "PartsBench";
    // The cast to unsigned char is required, since toupper is undefined for negative char values.
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    name += ".EXE";
    // Stays null when the change to FMS_BIN fails, so that case ends in the same message as a
    // failed launch.
    process::Child* child = nullptr;
    if (ChdirFmsBin()) {
        if (ChainHost* h = CurrentChainHost())
            child = h->StartProgram(name, {}, StartKind::Shown);
        else
            child = spawnlp_win(name.c_str(), static_cast<const char*>(nullptr));
    }
    if (!child) {
        messageToolModes("Error Execute (spawnlp)\n" + name);
        return 0;
    }
    // Not waited for: the process layer reaps it when it ends.
    if (ChainHost* h = CurrentChainHost())
        h->CloseProgram(child);
    else
        process::close(child);
    return 1;
}

// ---- the DXF analyzer command ------------------------------------------------------------------

bool IsDxfAnalyzerEnabled(int row) {
    const PartsTable& table = CurrentParts();
    // The range is tested before the table is indexed; row 1 is element 0, and row 0 or an empty
    // table gives false.
    return table.count > 0 && row >= 1 && row <= table.count && HoldsCadDrawing(table[row - 1]);
}

int RunDxfAnalyzer(CKWBView* view, int row) {
    if (DrawingWindowOpen()) {
        messageToolModes(kDrawingWindowOpenText);
        return 0;
    }
    if (!IsDxfAnalyzerEnabled(row))
        return 0;
    CopyMachineConfigurationForFirstPart();
    const PartsTable& regular = RegularParts();
    // Material and thickness come from the first regular part even when the filler table is the
    // current one; without regular parts the lookup runs with an empty material and thickness 0.
    const std::string material = regular.count > 0 ? nsfield::str(regular[0].record.material) : "";
    const std::int32_t thickness = regular.count > 0 ? regular[0].record.thickness : 0;
    std::string list;
    NsMakePermPath(NsCurMachineName() + ".TcfL", list);
    std::string tcf;
    if (ConfGetTcfPathFromListExp(list.c_str(), material.c_str(), thickness, tcf) != 1) {
        messageToolModes(
            "No TCF file for this material type and thickness is registered under the current "
            "machine.\nPlease register a TCF file through the Edit TCF File List button in the "
            "Nesting Configuration.\nAlso make sure the material type and thickness are properly "
            "selected.");
        return 0;
    }
    const PartsTable& table = CurrentParts();
    const PartsData& part = table[row - 1];
    std::string parameters;
    NsMakeTempPath("ToolingPara.atp", parameters);
    // An earlier analysis's file must not be taken for this part's when the check fails.
    if (winpath::exists(parameters))
        winpath::removeFile(parameters);
    DxfAnalyzerState& analyzer = DxfAnalyzerMode();
    // The mode reaches CheckPartFile through this shared state, not as an argument, so it has to
    // be set before the call.
    analyzer.active = true;
    analyzer.value = part.file_kind == 6 ? 1 : 0; // the PRT flag
    std::string location;
    const int checked = CheckPartFile(nsfield::str(part.part_path), location,
                                      FillerTableIsCurrent() ? 1 : 0, row - 1);
    // Reset before the result is judged, so that the mode is off again after a failed check as
    // well and later part checks run normally.
    analyzer = DxfAnalyzerState();
    // As any older file was removed above, its presence now shows that this check wrote it.
    if (!checked || !winpath::exists(parameters))
        return 0;
    // StartTelmAtf sends its phase to the stored view, so a given view is stored first; a null one
    // keeps the old.
    Chain().view = view ? view : Chain().view;
    return StartTelmAtf(parameters, "");
}

// ---- the workbench's commands ------------------------------------------------------------------

int RunToolCommand(CKWBView* view, int id) {
    if (!CommitAndCheckDrawing())
        return 0;
    switch (id) {
    case kCmdBlankSheetRegistration:
        return StartToolMode(view, 101);
    case kCmdNestingDataManager:
        return StartToolMode(view, 102);
    case kCmdGcodeManager:
        return StartToolMode(view, 103);
    case kCmdMachineParameterManager:
        return StartToolMode(view, 104);
    case kCmdLastHitAssignment: {
        const int unloader = NsConfiguration().unloader;
        const std::string parameters = KzParameterFile();
        // Tested before the mode starts because StartPartRelease compares this file's type and
        // passes its path on; other unloaders launch without it.
        if ((unloader == 4 || unloader == 5) && !entry::isReadable(parameters)) {
            messageToolModes("File does not exist. \n" + parameters +
                             " \nPlease create KZ/KZ-UL parameter for the current machine "
                             "\nthrough the KZ/KZ-UL Parameters under the Machine menu. ");
            return 0;
        }
        return StartToolMode(view, 108);
    }
    case kCmdZrnCommonLinePattern:
        MakeWorkFolders();
        return StartToolMode(view, 109);
    case kCmdDxfToSpecialTool:
        return StartToolMode(view, 201);
    // The two DXF analyzer commands also end up here with 0: they need a grid row, which
    // RunDxfAnalyzer takes and this function does not.
    default:
        return 0;
    }
}
