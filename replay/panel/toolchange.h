// The tool change of the G-code panel: the program's tools laid over the machine's turret station
// list (PARAM\<turret>.TUR), edited by the tool-change component, and written back as the tool
// records of the work copy's .GMT.
#pragma once

#include "datalib/nsmachinerecords.h"

#include <string>

// Reads the turret station list of a turret name into the 99 station records (cleared by the
// caller): station number, thousands digit, key and station bytes, auto-index mark, no tool
// mounted. 1, or 0 after "Failed to open TUR file for reading." or "Failed to read TUR file." with
// the path. A list of more than 99 entries gives its first 99 (a run-log line names the file).
int ReadTurFile(const std::string& turretName, _tools* stations);

// The program's tools (up to a tool number 0, at most 99) over the stations: each replaces the
// first station record of its number whole; a tool of no station is left out.
void LayToolsOverStations(const _tools* tools, int toolCount, _tools* stations);

// The edited stations up to the first with tool number 0, without those that mount no tool (a
// blank first type character), in order into `out`; their number.
int CompactStations(const _tools* stations, _tools* out);

// Replaces the tool records of a .GMT (head, machine record, entries and the blocks it holds kept
// byte for byte) and its tool count. 1 written, 0 failed.
int WriteGmtTools(const std::string& path, const _tools* tools, int count);

// "&Tool Change" up to the write: the machine flags, the .GMT read, the stations, the
// component's dialog, the compaction and the write. 0 when it stopped (a message shown, or the
// dialog cancelled: nothing changed), 1 when the tools were written or their write failed (then
// after "Failed to update GMT file."): the caller simulates again and drops the undo state.
int RunToolChange(void* owner);
