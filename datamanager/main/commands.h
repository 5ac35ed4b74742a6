// The control ids of the main dialog, its commands and its menus: menu 130 (the menu bar) and
// the context menu 161, as plain tables the window host turns into menus.
#pragma once

#include <string>
#include <vector>

namespace nstplan {

// Controls of dialog 102.
enum : int {
    kIdcGrid = 1000,
    kIdcScheduleName = 1051,
    kIdcNameLabel = 1052,
    kIdcSeparator = 1067,
    kIdcMode = 1069,
    kIdcFolder = 1070,
};

// Commands (menu entries and the two buttons).
enum : int {
    kCmdExit = 32771,
    kCmdSetup = 32772,
    kCmdGcodeList = 32773,
    kCmdUsedTool = 32774,
    kCmdPartsList = 32775,
    kCmdDelete = 32778,
    kCmdAbout = 32779,
    kCmdChangeDirectory = 32780,
    kCmdPartsStatus = 32785,
    kCmdMaterialUsage = 32788,
    kCmdRename = 32789,
    kCmdGetSchedule = 32790,
    kCmdToolHits = 32791,
    kCmdPattern = 32792,
    kCmdToolHitsAndPattern = 32796,
    kCmdReturn = 32797,       // button "Return to &Choose Pattern"
    kCmdFolderButton = 32798, // the folder button beside the folder text
    kCmdProductionSchedule = 32799,
    kCmdPrintGcode = 32800,
    kCmdPatternPlot = 32801,
    kCmdZrn = 32809,
    kCmdServerSave = 32810,
    kCmdServerScheduleSave = 32811,
    kCmdSaveSchedule = 32812,
    kCmdUpdateTurret = 32814,
    kCmdPrintUsedTool = 32818,
    kCmdSimpleList = 32820,
    kCmdViewUnloadingLayout = 32821,
    kCmdPrintUnloadingLayout = 32822,
    kCmdWriteNote = 32825,
    kCmdDeleteNote = 32826,
    kCmdPrintNote = 32829,
    kCmdEditUnloadingLayout = 32830,
    kCmdVersionUpdate = 57610,
    kCmdFind = 57636,
};

// A menu entry of the tables below: a command, a sub-menu with its entries, or a separator.
struct MenuEntry {
    int id = 0; // 0 for a sub-menu or a separator
    std::string text;
    std::vector<MenuEntry> items;
    bool subMenu = false;
    bool separator() const { return id == 0 && !subMenu; }
};

// Menu 130: "&File", "&Info", "&Draw", "&Print", "&Edit", "&Help".
const std::vector<MenuEntry>& MainMenu();
// Context menu 161: one pop-up holding the "&Info", "&Draw", "&Print" and "&Edit" sub-menus.
const MenuEntry& ContextMenu();

// The menu text of a command ("&Setup..."), empty for an unknown id.
std::string CommandText(int id);
// "<menu text> is not available here.", the text without '&' and a trailing "...".
std::string NotAvailableText(int id);

} // namespace nstplan
