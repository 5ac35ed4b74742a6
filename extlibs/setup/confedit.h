// The one edit of the nesting configuration that the sheet works on (ConfEdit), how it is loaded
// from the working configuration or a machine's copies and written back after OK, and the slots
// of the sheet's pages. No window here: the sheet and its pages (confsheet.h) build on it.
#pragma once

#include "datalib/nsmachinerecords.h"
#include "datalib/nsrecords.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nstsetup {

// What the System page asks of the running sheet: the ZRN page added and removed.
class ZrnPageHost {
  public:
    virtual ~ZrnPageHost() = default;
    virtual bool zrnPageAdded() const = 0;
    virtual void addZrnPage() = 0;
    virtual void removeZrnPage() = 0;
};

} // namespace nstsetup

// The edit state: one edit at a time, process-wide; reset by LoadConfEdit, read and changed by the
// pages, written by StoreConfEdit.
struct ConfEdit {
    NsSetupRecord nstSetup{};  // NSTSETUP.DAT (or the machine's .Ncnf)
    NsFnConfRecord fnConf{};   // FNCONF.DAT (or the machine's .Fcnf)
    NsNstPrHead machineHead{}; // the current machine as NST.PR holds it
    _machine machineRecord{};  // for a machine edit: the first 434 bytes of its .PAR
    std::string outputFolder, scheduleFolder, batchFolder;
    std::string tcfPath;        // "." for none while the sheet runs
    std::string editedMachine;  // empty for the working configuration
    std::string currentMachine; // the current machine's name (NST.PR)
    std::string machineBase;    // machine edit: machine folder + name, the copies' base path
    int callMode = 0;           // 0 full editing, 1 from the blank-sheet selection, 2 from the
                                // pattern choice
    nstsetup::ZrnPageHost* sheet = nullptr;
    std::uint8_t machineType = 0; // machine type code 0-6
    int lMachine = 0;             // the model ends with "L"
    int systemPageReady = 0;
    int nctPageReady = 0;
    int chosenNestType = 0; // the System page's nest type at its last page change
    int nctUnloader = 0;    // the NCT page's unloader at its last page change

    bool laserMachine() const { return machineType == 2 || machineType == 4; }
    bool inchMachine() const { return machineRecord.unit[0] == 'E'; }
    // The nest type the pages go by: the System page's latest choice once it was set up.
    int effectiveNestType() const { return systemPageReady ? chosenNestType : nstSetup.nest_type; }
};

ConfEdit& TheConfEdit();

namespace nstsetup {

// ---- DlgMacConf without its window ----

// Fills the edit (steps before the sheet): the working records, the current machine, the folder
// settings and, for a machine edit, that machine's copies and .PAR. 0 after the message of the
// step that failed. `machine` nullptr or empty: the working configuration.
int LoadConfEdit(int mode, const char* machine);
// Writes the edit after OK: the working files and folder settings (working edit, or the current
// machine's), then the current machine's copies (working edit) or the edited machine's copies.
// 1 when everything was written.
int StoreConfEdit();

// ---- the sheet's page slots ----

enum class PageSlot : int { System, Nesting, NCT, Laser, ZRN, LaserGcode, Batch };
inline constexpr int kPageSlotCount = 7;

// The page names, which are also the values of "Configuration" / "Active page".
const char* PageSlotName(PageSlot slot);
// The pages of a sheet in order: System, Nesting, then Laser G-code (laser machines) or NCT and,
// for the ZRN nest type, ZRN; Laser for combination machines; Batch last.
std::vector<PageSlot> SheetPageOrder(int machineType, int nestType);
// The page a profile value names: compared exactly, in the slot order.
std::optional<PageSlot> PageSlotNamed(std::string_view name);

} // namespace nstsetup
