// The part machine/tool file beside every part program (.GMT, laser .LMT) as the workbench reads
// it: the 252-byte head, the machine record at 252 and the 64-byte tool records at 686; the
// workbench's buffers of the part read last and of its used tools; the one writer that rewrites a
// file's tool records in place; the tool-change test.
//
// Paths are Windows path text. Each function opens, reads or writes, and closes the file within
// the call.
#pragma once

#include "datalib/nsdata.h"

#include <string>
#include <string_view>

// The head and machine record of the part program read last by ReadGmtHead (the entry-line
// insertion takes a new part's material, thickness and machine from them).
NsGmtHead& PartHeadBuffer();
_machine& PartMachineBuffer();

// The used-tool table: the tool records of the part program read last and their count. It holds
// 99 records; a file whose head counts more tools is refused (with a message) by every reader
// and by the writer, never read or written past the table.
struct UsedToolTable {
    _tools tools[kNsToolTableSize];
    int count = 0;
};
UsedToolTable& UsedTools();

// Reads the head into the part head buffer and the machine record into the part machine buffer;
// 1, or 0 when the file cannot be opened or a read fails (no message).
int ReadGmtHead(std::string_view path);
// ReadGmtHead, with "Internal Error\nReadGMTFile" when it fails.
int LoadGmtHead(std::string_view path);

// Reads the head (its version text, 7 characters at 202, into `versionText`), the machine record
// (the model, 8 characters, into `machineModel`) and the tool records into the used-tool table.
// 1 when tools were read; 0 when the count is 0 or on any failure (no message, except for a file
// with more tools than the table holds).
int ReadGmtUsedTools(std::string_view path, std::string& machineModel, std::string& versionText);
// The same reading without the two outputs; the tool count (0 when there are none). After "open
// error: %s", "read error (header) : %s", "read error (machine) : %s" or "read error (used tool) :
// %s" it returns 0.
int ReadGmtToolList(std::string_view path);
// Reads the file's head and machine record and writes the used-tool table over its tool records
// (the head's count of them); 1, or 0 after "open error: %s", "read error (header) : %s", "read
// error (machine) : %s" or "write error (used tool) : %s".
int WriteGmtToolList(std::string_view path);

// 1 when the head's version text begins "ver" (without case) and its tool-change byte is 1; 0
// otherwise and when the file cannot be read.
int HasToolChange(std::string_view path);

// Clears the buffers (for tests and a new document).
void ResetGmtBuffers();
