// The menus of the main dialog.
#include "datamanager/main/commands.h"

namespace nstplan {

namespace {

MenuEntry command(int id, const char* text) {
    MenuEntry e;
    e.id = id;
    e.text = text;
    return e;
}

// A default entry has id 0 and no sub-menu flag, which is exactly what separator() tests.
MenuEntry line() {
    return MenuEntry();
}

// The id stays 0, as for a separator, so the flag alone tells the two apart, even for a sub-menu
// with no entries.
MenuEntry subMenu(const char* text, std::vector<MenuEntry> items) {
    MenuEntry e;
    e.text = text;
    e.items = std::move(items);
    e.subMenu = true;
    return e;
}

// The Info menu begins with "&Setup..." and the Draw menu with "&Tool Hits": the menu opening
// knows them by that first entry.
MenuEntry infoMenu() {
    return subMenu("&Info", {command(kCmdSetup, "&Setup..."), command(kCmdGcodeList, "&G-code..."),
                             command(kCmdUsedTool, "&Used Tool..."),
                             command(kCmdPartsList, "&Parts List..."), line(),
                             command(kCmdPartsStatus, "P&arts Status..."),
                             command(kCmdMaterialUsage, "&Material Usage...")});
}

MenuEntry drawMenu() {
    return subMenu("&Draw", {command(kCmdToolHits, "&Tool Hits"), command(kCmdPattern, "&Pattern"),
                             command(kCmdToolHitsAndPattern, "Tool Hits &and Pattern"),
                             command(kCmdZrn, "&ZRN"), line(),
                             command(kCmdViewUnloadingLayout, "&Unloading Layout")});
}

MenuEntry printMenu() {
    return subMenu(
        "&Print",
        {command(kCmdProductionSchedule, "&Production Schedule"),
         command(kCmdPrintGcode, "&G-code"), command(kCmdPatternPlot, "P&attern Plot"),
         command(kCmdPrintUsedTool, "&Used Tool"), command(kCmdSimpleList, "&Simple List"),
         command(kCmdPrintUnloadingLayout, "Unloading &Layout"), command(kCmdPrintNote, "&Note")});
}

MenuEntry editMenu() {
    return subMenu("&Edit",
                   {command(kCmdFind, "&Find..."), command(kCmdRename, "&Rename..."),
                    command(kCmdDelete, "&Delete"), command(kCmdVersionUpdate, "&Version Update"),
                    line(), command(kCmdUpdateTurret, "Update &Turret..."),
                    command(kCmdEditUnloadingLayout, "&Unloading Layout..."), line(),
                    command(kCmdWriteNote, "&Write Note..."),
                    command(kCmdDeleteNote, "&Delete Note...")});
}

// Searches depth first in menu order and returns the first match. Sub-menus are entered but not
// returned themselves. Separators have id 0, so the id != 0 test keeps a search for 0 from finding
// one. The pointer leads into the given table and is valid only as long as that table.
const MenuEntry* find(const std::vector<MenuEntry>& items, int id) {
    for (const MenuEntry& e : items) {
        if (e.subMenu) {
            if (const MenuEntry* inner = find(e.items, id))
                return inner;
        } else if (e.id == id && id != 0) {
            return &e;
        }
    }
    return nullptr;
}

} // namespace

// Built on the first call and kept until the program ends, so references and pointers into it,
// such as those from find, stay valid.
const std::vector<MenuEntry>& MainMenu() {
    static const std::vector<MenuEntry> bar = {
        subMenu("&File", {command(kCmdChangeDirectory, "&Change Directory..."),
                          command(kCmdGetSchedule, "&Get Schedule..."),
                          command(kCmdSaveSchedule, "&Save Schedule"), line(),
                          command(kCmdServerSave, "STORDEX S&ave..."),
                          command(kCmdServerScheduleSave, "STORDEX S&chedule Save..."), line(),
                          command(kCmdExit, "&Exit")}),
        infoMenu(),
        drawMenu(),
        printMenu(),
        editMenu(),
        subMenu("&Help", {command(kCmdAbout, "&About Nesting Data Manager...")}),
    };
    return bar;
}

// The outer entry is only a holder with an empty text. Its four sub-menus are separate copies from
// the same functions as the menu bar, so an edit in one of those functions changes both menus.
const MenuEntry& ContextMenu() {
    static const MenuEntry menu = subMenu("", {infoMenu(), drawMenu(), printMenu(), editMenu()});
    return menu;
}

// Only the menu bar is searched. The two button commands, kCmdReturn and kCmdFolderButton, have no
// entry there and give an empty text.
std::string CommandText(int id) {
    const MenuEntry* e = find(MainMenu(), id);
    return e ? e->text : std::string();
}

std::string NotAvailableText(int id) {
    std::string text;
    // Drops each '&', wherever it stands: "P&arts Status..." becomes "Parts Status..." and, after
    // the next step, "Parts Status".
    for (char c : CommandText(id))
        if (c != '&')
            text += c;
    // The length test comes first because size() - 3 would wrap around for a shorter text and
    // compare would throw. An id without a menu text gets here with an empty string.
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0)
        text.erase(text.size() - 3);
    return text + " is not available here.";
}

} // namespace nstplan
