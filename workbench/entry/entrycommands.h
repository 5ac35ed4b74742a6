// The commands of the workbench menu as one table: id, menu, text and enabling rule. The window
// host adds a handler per id; a command without one says "<menu text> is not available here.".
#pragma once

#include <string>
#include <vector>

// Command ids the host handles itself.
enum EntryCommandId : int {
    kCmdNesting = 32778,
    kCmdBatch = 32779,
    kCmdDrawing = 32780,
    kCmdBlankNesting = 32781,
    kCmdDelete = 32789,
    kCmdDeleteAll = 32788,
    kCmdMachineSelect = 32771,
    kCmdChangeMode = 32809,
    // "Create &Turret by Parts..." has no id of the system's own; this one is free in the menu.
    kCmdCreateTurretByParts = 32850,
    kCmdNew = 57600,
    kCmdErase = 57632,
    kCmdUndo = 57643,
    kCmdRedo = 57644,
    kCmdSaveAs = 57604,
    kCmdPrint = 57607,
    kCmdExit = 57665,
    kCmdAbout = 57664,
    kCmdHelpTopics = 57667,
    kCmdPrintSetup = 57606,
    kCmdPrintPreview = 57609,
    kCmdViewToolbar = 59392,
    kCmdViewStatusBar = 59393,
};

enum class EnableRule {
    Always,
    Never,
    Nesting,         // regular lines exist and the regular tab is shown
    Batch,           // regular tab, no group mode, no tool storage, schedule mode
    BlankNesting,    // shear-line nest type, regular tab, no JRW, no QVT, legacy flags not 1
    RegularTab,      // the regular tab is shown
    NestingGroup,    // regular tab, schedule mode, tool storage, punch
    TurretByParts,   // regular lines exist, the regular tab is shown, punch
    UnloadingLayout, // lines, regular tab, and JRW mode or unloader 2, 4 or 5
    JrwParameters,   // regular tab, JRW mode, not laser
    ChangeMode,      // regular tab, no group mode
    LastHit,         // unloader 2, 4 or 5, not laser
    NotLaser,
    UsedTool,     // not laser, the current row within the lines
    ZrnPattern,   // regular tab, shear-line nest type, legacy flags 0
    Stordex,      // the setup-data client is installed
    StordexPunch, // the setup-data client is installed and punch mode
    Punch,
    EditTcf,   // lines and laser mode
    KzParams,  // unloader 4 or 5, not laser
    Undo,      // an edit step to undo
    Redo,      // an undone step to redo
    Delete,    // lines exist and some are highlighted
    Erase,     // lines exist
    DeleteAll, // lines exist and the current row lies within them
    // The current row lies within the lines and its part is a CAD drawing.
    DxfAnalyzer,
};

struct EntryCommand {
    int id;
    const char* menu; // the menu that holds it ("&File", "&Nesting", ...)
    const char* text; // its menu text
    EnableRule rule;
};

// The workbench menu's commands, menu by menu in their order.
const std::vector<EntryCommand>& EntryCommands();
const EntryCommand* FindEntryCommand(int id);
// The menus of the bar, left to right.
const std::vector<std::string>& EntryMenus();

// What the rules look at besides the configuration (NsConfiguration) and the nesting mode.
struct EnablingState {
    int lines = 0;          // lines of the shown table
    int regularLines = 0;   // lines of the regular table
    bool fillerTab = false; // the filler tab is shown
    bool groupMode = false;
    bool jrwMode = false;
    int currentRow = 0; // the grid's current row (1 = the first line)
    bool someHighlighted = false;
    bool stordexInstalled = false;
    bool canUndo = false;
    bool canRedo = false;
};
bool IsRuleMet(EnableRule rule, const EnablingState& state);
// False for an id the table does not hold.
bool IsEntryCommandEnabled(int id, const EnablingState& state);

// "<menu text> is not available here.": the text without its '&', its tab part and a final "...".
std::string NotAvailableText(const EntryCommand& command);

// The machine-wide settings section named by a registry key exists (read access).
bool RegistryKeyExists(const std::string& key);
// The key whose existence means the setup-data client is installed.
extern const char* const kStordexClientKey;
