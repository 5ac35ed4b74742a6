// What the parts-entry operations hand over to the run control of the execution chain: the start
// of a nesting run and the bin files of the bin-sorting unloader. The chain implements the
// interface and installs itself; until then a stand-in answers that no run can start.
#pragma once

class CKWBView; // the parts-entry view of the workbench (the target of the chain's messages)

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
};

// Installs the run control (nullptr: the stand-in); returns the previous one.
RunControl* SetRunControl(RunControl* control);
// The installed run control, or the stand-in: StartNestingChain shows "The nesting run control is
// not available." and gives 0; the bin-file operations do nothing and give 1.
RunControl& CurrentRunControl();
