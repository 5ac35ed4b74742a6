// The configuration edit: loading it before the sheet runs, writing it after OK, and the order
// of the sheet's pages.
#include "extlibs/setup/confedit.h"

#include "datalib/nsdata.h"
#include "extlibs/setup/confcopy.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/winpath/winpath.h"

#include <cstring>
#include <strings.h>

// Holds the one configuration edit that the sheet's pages share, and moves it between storage and
// memory. LoadConfEdit fills it from the working configuration and, when a machine is named, lays
// that machine's stored copies over it. StoreConfEdit writes it to the working files, the
// machine's copies or both, depending on whose configuration was edited. A failure returns 0 at
// once and undoes nothing, so the edit may be half filled after a failed load, and earlier files
// stay written after a failed store. The page slot functions turn machine and nest types into a
// page order and convert slots to and from names.
ConfEdit& TheConfEdit() {
    static ConfEdit edit;
    return edit;
}

namespace nstsetup {

namespace {

// The four folder settings into the edit; an empty tooling file path stands for none (".").
bool loadFolderSettings(ConfEdit& e) {
    if (!NstRegistryGetOutputDir(e.outputFolder)) {
        showBox("Fail to load output directory from registry");
    } else if (!NstRegistryGetScheduleDir(e.scheduleFolder)) {
        showBox("Fail to load LIN file directory from registry");
    } else if (!NstRegistryGetBatchDir(e.batchFolder) || !NstRegistryGetTcfFilePath(e.tcfPath)) {
        showBox("Fail to load RES file directory from registry");
    } else {
        if (e.tcfPath.empty())
            e.tcfPath = ".";
        return true;
    }
    // Reached from each failed branch, so the specific box is followed by this general message.
    disp_error("Fail to read directory path data");
    return false;
}

// Stops at the first setting that fails; those before it stay stored. An empty tooling file path
// is not written, which leaves the existing setting as it is.
bool storeFolderSettings(const ConfEdit& e) {
    if (!NstRegistrySetOutputDir(e.outputFolder.c_str())) {
        showBox("Fail to save output directory into registry");
    } else if (!NstRegistrySetScheduleDir(e.scheduleFolder.c_str())) {
        showBox("Fail to save LIN file directory into registry");
    } else if (!NstRegistrySetBatchDir(e.batchFolder.c_str()) ||
               (!e.tcfPath.empty() && !NstRegistrySetTcfFilePath(e.tcfPath.c_str()))) {
        showBox("Fail to save RES file directory into registry");
    } else {
        return true;
    }
    disp_error("Fail to write directory path data");
    return false;
}

bool sameMachine(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

// The order matters: the current machine's data comes first as the base, the named machine's files
// then replace parts of it, and the classification runs last on the result. A null or empty
// machine name means the working configuration is edited.
int LoadConfEdit(int mode, const char* machine) {
    ConfEdit& e = TheConfEdit();
    // The object is static, so without this reset the values of an earlier edit, such as its
    // machine name, would carry over.
    e = ConfEdit{};
    if (machine)
        e.editedMachine = machine;
    e.tcfPath.clear();

    if (!NsReadConfiguration())
        return 0;
    e.nstSetup = NsConfiguration();
    if (!Read_FNCONF(e.fnConf)) {
        disp_error("Fail to read FNCONF.DAT in DlgNstSetup()");
        return 0;
    }
    if (!NsReadCurMachine()) {
        NsFlushPendingError();
        disp_error("Fail to read NST.PR in DlgNstSetup()");
        return 0;
    }
    e.machineHead = NsCurMachineHead();
    e.machineRecord = NsCurMachineRecord();
    // Taken before a named machine's .PAR replaces machineRecord; StoreConfEdit needs the current
    // machine's name for its comparison.
    e.currentMachine = nsfield::str(e.machineRecord.machine_name);
    if (!loadFolderSettings(e))
        return 0;

    if (!e.editedMachine.empty()) {
        // Cuts a longer name to 8 characters, so a name of 10 loses its last two; a shorter one is
        // not padded. Every path below is built from the cut name.
        e.editedMachine.resize(std::min<std::size_t>(e.editedMachine.size(), 8));
        std::string perm;
        if (!GetPermFolder(perm))
            return 0;
        e.machineBase = perm + e.editedMachine;
        const std::string ncnf = e.machineBase + ".Ncnf";
        // A missing copy is no error: the working values loaded above stay in the edit. The same
        // holds for .Fcnf and .Pcnf, whereas the .PAR file below must be readable.
        if (winpath::exists(ncnf) && !NcnfRead(ncnf, e.nstSetup)) {
            disp_error("Fail to read NCNF in DlgMacConf()");
            return 0;
        }
        const std::string fcnf = e.machineBase + ".Fcnf";
        if (winpath::exists(fcnf) && !FcnfRead(fcnf, e.fnConf)) {
            disp_error("Fail to read FCNF in DlgMacConf()");
            return 0;
        }
        const std::string pcnf = e.machineBase + ".Pcnf";
        if (winpath::exists(pcnf)) {
            if (!ReadPathData(pcnf, e.outputFolder, e.scheduleFolder, e.batchFolder, e.tcfPath)) {
                disp_error("Fail to read PCNF in DlgMacConf()");
                return 0;
            }
            if (e.tcfPath.empty())
                e.tcfPath = ".";
        }
        if (!ParMachineRead(e.machineBase + ".PAR", e.machineRecord)) {
            disp_error("Fail to read PAR in DlgMacConf()");
            return 0;
        }
    }

    // Only the machine type is kept; the other two results are required by the call and dropped.
    std::uint8_t nestType = 0, rectKind = 0;
    NsClassifyMachine(nestType, e.machineType, rectKind, e.nstSetup, e.machineHead,
                      e.machineRecord);
    e.lMachine = NsNameEndsWithL(e.machineRecord.model) ? 1 : 0;
    e.callMode = mode;
    return 1;
}

int StoreConfEdit() {
    ConfEdit& e = TheConfEdit();
    // Done before any write, so the working file and the .Fcnf copy both get zeros in the reserved
    // bytes.
    std::memset(e.fnConf.reserved_46, 0, sizeof e.fnConf.reserved_46);
    const bool machineEdit = !e.editedMachine.empty();

    // The working files are written when no machine was named or when the named one is the current
    // one, ignoring case. Editing "abc" while "ABC" is current therefore updates the working files
    // and the machine's copies; editing another machine touches only its copies.
    if (!machineEdit || sameMachine(e.editedMachine, e.currentMachine)) {
        // The write below takes no record, so the edit has to be in the shared configuration
        // first.
        NsConfiguration() = e.nstSetup;
        if (!NsWrite_NSTSETUP()) {
            NsFlushPendingError();
            disp_error("Fail to wirte NSTSETUP.DAT in DlgNstSetup()");
            return 0;
        }
        if (!Write_FNCONF(e.fnConf)) {
            disp_error("Fail to write FNCONF.DAT in DlgNstSetup()");
            return 0;
        }
        if (!storeFolderSettings(e))
            return 0;
    }
    if (!machineEdit) {
        CopyConfToMachine(e.currentMachine.c_str(), 1); // its own messages; the edit is saved
        return 1;
    }
    // A named machine's three copies are written without a question, and are created if they do
    // not exist yet.
    if (!NcnfWrite(e.machineBase + ".Ncnf", e.nstSetup)) {
        disp_error("Fail to wirte NCNF in DlgMacConf()");
        return 0;
    }
    if (!FcnfWrite(e.machineBase + ".Fcnf", e.fnConf)) {
        disp_error("Fail to write FCNF.DAT in DlgMacConf()");
        return 0;
    }
    if (!WritePathData(e.machineBase + ".Pcnf", e.outputFolder, e.scheduleFolder, e.batchFolder,
                       e.tcfPath)) {
        disp_error("Fail to write PCNF in DlgMacConf()");
        return 0;
    }
    return 1;
}

// ---- page slots ----

namespace {

// Must stay in the order of the PageSlot values: one function indexes this table by slot and the
// other casts an index back to a slot.
constexpr const char* kPageSlotNames[kPageSlotCount] = {
    "System", "Nesting", "NCT", "Laser", "ZRN", "Laser G-code", "Batch",
};

} // namespace

const char* PageSlotName(PageSlot slot) {
    return kPageSlotNames[static_cast<int>(slot)];
}

// System and Nesting always lead and Batch always ends the list. Machine type 1 with nest type 1
// gives System, Nesting, NCT, ZRN, Laser, Batch; machine type 2 gives System, Nesting, Laser
// G-code, Batch, whatever the nest type.
std::vector<PageSlot> SheetPageOrder(int machineType, int nestType) {
    std::vector<PageSlot> order{PageSlot::System, PageSlot::Nesting};
    if (machineType == 2 || machineType == 4) {
        order.push_back(PageSlot::LaserGcode);
    } else {
        order.push_back(PageSlot::NCT);
        if (nestType == 1)
            order.push_back(PageSlot::ZRN);
    }
    if (machineType == 1 || machineType == 6)
        order.push_back(PageSlot::Laser);
    order.push_back(PageSlot::Batch);
    return order;
}

// The name must match exactly, including case and spaces; anything else, such as "laser", gives no
// slot.
std::optional<PageSlot> PageSlotNamed(std::string_view name) {
    for (int i = 0; i < kPageSlotCount; ++i)
        if (name == kPageSlotNames[i])
            return static_cast<PageSlot>(i);
    return std::nullopt;
}

} // namespace nstsetup
