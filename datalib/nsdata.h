// The shared data-file library: folder set, configuration record, path builders, count-prefixed
// record files, schedule converters, the library's pending error and the message file.
//
// Every program calls NsReadConfiguration at start; the other operations build their paths from
// the folder set and the path table it fills. All paths are Windows path text ("C:\KTV9R\FMS\");
// only platform/winpath turns them into host paths. Functions return 1 for success and 0 for
// failure unless a line says otherwise. The library's state is process-wide and used from one
// thread; NsResetLibraryState clears it (for tests).
#pragma once

#include "datalib/nsfield.h"
#include "datalib/nsfnparts.h"
#include "datalib/nshitorderqud.h"
#include "datalib/nslists.h"
#include "datalib/nsmachine.h"
#include "datalib/nsrecords.h"
#include "datalib/nssource.h"
#include "datalib/nsspawn.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// ---- folder set ------------------------------------------------------------------------------

// The eleven folders, read from the settings section "File Path" under their own names, in this
// order (the order matters for the fallbacks).
enum class NsFolder : int {
    KTV9R,          // install root (with a backslash appended); PERM\ and PARAM\ lie below it
    FMS_INP,        // part program input folder
    FMS_OUT,        // NC program output folder (missing: FMS_INP)
    FMS_BIN,        // program folder, message and list files (ends in a backslash)
    FMS_DATA,       // nest data files (ends in a backslash)
    FMS_TEMP,       // temporary and exchange files (ends in a backslash)
    LASER,          // laser install root (missing: KTV9R; a backslash appended)
    LASER_INP,      // laser input folder (missing: FMS_INP)
    LASER_OUT,      // laser output folder (missing: FMS_OUT)
    FMS_BATCH,      // batch folder (drive dropped, ends in a backslash)
    KTV9R_SCHEDULE, // schedule folder (drive dropped, ends in a backslash)
};
constexpr int kNsFolderCount = 11;

// A folder value of this many characters or more is refused like a missing one.
constexpr std::size_t kNsFolderLimit = 300;
// The last element of FMS_INP and FMS_OUT keeps at most this many characters.
constexpr std::size_t kNsLastElementLimit = 12;

// Fills the folder set from the settings and takes the last elements of FMS_INP and FMS_OUT. A
// missing folder without a fallback shows "%s: No such environment variable." and keeps its
// previous text.
void NsLoadFilePaths();

// The setting name of a folder ("FMS_INP").
const char* NsFolderName(NsFolder folder);
// The folder's text as loaded.
const std::string& NsFolderText(NsFolder folder);
// The text after the last backslash of FMS_INP / FMS_OUT (at most 12 characters; empty when the
// folder ends in a backslash or holds none).
const std::string& NsInpLastElement();
const std::string& NsOutLastElement();

// ---- path table and configuration -----------------------------------------------------------

// The nest data files whose paths NsReadConfiguration builds.
enum class NsPath : int {
    NSTSETUP,     // FMS_DATA + "NSTSETUP.DAT"
    STOCKENROLL,  // FMS_DATA + "STOCKENROLL.DAT"
    NSTPARTS,     // FMS_DATA + "NSTPARTS.DAT"
    PARTSBENCH,   // FMS_DATA + "PARTSBENCH.DAT"
    NSTPTRN,      // FMS_DATA + "NSTPTRN.DAT"
    NSTTMP,       // FMS_DATA + "NSTTMP.DAT"
    NSTQNTY,      // FMS_DATA + "NSTQNTY.DAT"
    NSTLOC,       // FMS_DATA + "NSTLOC.DAT"
    NSTZRN,       // FMS_DATA + "NSTZRN.DAT"
    NST_PR,       // FMS_DATA + "NST.PR"
    NSTERROR_MSG, // FMS_BIN + "NSTERROR.MSG"
    BLANKRUN,     // FMS_DATA + "BLANKRUN.DAT"
    NOTCH_DAT,    // FMS_TEMP + "NOTCH.DAT"
    NOTCH_SRC,    // FMS_TEMP + "NOTCH.SRC"
    WFDERROR_MSG, // FMS_BIN + "WFDERROR.MSG"
};
constexpr int kNsPathCount = 15;

// The path of a nest data file (empty before NsReadConfiguration built the table).
const std::string& NsTablePath(NsPath which);

// Loads the folder set, builds the path table, reads NSTSETUP.DAT into the library's
// configuration record and derives the current input and output folders. Result 1.
//
// When the record cannot be read it prints "Can't read configuration data <path>: <system error
// text>" to standard output, shows the same text through disp_error and ends the process with
// exit code -1. In the workbench and the libraries it loads (NsSetConfigErrorReturns(1)) it
// returns 0 after the same message instead, so that the operator's open job is not lost.
int NsReadConfiguration();

// The process-wide switch of NsReadConfiguration: nonzero makes a failed read return 0 instead of
// ending the process. Set once at start by the workbench.
void NsSetConfigErrorReturns(int on);

// The library's configuration record (NSTSETUP.DAT as last read or to be written).
NsSetupRecord& NsConfiguration();

// The current input and output folders derived by NsReadConfiguration ("D:\FMS\INP\JOB1").
const std::string& NsCurrentInputFolder();
const std::string& NsCurrentOutputFolder();

// Reads / writes the 256-byte NSTSETUP.DAT at the path of the path table into / from the library's
// configuration record. Failure stores the pending error 9998 / 9999 (value -2); the system error
// text of the failure stays in errno. The writer replaces the file atomically.
int NsRead_NSTSETUP();
int NsWrite_NSTSETUP();

// Reads the 320-byte FMS_DATA + "FNCONF.DAT" into `record` (unchanged on failure). Failure shows
// the path with the system error text through disp_error.
int Read_FNCONF(NsFnConfRecord& record);
// Writes the 320 bytes of `record` to FMS_DATA + "FNCONF.DAT", replacing the file atomically (the
// old file stays as it was on failure). Failure shows the path with the system error text through
// disp_error.
int Write_FNCONF(const NsFnConfRecord& record);

// ---- path builders (Windows path text) -----------------------------------------------------
// None of them fails; the output is replaced.

// KTV9R + "PERM\" + name, KTV9R + "PARAM\" + name.
void NsMakePermPath(std::string_view name, std::string& out);
void NsMakeParamPath(std::string_view name, std::string& out);
// FMS_BIN, FMS_DATA or FMS_TEMP followed directly by the name.
void NsMakeBinPath(std::string_view name, std::string& out);
void NsMakeDataPath(std::string_view name, std::string& out);
void NsMakeTempPath(std::string_view name, std::string& out);

// The folder rule of the input and output folders: out starts as `folder`; a name that begins
// with a drive letter and a colon puts that letter in place of the folder's first character and
// loses the two characters; a backslash follows when `lastElement` is not empty; then the name.
void NsJoinFolderName(std::string_view name, std::string& out, std::string_view folder,
                      std::string_view lastElement);
// NsJoinFolderName with FMS_INP / FMS_OUT and their last elements; the laser input folder takes
// LASER_INP with the last element of FMS_INP.
void NsMakeInpPath(std::string_view name, std::string& out);
void NsMakeOutPath(std::string_view name, std::string& out);
void NsMakeLaserInpPath(std::string_view name, std::string& out);
// The same, then "." and the extension when one is given (nullptr adds nothing).
void NsMakeInpPathExt(std::string_view name, const char* extension, std::string& out);
void NsMakeLaserInpPathExt(std::string_view name, const char* extension, std::string& out);
// The output twins: FMS_OUT, and LASER_OUT with the last element of FMS_OUT (as the laser input
// folder takes that of FMS_INP), each with "." and the extension when one is given.
void NsMakeOutPathExt(std::string_view name, const char* extension, std::string& out);
void NsMakeLaserOutPath(std::string_view name, std::string& out);
void NsMakeLaserOutPathExt(std::string_view name, const char* extension, std::string& out);
// A folder's path in FMS_INP with a trailing backslash.
void NsMakeInpDirPath(std::string& out, std::string_view folder);

// The name in the batch or schedule folder, formed by the settings library; its result.
int NsMakeBatchPath(const char* name, std::string& out);
int NsMakeSchedulePath(const char* name, std::string& out);

// A work file of a rewrite: the settings value FMS_TEMP of "File Path" (read now, not from the
// folder table) followed by the name. 0 after "Cannot find FMS_TEMP in the registry to create
// file." when the value is missing.
int NsMakeWorkFilePath(const char* name, std::string& out);

// The path's file name (after a drive prefix and the last backslash) in FMS_TEMP; with an
// extension the name is cut at its first "." and "." + extension appended.
void NsMakeTempPathExt(std::string_view path, const char* extension, std::string& out);
// NsMakeTempPathExt with "OSR" when flag is 0 and with "RSR" otherwise.
void NsMakeTempOsrRsrPath(std::string& out, std::string_view path, int flag);

// Folder, a backslash when anything follows the folder's drive colon (without a colon: when the
// folder is not empty), then the name. A folder ending in a backslash gets a second one.
void NsJoinPath(std::string& out, std::string_view folder, std::string_view name);
// Splits at the last backslash; without one at the last "}"; without one after the first ":"
// (the colon stays with the folder); without any the folder is empty.
void NsSplitPath(std::string& folder, std::string& name, std::string_view path);
// Copies the path and sets the extension of its file name (replacing one from the last "."); the
// extension may come with or without its dot. NsReplaceExtension takes it with its dot.
void NsSetExtension(std::string& out, std::string_view path, std::string_view extension);
void NsReplaceExtension(std::string& out, std::string_view path, std::string_view extension);
// Inserts the suffix between the file name and its extension, in place; a "." that begins the
// file name starts no extension; nullptr leaves the path unchanged.
void NsAddNameSuffix(std::string& path, const char* suffix);

// ---- file names ----------------------------------------------------------------------------

// 1 when the name holds one of \ / : * ? " < > |.
int NsHasIllegalFileChar(std::string_view name);
// 1 for CON, PRN, COM1-COM9, LPT1-LPT9 (without regard to case) and any name beginning with ".".
int NsIsReservedFileName(std::string_view name);
// A display form of the path of at most n characters.
void NsShortenPath(std::string_view path, std::string& out, int n);

// ---- library errors and messages -----------------------------------------------------------

// The library's one pending error. `value` nonzero means an error is pending; it is also the
// process's error status word, which other code sets directly. `third` is passed along unchanged.
struct NsErrorRecord {
    std::int32_t code = 0;
    std::int32_t value = 0;
    std::int32_t third = 0;
};
NsErrorRecord& NsLibraryError();

// Library error codes (the value is always -2).
constexpr int kNsErrOpenReadParts = 9008;
constexpr int kNsErrOpenWriteParts = 9009;
constexpr int kNsErrCloseParts = 9013;
constexpr int kNsErrCloseWriteParts = 9014;
constexpr int kNsErrReadGmt = 9202;
constexpr int kNsErrReadCurMachine = 9302;
constexpr int kNsErrWriteCurMachine = 9303;
constexpr int kNsErrReadSetup = 9998;
constexpr int kNsErrWriteSetup = 9999;
constexpr int kNsErrValue = -2;

// Reports a pending error first, then keeps (code, value).
void NsSetPendingError(int code, int value);
// Reports the pending error through NsDispErrorSub, clears its value and returns what
// NsDispErrorSub returned. NsReportPendingError is the engine's name for it.
int NsFlushPendingError();
int NsReportPendingError();
// NsSetPendingError followed at once by NsFlushPendingError.
int NsReportError(int code, int value);

// The text of a message number of NSTERROR.MSG into `out` (at most capacity - 1 bytes and a NUL;
// a longer text is cut). Returns the number when found, -1 when the number is not above 0 (the
// file is then not opened), the file cannot be opened or the number is missing, -2 on a read
// error. `out` is empty when nothing was found.
int NsGetMessageText(char* out, std::size_t capacity, int number);

// ---- count-prefixed record files -----------------------------------------------------------
// A 4-byte count, then fixed-size records. Opening for reading opens the file of the path table
// ("rb") and reads the count; a negative count, a count above `capacity` (the caller's table) or
// a file too short for its count is reported as broken and the file is not opened. Creating writes
// count 0 into a temporary file beside the file; NsClose_w_* writes the real count at offset 0 and
// puts the temporary file in place of the file whole (a read close, NsClose_*, puts it in place
// with the count it holds). A writer that fails or is killed before its close leaves the previous
// file as it was, and a failed close keeps it too; a written stream is closed only through these
// closes, never with fclose. Failures of
// the NSTPARTS family store pending errors (9008, 9009, 9013, 9014); every other family shows the
// path (open, close) or its own name (read, write) with the system error text at once.

constexpr int kNsNoLimit = 0x7fffffff;
constexpr int kNsMaxParts = 600;    // the workbench's parts tables
constexpr int kNsMaxPatterns = 999; // pattern tables of every reader
constexpr int kNsMaxTmpRecords = 1200;

// NSTPARTS.DAT (which = 0) or PARTSBENCH.DAT (which != 0).
int NsOpen_r_NSTPARTS(FILE*& stream, int& count, int which, int capacity = kNsMaxParts);
int NsRead_NSTPARTS(NsPartsRecord& record, FILE* stream);
int NsClose_NSTPARTS(FILE* stream);
int NsOpen_w_NSTPARTS(FILE*& stream, int which);
int NsWrite_NSTPARTS(const NsPartsRecord& record, FILE* stream);
int NsClose_w_NSTPARTS(FILE* stream, int count);

int NsOpen_r_STOCKENROLL(FILE*& stream, int& count, int capacity = kNsNoLimit);
int NsRead_STOCKENROLL(NsStockRecord& record, FILE* stream);
int NsClose_STOCKENROLL(FILE* stream);
int NsOpen_w_STOCKENROLL(FILE*& stream);
int NsWrite_STOCKENROLL(const NsStockRecord& record, FILE* stream);
int NsClose_w_STOCKENROLL(FILE* stream, int count);

int NsOpen_r_BLANKRUN(FILE*& stream, int& count, int capacity = kNsNoLimit);
int NsRead_BLANKRUN(NsBlankRunRecord& record, FILE* stream);
int NsClose_BLANKRUN(FILE* stream);

int NsOpen_r_NSTZRN(FILE*& stream, int& count, int capacity = kNsNoLimit);
int NsRead_NSTZRN(NsZrnRecord& record, FILE* stream);
int NsClose_NSTZRN(FILE* stream);

int NsOpen_r_NSTTMP(FILE*& stream, int& count, int capacity = kNsMaxTmpRecords);
int NsRead_NSTTMP(NsTmpRecord& record, FILE* stream);
int NsClose_NSTTMP(FILE* stream);

int NsOpen_r_NSTQNTY(FILE*& stream, int& count, int capacity = kNsNoLimit);
int NsRead_NSTQNTY(NsQntyRecord& record, FILE* stream);
int NsClose_NSTQNTY(FILE* stream);
int NsOpen_w_NSTQNTY(FILE*& stream);
int NsWrite_NSTQNTY(const NsQntyRecord& record, FILE* stream);
int NsClose_w_NSTQNTY(FILE* stream, int count);

int NsOpen_r_NSTPTRN(FILE*& stream, int& count, int capacity = kNsMaxPatterns);
int NsRead_NSTPTRN(NsPtrnRecord& record, FILE* stream);
int NsClose_NSTPTRN(FILE* stream);
// The record of one pattern (numbered from 1, as the quantity and location records number them):
// 1, or 0 when the file cannot be read (with the family's message) or holds no such pattern (no
// message). The post-processors read a pattern's record this way.
int NsRead_NSTPTRN(int pattern, NsPtrnRecord& record);
int NsOpen_w_NSTPTRN(FILE*& stream);
int NsWrite_NSTPTRN(const NsPtrnRecord& record, FILE* stream);
int NsClose_w_NSTPTRN(FILE* stream, int count);

int NsOpen_r_NSTLOC(FILE*& stream, int& count, int capacity = kNsNoLimit);
int NsRead_NSTLOC(NsLocRecord& record, FILE* stream);
int NsClose_NSTLOC(FILE* stream);
int NsOpen_w_NSTLOC(FILE*& stream);
int NsWrite_NSTLOC(const NsLocRecord& record, FILE* stream);
int NsClose_w_NSTLOC(FILE* stream, int count);

// The pattern schedule file: `name` with its extension replaced by ".SCH", opened "rb", its head
// read. A negative record count or a file too short for its records is reported as broken.
int NsOpen_r_NSTSCH(FILE*& stream, NsSchHead& head, std::string_view name);
int NsRead_NSTSCH(NsSchRecord& record, FILE* stream);
int NsClose_NSTSCH(FILE* stream);

// Reads NSTTMP.DAT into `records` (room for `capacity` records, at most 1200): count into `count`,
// count / 2 into `halfCount`; all records when `all` is nonzero, else the first count / 2. A count
// above the table ("Number of NSTTMP is overflow") or below 0 is refused. 1 when all were read.
int NsLoadNSTTMP(int& count, std::int16_t& halfCount, NsTmpRecord* records, int all,
                 int capacity = kNsMaxTmpRecords);

// Adds an error code for a pattern (1-999) to FMS_TEMP + "BATPTRN.ERR" (which must exist).
int NsWriteBatPtrnErr(int pattern, int code);

// Brings an old .SCH (version 1000) or .RES ("1.00", "2.00") file to the current version in place
// through FMS_TEMP + "TEMP.SCH" / "TEMP.RES"; 1 when current or converted.
int NsConvertSchFile(std::string_view path);
int NsConvertResFile(std::string_view path);

// ---- NSTSRLST.DAT: the list of part program sources ------------------------------------------
// FMS_TEMP + "NSTSRLST.DAT": NsSrcListRecord records back to back, no count, in file order.

// The list's path.
void NsMakeSrcListPath(std::string& out);
// Clears the record and sets the path (at most 310 characters) and the kind letter; 0 with the
// record cleared when the path does not fit.
int NsMakeSrcListRecord(NsSrcListRecord& record, std::string_view path, char kind);
// Opens the list for reading ("rb"); `count` is the number of records it holds. A size that is not
// a whole number of records, or more records than `capacity`, is reported as a broken file and
// the list is not opened; a list that cannot be opened shows its path with the system error text.
int NsOpen_r_NSTSRLST(FILE*& stream, int& count, int capacity = kNsNoLimit);
int NsRead_NSTSRLST(NsSrcListRecord& record, FILE* stream);
int NsClose_NSTSRLST(FILE* stream);
// Creates the list anew, empty ("wb"); records are appended in the order they are written.
int NsOpen_w_NSTSRLST(FILE*& stream);
int NsWrite_NSTSRLST(const NsSrcListRecord& record, FILE* stream);
int NsClose_w_NSTSRLST(FILE* stream);
// Reads the whole list into `records` (empty on failure) / writes `records` as the whole list,
// replacing the file atomically (the old list stays as it was on failure).
int NsLoad_NSTSRLST(std::vector<NsSrcListRecord>& records, int capacity = kNsNoLimit);
int NsSave_NSTSRLST(const std::vector<NsSrcListRecord>& records);

// ---- scans of a part program's text (the last-hit sections) ---------------------------------
// Both read the program in text mode line by line, at most 254 characters a read (a longer line
// comes in several pieces, and a marker split between two pieces is not seen). A program that
// cannot be opened shows "File Open Error (Read) : \n<path> " through disp_error; both then give
// false.

// True when the four angle markers "(---[angle 0]---)", "(---[angle 90]---)",
// "(---[angle 180]---)" and "(---[angle 270]---)" all occur, anywhere in a line.
bool ReadKzAngleSections(std::string_view path);
// True at the first line that holds "(KZ_PARTRELEASE_" (the part-removal comment block).
bool HasKzReleaseBlock2(std::string_view path);

// ---- tests ---------------------------------------------------------------------------------

// Clears the folder set, the path table, the configuration record, the current folders, the
// pending error and the configuration switch.
void NsResetLibraryState();
