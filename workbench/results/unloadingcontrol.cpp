// The run control with the unloading data.
#include "workbench/results/unloadingcontrol.h"

#include "workbench/results/qvtbin.h"
#include "workbench/results/unloadingdata.h"
#include "workbench/results/unloadingparts.h"

#include "workbench/chain/runservices.h"
#include "workbench/entry/entryview.h"

// The methods of this class share their names with the free functions that do the work. The
// leading :: picks the free function; without it the method would call itself without end.
int UnloadingRunControl::InitialQvtBin() {
    return ::InitialQvtBin();
}

int UnloadingRunControl::ConvertQvtBinFile() {
    return ::ConvertQvtBinFile();
}

void UnloadingRunControl::WriteMultiBinCount(int n) {
    ::WriteMultiBinCount(n);
}

void UnloadingRunControl::RefreshUnloadingWorkFiles(CKWBView*) {
    ::RefreshUnloadingWorkFiles();
}

// The view passed in is not used: the quantities belong to the current entry view, and without one
// nothing is saved.
void UnloadingRunControl::SaveStorageQuantities(CKWBView*) {
    if (EntryView* view = CurrentEntryView())
        SaveJrwQuantities(*view);
}

void UnloadingRunControl::RestoreStorageQuantities(CKWBView*) {
    if (EntryView* view = CurrentEntryView())
        RestoreJrwQuantities(*view);
}

// The result is that of the conversion alone; how the creation of the files went is not passed on.
int UnloadingRunControl::CopyQvtBin2ToQvtBin() {
    // The view's start makes the bin files the unloader's steps expect; other installations
    // get none.
    if (QvtBinFilesInUse())
        CreateQvtBinFiles();
    return ::ConvertQvtBinFile();
}

void UnloadingRunControl::ClearLayoutFile() {
    ::ClearLayoutFile();
}

int UnloadingRunControl::ReadUnloadingPartsList(CKWBView*) {
    return ::ReadUnloadingPartsList();
}

// The layout is applied to the shared regular parts table, so the entry view is not needed.
int UnloadingRunControl::ApplyUnloadingLayout(EntryView*) {
    return ::ApplyUnloadingLayout();
}

int UnloadingRunControl::WriteKzRotatedProgram(const std::string& stagedProgram,
                                               const std::string& stagedToolFile,
                                               const std::string& stagedSpToolFile,
                                               const std::string& sourceProgram) {
    // The source program decides, not the staged copy. Without angle sections there is nothing to
    // split, which counts as success, and the staged files are left alone.
    if (!HasKzAngleSections(sourceProgram))
        return 1;
    return SplitKzAngleSections(stagedProgram, stagedToolFile, stagedSpToolFile, sourceProgram);
}
