// The input preparation of NcReplay: before every simulation the view calls Prepare with the
// program's base path (slot 1, without extension). It finds the files of that name, refuses what
// cannot be simulated, converts foreign NC files and nested patterns through NcTranslate, finds
// the program generated for a CAD part, builds the shear pattern's work copies, and leaves three
// results in the program-wide state: the program's name (the operator's file), the path simulated
// (slot 1) and the work-copy base path.
#pragma once

#include "replay/app/replaystate.h"

#include "datalib/nsmachine.h"

#include <string>
#include <vector>

// 1 go on (also after a posted message: the simulation is then skipped); 0 the program ends (a
// refusal shown on the first call, a failed conversion, "Error in:\nNsReadCurMachine", a pattern
// head without tools).
int Prepare(const std::string& base);

// The NC extension: ".NC", replaced by the workbench's profile value ("Nesting", "Configuration",
// "NC file extension") when it is 1 to 4 characters beginning with a point; with file kind 3 the
// value, when it exists, gives way to "." and slot 5 in upper case.
void LoadNcExtension();

// The companion flags of a base path (readable files), then the file kind of slot 4 applied.
void ProbeCompanions(const std::string& base);

// Whether a file can be opened for reading.
bool IsReadable(const std::string& path);

// Copies a file whole over a target, makes the copy writable; its time is now. False with errno.
bool CopyWorkFile(const std::string& source, const std::string& target);

// Reads a .ZMS shear setup head. False (head cleared, not read) when the file cannot be opened.
// A NEST_TYPE holding none of "ZRN", "NCT_ZRN", "KL", "BLANK", "NCT_LSHEAR", "NCT_XW" shows
// "Error:\nNEST_TYPE"; `xw` is set when it holds "NCT_XW".
bool ReadShearSetupHead(const std::string& path, ShearSetupHead& head, bool& xw);

// Writes the shear pattern's work machine/tool file: a head holding the setup's sheet and clamps,
// the current machine file's value at 8 and the unit letter, then the current machine record with
// the setup's travel limits and the unit rule applied. 0 on success, -1 on failure.
int WriteShearWorkGmt(const std::string& path, const ShearSetupHead& head);

// The temporary machine file KTV9R\PERM\~NCTMP.PAR of a nested pattern that carries its tools:
// the pattern's machine record, 99 tool records (position p the tool whose station modulo 100 is
// p; a tool whose other station at 58 is not a multiple of 100 also puts a copy numbered so at
// that station's empty position, and the copy goes to `collected`), 1024 zero bytes. A station
// ending in 99 has no position: the tool is left out with one run-log line. False when the file
// cannot be written.
bool WriteTempMachineFile(const _machine& machine, const std::vector<_tools>& tools,
                          std::vector<_tools>& collected);
// The path of that file.
std::string TempMachineFilePath();
// Deletes it when this run made it (the main frame's close).
void DeleteTempMachineFile();

// The program generated for a CAD part (its path without extension): the customer folder's "~sys"
// program of the name-list entry (regular, then filler) whose path is the part's, replaced by an
// entry of kind 4 or 5 of the extension list; both files (.gcd/.gmt, laser .lcd/.lmt) readable.
bool FindCadProgram(const std::string& cadBase, bool laser, std::string& programBase);

// The split of a program with last-hit angle sections into the angle programs "_0.gcd" to
// "_270.gcd" of FMS_TEMP (with their ".gmt", tools turned by the angle, and ".gsp") and the
// operator's choice through the host: false when the program has no sections or the split failed
// (after its message); true with the chosen angle's files in the angle state, or with them empty
// after Cancel.
bool SplitKzAngleProgram(const std::string& program);
// The merge of the four angle programs into a target program, in the order 0, 90, 180, 270, each
// behind its marker line, every line kept; true when it was written (replaced whole).
bool MergeKzAnglePrograms(const std::string& target);
