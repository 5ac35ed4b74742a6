// Parts-entry files (.mrp): the entry list of a nesting job as text. The reader takes every
// version older workbenches wrote (fixed columns "1.00", "3.00", "4.00"; comma-separated "5.0",
// "5.1", "5.2") and appends the lines to the current table; the writer writes version "5.20".
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Appends the entry lines of the file to the current table. 0 after the whole file was read or
// after a reported format error (the lines read before it stay); -1 when the file cannot be opened
// or read, or the part limit is reached (after its message). A format error names its line and
// what is wrong with it: in the message of a value no field holds, else beside the system's
// message for the person at the console. A version no workbench writes is named, and its lines
// are read in the fixed columns.
int ReadMrpFile(std::string_view path);
// The line of the file (counted from 1, comment lines included) whose format error the last
// ReadMrpFile reported; 0 when it reported none. The window keeps the lines read before it; a run
// without a person must not nest a job that lost its later lines.
int MrpFormatErrorLine();
// The line of the file (counted from 1) that table line `index` of the current table was read
// from by the last ReadMrpFile; 0 for a line it did not append.
int MrpEntryLine(int index);
// Says that the job is not run, for a run that stops on the last format error.
void ShowMrpFormatErrorLine(std::string_view path);
// Writes the current table in the 5.20 form, replacing the file; 0, or -1 after the path with the
// system's error text.
int WriteMrpFile(std::string_view path);

// What keeps WriteMrpFile from writing the current table: the entry (from 0) whose line would not
// read back as it stands, or -1 for the machine name every line carries, and why.
struct MrpKeepFault {
    int entry = -1;
    std::string what; // "its material holds a line break"
};
// The first fault WriteMrpFile would refuse the table for, as it stands and as it stands once
// every nested count has reached its quantity (as a run records it); nullopt when none would.
std::optional<MrpKeepFault> FindMrpKeepFault();
// Whether WriteMrpFile could put a new file in the place of `path`: a temporary file is made
// beside it and dropped again. 0, or the system's error number.
int CheckMrpFileReplaceable(std::string_view path);

// Set by ReadMrpFile when an appended line's material or thickness differs from line 0's; the
// Load command clears it first and shows "Incompatible material type / thickness " for it.
bool& MixedMaterialFlag();

// The messages of the batch result files read by the run control.
void ShowBerReadError(std::string_view text);
void ShowResReadError(std::string_view text);

// The unloading layout archive beside a parts-entry file: the path lower-cased, its file name
// ending in ".mrl" in place of its first ".mrp" and all that follows it (".mrl" appended when the
// file name holds no ".mrp"). Only the file name is looked at, never the folders above it.
void MakeMrlPath(std::string_view mrpPath, std::string& out);
