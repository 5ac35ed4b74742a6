// The status files of a batch run and the error report of each batch file: BATPART.ERR and
// BATPTRN.ERR made zero-filled in FMS_TEMP at the start of every batch cycle, the "<name>.ber" and
// "<name>.res" the Run pre-check writes for a file that fails before it runs, the readers of
// "<name>.BER" into the batch error tables, and the texts of the error codes in BATERROR.MSG.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The error codes a batch run records for parts and patterns.
constexpr int kBatchPartMissing = 9;   // the part's program or tool file cannot be read
constexpr int kBatchListEnd = 1000;    // ends a list of codes for ShowBatchMessages
constexpr int kBatchTableSize = 600;   // part lines and pattern lines a reader keeps
constexpr int kBatchPatternName = 256; // characters of a pattern name in the table

// Library error codes left pending when a status file cannot be made.
constexpr int kNsErrBatPartErr = 1718;
constexpr int kNsErrBatPtrnErr = 1719;

// What the readers of "<name>.BER" keep.
struct BatchErrorTables {
    std::string mrpName;           // the head's MRP file name ("5.00" only)
    std::vector<int> orderNumbers; // part lines: order number
    std::vector<int> partCodes;    //             and its status code
    std::vector<std::string> patternFolders;
    std::vector<std::string> patternNames; // at most kBatchPatternName characters each
    std::vector<std::array<int, 3>> patternCodes;
    void clear();
};
BatchErrorTables& BatchErrors();

// Creates BATPART.ERR (2400 zero bytes) and then BATPTRN.ERR (5994 zero bytes) in FMS_TEMP. 1 when
// both were written; a file that cannot be written leaves the library's pending error 1718 or
// 1719 with -2 and gives 0, and BATPTRN.ERR is not made when BATPART.ERR failed.
int ClearBatchStatusFiles();

// "<name>.ber" in the batch folder for a file that failed the pre-check: "5.00", the head naming
// the file with one regular part, then the line of `order` with `code`. 1, or 0 when it cannot be
// written (no message).
int WriteFailedBer(int code, std::string_view mrpPath, int order);

// "<name>.res" in the batch folder from the parts tables as the failed file left them: every
// regular part with the quantity it still needed, and (filler parts in use) the filler parts of
// the first regular part's material and thickness. 1, or 0 when it cannot be written (no message).
int WriteFailedRes(std::string_view mrpPath);

// "<name>.BER" of the batch folder into BatchErrors(): 1 read, -2 version refused, 0 unreadable,
// -1 after the path with the system's error text (cannot be opened, stream error). For the old
// fixed-column versions the parts reader keeps the regular part lines only and the patterns
// reader only the pattern lines; "5.00" is read whole by both.
int ReadBerForParts(std::string_view name);
int ReadBerForPatterns(std::string_view name);

// The status code of the first part line with the order number, 0 when there is none.
int FindPartStatus(int order);
// The three codes of the first pattern whose name equals `name` without regard to case.
bool FindPatternErrors(std::string_view name, int codes[3]);

// The text of `code` in FMS_BIN + "BATERROR.MSG" into `text`: the code when found, -1 when not
// (text empty), -2 on a read error. A file that cannot be opened gives "file open error: <path>"
// and -1.
int LookUpBatchMessage(std::string& text, int code);
// Shows the text of each code of the list up to kBatchListEnd in a message box of its own (an
// empty box for a code the file does not hold).
void ShowBatchMessages(const int* codes);
// The codes "Warning Info" shows for a pattern: its first, the second when not 0, the third when
// the second and third are not 0; code 0 when the pattern is not in the table.
std::vector<int> PatternMessageCodes(std::string_view name);
