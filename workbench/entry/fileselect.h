// File selection of the workbench without its dialogs: the part file type (the kind of the part
// files chosen last), what the parts-entry file chooser does with the file chosen, and the folder
// the folder chooser gives back. The choosers themselves live with the window host
// (workbench/app/filechoosers.h).
#pragma once

#include <string>
#include <string_view>

// ---- part file type ----------------------------------------------------------------------------

enum PartFileTypeCode : int {
    kPartFileProgram = 0, // the mode's part program (".GCD", laser ".LCD")
    kPartFileNc = 3,      // a foreign NC file (any other extension, or none)
    kPartFileDxf = 4,
    kPartFileKrq = 5,
    kPartFilePrt = 6,
};
// The part file type (kept per nesting mode by the profile; the file-type index of the entry
// settings).
int& PartFileType();
// The type of a path by the extension of its file name (after its last dot, without case): none
// 3, the mode's program extension 0, "dxf" 4, "krq" 5, "prt" 6, any other 3.
int PartFileTypeOf(std::string_view path);

// ---- parts-entry file chooser ------------------------------------------------------------------

// The chooser's title, filter and default extension.
extern const char* const kMrpChooserTitle;
extern const char* const kMrpChooserFilter;
extern const char* const kMrpChooserExtension;

// What the chooser does with the chosen file (`openFlag` 1 for loading, 0 for saving): the folder
// list holds the path alone, the setting "KTV9R_MRP" of "File Path" and the current parts-entry
// file hold it. For loading, when the unloading layout archive beside it (MakeMrlPath) is
// readable, FNCONF.DAT is read (0 after "Failed to read FNCONF.DAT"); with its byte 45 set to 1,
// "KZ layout file for this MRP exists. \nDo you want to read the layout? \n%s " (the archive) is
// asked, and unless the answer is No the archive is split into the unloading layout files and the
// view's layout-defined and from-archive flags are set. 1.
int TakeChosenMrpFile(std::string_view path, int openFlag);

// ---- folder chooser ----------------------------------------------------------------------------

// The folder chooser's title.
extern const char* const kChooseDirectoryTitle;
// The folder as the chooser shows it: no trailing backslash ("C:\" gives "C:").
std::string ChosenDirectoryText(std::string_view folder);
