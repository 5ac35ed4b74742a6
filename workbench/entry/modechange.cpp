// The nesting mode change: the file swap, the settings and the view after it, the file-name list
// upgrade and the reload of the parts tables.
#include "workbench/entry/modechange.h"

#include "workbench/entry/entryedit.h"
#include "workbench/entry/entryinternal.h"
#include "workbench/entry/entryview.h"
#include "workbench/entry/nestingchecks.h"
#include "workbench/entry/partsdata.h"
#include "workbench/entry/partsfiles.h"
#include "workbench/entry/runcontrol.h"
#include "workbench/entry/shellsettings.h"
#include "workbench/entry/staging.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Moves the workbench between punch and laser nesting by exchanging file sets on disk and then
// rereading what depends on them. ChangeNestingMode runs the swap first, while FMS_DATA still
// names the folder of the mode left, and goes on to the settings, the machine and the parts tables
// only when the swap succeeded. ReloadPartsFiles refills both tables and first has the plain name
// lists upgraded, which also provides the extended lists that the next swap requires.
const char* const kDefaultDataFolder = "c:\\ktv9r\\fms\\data\\";

std::string currentDataFolder() {
    return NstRegi_getenv("FMS_DATA").value_or(kDefaultDataFolder);
}

struct SwapCopy {
    std::string from;
    std::string to;
};

// Copies the files as one step: every target is written in full beside itself first, and only
// then do they replace their targets. False after the message naming the first copy that failed;
// no target has changed then (but for a rename that fails after others succeeded).
bool copyFilesTogether(const std::vector<SwapCopy>& copies) {
    // An errno of 0 is shown as EIO, so that the message names an error even when the failing call
    // set none.
    auto fail = [](const SwapCopy& c, int err) {
        entry::messagef("Cannot copy the file\n%s\nto\n%s\n%s", c.from.c_str(), c.to.c_str(),
                        entry::systemErrorText(err ? err : EIO).c_str());
        return false;
    };
    // Holds the finished copies until all sources have been read. NST.PR, for example, is the
    // source of one copy and can be the target of another, so no target may be replaced before
    // this loop ends.
    std::vector<std::unique_ptr<textfile::Replacement>> written;
    for (const SwapCopy& c : copies) {
        std::string bytes;
        if (!textfile::readAll(c.from, bytes))
            return fail(c, errno);
        auto out = std::make_unique<textfile::Replacement>();
        if (!out->begin(c.to, "wb"))
            return fail(c, errno);
        if (!bytes.empty() &&
            std::fwrite(bytes.data(), 1, bytes.size(), out->file()) != bytes.size())
            return fail(c, errno);
        written.push_back(std::move(out));
    }
    // written[i] belongs to copies[i], since the loop above adds one entry per copy or returns.
    // The caller lists the parking copies first, so the old contents are parked before the current
    // names are overwritten.
    for (std::size_t i = 0; i < copies.size(); ++i)
        if (!written[i]->commit())
            return fail(copies[i], errno);
    return true;
}

// The swap into `entered` (1 punch, 2 laser); see SwapToPunchFiles.
int swapModeFiles(int entered) {
    // The folder of the mode left is the current one, so this must run before the path settings
    // change; the two folders may be the same. File names are appended directly, so both values
    // must end in a backslash.
    const std::string left = currentDataFolder();
    const std::string in = ModeDataFolder(entered);
    // The prefixes of the parked copies: of the mode left (where the current files go) and of the
    // mode entered (what comes back).
    const bool toLaser = entered == 2;
    const std::string leftPr = toLaser ? "PUNCH" : "LASER", inPr = toLaser ? "LASER" : "PUNCH";
    // Machine files are parked under the whole word, the others under its first letter. Going to
    // laser, NST.PR is parked as PUNCH.PR and NSTSETUP.DAT as PNSTSETUP.DAT, while LASER.PR and
    // LNSTSETUP.DAT come back.
    const std::string leftP = leftPr.substr(0, 1), inP = inPr.substr(0, 1);
    const char* const records[] = {"NSTSETUP.DAT", "FNCONF.DAT", "NSTPARTS.DAT", "PARTSBENCH.DAT"};
    const char* const lists[] = {"FileNameList.txt", "FileNameListFiller.txt"};
    const char* const extLists[] = {"FileNameList_Ext.txt", "FileNameListFiller_Ext.txt"};

    // Each file with whether the entered mode keeps it parked (else it is the mode left's).
    std::vector<std::pair<std::string, bool>> required = {{left + "NST.PR", false}};
    for (const char* r : records)
        required.emplace_back(left + r, false);
    required.emplace_back(in + inPr + ".PR", true);
    for (const char* r : records)
        required.emplace_back(in + inP + r, true);
    for (const auto* group : {&lists, &extLists}) {
        for (const char* l : *group)
            required.emplace_back(left + l, false);
        for (const char* l : *group)
            required.emplace_back(in + inP + l, true);
    }
    // Nothing has been written at this point, so returning on the first unreadable file leaves
    // both sets as they were. NST.PSP is not in the list because a machine may have none.
    for (const auto& [path, parked] : required) {
        if (!entry::isReadable(path)) {
            entry::messagef("Part File Does Not Exist\n%s", path.c_str());
            // The system's text calls every file a part file: the run log says what it is.
            const std::string mode = toLaser ? "laser" : "punch";
            const std::string other = toLaser ? "punch" : "laser";
            const std::string what = parked
                                         ? "the " + mode + " mode's file, kept parked while the " +
                                               other + " mode is in use"
                                         : "the " + other + " mode's file in use";
            notice::note(path + " is " + what + ": the nesting mode cannot change to " + mode +
                         " without it, and no file was changed.");
            return 0;
        }
    }

    // The files of the mode being left are parked first, then the parked set comes back.
    std::vector<SwapCopy> copies = {{left + "NST.PR", left + leftPr + ".PR"}};
    if (entry::isReadable(left + "NST.PSP"))
        copies.push_back({left + "NST.PSP", left + leftPr + ".PSP"});
    for (const char* r : records)
        copies.push_back({left + r, left + leftP + r});
    for (const auto* group : {&lists, &extLists})
        for (const char* l : *group)
            copies.push_back({left + l, left + leftP + l});
    copies.push_back({in + inPr + ".PR", in + "NST.PR"});
    for (const char* r : records)
        copies.push_back({in + inP + r, in + r});
    // Kept for the step after the copies, where it decides whether an NST.PSP that is still there
    // must be removed.
    const bool parkedPsp = entry::isReadable(in + inPr + ".PSP");
    if (parkedPsp)
        copies.push_back({in + inPr + ".PSP", in + "NST.PSP"});
    for (const auto* group : {&lists, &extLists})
        for (const char* l : *group)
            copies.push_back({in + inP + l, in + l});
    if (!copyFilesTogether(copies))
        return 0;
    // Without a parked special-tool file the machine entered has none: the one of the machine
    // left must not stay current.
    if (!parkedPsp && winpath::exists(in + "NST.PSP"))
        winpath::removeFile(in + "NST.PSP");
    return 1;
}

} // namespace

// Looks in the mode's own section by name, so it can answer for a mode that is not current yet.
// The first section that has a value wins; any mode but 2 reads the punch section.
std::string ModeDataFolder(int mode) {
    const char* set = mode == 2 ? "File Path (Laser)" : "File Path (Punch)";
    for (const char* section : {set, "File Path"})
        if (std::optional<std::string> value =
                nstsettings::get(nstsettings::Layer::Machine, section, "FMS_DATA"))
            return *value;
    return kDefaultDataFolder;
}

int SwapToPunchFiles() {
    return swapModeFiles(1);
}

int SwapToLaserFiles() {
    return swapModeFiles(2);
}

int NestingModeForDialog() {
    int mode = 0;
    if (!NstRegistryGetNestingMode(mode)) {
        entry::message("Internal Error:\nNstRegistryGetNestingMode");
        return GetNestingMode();
    }
    return mode;
}

// Any chosen value but 1 counts as laser. The file swap is not undone later: when a setting or a
// library read fails after it, the failure is reported and the steps go on, so that settings,
// tables and view still follow the files now in place.
int ChangeNestingMode(int current, int chosen) {
    const int mode = chosen == 1 ? 1 : 2;
    if (mode == current)
        return 0;
    const bool toPunch = mode == 1;
    if (!(toPunch ? SwapToPunchFiles() : SwapToLaserFiles()))
        return 0;

    EntrySettings& settings = WorkbenchEntrySettings();
    // The folder and file type in use are stored for the mode left before the code below
    // overwrites them.
    ModeInputs& kept = KeptModeInputs();
    (toPunch ? kept.laserFolder : kept.punchFolder) = settings.inputFolder;
    (toPunch ? kept.laserType : kept.punchType) = settings.fileTypeIndex;
    const int pathSet = toPunch ? NstRegistryChangePathToPunch() : NstRegistryChangePathToLaser();
    const int modeSet =
        toPunch ? NstRegistrySetNestingModeToPunch() : NstRegistrySetNestingModeToLaser();
    if (!pathSet)
        entry::message(toPunch ? "Internal Error:\nNstRegistryChangePathToPunch"
                               : "Internal Error:\nNstRegistryChangePathToLaser");
    if (!modeSet)
        entry::message(toPunch ? "Internal Error:\nNstRegistrySetNestingModeToPunchh"
                               : "Internal Error:\nNstRegistrySetNestingModeToLaser");
    settings.nestingMode = mode;

    if (!NsReadConfiguration())
        NsFlushPendingError();
    Read_FNCONF();
    // The last choice of three: a folder remembered for the mode entered comes first, then
    // FMS_INP, then this fallback, which is built from KTV9R when that is set.
    std::string fallback = NsCurrentInputFolder();
    if (std::optional<std::string> root = NstRegi_getenv("KTV9R"))
        fallback = *root + "\\" + NsInpLastElement();
    const std::string& remembered = toPunch ? kept.punchFolder : kept.laserFolder;
    settings.inputFolder =
        !remembered.empty() ? remembered : NstRegi_getenv("FMS_INP").value_or(fallback);

    std::uint8_t nestType = 0, machineType = 0, rectKind = 0;
    if (!NsProbeMachineKind(nestType, machineType, rectKind))
        NsFlushPendingError();
    if (NsReadCurMachine())
        NsGetCurMachineKind();
    else
        NsFlushPendingError();
    // The program file kind and the file type follow the machine type that was probed, not the
    // chosen mode. With machineType 4 in punch mode the kind becomes 2, the laser file type is
    // used and the first message below appears.
    const bool laserMachine = machineType == 2 || machineType == 4;
    settings.programFileKind = laserMachine ? 2 : 1;
    settings.fileTypeIndex = laserMachine ? kept.laserType : kept.punchType;
    if (laserMachine && mode != 2)
        entry::message("Internal Error:\nNST.PR is still LASER machine mode ");
    if (!laserMachine && mode != 1)
        entry::message("Internal Error:\nNST.PR is still PUNCH machine mode ");

    ReloadPartsFiles();
    entry::grid().ResetEntryGrid();
    // Must follow the reload, which fills the tables afresh; with this unloader value the bins
    // just read are set to 0 in memory.
    if (NsConfiguration().unloader == 2)
        for (PartsTable* table : {&RegularParts(), &FillerParts()})
            for (int i = 0; i < table->count; ++i)
                (*table)[i].record.bin = 0;
    if (EntryView* view = CurrentEntryView()) {
        view->ShowEntryColumns();
        view->ShowInputDirectory();
        view->ShowMachineName();
    }
    ClearEditHistory();
    return 1;
}

int ConvertFileNameList(std::string_view plainPath, std::string_view extPath) {
    auto openError = [](std::string_view path) {
        entry::messagef("File Open Error \n%s ", std::string(path).c_str());
        return 0;
    };
    FILE* in = textfile::open(plainPath, "r");
    if (!in)
        return openError(plainPath);
    FILE* out = textfile::open(extPath, "w");
    if (!out) {
        std::fclose(in);
        return openError(extPath);
    }
    std::string first;
    textfile::readLinePiece(in, first, 500);
    const int count = entry::readInt(first);
    if (count < 0 || count > kPartsTableSize) {
        std::fclose(in);
        std::fclose(out);
        entry::messagef("File Read Error: \n%s \nNumber of Line is incorrect = %d ",
                        std::string(plainPath).c_str(), count);
        return 0;
    }
    std::fputs(first.c_str(), out);
    std::string line;
    // Stops at the declared count or at the end of the file, whichever comes first; a line without
    // a tab still uses up one of the count.
    for (int i = 0; i < count && textfile::readLine(in, line); ++i) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        // A line of A1, a tab and LONG becomes A1|0|0|0||LONG; whatever follows the tab is carried
        // over unchanged.
        const std::string extended = line.substr(0, tab) + "|0|0|0||" + line.substr(tab + 1);
        std::fwrite(extended.data(), 1, extended.size(), out);
    }
    std::fclose(in);
    std::fclose(out);
    return 1;
}

int UpgradeFileNameLists() {
    // The empty prefix is the current set, P and L are the parked ones: PFileNameList.txt, for
    // example, gives PFileNameList_Ext.txt, a name the swap expects.
    for (const char* prefix : {"", "P", "L"}) {
        for (const char* list : {"FileNameList", "FileNameListFiller"}) {
            std::string plain, extended;
            NsMakeDataPath(std::string(prefix) + list + ".txt", plain);
            NsMakeDataPath(std::string(prefix) + list + "_Ext.txt", extended);
            // A set without a plain list (a mode never used) has nothing to upgrade.
            if (!entry::hasReadWriteAccess(extended) && entry::isReadable(plain))
                ConvertFileNameList(plain, extended);
        }
    }
    return 1;
}

int ReloadPartsFiles() {
    UpgradeFileNameLists();
    // The regular tab first, so that the regular parts are read into the regular table whichever
    // tab was shown.
    SwapPartsTables(false);
    // Drops the old entries before the load. The long names and the quantities come after it
    // because they complete the entries it reads.
    RegularParts().count = 0;
    LoadPartsFile(0);
    ResolveLongFileNames(0);
    CurrentRunControl().RestoreStorageQuantities(nullptr);
    return LoadFillerParts();
}
