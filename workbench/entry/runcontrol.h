// What the parts-entry operations hand over to the run control of the execution chain: the start
// of a nesting run, the bin files of the bin-sorting unloader and the steps of the Nesting
// command that belong to the run control. The chain implements the interface and installs itself;
// until then a stand-in answers that no run can start.
//
// The steps with a body here are not built yet: the body is what the run control answers until
// they are (nothing to do).
#pragma once

#include <string>

class CKWBView; // the parts-entry view of the workbench (the target of the chain's messages)
class EntryView;

class RunControl {
  public:
    virtual ~RunControl() = default;

    // Makes the program folder current, classifies the current machine again and starts the
    // execution chain of a nesting run on the view; nonzero when the configuration and NST.PR
    // could be read (the run is then under way).
    virtual int StartNestingChain(CKWBView* view) = 0;

    // Bin-sorting unloader: writes every regular line's bin record to the second bin file;
    // converts the second bin file into the first; writes the multi-bin flag.
    virtual int InitialQvtBin() = 0;
    virtual int ConvertQvtBinFile() = 0;
    virtual void WriteMultiBinCount(int n) = 0;

    // Every part to nest of the regular / filler table has its staged tool file and no tool
    // change inside its program; 0 after a message. The stand-in checks nothing (1).
    virtual int CheckRegularPartFiles() { return 1; }
    virtual int CheckFillerPartFiles() { return 1; }
    // Every tool the staged program of entry `index` (part `partName`) calls is on the machine;
    // 0 after a message. The stand-in checks nothing (1).
    virtual int CheckStagedProgramTools(const std::string& /*stagedProgram*/,
                                        const std::string& /*partPath*/,
                                        const std::string& /*partName*/, int /*index*/) {
        return 1;
    }

    // Brings the unloading parts and layout files in line with the entry order and work names.
    virtual void RefreshUnloadingWorkFiles(CKWBView*) {}
    // The loader cell's quantities: kept and set to the cell's quantities before the storage
    // update, given back when it fails.
    virtual void SaveStorageQuantities(CKWBView*) {}
    virtual void RestoreStorageQuantities(CKWBView*) {}
    // The storage update of the tool-storage mode (the storage-update items are filled); 0 after
    // its message.
    virtual int RunStorageUpdate() { return 1; }
    // The nesting turret of the tool storage (punch mode, tool-storage mode); 0 after its message.
    virtual int RunWktTurretGeneration() { return 1; }
    // The view's first update: the bin-sorting unloader's second bin file copied to its first
    // (nothing to do until the bin files exist: 1), an empty unloading layout file written, the
    // unloading parts list read back into the view's unloading data.
    virtual int CopyQvtBin2ToQvtBin() { return 1; }
    virtual void ClearLayoutFile() {}
    virtual int ReadUnloadingPartsList(CKWBView*) { return 1; }
    // The part remover's rotation step of one staged program: when the staged program holds the
    // angle sections it is rewritten for the rotated variants.
    virtual int WriteKzRotatedProgram(const std::string& /*stagedProgram*/,
                                      const std::string& /*stagedToolFile*/,
                                      const std::string& /*stagedSpToolFile*/,
                                      const std::string& /*sourceProgram*/) {
        return 1;
    }
    // Applies the defined unloading layout (RVANE_LAYOUT.DAT) to the regular parts again after
    // lines were added; the stand-in has no layout to apply (1).
    virtual int ApplyUnloadingLayout(EntryView*) { return 1; }
};

// Installs the run control (nullptr: the stand-in); returns the previous one.
RunControl* SetRunControl(RunControl* control);
// The installed run control, or the stand-in: StartNestingChain shows "The nesting run control is
// not available." and gives 0; the bin-file operations do nothing and give 1.
RunControl& CurrentRunControl();
