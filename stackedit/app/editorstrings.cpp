// The string table of the unloading data editor.
#include "stackedit/app/editorstrings.h"

#include "platform/nstnotice/nstnotice.h"

#include <map>

namespace stackedit {

// Turns message numbers into the editor's texts and shows them in message boxes. One constant
// table holds the texts; the formatter and the title both read it through this lookup, so a
// wording is changed in one place. The box functions take finished text, so a caller first looks
// up or formats a string and then passes it on. Nothing here changes after the table is built.
std::string LoadEditorString(int id) {
    // Built on the first call and kept until the program ends. Each id may stand here only once,
    // since a map keeps a single entry per key.
    static const std::map<int, std::string> table = {
        {kIdsAboutBox, "&About StackEditor..."},
        {kIdsSelectSy2, "Select SY2 file"},
        {kIdsSy2NotWritable,
         "The SY2 file specified does not exit or you don't have permision to modify."},
        // The title of the boxes; the program's name, as its other boxes are captioned.
        {kIdsTitle, "StackEditor"},
        {kIdsKzpNotReadable, "The KZ machine parameter specified does not exist or you don't "
                             "have permission to read."},
        {kIdsTrayRizeroFailed, "Fail to execute TrayRizero."},
        {kIdsConvertFailed, "Could not generate data for editor."},
        {kIdsUpdateFailed, "Could not update SY2."},
        {kIdsNothingToPickUp, "There is no parts to pick up in the sheet program / SY2."},
        {kIdsMachineUnitConflict,
         "Measurement Unit selection conflicts with the machine (PAR file)."},
        {kIdsProgramUnitConflict,
         "Measurement Unit selection conflicts with the sheet program (GMT file)."},
        {kIdsMultipleSelected, "Multiple sheet programs are selected (highlighted).\nPlease "
                               "select single sheet program to edit."},
        {kIdsNoneSelected, "No sheet program is selected (highlighted).\nPlease select a sheet "
                           "program to edit in the list."},
        {kIdsListEmpty, "No sheet program is selected.\nPlease select and add sheet programs to "
                        "the list then select (highlight) a sheet program to edit in the list."},
        {kIdsSelectSchedule, "Select External Schedule file for VOXA-IT"},
        {kIdsSy2Missing,
         "Could not find SY2 file in the current program folder.\nMake sure the current program "
         "folder path is correct. To change the path uncheck the VOXA-IT external schedule "
         "option, select a SY2 file in the desired folder then check the option box "
         "again.\nFile: %1"},
        {kIdsProgramFolderEmpty,
         "The current program folder path is empty. Please set the folder path before reading "
         "VOXA-IT external schedule file.\nTo set the folder path uncheck the VOXA-IT external "
         "schedule option, select a SY2 file in the desired folder then check the option box "
         "again."},
        {kIdsKzpMissing, "KZ parameter (KZP file) for this nesting machine is missing. Make sure "
                         "to have KZP file for %1"},
        {kIdsRegistryCopyFailed, "Fail to copy registry File Path data from HKEY_LOCAL_MACHINE "
                                 "to HKEY_CURRENT_USER."},
        {kIdsScheduleUnreadable,
         "Fail to read external schedule file.\nFile: %1\nMake sure you are selecting external "
         "schedule file such as .LI1 file from ORVANE. The standard .LIN schedule file from "
         "ORVANE is not allowed."},
    };
    // Uses find because the table is const and operator[] would insert. An unknown id therefore
    // gives an empty text instead of an error.
    const auto it = table.find(id);
    return it == table.end() ? std::string() : it->second;
}

// Works on its own copy, so the "%1" in the table survives for the next call. With kIdsKzpMissing
// and the argument "A7" the text ends in "to have KZP file for A7".
std::string FormatEditorString(int id, const std::string& argument) {
    std::string text = LoadEditorString(id);
    const std::size_t at = text.find("%1");
    // Without a marker the text comes back unchanged and the argument is dropped; replacing at
    // npos would throw. Just the first marker is filled, and a "%1" inside the argument, such as
    // in a path, stays as it is.
    if (at != std::string::npos)
        text.replace(at, 2, argument);
    return text;
}

std::string EditorTitle() { return LoadEditorString(kIdsTitle); }

// The text is shown as passed, so any "%1" must be filled beforehand. The error and information
// boxes differ from this one in the icon alone.
void EditorWarning(const std::string& text) {
    notice::messageBox(text, EditorTitle(), notice::Buttons::Ok, notice::Icon::Warning);
}

void EditorError(const std::string& text) {
    notice::messageBox(text, EditorTitle(), notice::Buttons::Ok, notice::Icon::Error);
}

void EditorInformation(const std::string& text) {
    notice::messageBox(text, EditorTitle(), notice::Buttons::Ok, notice::Icon::Information);
}

} // namespace stackedit
