// The string table of the unloading layout editor and its message calls.
#include "unloadlayout/core/layoutstrings.h"

#include "unloadlayout/core/runmode.h"

// Maps string numbers to the editor's texts and passes messages and questions on to the notice
// platform. The table is built on first use and then shared by reference; LayoutString scans it,
// and FormatLayoutString fills the "%1" places of what that scan returns. Some entries are the
// header's printf-style formats, which "%1" replacement leaves untouched. The two message calls
// take finished text and read their caption from the run mode at the time of the call.
const std::vector<std::pair<int, const char*>>& LayoutStringTable() {
    static const std::vector<std::pair<int, const char*>> table = {
        {kIdsSaveCommand, "Save Current jrw layout\nSave "},
        {kIdsCannotCreatePart, "Cannot create part from list. Please check gcode files for error."},
        {kIdsErrorOpenFile, "Error open file  %1\nPlease check file and/or path name."},
        {kIdsOverlappingParts,
         "Found overlaping parts.\nContinue to save this part configuration?"},
        {kIdsPartOutsidePallet,
         "Found part partially outside the pallet.\nContinue to save this part configuration?"},
        {kIdsErrorIn, "Error in %1"},
        {kIdsQvtGridHeader, "^No|Name|Qnty|Bin No"},
        {kIdsJrwGridHeader, "^No|Name|Nested|Qnty|Max Nest-Qnty"},
        {kIdsPartsFile, "%1RVANE_PARTS.DAT"},
        {kIdsJrwParameterFile, "%1JRWPARAM.DAT"},
        {kIdsLayoutFile, "%1RVANE_LAYOUT.DAT"},
        {kIdsRejectFile, "%1RVANE_REJECT.DAT"},
        {kIdsQvtParameterFile, "%1Qvt.set"},
        {kIdsQvtMetricParameterFile, "%1Mqvt.set"},
        {kIdsTitleJrw, "Zrn Manual Rizero"},
        {kIdsTitleKz, "KZ/KZ-UL Manual Rizero"},
        {kIdsTitleQvt, "QVT Bin Selection "},
        {kIdsProfileName, "Layout part"},
        {kIdsLayoutLine, kLayoutLineFormat},
        {kIdsRejectLine, kRejectLineFormat},
        {kIdsPartInPartName, kPartInPartNameFormat},
        {kIdsSaveQuestion, "Would you like to save current part layout?"},
        {kIdsPartsFileSy2, "%1RVANE_PARTS_SY2.DAT"},
        {kIdsLayoutFileSy2, "%1RVANE_LAYOUT_SY2.DAT"},
        {kIdsRejectFileSy2, "%1RVANE_REJECT_SY2.DAT"},
        {kIdsNotAllPlaced, "Unloading location is not assigned to all parts.\nYou must assign at "
                           "least one location for each entry when you are in StackEditor."},
        {kIdsTitleSy2, "Parts Unloading Layout Editor"},
    };
    return table;
}

std::string LayoutString(int id) {
    for (const auto& [number, text] : LayoutStringTable())
        if (number == id)
            return text;
    // FormatLayoutString then returns empty text as well, and its argument is lost.
    return {};
}

std::string FormatLayoutString(int id, const std::string& arg) {
    std::string text = LayoutString(id);
    // The search resumes behind the inserted text, so a "%1" inside the argument is not expanded
    // again: "Error in %1" with "a%1" is replaced at 9, resumes at 12 and ends as "Error in a%1".
    for (std::size_t at = text.find("%1"); at != std::string::npos;
         at = text.find("%1", at + arg.size())) {
        text.replace(at, 2, arg);
    }
    return text;
}

void LayoutMessage(const std::string& text) {
    notice::messageBox(text, CurrentLayoutRunMode().title, notice::Buttons::Ok, notice::Icon::None);
}

int LayoutAsk(const std::string& text, int number, notice::Buttons buttons, notice::Icon icon) {
    notice::Message m;
    m.kind = notice::Kind::Question;
    // Only travels with the message; the text shown is the one passed in, not looked up by this
    // number.
    m.number = number;
    m.text = text;
    m.caption = CurrentLayoutRunMode().title;
    m.buttons = buttons;
    m.icon = icon;
    return notice::show(m);
}
