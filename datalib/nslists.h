// Counted text lists that carry names between the programs of a run: the output list
// RealOutput.dat, the special-tool files (.GSP, .PSP), the short tool names of
// SpToolNameList.txt and the file-name lists of the regular and filler parts; the schedule name
// setting and the wildcard delete.
//
// A counted list begins with the record count as three digits ("%03d" and a line end), rewritten
// in place when the list is closed, then one record per line. Because the count line keeps its
// width, a list holds at most 999 records: every writer refuses the 1000th. The lists are text
// files (CR LF on disk); readers also take LF alone. Messages go through wfcermsg (text and file)
// or disp_error with the system's texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Whether a special-tool name may become part of a file name (its outline file): not empty, no
// folder separator, no colon and no "..". One rule for the interpreter and the workbench.
inline bool NcIsPlainToolName(std::string_view name) {
    return !name.empty() && name.find_first_of("\\/:") == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

// The most records a counted list can count.
constexpr int kNsCountedListMax = 999;

// ---- RealOutput.dat (FMS_TEMP from the settings "File Path"/"FMS_TEMP") ----------------------
// Written in one sequence by one program: the open stream and the running count are library state.
// Each record is "%d,%s,%s,%s": number from 1, pattern name, output folder, text.

// Creates the file with the count line "000" (an open list is closed first).
int NsCreateRealOutput();
// Appends the next record. The folder is `folder`, or the "File Path" setting "FMS_OUT" when it is
// null, followed by a backslash and `subFolder` when that is not empty. Both null: "out_dir is
// NULL. Cannot write path in". Refused after 999 records.
int NsAddRealOutput(const char* pattern, const char* folder, const char* subFolder,
                    const char* text);
// Rewrites the count line with the number of records added and closes the file.
int NsCloseRealOutput();
// Reads the list and stops at the first record whose pattern name equals `pattern` (without case)
// or whose position (from 1) equals `order` (0: none); copies its folder (when `folder` is given)
// and its text. 1 found, 0 otherwise (a missing setting, file or record is reported; a name that
// is not listed is not).
int NsLookupRealOutput(const char* pattern, int order, std::string* folder, std::string& text);
int NsFindRealOutput(const char* pattern, std::string* folder, std::string& text);
int NsFindRealOutputByOrder(int order, std::string* folder, std::string& text);
// The engine's and run control's name for NsFindRealOutput.
int NsGetOutputNameByTempName(const char* pattern, std::string* folder, std::string& text);

// ---- special-tool files (.GSP of a part, .PSP of the machine) ----------------------------------
// First line the version "1.00", second the count ("%03d"), then "%03d*%s" (tool number, name).

// Creates or empties the file with "1.00" and "000".
int NsCreateSpToolFile(std::string_view path);
// Appends a record and rewrites the count; 0 when the file is missing, of another version or full.
int NsAddSpToolToFile(std::string_view path, int tool, const char* name);
// The count of a version "1.00" file; 0 when the file is missing or of another version.
int NsCountSpToolFile(std::string_view path);
// Looks a tool number up in the .PSP (psp nonzero) or .GSP file of the path (its extension
// replaced, or appended when the name has none). 1 found (name set), 0 not found or an error (name
// empty), 2 when the file does not exist (no message).
int NsFindSpToolInGsp(std::string_view path, int tool, int psp, std::string& name);
// 1 with the name kept when the file's count is 0 or the file is missing; otherwise the result of
// NsFindSpToolInGsp (psp flag for a path ending ".PSP"), the old name kept when none was found.
int NsLookupSpToolName(std::string_view path, int tool, std::string& name);
// FMS_DATA (from the settings) + "NST.PSP"; 0 after "Cannot find FMS_DATA in the registry to
// create file." when the setting is missing.
int NsMakeNstPspPath(std::string& out);
int NsGetNstPspPath(std::string& out);

// ---- SpToolNameList.txt (FMS_TEMP): short names "?%03d" of special tools -----------------------
// Records "?%03d*%s": the short name's number and the full tool name.

int NsCreateSpToolNameList();
// The number of the record that holds the full name (without case); else appends the record
// numbered last + 1, rewrites the count and returns the new count. 0 on failure or a full list.
int NsAddSpToolNameList(const char* fullName);
// The full name of a short name ("?001", without case); 1 / 0.
int NsGetSpToolName(const char* shortName, std::string& fullName);

// ---- other ---------------------------------------------------------------------------------

// The named setting "System data"/"Schedule name".
int NsSetScheduleName(const char* name);
int NsGetScheduleName(std::string& out);

// Deletes every file that matches the wildcard in the folder of the path; 1 when nothing matched
// or every match was removed, 0 when one could not be removed. Folders are never removed.
int NsDeleteFiles(std::string_view wildcardPath);

// ---- file-name lists (FMS_DATA from the settings "File Path"/"FMS_DATA") ---------------------
// Index 0 the regular parts ("FileNameList.txt", "FileNameList_Ext.txt"), 1 the filler parts
// ("FileNameListFiller.txt", "FileNameListFiller_Ext.txt"). The name list is a counted list of
// "%s\t%s" (short name, tab, full path of the part program), the record at position k belonging to
// the part with order number k. The extension list has a first line, then records of "|"-separated
// fields: 1 the short name, 2-4 the workbench's, 5 the extension (closed by a "|").

// Writing a name list, one sequence per index (the stream is library state); an index other than
// 0 or 1 is refused.
int NsCreateFileNameList(int index);
int NsAddFileNameList(const char* shortName, const char* fullPath, int index);
// Rewrites the count line with `count` (0-999) and closes the file.
int NsCloseFileNameList(int count, int index);

// The full path of the short name (without case) / its file name (after the last backslash).
int GetFullName(const char* shortName, int index, std::string& fullPath);
int GetLongName(const char* shortName, int index, std::string& name);
// The file name of the record at position `order` (1 to the list's count).
int GetLongNameByOrder(int order, int index, std::string& name);
// The extension of the short name from the regular (which 0) or filler extension list; 1 when a
// non-empty extension was found (the output is emptied first).
int GetExtension(const char* shortName, int which, std::string& extension);

// One record of a name list or an extension list as the simulator's lookup of a part's generated
// program reads it.
struct NsFileNameListEntry {
    std::string shortName;
    std::string fullPath;
    int kind = 0; // extension lists: field 3
};
// Every record of the name list (index 0 regular, 1 filler) or, with `extension`, of its extension
// list (fields separated by "|", empty ones counted: 1 the short name, 3 the kind, 6 the full path
// up to the line end); the count line is skipped. False, without a message, when the list cannot
// be read; a record without its fields is left out.
bool NsReadFileNameEntries(int index, bool extension, std::vector<NsFileNameListEntry>& entries);
