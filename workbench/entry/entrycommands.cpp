// The workbench menu's command table and its enabling rules.
#include "workbench/entry/entrycommands.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/partsdata.h"

#include "datalib/nsdata.h"
#include "platform/nstsettings/nstsettings.h"

namespace {

// Menus and texts the system does not name are this workbench's choice: an "&Edit" menu for the
// list edits and "&View" for the bars; "&Help" as the frame's menu has it.
const std::vector<EntryCommand> kCommands = {
    {kCmdNew, "&File", "&New\tCtrl+N", EnableRule::Always},
    {32786, "&File", "&Load from MRP File...", EnableRule::Always},
    {32787, "&File", "&Save into MRP File...", EnableRule::Always},
    {kCmdSaveAs, "&File", "Save &As...", EnableRule::Always},
    {32791, "&File", "Load &Filler Parts...", EnableRule::Always},
    {32790, "&File", "Save as F&iller Parts...", EnableRule::Always},
    {32800, "&File", "&Reload Parts Entry", EnableRule::RegularTab},
    {32810, "&File", "S&tordex Load...", EnableRule::Stordex},
    {kCmdPrint, "&File", "&Print\tCtrl+P", EnableRule::Always},
    {kCmdPrintSetup, "&File", "P&rint Setup...", EnableRule::Never},
    {kCmdExit, "&File", "E&xit", EnableRule::Always},

    {kCmdUndo, "&Edit", "&Undo\tCtrl+Z", EnableRule::Undo},
    {kCmdRedo, "&Edit", "&Redo\tCtrl+Y", EnableRule::Redo},
    {kCmdDelete, "&Edit", "&Delete\tDel", EnableRule::Delete},
    {kCmdDeleteAll, "&Edit", "Delete &All", EnableRule::DeleteAll},

    {kCmdNesting, "&Nesting", "&Nesting", EnableRule::Nesting},
    {kCmdBlankNesting, "&Nesting", "Blan&k Parts Nesting", EnableRule::BlankNesting},
    {kCmdBatch, "&Nesting", "&Batch...", EnableRule::Batch},
    {32802, "&Nesting", "Nesting &Group...", EnableRule::NestingGroup},
    {kCmdCreateTurretByParts, "&Nesting", "Create &Turret by Parts...", EnableRule::TurretByParts},
    {32803, "&Nesting", "&Unloading Layout", EnableRule::UnloadingLayout},
    {32807, "&Nesting", "&Last Hit Assignment...", EnableRule::LastHit},
    {32825, "&Nesting", "ZRN &Common Line Pattern...", EnableRule::ZrnPattern},
    {kCmdDrawing, "&Nesting", "&Drawing", EnableRule::DeleteAll},

    {32771, "&Machine", "Machine &Select...", EnableRule::RegularTab},
    {32772, "&Machine", "Machine &Parameter Manager...", EnableRule::RegularTab},
    {32774, "&Machine", "&Change...", EnableRule::NotLaser},
    {32775, "&Machine", "&Priority...", EnableRule::NotLaser},
    {32777, "&Machine", "&Used tool...", EnableRule::UsedTool},
    {32804, "&Machine", "&JRW Parameters...", EnableRule::JrwParameters},
    {32832, "&Machine", "KZ/KZ-&UL Parameters...", EnableRule::KzParams},

    {32783, "&Utility", "&Blank Sheet Registration...", EnableRule::Always},
    {32784, "&Utility", "&Nesting Data Manager...", EnableRule::Always},
    {32785, "&Utility", "&G-code(s) Manager...", EnableRule::Always},
    {32801, "&Utility", "&QM540 NC File Conversion...", EnableRule::Always},
    {32816, "&Utility", "&System Utility...", EnableRule::Always},
    {32834, "&Utility", "Special &Tool Rotation...", EnableRule::Punch},
    {32835, "&Utility", "&M-code Registration...", EnableRule::Punch},
    {32837, "&Utility", "A&lter Shear RE Tool to SP...", EnableRule::Punch},

    {32773, "&Configuration", "&Nesting Configuration...", EnableRule::RegularTab},
    {32814, "&Configuration", "Configuration &Templates...", EnableRule::RegularTab},
    {32809, "&Configuration", "&Change Mode...", EnableRule::ChangeMode},
    {32838, "&Configuration", "&Edit Current TCF...", EnableRule::EditTcf},

    {32826, "&Application", "QM540&G...", EnableRule::StordexPunch},
    {32827, "&Application", "QM540&US...", EnableRule::Punch},
    {32836, "&Application", "&DXF...", EnableRule::Punch},
    {32843, "&Application", "D&xf Analyzer...", EnableRule::DxfAnalyzer},

    {kCmdViewToolbar, "&View", "&Toolbar", EnableRule::Always},
    {kCmdViewStatusBar, "&View", "&Status Bar", EnableRule::Always},

    {kCmdHelpTopics, "&Help", "&Help Topics", EnableRule::Always},
    {kCmdAbout, "&Help", "&About Nesting...", EnableRule::Always},
};

// Reads the unloader from the configuration on every call, so a changed setup shows in the next
// rule that is tested. An empty list gives false.
bool unloaderIs(std::initializer_list<int> kinds) {
    const int unloader = NsConfiguration().unloader;
    for (int k : kinds)
        if (unloader == k)
            return true;
    return false;
}

} // namespace

// RegistryKeyExists compares this text with whole section names, so it has to stay the full path
// below the machine root, without a trailing backslash.
const char* const kStordexClientKey = "Software\\Velmor\\StordexClient\\2.1\\Setup Data";

// The reference is to the constant table itself, so it and pointers to its rows stay valid while
// the program runs.
const std::vector<EntryCommand>& EntryCommands() {
    return kCommands;
}

// Linear search in which the first row with the id wins, so ids must stay unique in the table.
// Some enumerators have no row, for example kCmdPrintPreview, and give null, which callers must
// test for.
const EntryCommand* FindEntryCommand(int id) {
    for (const EntryCommand& c : kCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

// The list is built on the first call and kept, which fits a table that never changes.
const std::vector<std::string>& EntryMenus() {
    static const std::vector<std::string> menus = [] {
        std::vector<std::string> out;
        // Only the last collected menu is compared, so the rows of one menu must stand together. A
        // "&File" row placed after the "&Edit" rows would list "&File" a second time.
        for (const EntryCommand& c : kCommands)
            if (out.empty() || out.back() != c.menu)
                out.push_back(c.menu);
        return out;
    }();
    return menus;
}

// Combines the caller's snapshot with configuration and nesting mode read at the time of the call.
// The snapshot must therefore be taken afresh whenever lines, tab or current row have changed.
bool IsRuleMet(EnableRule rule, const EnablingState& s) {
    const NsSetupRecord& config = NsConfiguration();
    const bool regularTab = !s.fillerTab;
    // Mode 2 is laser; every other mode counts as punch in the rules below.
    const bool laser = GetNestingMode() == 2;
    switch (rule) {
    case EnableRule::Always:
        return true;
    case EnableRule::Never:
        return false;
    case EnableRule::Nesting:
        return s.regularLines > 0 && regularTab;
    // Batch and NestingGroup both need fms_schedule 1 but opposite wkt_tool_change values, 0 here
    // and 1 there, so the two are never enabled together.
    case EnableRule::Batch:
        return regularTab && !s.groupMode && config.wkt_tool_change == 0 &&
               config.fms_schedule == 1;
    // Only the legacy_flags value 1 blocks this rule, while ZrnPattern demands 0: a value of 2
    // passes here and fails there.
    case EnableRule::BlankNesting:
        return config.nest_type == 1 && regularTab && !s.jrwMode && config.unloader != 2 &&
               config.legacy_flags != 1;
    case EnableRule::RegularTab:
        return regularTab;
    case EnableRule::NestingGroup:
        return regularTab && config.fms_schedule == 1 && config.wkt_tool_change == 1 && !laser;
    case EnableRule::TurretByParts:
        return s.regularLines > 0 && regularTab && !laser;
    // JRW mode stands in for a matching unloader. With 3 lines on the regular tab and unloader 1,
    // the command is enabled in JRW mode and disabled without it.
    case EnableRule::UnloadingLayout:
        return s.lines > 0 && regularTab && (s.jrwMode || unloaderIs({2, 4, 5}));
    case EnableRule::JrwParameters:
        return regularTab && s.jrwMode && !laser;
    case EnableRule::ChangeMode:
        return regularTab && !s.groupMode;
    // Neither the tab nor the number of lines matters here. KzParams is the narrower rule:
    // unloader 2 passes this one but not that one.
    case EnableRule::LastHit:
        return unloaderIs({2, 4, 5}) && !laser;
    case EnableRule::NotLaser:
        return !laser;
    // Rows count from 1, so with 5 lines rows 1 to 5 pass. An empty table fails for every row,
    // since no row is both at least 1 and at most 0.
    case EnableRule::UsedTool:
        return !laser && s.currentRow >= 1 && s.currentRow <= s.lines;
    case EnableRule::ZrnPattern:
        return regularTab && config.nest_type == 1 && config.legacy_flags == 0;
    case EnableRule::Stordex:
        return s.stordexInstalled;
    case EnableRule::StordexPunch:
        return s.stordexInstalled && !laser;
    case EnableRule::Punch:
        return !laser;
    case EnableRule::EditTcf:
        return s.lines > 0 && laser;
    case EnableRule::KzParams:
        return unloaderIs({4, 5}) && !laser;
    case EnableRule::Undo:
        return s.canUndo;
    case EnableRule::Redo:
        return s.canRedo;
    case EnableRule::Delete:
        return s.lines > 0 && s.someHighlighted;
    case EnableRule::Erase:
        return s.lines > 0;
    // Shared by "Delete All" and "Drawing", so a change to this rule affects both commands.
    case EnableRule::DeleteAll:
        return s.lines > 0 && s.currentRow >= 1 && s.currentRow <= s.lines;
    // The row is checked against the live table as well as the snapshot, because the snapshot's
    // line count may be out of date. These tests must stay ahead of the lookup: && stops at the
    // first failure, so the index, row 1 giving part 0, remains within the table.
    case EnableRule::DxfAnalyzer:
        return s.lines > 0 && s.currentRow >= 1 && s.currentRow <= s.lines &&
               s.currentRow <= CurrentParts().count &&
               HoldsCadDrawing(CurrentParts()[s.currentRow - 1]);
    }
    // Reached only by a value that has no case above; such a rule counts as not met.
    return false;
}

// The null test comes first, so an id without a row gives false before its rule would be read.
bool IsEntryCommandEnabled(int id, const EnablingState& state) {
    const EntryCommand* command = FindEntryCommand(id);
    return command && IsRuleMet(command->rule, state);
}

// Copying stops at the tab, so the shortcut is lost: "&New\tCtrl+N" becomes "New is not available
// here." Every '&' is dropped, so a doubled one would vanish too.
std::string NotAvailableText(const EntryCommand& command) {
    std::string text;
    for (const char* p = command.text; *p && *p != '\t'; ++p)
        if (*p != '&')
            text += *p;
    // The dots go only when other text precedes them: "Save As..." becomes "Save As", while a bare
    // "..." is kept.
    if (text.size() > 3 && text.ends_with("..."))
        text.resize(text.size() - 3);
    return text + " is not available here.";
}

// Lists the machine layer's sections on each call and compares whole names without case. A parent
// of a listed section is found only if it is listed itself.
bool RegistryKeyExists(const std::string& key) {
    for (const std::string& section : nstsettings::sections(nstsettings::Layer::Machine))
        if (entry::equalsNoCase(section, key))
            return true;
    return false;
}
