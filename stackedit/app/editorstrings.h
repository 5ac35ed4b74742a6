// The string table of the unloading data editor and its message boxes.
#pragma once

#include <string>

namespace stackedit {

enum EditorString : int {
    kIdsAboutBox = 101,           // "&About StackEditor..."
    kIdsSelectSy2 = 102,          // title of the SY2 file chooser
    kIdsSy2NotWritable = 103,
    kIdsTitle = 104,              // the title of every message box
    kIdsKzpNotReadable = 105,
    kIdsTrayRizeroFailed = 106,
    kIdsConvertFailed = 107,
    kIdsUpdateFailed = 108,
    kIdsNothingToPickUp = 109,
    kIdsMachineUnitConflict = 110,
    kIdsProgramUnitConflict = 111,
    kIdsMultipleSelected = 112,
    kIdsNoneSelected = 113,
    kIdsListEmpty = 114,
    kIdsSelectSchedule = 115,     // title of the external schedule chooser
    kIdsSy2Missing = 116,         // with %1
    kIdsProgramFolderEmpty = 117,
    kIdsKzpMissing = 125,         // with %1
    kIdsRegistryCopyFailed = 126,
    kIdsScheduleUnreadable = 127, // with %1
};

// The text of a string; empty for an id the table does not hold.
std::string LoadEditorString(int id);
// The text with "%1" replaced by the argument.
std::string FormatEditorString(int id, const std::string& argument);

// The title of the message boxes (string 104).
std::string EditorTitle();
// A box of the editor's own text with its title: a warning, an error or an information.
void EditorWarning(const std::string& text);
void EditorError(const std::string& text);
void EditorInformation(const std::string& text);

} // namespace stackedit
