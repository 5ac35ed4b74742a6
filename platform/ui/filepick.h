// The file chooser: the user picks one or several existing files (the open form) or names the
// file to write (the save form), starting in a given folder.
#pragma once

#include "platform/nstexport.h"
#include "platform/ui/dialog.h"

#include <functional>
#include <string>
#include <vector>

namespace ui {

struct FilePickOptions {
    std::string title;
    // Filter pairs as the system writes them: "MRP files (*.mrp)|*.mrp|All Files (*.*)|*.*||".
    // Each description is shown; the patterns after it match without regard to case.
    std::string filter;
    std::string folder; // Windows text; a folder that does not exist starts at the data root
    std::string name;   // the initial text of the name box ("*.MRP")
    bool multiple = false;
    // The save form: the name box may name a file that does not exist yet. A name typed without
    // an extension gets `defaultExtension` ("mrp", without the dot). With `overwritePrompt` an
    // existing file asks "<name> already exists.\nDo you want to replace it?" through the message
    // layer (Yes/No); No leaves the chooser open.
    bool save = false;
    bool overwritePrompt = false;
    std::string defaultExtension;
    // Receives the folder the chooser showed when it closed, on OK and on Cancel alike (Windows
    // text; empty when no drive holds it): the folder the user browsed to last.
    std::string* shownFolder = nullptr;
    // A push button under the chooser: its control id, label and what it does with the dialog's
    // current path names (Windows text: what the name box names in the folder shown, several when
    // it holds several quoted names, a wildcard as typed) while the chooser stays open.
    struct Button {
        int id = 0;
        std::string label;
        std::function<void(const std::vector<std::string>& current)> action;
    };
    std::vector<Button> buttons;

    // A panel of controls under the file list (a form of the caller's, nullptr: none): the
    // chooser places it under its own controls while it runs and gives it back when it closes.
    // While the chooser runs, the panel stands for its window: the loop going idle is the
    // panel's WM_ENTERIDLE to its owner (msghook.h).
    ControlHost* panel = nullptr;
    // What the chooser tells while it runs (each may be empty): built, before it shows; the name
    // box, the folder shown and the type filter changed; OK pressed (false keeps it open).
    std::function<void()> onInit;
    std::function<void()> onFileNameChange;
    std::function<void()> onFolderChange;
    std::function<void()> onTypeChange;
    std::function<bool()> onFileNameOk;
};

// An entry of the running chooser's list.
struct FilePickItem {
    std::string text;
    bool folder = false;
    bool selected = false;
};
// The running chooser (the innermost, when one opens another); nothing without one.
// Its list's entries in list order.
NST_EXPORT std::vector<FilePickItem> filePickItems();
// Its path name: the one file the name box names (Windows text), or the name box's text as it
// stands when it names several (quoted) or a wildcard.
NST_EXPORT std::string filePickPathName();
// The folder it shows (Windows text).
NST_EXPORT std::string filePickFolder();
// Enables or disables its OK and Cancel buttons.
NST_EXPORT void filePickEnableButtons(bool enable);
NST_EXPORT bool filePickButtonsEnabled();

// Shows the chooser. 1 with the chosen files as Windows text (in the order the dialog lists them;
// the save form gives one), 0 when the user cancelled or chose a file no drive of the
// installation holds.
NST_EXPORT int FilePick(const FilePickOptions& options, std::vector<std::string>& paths);

// The object name of a button of the chooser, for tests that press it ("ctl1152").
NST_EXPORT std::string filePickButtonName(int id);

// The overwrite question of the save form for a file name.
NST_EXPORT std::string filePickOverwriteText(const std::string& name);

} // namespace ui
