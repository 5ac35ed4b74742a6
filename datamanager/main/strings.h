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
    kIdsScheduleNameLabel = 57642,
    kIdsCaption = 57659,
    kIdsReservedFolder = 57660,
    kIdsPrintingTitle = 57664,
};

// Every string of the table, by number.
const std::vector<std::pair<int, const char*>>& StringTable();
// The text of a number, empty when the table has none.
std::string LoadString(int id);
// The text of a number with "%1" replaced by `arg` (the framework's message formatting).
std::string FormatString(int id, const std::string& arg);

} // namespace nstplan
