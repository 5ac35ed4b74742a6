// The run control's checks of the parts' staged tool files before a run, and the run control that
// the workbench installs: it answers the parts-entry operations' calls into the execution chain.
#pragma once

#include "workbench/entry/runcontrol.h"

#include <string>

// Unless the tool-storage mode (configuration byte 239) is on, every regular part to nest is found
// and prepared (CheckPartFile), its tool file in the ~NC work folder must exist ("File does't
// exist \n%s") and show no tool change ("Tool Change Deteced in Regular parts  \n%03d  %s"); 0
// after a message, else 1.
int CheckRegularPartFiles();
// The same for the filler parts to nest with the first regular part's material and thickness
// when filler nesting is on ("Tool Change Deteced in Filler parts \n%03d  %s").
int CheckFillerPartFiles();

// Every tool the staged program of a part (as the staging filter left it) calls must be on the
// current machine's turret (NST.PR): another station's tool would punch its holes. 0 after "The
// machine does not carry tool T%d of the part program of %s.\n%03d  %s" (the tool, the part's
// name, the entry's number from 1, the part path) or after the converter's refusal of a damaged
// program (naming the part and its path, not the work copy) and "The part program cannot be
// read.\n%03d  %s", else 1. A part without a name is named by its path. Nothing is checked in
// the tool-storage mode (the storage makes the turret) or on a laser.
int CheckStagedProgramTools(const std::string& stagedProgram, const std::string& partPath,
                            const std::string& partName, int index);

// The work copy of a part whose part-file check gave `location` ("C:~NC\PART", drive-relative):
// the work base folder on that drive, the rest of the location and the extension.
std::string PartWorkCopyPath(const std::string& location, const char* extension);

// The run control the workbench installs: the checks above, and StartNestingChain hands the run
// to the execution chain (chain.h) on its installed host.
class NestingRunControl : public RunControl {
  public:
    int StartNestingChain(CKWBView* view) override;
    int InitialQvtBin() override { return 1; }
    int ConvertQvtBinFile() override { return 1; }
    void WriteMultiBinCount(int) override {}
    int CheckRegularPartFiles() override;
    int CheckFillerPartFiles() override;
    int CheckStagedProgramTools(const std::string& stagedProgram, const std::string& partPath,
                                const std::string& partName, int index) override;
    int RunStorageUpdate() override;
    int RunWktTurretGeneration() override;
};
