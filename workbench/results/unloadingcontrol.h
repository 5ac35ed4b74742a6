// The run control the workbench and nestrun install: the execution chain's run control with the
// unloading data of the result data (the bin files, the unloading work files, the JRW quantities,
// the part remover's angle sections).
#pragma once

#include "workbench/chain/partfilechecks.h"

class UnloadingRunControl : public NestingRunControl {
  public:
    int InitialQvtBin() override;
    int ConvertQvtBinFile() override;
    void WriteMultiBinCount(int n) override;
    void RefreshUnloadingWorkFiles(CKWBView*) override;
    // The JRW quantities of the current entry view.
    void SaveStorageQuantities(CKWBView*) override;
    void RestoreStorageQuantities(CKWBView*) override;
    int CopyQvtBin2ToQvtBin() override;
    void ClearLayoutFile() override;
    int ReadUnloadingPartsList(CKWBView*) override;
    // The layout read with a parts-entry file from its archive, applied to the regular parts.
    int ApplyUnloadingLayout(EntryView*) override;
    int WriteKzRotatedProgram(const std::string& stagedProgram, const std::string& stagedToolFile,
                              const std::string& stagedSpToolFile,
                              const std::string& sourceProgram) override;
};
