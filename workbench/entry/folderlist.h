// The folder list of the workbench: the one process-wide list of up to 1024 texts through which
// file and folder listings, dialogs and commands hand a selection on (file names without their
// extension, folder names, full paths or paths without extension, depending on who filled it).
// It is the selected-file list of entryedit.h; every filler starts by emptying it.
//
// The listings read a folder once (no name is resolved on its own). A plain file is a regular
// file whose name does not begin with "." (such names are the host's invisible files); read-only
// means the owner may not write it.
#pragma once

#include "workbench/entry/entryedit.h"

#include <string>
#include <string_view>
#include <vector>

constexpr int kFolderListSize = kMaxSelectedFiles;

const std::vector<std::string>& FolderList();
void ClearFolderList();
// Appends a copy of the text; 0 after "Sorry !!\nNo more than 1024 files in folder " when the
// list is full (nothing appended), else 1.
int AddFolderListItem(std::string_view text);

// The plain files matching the pattern (Windows text, a wildcard in its last element), each with
// its name cut at its last dot, in the listing's order; past 1024 the message above and the
// listing stops with 1024 names. The count.
int ListFolderFiles(std::string_view pattern);
// The folders matching the pattern but ".", "..", "~SYS" and "~NC" (without case), names of more
// than 12 characters and names holding a blank; stops at 1024 as ListFolderFiles does. The count.
int ListSubfolders(std::string_view pattern);
// The plain files matching the pattern as full paths (folder, "\", name with extension), limited
// as ListFolderFiles; then every listed file is made writable. The count.
int MakeFolderFilesWritable(std::string_view pattern, std::string_view folder);

// 1 when every character is a decimal digit (an empty text too), else 0.
int IsAllDigits(std::string_view text);
