// Batch nesting without its dialog: the batch state (the list the operator built, the schedule
// table Run copies it into, the next file), the Run command with its pre-check, the step that
// loads the next file of the list at the start of each cycle of the chain (modes 7 and 8), the
// loading of a file's machine, and the part-file checks of the pre-check.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CKWBView;

constexpr int kBatchScheduleEntries = 1024; // entries of the schedule table
constexpr int kBatchEntryLength = 255;      // characters of an entry (the table's 256 bytes)
constexpr int kMachineNameLength = 8;

struct BatchState {
    // The dialog's list: full MRP paths without extension, and which are selected.
    std::vector<std::string> list;
    std::vector<bool> selected;
    // Copied at Run.
    std::vector<std::string> schedule;
    int nextFile = 0;
    // Set while the Batch Nesting dialog is shown; the pre-check writes failure results only then.
    bool dialogOpen = false;
    // The list's focused entry, -1 when none.
    int focused = -1;
    int fileCount() const { return static_cast<int>(schedule.size()); }
};
BatchState& Batch();
void ResetBatch();

// The batch list's selection: exactly entry `index` selected.
void SelectOnlyBatchEntry(int index);

// The file name of a list entry (the text after its last backslash), by which Run tells two
// entries apart.
std::string BatchEntryName(std::string_view entry);

// Run: nothing while a chain runs; an empty list only refills the entry grid; else the list is
// copied into the schedule table (a list over 1024 entries or an entry over 255 characters is
// refused with a message, nothing run), names equal without case are refused ("Duiplicate Name
// ... %s  "), the pre-check loads each file's machine and checks its part programs (a failure
// writes that file's .ber and .res while the dialog is open, and nothing is run), then the chain
// starts in mode 8 (rectangular machine) or 7. 1 when the chain was started.
int OnBatchRun(CKWBView* view);

// The file's machine made current before its checks: 1 when the file can run on the machine that
// is now current, -2 otherwise (after the reader's, the loader's or "No machine name in MRP
// file\n%s").
int LoadBatchFileMachine(std::string_view mrpPath);

// Phase 10 of every batch cycle: -1 no file left, -2 the file cannot be set up, 1 loaded and
// staged.
int PrepareNextBatchFile();

// True for a machine name that may be joined into the machine parameter folder's paths: 1 to 8
// characters, none of them a separator, colon or dot.
bool IsPlainMachineName(std::string_view name);

// The pre-check's part-file checks: every part to nest (the filler ones only with filler parts in
// use, of the first regular part's material and thickness) must have its program file, and in
// tool-storage mode its tool file too ("File does't exist \n%s"). 1 pass, 0 fail.
int CheckBatchRegularFiles();
int CheckBatchFillerFiles();
int WktCheckRegularFiles();
int WktCheckFillerFiles();

// ---- the dialog's list and buttons -------------------------------------------------------------

// The enabled state of the dialog's buttons after a change of the list.
struct BatchButtons {
    bool remove = false;  // "Delete"
    bool mrp = false;     // "MRP"
    bool parts = false;   // "Parts"
    bool pattern = false; // "Pattern"
    bool run = false;     // "Run"
};
// From the list and its selection: empty list, nothing selected, one selected (Parts and Pattern
// only when the results are there), several selected.
BatchButtons UpdateBatchButtons(bool resultsMissing);

// The n-th line (from 1) of a text file, at most 510 characters, line end removed; false when
// the file or the line is missing.
bool ReadNthLine(std::string_view path, int n, std::string& line);

// Makes the batch folder the one configured for the machine of the MRP file's first part (the
// third line of PERM\<machine>.Pcnf), when the name is a plain machine name and that folder
// exists. The regular table is left as it was.
void SelectBatchFolderForMrp(std::string_view mrpPath);

// A change of the list's selection: the focused entry's batch folder is looked at for its
// <name>.RES and <name>.BER (the registry batch folder is put back afterwards); the buttons.
BatchButtons OnBatchListSelChange();

// Appends the chosen names (full paths without extension) unless an entry with the same full
// path exists, case ignored ("Duiplicate Name \n%s ").
void AddBatchFiles(const std::vector<std::string>& names);
// Removes every selected entry.
void DeleteSelectedBatchEntries();

// The folder the MRP chooser opens in: the folder of the files chosen last (kept while the
// workbench runs); empty until then.
std::string& LastMrpFolder();
// Where "Files" starts its chooser: the last MRP folder, else the input folder.
std::string MrpChooserFolder();
// What "Files" does with the paths chosen (OK): their folder becomes the last MRP folder and the
// input folder (made current), then the chooser's rules (extension, comma, the 1000-name limit)
// give the names that are appended as AddBatchFiles does.
void TakeChosenMrpFiles(const std::vector<std::string>& paths);

// The Batch command around its dialog: the filler parts written (0 without the dialog when that
// fails), the regular table and input folder kept aside behind an empty table (the input folder
// becomes the customer folder under the KTV9R folder when that is set), the dialog run with the
// dialog-open flag, then the table and folder put back, the entry grid refilled, the batch flag
// and schedule-name field of NST.PR cleared, the parts files written again and the current machine
// read again. The result of the last filler-parts write.
int OpenBatchNestingDialog(const std::function<void()>& runDialog);
