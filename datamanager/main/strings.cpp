// The string table of the data manager. The prompts of the commands and of the system menu are
// ours: the data manager's own texts give none.
#include "datamanager/main/strings.h"

#include "datamanager/main/commands.h"

namespace nstplan {

const std::vector<std::pair<int, const char*>>& StringTable() {
    static const std::vector<std::pair<int, const char*>> table = {
        {kIdsReady, "Ready"},
        {kIdsSingleSelection, "Single Selection Please."},
        {kIdsScheduleNameLabel, "Schedule Name:"},
        {kIdsCaption, "Nesting Data Manager"},
        {kIdsReservedFolder, "%1\nis reserved by the system.\nPlease select different folder."},
        {kIdsPrintingTitle, "Printing Production Schedule Sheet"},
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

std::string LoadString(int id) {
    for (const auto& entry : StringTable())
        if (entry.first == id)
            return entry.second;
    return {};
}

std::string FormatString(int id, const std::string& arg) {
    std::string text = LoadString(id);
    const std::size_t at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, arg);
    return text;
}

} // namespace nstplan
