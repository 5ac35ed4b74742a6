// Batch nesting: the Run command, the per-cycle file step and the checks of the pre-check.
#include "workbench/chain/batch.h"

#include "workbench/chain/chain.h"
#include "workbench/chain/partfilechecks.h"
#include "workbench/entry/entryedit.h"
#include "workbench/entry/machineload.h"
#include "workbench/entry/mrpfile.h"
#include "workbench/entry/nestingchecks.h"
#include "workbench/entry/partsdata.h"
#include "workbench/entry/partsfiles.h"
#include "workbench/entry/sptools.h"
#include "workbench/entry/staging.h"
#include "workbench/results/batchstatus.h"
#include "workbench/results/batchviewers.h"
#include "workbench/results/qvtbin.h"
#include "workbench/results/resultsinternal.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "datalib/nslists.h"
#include "datalib/nsmachine.h"
#include "extlibs/setup/nstsetup.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>

#include <cstring>

namespace {

// Runs a list of MRP files as one unattended batch. The Run command copies the list into a
// schedule, loads each file's machine and checks its part files, and only then sends the first
// chain phase. The per-cycle step takes the next schedule entry, reads it into the part tables and
// stages its parts files and NST.PR. The other functions keep the dialog's list, selection flags
// and buttons in step. All of them share global state, namely the batch state, part tables,
// current machine and settings, so the order of calls matters and borrowed state is put back
// afterwards.
void message(const std::string& text) {
    notice::messageBox(text, "", notice::Buttons::Ok, notice::Icon::Warning);
}

using results::equalsNoCase;

// The part before the last backslash: "C:\JOBS\A12" gives "C:\JOBS", and an entry without a
// backslash gives an empty text.
std::string folderOf(std::string_view entry) {
    const std::size_t cut = entry.rfind('\\');
    return std::string(cut == std::string_view::npos ? std::string_view() : entry.substr(0, cut));
}

// The machine name of a parts record (8 characters, trailing blanks cut).
std::string machineOf(const PartsData& part) {
    std::string name(nsfield::text(part.record.machine).substr(0, kMachineNameLength));
    // A field of blanks alone ends up empty, which the users of the name treat as no machine.
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

// A part with quantity 10 and 7 nested still counts; at 10 of 10 it is done and its files are no
// longer checked.
bool toNest(const PartsData& e) {
    return e.record.nested < e.record.quantity;
}

// Finds the part and tests that its work copies with the given extensions exist.
bool checkWorkCopies(const PartsData& e, int filler, int index,
                     std::initializer_list<const char*> extensions) {
    std::string location;
    // Fills in the location from which the work copy paths below are made, so it has to come
    // first.
    if (!CheckPartFile(nsfield::str(e.part_path), location, filler, index))
        return false;
    for (const char* extension : extensions) {
        const std::string path = PartWorkCopyPath(location, extension);
        if (!winpath::exists(path)) {
            message("File does't exist \n" + path);
            return false;
        }
    }
    return true;
}

// Stops at the first part that fails, so one run gives the message for that part only. An empty
// table passes with 1.
int checkRegular(std::initializer_list<const char*> extensions) {
    const PartsTable& regular = RegularParts();
    for (int i = 0; i < regular.count; ++i)
        if (toNest(regular[i]) && !checkWorkCopies(regular[i], 0, i, extensions))
            return 0;
    return 1;
}

// The filler parts to nest with the first regular part's material (exact text) and thickness.
int checkFiller(std::initializer_list<const char*> extensions) {
    // With filler nesting off, missing filler files must not stop a batch, so the check passes.
    if (!NsConfiguration().nest_filler)
        return 1;
    const PartsTable& regular = RegularParts();
    const PartsTable& filler = FillerParts();
    if (regular.count <= 0)
        return 1;
    const PartsData& first = regular[0];
    for (int i = 0; i < filler.count; ++i) {
        const PartsData& e = filler[i];
        // The file check stands last in the condition, so a filler part that would not be nested
        // with this material and thickness raises no message.
        if (toNest(e) && nsfield::text(e.record.material) == nsfield::text(first.record.material) &&
            e.record.thickness == first.record.thickness && !checkWorkCopies(e, 1, i, extensions))
            return 0;
    }
    return 1;
}

// Reads an MRP file into the regular table (emptied first) and moves its filler lines to the
// filler table; false when the reader failed. A batch runs unattended: a file that lost its lines
// after a format error is not run with the lines before it.
bool readBatchFile(std::string_view mrpPath) {
    RegularTableScope regular;
    RegularParts().count = 0;
    if (ReadMrpFile(mrpPath) < 0)
        return false;
    // The reader can return without a negative result and still have noted a line with a format
    // error, so this is tested on its own.
    if (MrpFormatErrorLine() != 0) {
        ShowMrpFormatErrorLine(mrpPath);
        return false;
    }
    // After the split the regular table can be empty although the file had lines, which is why
    // callers test the count again.
    SplitFillerParts();
    return true;
}

// Makes the first regular part's machine current; 1 when it already was or has been loaded and
// its configuration made current, -2 otherwise.
int makeFileMachineCurrent(std::string_view mrpPath) {
    // The regular table must hold at least one part here; both callers test the count before they
    // call.
    const PartsData& first = RegularParts()[0];
    const std::string machine = machineOf(first);
    if (machine.empty()) {
        message(NsFormat("No machine name in MRP file\n%s", std::string(mrpPath).c_str()));
        return -2;
    }
    // The comparison ignores case, and a match skips the loading, so consecutive files for one
    // machine do not load it again.
    if (equalsNoCase(machine, NsCurMachineName()))
        return 1;
    // The name is joined into the machine parameter folder's paths: a plain name only.
    if (!IsPlainMachineName(machine)) {
        message(NsFormat("The machine name \"%s\" of the MRP file is not usable.\n%s",
                         machine.c_str(), std::string(mrpPath).c_str()));
        return -2;
    }
    if (!LoadMachineFromPar(machine))
        return -2;
    return 1;
}

// The current machine's stored configuration for the first part, read back with FNCONF.DAT.
void makeConfigurationCurrent() {
    const PartsData& first = RegularParts()[0];
    const std::string material(nsfield::text(first.record.material).substr(0, 6));
    // Uses the current machine's name, so the file's machine has to be made current before this.
    // The material key is cut to 6 characters.
    CopyMacToConfExp2(NsCurMachineName().c_str(), 1, material.c_str(), first.record.thickness);
    // A failed read is not fatal: the pending error is cleared and the work goes on.
    if (!NsRead_NSTSETUP())
        NsFlushPendingError();
    CheckOutputDirectory();
    Read_FNCONF();
}

// NST.PR for a batch file: no blank nesting, the batch flag, and "~TEMP" as the pattern prefix;
// the file name becomes the schedule name.
void markBatchFile(const std::string& name) {
    NsNstPrHead& head = NsCurMachineHead();
    head.blank_nesting = 0;
    head.batch = 1;
    // The field has a fixed length, so it is cleared first to leave nothing of a longer earlier
    // name behind the prefix.
    std::memset(head.schedule_name, 0, sizeof head.schedule_name);
    nsfield::setText(head.schedule_name, "~TEMP");
    NsSetScheduleName(name.c_str());
}

} // namespace

BatchState& Batch() {
    static BatchState state;
    return state;
}

void ResetBatch() {
    // Assigns over the one shared object, so references obtained from Batch() stay valid and see
    // the empty state.
    Batch() = BatchState{};
    LastMrpFolder().clear();
}

void SelectOnlyBatchEntry(int index) {
    BatchState& b = Batch();
    // The flags are rebuilt to the length of the list; an index outside it, such as -1, leaves
    // nothing selected.
    b.selected.assign(b.list.size(), false);
    if (index >= 0 && index < static_cast<int>(b.selected.size()))
        b.selected[index] = true;
}

// "C:\JOBS\A12" gives "A12". Entries carry no extension; the users of an entry append ".mrp"
// themselves.
std::string BatchEntryName(std::string_view entry) {
    const std::size_t cut = entry.rfind('\\');
    return std::string(cut == std::string_view::npos ? entry : entry.substr(cut + 1));
}

bool IsPlainMachineName(std::string_view name) {
    if (name.empty() || name.size() > static_cast<std::size_t>(kMachineNameLength))
        return false;
    // Refuses separators, drive colons and dots, so names such as "..\X" or "C:X" cannot lead a
    // joined path out of its folder.
    return name.find_first_of("\\/:.") == std::string_view::npos;
}

int CheckBatchRegularFiles() {
    return checkRegular({ProgramExtension()});
}

int CheckBatchFillerFiles() {
    return checkFiller({ProgramExtension()});
}

// The tool-storage variant asks for the tool file of each part still to be nested as well as its
// program.
int WktCheckRegularFiles() {
    return checkRegular({ProgramExtension(), ToolFileExtension()});
}

int WktCheckFillerFiles() {
    return checkFiller({ProgramExtension(), ToolFileExtension()});
}

int LoadBatchFileMachine(std::string_view mrpPath) {
    if (!readBatchFile(mrpPath))
        return -2;
    // A file without regular parts is no error: it returns 1 and leaves the current machine and
    // configuration as they are.
    if (RegularParts().count == 0)
        return 1;
    const int machine = makeFileMachineCurrent(mrpPath);
    if (machine != 1)
        return machine;
    makeConfigurationCurrent();
    return 1;
}

// Returns 1 only when the chain has been started. Every refusal returns 0 before the chain mode is
// set, but the part tables and the current machine may by then belong to one of the batch files.
int OnBatchRun(CKWBView* view) {
    const ChainChannel& channel = Chain().channel[0];
    // A chain under way blocks a new run: mode 7 in phase 3 returns here, while phase 0 or 99 lets
    // the run go on.
    if (channel.mode != 0 && channel.phase != 0 && channel.phase != 99)
        return 0;
    BatchState& b = Batch();
    if (b.list.empty()) {
        FillEntryGrid(1);
        return 0;
    }
    // The schedule table holds 1024 entries of 256 characters: refuse what it cannot hold.
    if (b.list.size() > static_cast<std::size_t>(kBatchScheduleEntries)) {
        message(NsFormat("The batch list holds %d files; at most %d can run at once.",
                         static_cast<int>(b.list.size()), kBatchScheduleEntries));
        return 0;
    }
    for (const std::string& entry : b.list)
        if (entry.size() > static_cast<std::size_t>(kBatchEntryLength)) {
            message(NsFormat("The path of a batch file is longer than %d characters:\n%s",
                             kBatchEntryLength, entry.c_str()));
            return 0;
        }
    // The run works on a copy, so later changes to the dialog's list do not shift the entries that
    // nextFile counts through.
    b.schedule = b.list;
    b.nextFile = 0;
    // Bare names are compared because the schedule name and the .RES and .BER files are made from
    // the name without its folder: "C:\A\X1" and "C:\B\x1" would share them.
    for (std::size_t i = 0; i < b.schedule.size(); ++i)
        for (std::size_t j = i + 1; j < b.schedule.size(); ++j)
            if (equalsNoCase(BatchEntryName(b.schedule[i]), BatchEntryName(b.schedule[j]))) {
                message(NsFormat("Duiplicate Name ... %s  ", b.schedule[i].c_str()));
                FillEntryGrid(1);
                return 0;
            }
    // Tool-storage mode: every file's programs and tool files, for the messages only.
    if (NsConfiguration().wkt_tool_change != 0)
        for (const std::string& entry : b.schedule) {
            // A file that cannot be loaded ends the run even in this pass; only the results of the
            // two checks after it are ignored.
            if (LoadBatchFileMachine(entry + ".mrp") != 1)
                return 0;
            WktCheckRegularFiles();
            WktCheckFillerFiles();
        }
    for (std::size_t i = 0; i < b.schedule.size(); ++i) {
        const std::string mrp = b.schedule[i] + ".mrp";
        // Each load replaces the part tables, so a file's checks have to follow its own load.
        // After the loop the machine of the last file that had regular parts is current.
        if (LoadBatchFileMachine(mrp) != 1)
            return 0;
        // The filler check is skipped when the regular check fails, so one file does not report
        // both.
        if (!CheckBatchRegularFiles() || !CheckBatchFillerFiles()) {
            // Failure records are written only while the batch dialog is open. The file number
            // counts from 1, so schedule index 0 is recorded as 1.
            if (b.dialogOpen) {
                WriteFailedBer(kBatchPartMissing, mrp, static_cast<int>(i + 1));
                WriteFailedRes(mrp);
            }
            return 0;
        }
    }
    ChainState& s = Chain();
    // The mode below depends on the rectangle kind, so the machine is probed before it is set.
    NsProbeMachineKind(s.nestType, s.machineType, s.rectKind);
    // The post-processor counts the pieces of each bin afresh for the batch.
    ClearQvtBinFile();
    // A nonzero rectangle kind runs as mode 8, any other batch as mode 7.
    s.channel[0].mode = s.rectKind != 0 ? 8 : 7;
    SendChainPhase(view, 1, 0);
    return 1;
}

// Returns 1 when the next file is ready, -1 when the schedule is used up and -2 when the file
// could not be prepared.
int PrepareNextBatchFile() {
    BatchState& b = Batch();
    if (b.nextFile >= b.fileCount())
        return -1;
    // Cleared only after the end test, so the call that finds no further file leaves the last
    // status files in place.
    ClearBatchStatusFiles();
    // The index moves on before anything can fail, so after -2 the next call takes the following
    // file and does not repeat this one.
    const int e = b.nextFile++;
    const std::string& entry = b.schedule[e];
    const std::string mrp = entry + ".mrp";
    if (!readBatchFile(mrp))
        return -2;
    RegularTableScope regular;
    const std::string name = BatchEntryName(entry);
    if (RegularParts().count == 0) {
        // Nothing to nest: empty parts files and NST.PR naming this file, so that the
        // preprocessor answers "nothing to nest" and ListMake records this file, not the parts
        // of the one before it.
        markBatchFile(name);
        if (!WriteRegularParts() || !WriteFillerParts() || !WriteNstPr()) {
            NsFlushPendingError();
            return -2;
        }
        SelectOnlyBatchEntry(e);
        return 1;
    }
    // The parts data check and the staging below follow the machine and its configuration, so both
    // are made current first.
    if (makeFileMachineCurrent(mrp) != 1)
        return -2;
    makeConfigurationCurrent();
    SelectOnlyBatchEntry(e);
    NormalizeCommonCutCodes();
    ResetPartFlags();
    if (!NestingPartsDataCheck_IsScrapCut())
        return -2;
    // With filler nesting off the filler file is still written, so that it does not keep the parts
    // of an earlier file.
    const bool fillerStaged =
        NsConfiguration().nest_filler != 0 ? StageFillerParts() != 0 : WriteFillerParts() != 0;
    if (!fillerStaged || !StageRegularParts())
        return -2;
    const PartsData& first = RegularParts()[0];
    NsNstPrHead& head = NsCurMachineHead();
    // The material is copied as exactly 6 raw characters without a terminator; clearing the field
    // first removes the rest of an older value.
    std::memset(head.material, 0, sizeof head.material);
    std::memcpy(head.material, first.record.material, 6);
    head.thickness = first.record.thickness;
    // Changes the NST.PR head in memory only; WriteNstPr at the end stores it, so the order must
    // stay.
    markBatchFile(name);
    StageGspFiles();
    if (!StageZcpFiles())
        return -2;
    WorkbenchEntrySettings().inputFolder = folderOf(entry);
    // Reads the setup again before the output drive and folder are changed; a read after those
    // changes would overwrite them.
    if (!NsRead_NSTSETUP())
        NsFlushPendingError();
    Read_FNCONF();
    CheckOutputDirectory();
    NsSetupRecord& config = NsConfiguration();
    const std::string root = NstRegi_getenv("KTV9R").value_or("");
    // The drive is the first letter of the root in capitals: "d:\NST" gives 'D', and a root that
    // is not set gives 'C'.
    config.output_drive = root.empty() ? 'C' : results::upper(root.substr(0, 1))[0];
    std::memset(config.output_dir, 0, sizeof config.output_dir);
    nsfield::setText(config.output_dir, "~SYS");
    if (!NsWrite_NSTSETUP() || !WriteNstPr()) {
        NsFlushPendingError();
        return -2;
    }
    return 1;
}

// ---- the dialog's list and buttons -------------------------------------------------------------

BatchButtons UpdateBatchButtons(bool resultsMissing) {
    // An empty list returns the buttons as they are by default. With entries, Run is on whatever
    // the selection; one selected entry adds Remove and MRP, and also Parts and Pattern if its
    // results exist; several add only Remove.
    const BatchState& b = Batch();
    BatchButtons buttons;
    if (b.list.empty())
        return buttons;
    buttons.run = true;
    const auto selected = std::count(b.selected.begin(), b.selected.end(), true);
    if (selected == 1) {
        buttons.remove = buttons.mrp = true;
        buttons.parts = buttons.pattern = !resultsMissing;
    } else if (selected > 1) {
        buttons.remove = true;
    }
    return buttons;
}

// Lines count from 1, so n = 3 reads and drops two lines first. When the file cannot be opened or
// ends too early, the result is false and the caller's text is unchanged.
bool ReadNthLine(std::string_view path, int n, std::string& line) {
    FILE* f = textfile::open(path, "r");
    if (!f)
        return false;
    bool found = false;
    std::string text;
    for (int i = 1; i <= n && textfile::readLinePiece(f, text, 510); ++i)
        if (i == n) {
            textfile::dropLineEnd(text);
            line = text;
            found = true;
        }
    std::fclose(f);
    return found;
}

void SelectBatchFolderForMrp(std::string_view mrpPath) {
    // The file is read into an empty table of its own; the workbench's table is kept.
    PartsTable saved = std::move(RegularParts());
    // A table that has been moved from has no content to rely on, so a new one is put in its place
    // before reading.
    RegularParts() = PartsTable();
    {
        RegularTableScope regular;
        // Only a result of exactly 0 is accepted here, while the batch reader refuses only
        // negative results.
        if (ReadMrpFile(mrpPath) == 0 && RegularParts().count > 0) {
            const std::string machine = machineOf(RegularParts()[0]);
            std::string pcnf, folder;
            if (IsPlainMachineName(machine)) {
                NsMakePermPath(machine + ".Pcnf", pcnf);
                // Only an existing folder becomes the batch folder.
                if (ReadNthLine(pcnf, 3, folder) && !folder.empty() && winpath::isFolder(folder))
                    NstRegistrySetBatchDir(folder.c_str());
            }
        }
    }
    RegularParts() = std::move(saved);
}

// Decides whether the focused entry has results. The registered batch folder is switched to the
// one of that file's machine for the lookup and then set back.
BatchButtons OnBatchListSelChange() {
    const BatchState& b = Batch();
    if (b.focused < 0 || b.focused >= static_cast<int>(b.list.size()))
        return UpdateBatchButtons(false);
    std::string savedBatch;
    const bool haveSaved = NstRegistryGetBatchDir(savedBatch) != 0;
    if (!haveSaved)
        message("Internal Error !!!\nOnBatchParts1()\nNstRegistryGetBatchDir");
    const std::string& entry = b.list[static_cast<std::size_t>(b.focused)];
    // An entry must carry its folder; without a backslash the function leaves before the batch
    // folder is touched.
    if (entry.find('\\') == std::string::npos) {
        message("Internal Error !!!\nOnBatchParts1()");
        return UpdateBatchButtons(false);
    }
    // The input folder is kept across the call, so that looking at an entry leaves the setting as
    // it was.
    const std::string input = WorkbenchEntrySettings().inputFolder;
    SelectBatchFolderForMrp(entry + ".mrp");
    WorkbenchEntrySettings().inputFolder = input;
    const std::string name = BatchEntryName(entry);
    std::string res, ber;
    // Both paths have to be made before the saved batch folder is put back, because they are meant
    // for the folder of the entry's machine.
    NsMakeBatchPath((name + ".RES").c_str(), res);
    NsMakeBatchPath((name + ".BER").c_str(), ber);
    // One missing file of the two is enough to switch the Parts and Pattern buttons off.
    const bool missing = !textfile::canRead(res) || !textfile::canRead(ber);
    if (haveSaved)
        NstRegistrySetBatchDir(savedBatch.c_str());
    return UpdateBatchButtons(missing);
}

void AddBatchFiles(const std::vector<std::string>& names) {
    BatchState& b = Batch();
    for (const std::string& name : names) {
        // Full entries are compared, so the same name from two folders gets into the list and is
        // refused only at Run. Duplicates within the new names are caught too, as the list grows
        // during the loop.
        const bool known = std::any_of(b.list.begin(), b.list.end(),
                                       [&](const std::string& e) { return equalsNoCase(e, name); });
        if (known) {
            message(NsFormat("Duiplicate Name \n%s ", name.c_str()));
            continue;
        }
        b.list.push_back(name);
        // The flags run parallel to the list, so each new entry needs its own.
        b.selected.push_back(false);
    }
}

void DeleteSelectedBatchEntries() {
    BatchState& b = Batch();
    b.selected.resize(b.list.size(), false);
    // Going backwards keeps the remaining indexes right: with entries 0 and 2 of three selected, 2
    // goes first, then 0, and the old entry 1 is left.
    for (std::size_t i = b.list.size(); i-- > 0;)
        if (b.selected[i]) {
            b.list.erase(b.list.begin() + static_cast<std::ptrdiff_t>(i));
            b.selected.erase(b.selected.begin() + static_cast<std::ptrdiff_t>(i));
        }
    // The old focus index may now name another entry or none, so it is dropped.
    b.focused = -1;
}

std::string& LastMrpFolder() {
    static std::string folder;
    return folder;
}

std::string MrpChooserFolder() {
    return LastMrpFolder().empty() ? WorkbenchEntrySettings().inputFolder : LastMrpFolder();
}

void TakeChosenMrpFiles(const std::vector<std::string>& paths) {
    if (paths.empty())
        return;
    // The folder of the first path alone is remembered for the next choice.
    const std::string& first = paths.front();
    const std::size_t cut = first.rfind('\\');
    if (cut != std::string::npos) {
        // A drive's root keeps its backslash ("C:\"), as the view keeps its folders.
        const std::string folder = first.substr(0, cut == 2 && first[1] == ':' ? cut + 1 : cut);
        LastMrpFolder() = folder;
        WorkbenchEntrySettings().inputFolder = folder;
        RestoreInputDirectory();
    }
    AddBatchFiles(ChooseMrpFiles(paths));
}

// Lends the shared regular table and the input folder to the batch dialog and restores both after
// it. Returns 0 without opening the dialog if the filler parts cannot be written, otherwise the
// result of the last filler write.
int OpenBatchNestingDialog(const std::function<void()>& runDialog) {
    if (!WriteFillerParts())
        return 0;
    PartsTable saved = std::move(RegularParts());
    const int savedCount = saved.count;
    RegularParts() = PartsTable();
    // This is a reference, so assigning to it changes the setting itself; the copy on the next
    // line is what brings the old folder back.
    std::string& input = WorkbenchEntrySettings().inputFolder;
    const std::string savedInput = input;
    const std::string root = NstRegi_getenv("KTV9R").value_or("");
    if (!root.empty()) {
        std::string folder, customer;
        GetCustomerDirectory2(folder, customer);
        // A root "D:\KTV" with customer "ACME" gives "D:\KTV\ACME"; a root that ends in a
        // backslash gets no second one.
        input = root;
        if (!customer.empty())
            input += (input.back() == '\\' ? "" : "\\") + customer;
    }
    BatchState& b = Batch();
    b.schedule.clear();
    b.nextFile = 0;
    // Set only while the dialog runs; OnBatchRun reads it to decide whether failures are recorded.
    b.dialogOpen = true;
    runDialog();
    b.dialogOpen = false;
    RegularParts() = std::move(saved);
    RegularParts().count = savedCount;
    input = savedInput;
    // Comes after the table and the folder are back, so the grid is filled from the workbench's
    // own parts.
    FillEntryGrid(1);
    NsNstPrHead& head = NsCurMachineHead();
    // Takes back the batch flag and the "~TEMP" prefix that preparing a file puts into the head.
    head.batch = 0;
    std::memset(head.schedule_name, 0, sizeof head.schedule_name);
    RegularTableScope regular;
    // The parts files may still hold the last batch file's parts, so the restored regular table is
    // written again. Its result does not enter the return value.
    WriteRegularParts();
    const int written = WriteFillerParts();
    if (!NsReadCurMachine())
        NsFlushPendingError();
    return written;
}
