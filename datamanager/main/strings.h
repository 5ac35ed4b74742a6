// The string table of the data manager: the texts it shows by number, and the prompts of its
// commands in the status bar (the text up to a line break; the rest is the command's short name).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace nstplan {

enum : int {
    kIdsReady = 57345,
    kIdsSingleSelection = 57346,
    kIdsTitle = 57637, // the caption of the data manager's information and question boxes
    kIdsUpdatePatterns = 57638,
    kIdsUpdateSchedule = 57639,
    kIdsOlderVersion = 57640,
    kIdsSelectPattern = 57641,
    kIdsScheduleNameLabel = 57642,
    kIdsSimulationFailed = 57643,
    kIdsGcodeListIncomplete = 57644,
    kIdsNcFilesMissing = 57645,
    kIdsReplaceOnServer = 57646,
    kIdsServerAccessError = 57647,
    kIdsFailedToOpen = 57648,
    kIdsFailedToWrite = 57649,
    kIdsScheduleNameBlank = 57651,
    kIdsServerSaveTitle = 57653,
    kIdsServerScheduleSaveTitle = 57654,
    kIdsServerScheduleSaveScheduleTitle = 57655,
    kIdsSaveScheduleQuestion = 57658,
    kIdsCaption = 57659,
    kIdsReservedFolder = 57660,
    kIdsResMissing = 57661,
    kIdsMachineNotListed = 57662,
    kIdsNoToolFile = 57663,
    kIdsPrintingTitle = 57664,
    kIdsDeleteNoteQuestion = 57672,
    kIdsStackEditorFailed = 57673,
    kIdsNoLi1File = 57674,
    kIdsSy2Newer = 57675,
};

// Every string of the table, by number.
const std::vector<std::pair<int, const char*>>& StringTable();
// The text of a number, empty when the table has none.
std::string LoadString(int id);
// The text of a number with "%1" replaced by `arg` (the framework's message formatting).
std::string FormatString(int id, const std::string& arg);

} // namespace nstplan
