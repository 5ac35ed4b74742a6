// Staging of the part programs before a nesting run: the work folders below the work base
// (~SYS the staged programs, ~NC copies and conversions of the parts' programs, ~STORDEX programs
// of the setup-data server) and their clean-up, the short names ("~N%03d" regular, "~F%03d"
// filler) and work names ("C:~SYS\~N001"), the copying of every part to nest into ~SYS, and the
// file-name lists that lead from a short name back to the part (FileNameList.txt and
// FileNameList_Ext.txt, with their filler twins, in FMS_DATA).
//
// List index 0 is the regular parts, 1 the filler parts; the functions work on the current table.
// Paths are Windows path text.
#pragma once

#include "workbench/entry/partsdata.h"

#include <string>
#include <string_view>
#include <vector>

// ---- work folders --------------------------------------------------------------------------

// The named setting "KTV9R" ("C:\KTV9R" when missing), a backslash, the last element of FMS_INP,
// a backslash; lower-cased ("c:\ktv9r\inp\"). `second` is set empty.
void GetWorkBaseFolder(std::string& out, std::string& second);
std::string WorkBaseFolder();
// The work base followed by "~NC" (no trailing backslash).
std::string NcWorkFolder();
// Creates ~SYS, ~NC and ~STORDEX below the work base when they do not exist.
void MakeWorkFolders();
// Deletes the programs, tool, special-tool and pattern files of ~NC and every file of ~SYS;
// the result of the last deletion.
int CleanWorkFolders();
// At program start: MakeWorkFolders, then every file of ~NC and of ~SYS goes (read-only ones too).
void CleanWorkFoldersAtStart();
// Deletes every file of ~NC (before a setup-data load).
int ClearNcWorkFolder();

// ---- staging ---------------------------------------------------------------------------------

// "~N%03d" (list 0) or "~F%03d" (list 1) of the entry number (from 1).
std::string ShortFileName(int listIndex, int number);

// Stages the current table: every part to nest is found (CheckPartFile) and copied into ~SYS under
// its short name, program text through the program-text filter, with its tool file, pattern and
// special-tool files; every entry gets its work name; the extended list and the file-name list
// are written. 1, or 0 after a message.
int OpenCreateFileNameList(int listIndex);
// The same names and lists without finding or copying anything; 1 or 0.
int PrepareShortFileName(int listIndex);
// Creates both lists of the index with the current table's count and no entry lines; 1, or 0
// after "Error \nOpenCreateFileNameList", "Error \nCloseCreateFileNameList", "Error
// \nOpenCreateFileNameList_Ext" or "Error \nCloseCreateFileNameList_Ext".
int ResetFileNameLists(int listIndex);

// The program-text filter of the staging: copies a program text line by line, leaving out the
// blocks from a line holding "M268" to the next line holding "M269" (both left out too, as is a
// lone "M269" line), and in lines without "(" shortens every "T" followed by exactly seven digits
// to its first three digits. 0 after "Read File Open Error : \n%s " or "Write File Open Error :
// \n%s ".
int CopyProgramText(std::string_view source, std::string_view target);

// The staged-tool-file collection of the unloading-layout preparation: while it is on, every
// staged entry's work tool-file path is appended (at most 600).
struct StagingCapture {
    bool on = false;
    std::vector<std::string> toolFiles;
};
StagingCapture& StagedToolFiles();

// ---- long names ------------------------------------------------------------------------------

// Opens FileNameList.txt (0) or FileNameListFiller.txt (1) of FMS_DATA for text reading; 1 with
// the stream (the caller closes it), or 0 after "Unable to open" with the path or "Cannot find
// FMS_DATA in registry to create file path" with the list name.
int GetFileNameListPath(int listIndex, FILE*& stream);

// Restores the entry's part path from its work name: 1 when the long path was found or the name
// is not a short name; 0 when a short name is not listed (the part path then holds the work
// name). A short name beginning "~N" is looked up in list 0 and "~F" in list 1 whatever
// `listIndex` says. The entry's source mode, file kind and extension come from the extended list
// when it lists the short name (its failures are reported and leave them as they were).
int GetLongFileName(std::string_view workName, PartsData& entry, int listIndex);
// The long path only, for a work name with extension; 0 with "Error: Internal Error \n
// GetLongFileName 1" when the name has no folder separator or no extension.
int GetLongFileNameForList(std::string_view workName, std::string& out, int listIndex);
// GetLongFileName for every entry of the current table; stops at the first 0.
int ResolveLongFileNames(int listIndex);

// ---- the view's input folder -----------------------------------------------------------------

// Split the view's current input folder (WorkbenchEntrySettings().inputFolder) at its last
// backslash. When its last element differs (without case) from the last element of FMS_INP, the
// folder is the part before it and the name that element; otherwise the folder is the whole input
// folder and the name empty (GetCustomerDirectory) or that element (GetCustomerDirectory2). An
// input folder without a backslash has no element to split off: it is the folder, the name is
// empty. The folder gets a backslash and is lower-cased ("c:\ktv9r\inp\", "JOB1").
void GetCustomerDirectory(std::string& folder, std::string& name);
void GetCustomerDirectory2(std::string& folder, std::string& name);
// Makes the view's current input folder the process's current folder; when that fails, the input
// folder becomes the FMS_INP folder (NsMakeInpPath of an empty name) and is made current, and when
// that fails too, "C:\" is made current.
void RestoreInputDirectory();

// 1 when the text holds no comma.
int HasNoComma(std::string_view text);
