// The string table of the data manager. The prompts of the commands and of the system menu are
// ours: the data manager's own texts give none.
#include "datamanager/main/strings.h"

#include "datamanager/main/commands.h"

namespace nstplan {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference and the text pointers in it. Message numbers (kIds...), command numbers (kCmd...) and
// the system menu's numbers share this one list. A number therefore has to be unique across all
// three groups: LoadString takes the first match, and a second entry with the same number would
// never be found through it. The order of the entries matters for nothing else.
const std::vector<std::pair<int, const char*>>& StringTable() {
    // In a command's entry the first "\n" ends the status bar prompt and the short name follows,
    // as in "Find a pattern of the list by its name\nFind"; in the message texts "\n" is an
    // ordinary line break. Texts with "%1" need FormatString, since LoadString would leave the
    // marker visible. The tests in delete_test.cpp compare the version update question and the
    // "Nesting Data Manager" caption word for word, so a new wording has to be changed there too.
    // kIdsTitle and kIdsCaption hold the same text under two numbers and change independently.
    static const std::vector<std::pair<int, const char*>> table = {
        {kIdsReady, "Ready"},
        {kIdsSingleSelection, "Single Selection Please."},
        {kIdsTitle, "Nesting Data Manager"},
        {kIdsUpdatePatterns,
         "Updating DOS NESTING output file to ORVANE.\n\nThis command will update selected .SCH "
         "file(s) to a newer file version.\nOnce the files are updated, you will not be able to "
         "change it back.\nDo you want to continue?"},
        {kIdsUpdateSchedule,
         "Updating DOS NESTING output file to ORVANE.\n\nThis command will update .RES file and "
         ".SCH file(s) of this schedule to a newer file version.\nOnce the files are updated, you "
         "will not be able to change it back.\nDo you want to continue?"},
        {kIdsOlderVersion,
         "The current selected file is older version\nPlease update it to new version"},
        {kIdsSelectPattern, "Please select a NC pattern"},
        {kIdsScheduleNameLabel, "Schedule Name:"},
        {kIdsSimulationFailed, "Fail to execute simulation module!!"},
        {kIdsGcodeListIncomplete, "G-code list incomplete - cannot store all of lines."},
        {kIdsNcFilesMissing,
         "G-code file (GCD or LCD) and/or setup file (GMTor LMT) doesn't exist."},
        {kIdsReplaceOnServer,
         "%1\nThe file already exists in the database, do you want to replace existing one?"},
        {kIdsServerAccessError,
         "Database access error.\nPlease make sure a sever and a folder is selected."},
        {kIdsFailedToOpen, "Failed to open file: "},
        {kIdsFailedToWrite, "Failed to write file:"},
        {kIdsScheduleNameBlank, "Schedule name is blank.  Please specify schedule name."},
        {kIdsServerSaveTitle, "STORDEX Save"},
        {kIdsServerScheduleSaveTitle, "STORDEX Schedule Save - G-code"},
        {kIdsServerScheduleSaveScheduleTitle, "STORDEX Schedule Save - Schedule"},
        {kIdsSaveScheduleQuestion, "Are you sure you want to update shedule file of %1?"},
        {kIdsCaption, "Nesting Data Manager"},
        {kIdsReservedFolder, "%1\nis reserved by the system.\nPlease select different folder."},
        {kIdsResMissing, "RES file of this schedule doesn't exist in the specified location.\n%1"},
        {kIdsMachineNotListed, "Couldn't find the machine name in machine name list for the "
                               "STORDEX.  File will not be saved.\nMachine Name: %1"},
        {kIdsNoToolFile, "GMT or LMT file not found for the nested pattern."},
        {kIdsPrintingTitle, "Printing Production Schedule Sheet"},
        {kIdsDeleteNoteQuestion, "Are you sure you want to delete?"},
        {kIdsStackEditorFailed, "Fail to execute StackEditor."},
        {kIdsNoLi1File,
         "Since no .LI1 file found for this nest, single sheet will be sent to the editor even if "
         "multiple sheets exit.\n\nIt is recommended to enable the Export Schedule user option in "
         "the Nesting Configuraion and output .LI1\nfile for VOXA-IT so that all sheets of the "
         "nest "
         "will be sent to the editor."},
        {kIdsSy2Newer,
         "SY2 file for unloading layout is newer than unloading view of this schedule.\n\nSystem "
         "detected SY2 file is newer than unloading view information generated during the "
         "nesting.\nYou might have edited the unloading layout using StackEditor and if so, the "
         "unloading view\ndoes not match the edited unloading layout."},
        // Prompts of the commands.
        {kCmdExit, "Close the data manager\nExit"},
        {kCmdSetup, "Show the setup sheet of the selected pattern\nSetup"},
        {kCmdGcodeList, "List the G-code of the selected pattern\nG-code"},
        {kCmdUsedTool, "Show the tools the selected pattern uses\nUsed Tool"},
        {kCmdPartsList, "List the parts of the selected pattern\nParts List"},
        {kCmdDelete, "Delete the selected patterns or the schedule's files\nDelete"},
        {kCmdAbout, "Show the version of the data manager\nAbout"},
        {kCmdChangeDirectory, "List the patterns of another folder\nChange Directory"},
        {kCmdPartsStatus, "Show the ordered and nested quantities of the schedule\nParts Status"},
        {kCmdMaterialUsage, "Show the sheets the schedule uses\nMaterial Usage"},
        {kCmdRename, "Give the selected pattern and its files a new name\nRename"},
        {kCmdGetSchedule, "List the patterns of another schedule\nGet Schedule"},
        {kCmdToolHits, "Draw the tool hits of the selected pattern\nTool Hits"},
        {kCmdPattern, "Draw the parts of the selected pattern\nPattern"},
        {kCmdToolHitsAndPattern, "Draw the tool hits and the parts of the pattern\nTool Hits and "
                                 "Pattern"},
        {kCmdReturn, "Go back to the pattern choice of the nesting run\nReturn to Choose Pattern"},
        {kCmdFolderButton, "List the patterns of another folder\nChange Directory"},
        {kCmdProductionSchedule, "Print the production schedule\nProduction Schedule"},
        {kCmdPrintGcode, "Print the G-code of the selected patterns\nG-code"},
        {kCmdPatternPlot, "Plot the selected patterns\nPattern Plot"},
        {kCmdZrn, "Draw the shear-line program of the selected pattern\nZRN"},
        {kCmdServerSave, "Save the selected patterns on the setup-data server\nSave"},
        {kCmdServerScheduleSave, "Save the schedule on the setup-data server\nSchedule Save"},
        {kCmdSaveSchedule, "Save the schedule in the order listed\nSave Schedule"},
        {kCmdUpdateTurret, "Update the turret of the selected pattern\nUpdate Turret"},
        {kCmdPrintUsedTool, "Print the tools the selected patterns use\nUsed Tool"},
        {kCmdSimpleList, "Print a short list of the schedule\nSimple List"},
        {kCmdViewUnloadingLayout, "Show the unloading layout of the schedule\nUnloading Layout"},
        {kCmdPrintUnloadingLayout, "Print the unloading layout of the schedule\nUnloading Layout"},
        {kCmdWriteNote, "Write the note of the schedule\nWrite Note"},
        {kCmdDeleteNote, "Delete the note of the schedule\nDelete Note"},
        {kCmdPrintNote, "Print the note of the schedule\nNote"},
        {kCmdEditUnloadingLayout, "Edit the unloading data of the schedule\nUnloading Layout"},
        {kCmdVersionUpdate, "Bring old pattern and result files to the current version\nVersion "
                            "Update"},
        {kCmdFind, "Find a pattern of the list by its name\nFind"},
        // Prompts of the system menu's commands.
        {0xEF00, "Change the window size"},
        {0xEF01, "Change the window position"},
        {0xEF02, "Reduce the window to an icon"},
        {0xEF03, "Enlarge the window to full size"},
        {0xEF06, "Close the window"},
        {0xEF12, "Restore the window to its normal size"},
    };
    return table;
}

// Searches the table from the top and returns a copy, so the caller can change the result without
// touching the table; FormatString relies on this. The "\n" parts stay in: for a command number
// the result is the prompt together with its short name, and the caller has to separate them.
std::string LoadString(int id) {
    // A plain scan is enough for a table of this size, and it spares the entries any sorting rule.
    for (const auto& entry : StringTable())
        if (entry.first == id)
            return entry.second;
    // An unknown number is no error here: it gives empty text, so a forgotten entry shows up as an
    // empty message or prompt.
    return {};
}

// Puts one argument into one text. For kIdsSaveScheduleQuestion and "WEEK1" the marker near the
// end is replaced, and the question ends in "of WEEK1?". Only the first "%1" is replaced, and the
// inserted text is not searched again, so an argument that itself contains "%1" comes out as it
// is.
std::string FormatString(int id, const std::string& arg) {
    std::string text = LoadString(id);
    const std::size_t at = text.find("%1");
    // Without a marker the text is returned unchanged and the argument is lost. This holds for
    // "Failed to open file: ", where a caller has to append the name itself, and for an unknown
    // number, whose empty text stays empty. The 2 is the length of "%1".
    if (at != std::string::npos)
        text.replace(at, 2, arg);
    return text;
}

} // namespace nstplan
