// Special tools ("SP" tools) of the part programs and of the current machine: the special-tool
// file of each part program (.GSP) and of the machine (NST.PSP in FMS_DATA), the numbered short
// names ("?%03d" of SpToolNameList.txt) given to every special tool before a run so that it fits
// the 8-character name field of the tool records, and the writing back of the full names after
// the preprocessing step.
#pragma once

#include <string>
#include <string_view>

// Makes the .GSP beside a part's machine/tool file (same path, extension ".GSP") from its SP
// tools; an existing readable .GSP is kept. 0 when the machine/tool file is not readable
// (silently) or the path has no extension ("Internal Error: \nCreateGspByGmt "); else 1.
int CreateGspByGmt(std::string_view gmtPath);
// NST.PSP from the SP tools of NST.PR unless it exists, may be read and written and holds
// entries; 1.
int StageGspFiles();
// NST.PSP from the SP tools of NST.PR, always; 1.
int RebuildNstPsp();
// NST.PSP from the machine's own <name>.PSP of the machine parameter folder when it is readable,
// else RebuildNstPsp; 1.
int LoadNstPspForMachine(std::string_view machineName);

// Gives every SP tool of the staged part programs (~SYS), of NST.PR (in memory; the caller
// writes NST.PR) and, in a ZRN nest, of the parts' common-line patterns its short name in a new
// SpToolNameList.txt. 0 when rewriting a staged program's tool records fails, else 1.
int StageZcpFiles();
// The rotated variants ("90", "180", "270" before the extension) of a staged machine/tool file
// take the SP tool names of the used-tool table; a variant with another tool count keeps its
// names ("Internal Error !!! \nKzul_Rotation_Update_SPname "). 1.
int Kzul_Rotation_Update_SPname(std::string_view gmtPath, int toolCount);

// After the preprocessing step: the full names of NST.PR's short-named SP tools go into NST.PSP.
// The current machine in memory is the same afterwards. 1.
int CheckSpToolNames();

// Sets the entry of one tool number in a special-tool file through the file with ".tmp"
// appended: an existing entry is replaced, else one is appended and the count raised. 1, or 0
// when the file cannot be opened or the copy back fails (the temporary file then stays).
int SetSpToolFileEntry(std::string_view path, int toolNumber, std::string_view name);
