// The parts-entry view's first update: the current machine, the nesting mode and its folders, the
// configuration, the grid, the parts tables and the view's settings from the profile, run once
// at the workbench's start before its frame is shown.
#pragma once

class CKWBView;
class EntryView;

struct FirstUpdateResult {
    // The program must end with `exitCode` (NST.PR declared 100 stations or more: it was
    // written back with 99 after "NST.PR is broken !!! \nPlease Reload Machine ").
    bool exit = false;
    int exitCode = 0;
};

// Steps 2-18 of the first update on `view`; `target` is the view the run control's calls name.
FirstUpdateResult EntryFirstUpdate(EntryView& view, CKWBView* target);

// The path of the common-line library kept by the first update ("Zcp_bin" + "\CommonCutLib.dll").
const char* CommonCutLibraryPath();
