// Inside NstSetup: the machine folder, the per-machine configuration copies, the path data file
// (.Pcnf) and the tooling list (.TcfL). The configuration sheet and the exports build on these;
// they are not exported.
//
// Paths are Windows path text. Every function opens, moves and closes its files within the call
// and shows its own message (a message box through the notice sink) before it fails.
#pragma once

#include "datalib/nsmachinerecords.h"
#include "datalib/nsrecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// ---- the library's own texts ----

// String 22 and string 23 of the library's string table.
inline constexpr char kSetupStrCopyFailed[] = "Fail to copy configuration file\n";
inline constexpr char kSetupStrAskCopyToMachine[] =
    "The nesting target machine doesn't have nesting cofiguration.\nDo you want to copy the "
    "current nesting configuration to the machine?";

// Shows a text in the host program's message box (OK button, warning icon).
namespace nstsetup {
void showBox(std::string_view text);
}

// ---- folders ----

// The named setting KTV9R followed by "\PERM\"; a missing setting shows "Cannot get registry value
// data of KTV9R" and fails.
int GetPermFolder(std::string& out);
// The named setting FMS_DATA (it ends in a backslash); a missing setting shows "Cannot get
// registry value data of FMS_DATA" and fails.
int GetDataFolder(std::string& out);

// ---- the per-machine copies ----

// Makes the machine's stored copies current: for .Ncnf, .Fcnf and .Pcnf in this order, an
// existing copy is copied over the working file (NstSetup.dat, FnConf.dat in FMS_DATA) or, for
// .Pcnf, applied with ApplyPathData(copy, material, thickness). A missing copy is skipped when
// `ask` is 0; otherwise the first missing one asks string 23 once, and Yes creates every missing
// copy from the working configuration. A failed step shows string 22 with its paths and the
// others still run. `material` nullptr: no material (the .Pcnf's own tooling file path).
int CopyMachineToConf(const char* machine, int ask, const char* material, std::int32_t thickness);
// Stores the working configuration as the machine's copies (overwriting them); with `ask`
// nonzero a missing copy is made only after Yes to string 23 (asked once per call).
int CopyConfToMachine(const char* machine, int ask);

// A copy whose file is shorter than its record (256 bytes for .Ncnf / NstSetup.dat, 320 for
// .Fcnf / FnConf.dat) is refused as broken: copying it would leave a working file that no program
// can read.
inline constexpr std::size_t kNcnfSize = sizeof(NsSetupRecord);
inline constexpr std::size_t kFcnfSize = sizeof(NsFnConfRecord);

// ---- the path data file (.Pcnf) ----
// Four text lines: output (NC program) folder, schedule (LIN) folder, batch (RES) folder and
// tooling file (TCF) path, "." for none. Each line holds at most kPathDataLineLimit characters.

inline constexpr std::size_t kPathDataLineLimit = 299;

// Writes the four lines in text mode, replacing the file atomically (a failure leaves the old file
// as it was).
int WritePathData(std::string_view path, std::string_view output, std::string_view schedule,
                  std::string_view batch, std::string_view tcf);
// Reads the four lines. A missing (or over-long) first, second or third line shows its message and
// makes the result 0, but the lines after it are still read; a missing fourth line gives ".", an
// over-long one fails without a message of its own.
int ReadPathData(std::string_view path, std::string& output, std::string& schedule,
                 std::string& batch, std::string& tcf);
// Writes the path data file from the four folder settings; an empty tooling file setting is
// written as ".". A setting that cannot be read shows its message and nothing is written.
int WritePathDataFromSettings(std::string_view path);
// Stores the path data file's folders in the settings; with a material the tooling file path comes
// from the list beside it (the path's extension replaced by ".TcfL"), "." when it names none,
// without a material from the file's fourth line.
int ApplyPathData(std::string_view path, const char* material, std::int32_t thickness);

// ---- the tooling list (.TcfL) ----
// A heading line, then one line per tooling file: material (at most 7 characters, compared
// exactly), a second field that is not used, the thickness limit (a decimal integer, thousandths)
// and the tooling file path (at most 259 characters), separated by ","; further fields are
// ignored. A line without a material, a thickness limit or a path, or with a field longer than
// its bound, is skipped.

inline constexpr std::size_t kTcfListMaterialLimit = 7;
inline constexpr std::size_t kTcfListPathLimit = 259;

// The path of the first line of the material whose limit is not below `thickness`: 1 with `out`
// set. 0 (out unchanged) when none matches or the list does not exist (no message); a list that
// cannot be opened shows "GetTcfPathFromList - Fail to open TCF list file for reading".
int GetTcfPathFromList(std::string_view listPath, const char* material, std::int32_t thickness,
                       std::string& out);

// ---- the block files ----
// Exactly one record, moved as bytes; writers replace the file atomically. Failures show "Fail to
// open .Ncnf file", "Fail to read .Ncnf file", "Fail to write .Ncnf file" (and the same for
// .Fcnf). The readers leave `record` unchanged on failure.

int NcnfRead(std::string_view path, NsSetupRecord& record);
int NcnfWrite(std::string_view path, const NsSetupRecord& record);
int FcnfRead(std::string_view path, NsFnConfRecord& record);
int FcnfWrite(std::string_view path, const NsFnConfRecord& record);
// The machine record at the start of a machine parameter file (.PAR): "Fail to open .PAR file",
// "Fail to read .PAR file".
int ParMachineRead(std::string_view path, _machine& record);
