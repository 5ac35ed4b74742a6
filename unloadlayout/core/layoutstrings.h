// The string table of the unloading layout editor (the texts it shows and the names it builds by
// number) and its one way of showing a message or asking a question.
#pragma once

#include "platform/nstnotice/nstnotice.h"

#include <string>
#include <utility>
#include <vector>

enum LayoutStringId : int {
    kIdsSaveCommand = 32778, // also the save command's id
    kIdsCannotCreatePart = 40002,
    kIdsErrorOpenFile = 40003,
    kIdsOverlappingParts = 40009,
    kIdsPartOutsidePallet = 40010,
    kIdsErrorIn = 40014,
    kIdsQvtGridHeader = 50000,
    kIdsJrwGridHeader = 50001,
    kIdsPartsFile = 56001,
    kIdsJrwParameterFile = 56002,
    kIdsLayoutFile = 56003,
    kIdsRejectFile = 56004,
    kIdsQvtParameterFile = 56005,
    kIdsQvtMetricParameterFile = 56006,
    kIdsTitleJrw = 57341,
    kIdsTitleKz = 57342,
    kIdsTitleQvt = 57343,
    kIdsProfileName = 57344,
    kIdsLayoutLine = 60002,
    kIdsRejectLine = 60004,
    kIdsPartInPartName = 60005,
    kIdsSaveQuestion = 61183,
    kIdsPartsFileSy2 = 61449,
    kIdsLayoutFileSy2 = 61450,
    kIdsRejectFileSy2 = 61451,
    kIdsNotAllPlaced = 61452,
    kIdsTitleSy2 = 61453,
};

// The line formats of the layout and reject files (strings 60002 and 60004), for the writers.
inline constexpr char kLayoutLineFormat[] = "%d,%s,%s,%c,%d,%.4f,%.4f,%d,%.4f,%.4f,%d\n";
inline constexpr char kRejectLineFormat[] = "\n%d,%s,%s,%c,%d";
// The name of the second, third, ... part of one program (string 60005): name and its place.
inline constexpr char kPartInPartNameFormat[] = "%s:%d";

// Every string of the table, by number.
const std::vector<std::pair<int, const char*>>& LayoutStringTable();
// The text of a number; empty when the table has none.
std::string LayoutString(int id);
// The text of a number with "%1" replaced by `arg` (the framework's message formatting).
std::string FormatLayoutString(int id, const std::string& arg);

// A plain message box with OK; the caption is the program's title (the run state's).
void LayoutMessage(const std::string& text);
// A question; `number` is the string number (or -1), by which a scripted answer is found. Returns
// the answer (notice::kIdYes, kIdNo, kIdCancel).
int LayoutAsk(const std::string& text, int number, notice::Buttons buttons,
              notice::Icon icon = notice::Icon::None);
