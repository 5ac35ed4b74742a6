// Loading programs back from the setup-data server (Stordex): what the load dialog does on the
// server's key-manager control (its settings file "stordexManager.ini", the machine types and
// kinds, the Load of the selected items into the selection table) and the view's Stordex Load
// command, which turns the downloaded programs into part programs and adds them to the entry list.
#pragma once

#include "outside/stordex/stordex.h"
#include "workbench/entry/setupsheet.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The dialog's files and folders.
struct StordexFolders {
    std::string settingsPath;    // FMS_DATA + "stordexManager.ini"
    std::string downloadFolder;  // GetCustomerDirectory's folder + "~nc"
    std::string downloadPattern; // the download folder + "\*.ncd"
    std::string workFolder;      // GetCustomerDirectory's folder + "~stordex"
};
StordexFolders MakeStordexFolders();

// The unit of the settings file, a workbench value: 1 (inch) until a settings file says "mm".
int& StordexFileUnit();

// The contents of "stordexManager.ini".
struct StordexManagerSettings {
    std::string server;
    std::string position;             // the browse position
    std::vector<std::string> history; // at most 10 entries of at most 259 characters
    bool restore = true;              // "Relocate_Yes" (anything but "Relocate_No")
};

// Reads the settings file; false when it cannot be opened. The numbers are read and not used; a
// unit line "mm" or "inch" sets StordexFileUnit() (any other text leaves it).
bool ReadStordexManagerIni(std::string_view path, StordexManagerSettings& settings);
// Hands what was read over to the control: the history (39); then, with a server and the restore
// flag, the file's unit (17), the server (16), whether the position may follow (1), the server
// (2) and, when it may, the browse position (30).
void RestoreStordexServer(stordex::CSTORDEXKeyManager& control,
                          const StordexManagerSettings& settings);
// Writes the settings file from the control (15, 31, 41, 40, 38) and the restore flag; a file
// that cannot be written is skipped silently.
void WriteStordexManagerIni(std::string_view path, stordex::CSTORDEXKeyManager& control,
                            bool restore);

// The machine kinds of an item's flags, in the table's order ("QW", "QKM", ... "FENO").
std::vector<std::string> StordexMachineKinds(std::int32_t flags);
// The machine type code of a type's text: 20 "Punch", 15 "Corvel", 10 "Laser", else 0.
std::int16_t StordexMachineTypeCode(std::string_view text);
// Hands the code to the control (44, then 13); 0 and "Internal Error \nNot Match ComboType " for a
// text that is no machine type. The browser is refreshed either way (36).
int ApplyStordexMachineType(stordex::CSTORDEXKeyManager& control, std::string_view text);
// The machine type list of the dialog's start, with the control told each type as it is added:
// "Laser" in laser nesting; else "Corvel" (when the model is on the Corvel list) and "Punch".
std::vector<std::string> StordexMachineTypes(stordex::CSTORDEXKeyManager& control, bool laser,
                                             bool corvelModel);

// The two numbers of a sheet size text "X-Y"; false (both 0) without a "-".
bool ParseStordexSheetSize(std::string_view text, double& x, double& y);
// Fills a selection record from an item's set-up data.
void FillStordexRecord(StordexSelectionRecord& record, const stordex::ItemSetupData& data);
// Load: the selected items copied into the download folder (10, 31, 80, 56) and their set-up data
// (57) written into the table, at most kStordexSelectionMax (a larger selection is cut there after
// a message). 0 when no item is selected (nothing done), else 1.
int LoadStordexSelection(stordex::CSTORDEXKeyManager& control, const StordexFolders& folders,
                         StordexSelectionTable& table);

inline constexpr char kStordexTooManyItems[] =
    "Only the first 200 selected programs are loaded.";
inline constexpr char kStordexItemNotShown[] = "This item cannot be shown.";

// ---- the view's Stordex Load command ----

// The load dialog as the window runs it: IDOK when programs were loaded (the folders filled).
using StordexLoadDialog = int (*)(StordexFolders& folders);
StordexLoadDialog SetStordexLoadDialog(StordexLoadDialog dialog);

// The command: the work folders made and ~NC emptied, the dialog, each downloaded program
// converted into the Stordex work folder under the NC file extension and the converted ones added
// to the entry list as NC files. Without a dialog installed nothing is loaded.
void OnStordexLoad();
