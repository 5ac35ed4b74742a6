// The G-code to source converter (NcUnfold, and the library the laser and hit-list converters
// share): a part program (G-code text) becomes a source file. Paths are Windows path text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Results of the steps below other than 0 and a numbered error (a positive number).
constexpr int kUnfoldSourceFailed = -1;      // opening, writing or closing the source file
constexpr int kUnfoldGcodeFailed = -2;       // opening or reading the G-code file
constexpr int kUnfoldToolFileFailed = -3;    // opening or reading the tool file
constexpr int kUnfoldMachineFileFailed = -4; // reading <machine>.PAR
constexpr int kUnfoldStopped = -5;           // stopped after a message of its own, no number
constexpr int kUnfoldUnitsDiffer = -10;      // tool file and machine file of different units

// The tool file of a part program: its path with the extension replaced by ".GMT" (".GMT"
// appended when the name has none).
std::string UnfoldToolFilePath(std::string_view gcodePath);

// A file of the permanent folder: the first character of the KTV9R setting, a colon, the
// KTV9R_PERM setting, the name. Empty after "NcUnfold - fail to set perm_path" when either
// setting is missing.
std::string UnfoldPermPath(std::string_view name);

// Set-up from the tool file and the machine file <machine>.PAR of the permanent folder: 0, or
// kUnfoldToolFileFailed / kUnfoldMachineFileFailed after the system error text of the file, or
// kUnfoldUnitsDiffer (no message yet).
int UnfoldSetUp(std::string_view toolFilePath);

// The laser build's set-up: the tool file's head and machine record, then the current machine
// (NST.PR) for the machine record and the tools; the same results.
int UnfoldLaserSetUp(std::string_view toolFilePath);

// Reads the single-hits flags of SINGHITS.FLG in the permanent folder (a missing file sets none).
void UnfoldReadSingleHits();

// Converts one file: 0 success, a positive numbered conversion error, kUnfoldSourceFailed,
// kUnfoldGcodeFailed or kUnfoldStopped. The set-up must have been made.
int UnfoldConvertFile(std::string_view gcodePath, std::string_view sourcePath);

// The conversion entry shared by the converter programs: set-up from the program's tool file,
// the machine kind option (-1: the tool file's), the single-hits flags, the conversion and the
// report. 1 on success, 3 after a reported failure.
int UnfoldConvert(std::string_view gcodePath, std::string_view sourcePath, int machineKind);

// The same with the tool file named (a laser part program's .LMT is not found by the G-code
// file's name).
int UnfoldConvertWithTools(std::string_view gcodePath, std::string_view toolFilePath,
                           std::string_view sourcePath, int machineKind);

// One part program converted by the laser build, whatever build the program runs otherwise (the
// build in use is given back): its laser lines only, the punch hits left out. 1 on success, 3
// after the laser build's report naming the program.
int UnfoldLaserConvert(std::string_view programPath, std::string_view toolFilePath,
                       std::string_view sourcePath);

// The stations the T words of a part program call, in order of first use, read as a conversion
// reads them (comments and, with the block-delete option of the tool file beside the program,
// deleted words left out). False when the program cannot be read or is refused as damaged (after
// the refusal's message, which names the line).
bool UnfoldProgramStations(std::string_view gcodePath, std::vector<int>& stations);

// The part a caller converts, as the refusals of a damaged program name it ("<name>\nLine <n>:
// <why>") for the life of the object; without one they name the program's path, which for a work
// copy ("~SYS\~N005.GCD") is no name its user knows.
class UnfoldPartName {
  public:
    explicit UnfoldPartName(std::string name);
    ~UnfoldPartName();
    UnfoldPartName(const UnfoldPartName&) = delete;
    UnfoldPartName& operator=(const UnfoldPartName&) = delete;

  private:
    std::string previous_;
};

// Shows what a result other than 0 means ("Error %d  Line 1 %d  Line 2 %d" for a numbered error,
// followed on its own line by the error's text in GCODE.ERR when it has one; "UNITS INCONSISTENT
// IN HEADER AND MACHINE" for kUnfoldUnitsDiffer; the other failures have shown their message
// already) and returns 3.
int UnfoldReport(int result);

// The laser build's report: messages 11-14 of NSTERROR.MSG with the error number (and on its own
// line after it the error's text in GCODE.ERR, when it has one), both line numbers and the part
// ("UNITS INCONSISTENT IN HEADER AND MACHINE" first for kUnfoldUnitsDiffer); returns 3.
int UnfoldLaserReport(int result);

// The text GCODE.ERR (the root setting KTV9R + "BIN\GCODE.ERR", C:\KTV9R\ without it) holds
// for a conversion error number; empty when it holds none.
std::string UnfoldErrorText(int error);

// The machine kind of the /M options: every argument (the program name included) that begins
// with "/M" in any case followed by an integer 0 to `highest`; the last one wins; -1 when there is
// none.
int UnfoldMachineKindOption(int argc, const char* const* argv, int highest = 6);

// The NcUnfold program: command line, options, conversion. Exit 0 after a conversion, 3 after a
// failure or the usage text, 1 after the "/ver" banner.
int NcUnfoldMain(int argc, char** argv);

// The BeamUnfold program: every part program of FMS_TEMP\NSTSRLST.DAT converted by the laser
// build into FMS_TEMP\<name>.LRC. Exit 1 when every part converted, 3 when one failed, the list
// cannot be read or holds none; 1 after the "/ver" banner.
int BeamUnfoldMain(int argc, char** argv);
