// The small entry dialogs of the workbench without their windows: the answers they remember for
// the program's life, the codes their controls stand for, and what they read (the bin list's tab
// stops, a list dialog's lines and starting line, a part program's listing). The dialogs
// themselves and their launchers live with the window host (workbench/app/entrydialogs.h).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// ---- remembered answers ------------------------------------------------------------------------

// The answers offered again by the next dialog (start values of a new program).
struct EntryDialogMemory {
    char commonLine = 0;  // the last Common Line choice; 0 none (the dialog opens on Yes)
    int quantity = 0;     // Quantity Change: the last quantity,
    int quantityMode = 0; // its mode (0 quantity, 1 multiply)
    int multiplier = 1;   // and the last multiplier
};
EntryDialogMemory& EntryDialogAnswers();

// ---- codes -------------------------------------------------------------------------------------

// Common Line: the radio a remembered code selects (0 Yes, 1 No, 2 X only, 3 Y only: 'N' No, 'X' X
// only, 'Z' Y only, anything else Yes), and the code of the checked radios ('Y', 'N', 'X' tested
// in this order, 'Z' when none of them is checked).
int CommonLineRadio(char code);
char CommonLineCode(bool yes, bool no, bool xOnly);

// The codes of the HVS radios "Auto", "Horizontal", "Vertical", "Sectioning" and of the quadrant
// radios "0: auto assign" to "4: start from Top Right", in the order of their radios.
constexpr std::array<char, 4> kHvsCodes = {' ', 'H', 'V', 'S'};
constexpr std::array<char, 5> kQuadrantCodes = {'0', '1', '2', '3', '4'};

// Results of the Punch First dialog (0 Cancel) and of the Rotation dialog (radio + 1; 0 Cancel).
enum : int { kPunchFirst = 1, kKeepOriginal = 2 };
enum : int { kRotationYes = 1, kRotationNo = 2, kRotation180 = 3 };

// ---- Quantity Change ---------------------------------------------------------------------------

constexpr int kQuantityMax = 9999;
// OK with the edits' values: both within 0-9999 are remembered with the mode (true); else the
// dialog stays open (false, nothing remembered).
bool AcceptQuantityChange(int mode, int quantity, int multiplier);

// ---- Bin Size Select ---------------------------------------------------------------------------

// The list's tab stops in dialog units: 20, 50, 85, 115 when the current machine's unit letter
// (machine record byte 16) is "E", else 15, 50, 85, 120.
std::vector<int> BinListTabStops();
// The bin number at the start of a list line ("%d" of its leading integer; "0" for none).
std::string BinNumberOfLine(std::string_view line);

// ---- list dialogs ------------------------------------------------------------------------------

// The lines of a list dialog over the folder list and the line it starts on.
struct ListedNames {
    std::vector<std::string> lines; // every name upper-cased, in the sorted list's order
    int selected = 0;
};
// The folder list's names upper-cased and sorted; the line of `current` (without case), else line
// 0 after `missingMessage`.
ListedNames StartFolderListDialog(std::string_view current, const char* missingMessage);

// ---- program listing ---------------------------------------------------------------------------

// The G-code dialog's contents: the path lower-cased, and the file's lines as "%04d:  %s" (lines
// read in pieces of at most 253 characters, each numbered from 1, its line end dropped). False
// with no lines after "Open Error" when the file cannot be opened.
bool ReadProgramListing(std::string_view path, std::string& shownPath,
                        std::vector<std::string>& lines);
