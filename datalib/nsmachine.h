// The current machine (NST.PR), the machine parameter files (.PAR), the head of the part
// machine/tool files (.GMT/.LMT), the machine classification and the machine family lists; the
// tool parameter files (.TL1/.TL3), the tool list files (.UTL), the tool reassignment list and
// the compact tool table. Records: nsmachinerecords.h.
//
// Paths are Windows path text. Results: 1 success, 0 failure unless a line says otherwise.
#pragma once

#include "datalib/nsmachinerecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---- file layouts --------------------------------------------------------------------------

constexpr long kNsNstPrMachineAt = sizeof(NsNstPrHead);            // 64
constexpr long kNsGmtMachineAt = sizeof(NsGmtHead);                // 252
constexpr long kNsGmtToolsAt = kNsGmtMachineAt + sizeof(_machine); // 686
constexpr long kNsParToolsAt = sizeof(_machine);                   // 434

// The number of tool records a machine file holds for this machine record: 72 when its version
// text is below "2.00" (compared on 4 characters) or its station count is below 72, else the
// station count. NST.PR, the .PAR files and every writer of them use the same rule.
int NsStationRecordCount(const _machine& machine);

// Whether the version text (4 characters at 408) compares below `version` on 4 characters.
bool NsMachineVersionBelow(const _machine& machine, const char* version);

// The auto-index rule of the .PAR and .GMT readers: for each record, when the machine's version
// is below "2.50" or the record's auto-index byte is 0, the byte becomes "A" when the tool number
// equals one of the machine's two auto-index tool numbers, else " ".
void NsApplyAutoIndexRule(const _machine& machine, _tools* tools, int count);

// ---- the current machine -------------------------------------------------------------------
// The library holds the current machine: the NST.PR head, the machine record, a tool table of 99
// records, the offset data block, the current machine name (8 characters) and the three
// classification bytes. NsResetLibraryState clears them.

NsNstPrHead& NsCurMachineHead();
_machine& NsCurMachineRecord();
_tools* NsCurToolTable(); // kNsToolTableSize records
NsOffsetData& NsCurOffsetData();
// The current machine name (at most 8 characters).
std::string NsCurMachineName();
void NsSetCurMachineName(std::string_view name);
// The classification bytes of the last NsGetCurMachineKind.
int NsCurNestType();
int NsCurMachineType();
int NsCurRectKind();

// Reads FMS_DATA + "NST.PR" (path table) into the current machine: the head, the machine record,
// the NsStationRecordCount tool records and the offset data block, every read complete. The tool
// table is cleared and takes the first 99 records; a station count above 99 is kept in the
// machine record (the callers' own checks of it show their messages), the records beyond the
// table are read past, never stored. On success the current machine name becomes the first 8
// characters of the machine record. Failure: pending error 9302, result 0, the current machine
// (and its name) unchanged.
int NsReadCurMachine();

// Writes the current machine to NST.PR (replaced atomically): head, machine record, the
// NsStationRecordCount tool records and the offset data block. Above 99 stations the records
// beyond the table are written empty, so the file stays readable at the count it declares.
// Failure: pending error 9303, result 0.
int NsWriteCurMachine();

// Reads KTV9R + "PERM\" + name + ".PAR" into the current machine record, tool table (cleared
// first) and offset data block; the head is kept. On success the current machine name becomes
// the first 8 characters of the machine record read (the name stored inside the file). On
// failure shows "<path>: <system error text>" through disp_error, sets the pending error value
// to 0 and returns 0 with the current machine unchanged.
int NsReadCurMachineFromPAR(std::string_view name);

// Reads a .PAR file: the machine record, the NsStationRecordCount tool records (the auto-index
// rule applied) and the offset data block at 434 + 64 n. Any buffer may be null; `tools` has room
// for `toolCapacity` records and receives the first min(n, toolCapacity) records (the rest of the
// caller's table is not touched). 0 on success, -1 on failure: -1 without a message when the
// file cannot be opened, else after "NSTLIBX:machine read error : %s", "NSTLIBX:tool read error
// : %s version=%s", "NSTLIBX:file seek error before reading offset data : %s version=%s" or
// "NSTLIBX:offset data read error : %s version=%s" through disp_error. On failure the buffers are
// unchanged.
int NsReadParFile(std::string_view path, _machine* machine, _tools* tools, NsOffsetData* offsets,
                  int toolCapacity = kNsToolTableSize);

// Reads only the machine record of KTV9R + "PERM\" + name + ".PAR" into `machine` (unchanged on
// failure).
int NsReadMachineFromPAR(_machine& machine, std::string_view name);

// Reads a part machine/tool file (.GMT, .LMT): the head, the machine record, head.tool_count tool
// records (when `tools` is given; the auto-index rule applied) and, when `entries` is given and
// the entry count is not 0, the entries at 686 + 64 x tool_count. A tool count that is negative
// or above `toolCapacity`, or an entry count that is negative or above `entryCapacity`, is
// refused as broken. Any buffer may be null. 0 on success; -1 with the pending error 9202 when
// the file cannot be opened or read, a seek fails or a count is refused (the buffers unchanged).
int NsReadGmtFile(std::string_view path, NsGmtHead* head, _machine* machine, _tools* tools,
                  NsGmtEntry* entries, int toolCapacity = kNsToolTableSize, int entryCapacity = 0);

// A whole part machine/tool file, as the generators copy and rewrite it: the head, the machine
// record, exactly head.tool_count tool records (as stored: no auto-index rule), head.entry_count
// 16-byte entries and the tail blocks. Files written by the converters end after the entries:
// they have no tail, and are written back without one.
struct NsGmtFile {
    NsGmtHead head{};
    _machine machine{};
    std::vector<_tools> tools;
    std::vector<NsGmtEntry> entries;
    NsGmtTail tail{};
    bool hasTail = false;
};

// The part of a .GMT that a whole-file read stopped at.
enum class NsGmtPart {
    None,    // the whole file was read
    Open,    // the file cannot be opened
    Head,    // the head is short
    Machine, // the machine record is short
    Tools,   // the tool count is negative or above 99, or the file holds fewer tool records
    Entries, // the entry count is negative, or the file holds fewer entries
    Tail,    // the file ends inside the tail blocks
};

// Reads a whole .GMT/.LMT. Returns the part where reading stopped (NsGmtPart::None when complete);
// the parts before it are filled, the others are left empty (errno holds the system error of a
// failed open or read, ENODATA for a short file, EINVAL for a count out of range). Bytes after the
// tail are not read.
NsGmtPart NsReadGmtWhole(std::string_view path, NsGmtFile& file);

// Writes a whole .GMT/.LMT: the head with its counts set from the tool records and entries, then
// everything in file order, the tail when the file has one. The target is replaced atomically; on
// failure it stays as it was. 1, or 0 with errno set (EINVAL for more than 99 tool records or more
// entries than the count holds) and, when `failedAt` is given, the part whose writing failed
// (NsGmtPart::Open when the file could not be made or put in place).
int NsWriteGmtWhole(std::string_view path, const NsGmtFile& file, NsGmtPart* failedAt = nullptr);

// Turns the tool angles of a part machine/tool file by `angle` degrees: every tool record that is
// neither round ("RO") nor on an auto-index station gets angle x 1000 added, without reduction to
// one turn; every other byte stays. Messages go to `show`: "open error \n%s", "read error
// (HEADER_DS_SIZE)\n%s", "read error (MACHINE_DS_SIZE)\n%s", "read error (TOOLS_DS_SIZE)\n%s",
// "open error: %s", "write error (used tool) : %s" with the path. 1, or 0 after a message.
int NsTurnToolAngles(std::string_view path, int angle, void (*show)(const std::string& text));

// The program tool table of the simulator and of the tool change: the whole file in the caller's
// buffers, blocks 1-3 each optional. The buffers hold at most kNsToolTableSize tool records and
// kNsGmtEntryCapacity entries.
constexpr int kNsGmtEntryCapacity = 64;

// Reads a part machine/tool file whole: the head and the machine record (null: read into local
// buffers), head.tool_count tool records (the auto-index rule applied), head.entry_count entries
// at 686 + 64 n, then the optional blocks 1, 2 and 3 one after the other from E = 686 + 64 n +
// 16 m. Tools, entries and each block may be null (not read). A short head or machine record makes
// the result -1 but reading goes on. A count that is negative, above 99 tools or above 64 entries
// is refused (-1) before anything is read into the tables. Blocks are read only when nothing failed
// before them, and stop at the first block the file does not hold whole: a file that ends after
// the entries, after block 1 or after block 2 is no failure, and a block it lacks stays as it was.
// 0 on success; -1 on failure with the pending error 9202 (value -2).
int NsReadGmtFull(std::string_view path, NsGmtHead* head, _machine* machine, _tools* tools,
                  NsGmtEntry* entries, NsGmtBlock1* block1, NsGmtBlock2* block2,
                  NsGmtBlock3* block3);

// Writes a part machine/tool file whole: head, machine record, head.tool_count tool records,
// head.entry_count entries, then the blocks given, in order. A block left out before a block that
// is given is written as zeros, so that every block stays at its offset. The target is replaced
// atomically (a failed write leaves it as it was). -1 without writing when the head or machine
// record is null, a count is negative or beyond the tables (99 tools, 64 entries), or the tool or
// entry buffer is null while its count is not 0; 0 on success.
int NsWriteGmtFull(std::string_view path, const NsGmtHead* head, const _machine* machine,
                   const _tools* tools, const NsGmtEntry* entries, const NsGmtBlock1* block1,
                   const NsGmtBlock2* block2, const NsGmtBlock3* block3);

// ---- classification ------------------------------------------------------------------------

// Machine type codes.
constexpr int kNsMachineXJ = 0;     // also every machine nothing else matches
constexpr int kNsMachineCorvel = 1; // punch/laser combination (Corvel list or type letter "L")
constexpr int kNsMachineLaser = 2;  // "VJ", "JWN"
constexpr int kNsMachinePlasma = 3; // type letter "Y" or "P"
constexpr int kNsMachineFS = 4;     // FS controller, not in the Corvel list (laser)
constexpr int kNsMachineCRVXJ = 5;
constexpr int kNsMachineFSCorvel = 6;

// An FS controller: the controller field (byte 213) begins with "FS". The machine kinds 4 and 6,
// the combination generator's FS laser table and the interpreter's FS dialect (E conditions, the
// laser mode) go by it.
bool NsIsFsController(const _machine& machine);

// Nest type = config.nest_type; machine type 0-6 from the controller, the model, the Corvel list
// and the type letter; rectangular flag 1 for a blank-sheet run (head byte 13 = 1), an "XJ" model,
// or a nest type other than 2 and 3 on a type-0 machine.
void NsClassifyMachine(std::uint8_t& nestType, std::uint8_t& machineType, std::uint8_t& rectKind,
                       const NsSetupRecord& config, const NsNstPrHead& head,
                       const _machine& machine);
// NsClassifyMachine over the library's configuration record, head and machine record, into the
// library's classification bytes.
void NsGetCurMachineKind();
// Classifies from FMS_DATA + "nstsetup.dat" and "nst.pr" alone (FMS_DATA read from the settings),
// without the library state. 0 without a message when FMS_DATA is not set; 0 after "nstsetup.dat
// file open error", "nstsetup.dat file read error", "nst.pr file open error" or "nst.pr file read
// error" with the system error text on standard error.
int NsProbeMachineKind(std::uint8_t& nestType, std::uint8_t& machineType, std::uint8_t& rectKind);

// Byte 22 of the loaded NST.PR head, sign-extended.
int NsIsBatchNesting();

// Membership in the family lists "QY_list.dat", "Kalder_list.dat", "Corvel_list.dat" of FMS_BIN
// (read from the machine-wide settings). The name is read up to a NUL, at most 8 bytes (or
// `length` bytes when that is more). The QY list compares the caller's length; the Kalder and
// Corvel lists compare up to the first "*" of a line when it has one, else the caller's length;
// both without regard to case. 0 after "Cannot find FMS_BIN in registry" or "Fail to open file for
// reading" (with the path).
int NsIsQyMachine(const char* name, int length);
int NsIsKalderMachine(const char* name, int length);
int NsIsCorvelMachine(const char* name, int length);

// Whether an 8-character name (read up to 8 bytes or a NUL), cut at its first blank, ends in "L".
bool NsNameEndsWithL(const char* name);

// True when byte 432 of the machine record is "Y" and the tool number is 900 or more.
bool sIsReservedToolNo(int toolNo, const _machine& machine);

// ---- tool parameter files ------------------------------------------------------------------

// Finds the record of a material (without regard to case) and thickness (thousandths, exactly) in
// a .TL1 / .TL3 file and copies it into `record`. 0 without a message when the material or
// thickness is missing; 0 after "TL1 file open error", "TL1 file header read error", "Unknown
// version of TL1 file", "TL1 file material read error" or "TL1 file seek error" (TL3 alike)
// through disp_error. A record that cannot be read is skipped.
int NsReadTl1Record(std::string_view path, std::string_view material, std::int32_t thickness,
                    NsTl1Record& record);
int NsReadTl3Record(std::string_view path, std::string_view material, std::int32_t thickness,
                    NsTl3Record& record);

// Fills the three tables from the machine's .TL1 and .TL3 (folder: the "File Path" setting
// "LASER" when `laser` is nonzero, else "Save Punch KTV9R"; then "\PARAM\", the machine name and
// the extension). The tables are cleared first and filled only when both records were found.
int NsReadTlParameters(std::string_view material, double thickness, std::string_view machineName,
                       int laser, NsTlTableA& tableA, NsTlTableB& tableB, NsTlTableC& tableC);

// ---- tool list files -----------------------------------------------------------------------

// Reads the tool lines (record type 5) of a .UTL file into consecutive zeroed tool records; the
// table has room for `capacity` records: further tool lines are not read, after a message. 0 after
// "Fail to open .UTL file for reading: %s".
int NsReadUtlFile(std::string_view path, int& count, _tools* tools,
                  int capacity = kNsToolTableSize);

// Writes FMS_TEMP + name + ".UTL" from the first head.tool_count tool records (at most
// `capacity`); SP tool names are looked up by tool number in the special-tool file `spToolPath`.
// 0 after "Fail to open .UTL file for writing: %s" or "Fail to write file %s".
int NsGenerateUtlFile(std::string_view name, const NsGmtHead& head, const _tools* tools,
                      std::string_view spToolPath, int capacity = kNsToolTableSize);

// Renumbers the tools (item 37) of a source file from its reassignment list (FMS_TEMP + the
// source name with the extension ".ZcpToolAsin": a count of at most 99 pairs, then "old new" per
// line), through FMS_TEMP + "ZcpTempSrc.SRC". 1 on success or when there is nothing to do.
int NsUpdateZcpSrcTool(std::string_view sourcePath, std::string_view listPath);

// The reassignment list holds at most this many pairs.
constexpr int kNsMaxToolReassignments = 99;

// ---- compact tool table ----------------------------------------------------------------------

// Builds `count` compact entries from `count` tool records (see NsToolEntry).
void sBuildToolTable(NsToolEntry* entries, const _machine& machine, const _tools* tools, int count);
