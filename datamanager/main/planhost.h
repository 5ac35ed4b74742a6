// What the main dialog's logic needs of its window: the list, the controls, the window itself,
// timers and the small dialogs. The program's dialog provides it on the window layer; the run
// without a display and the tests provide their own.
#pragma once

#include "datamanager/main/listgrid.h"

#include <cstdio>
#include <string>
#include <vector>

struct NsSchHead;

namespace nstplan {

// What the two setup-data server commands hand to the server save dialog (dialog 171).
struct ServerSaveRequest {
    int command = 0;                // the menu command (32810 or 32811)
    std::vector<std::string> paths; // the patterns' G-code (.GCD or .LCD) paths
    bool schedule = false;          // a schedule save (else patterns of a folder)
    std::string scheduleName;
    int punch = 1; // 1 punch programs, 0 laser programs
};

class PlanHost {
  public:
    virtual ~PlanHost() = default;

    // The pattern list (grid 1000).
    virtual ListGrid& grid() = 0;

    // Controls of dialog 102 by id: texts (1070, 1052, 1051), shown or hidden (1051, 32797,
    // 32798), enabled (1069, 32797, 32798).
    virtual void setControlText(int id, const std::string& text) = 0;
    virtual void showControl(int id, bool visible) = 0;
    virtual void enableControl(int id, bool enabled) = 0;
    // Selects the item of the mode combo box 1069 ("STORAGE" or "SCHEDULE").
    virtual void selectMode(const std::string& text) = 0;
    virtual void focusGrid() = 0;

    // The window.
    virtual void setCaption(const std::string& text) = 0;
    virtual void minimize() = 0;
    // Enables the window and brings it to the top of the others, shown, without moving it.
    virtual void raiseMainWindow() = 0;
    // Puts the window in front, active and focused (the start of a scheduling step).
    virtual void bringToFront() = 0;
    virtual void enableWindow(bool enabled) = 0;
    // Enables every entry of the window's system menu.
    virtual void enableSystemMenu() = 0;
    virtual void setTimer(int id, int milliseconds) = 0;
    virtual void killTimer(int id) = 0;
    // Runs every waiting message of the window system; waits a while.
    virtual void pumpMessages() = 0;
    virtual void sleep(int milliseconds) = 0;
    virtual void beep(int hertz, int milliseconds) = 0;
    // Ends the dialog; the program ends with `code`.
    virtual void endDialog(int code) = 0;

    // Small dialogs. The schedule choice (dialog 140): 1 (OK) with the chosen name, else 2.
    virtual int runScheduleChoice(std::string& name) = 0;
    // The find dialog (dialog 131) on the folder prefix: the row found, 0 when cancelled.
    virtual int runFindFile(const std::string& folder) = 0;
    // The folder chooser: 1 with the folder, else cancelled.
    virtual int folderPick(const std::string& start, std::string& folder) = 0;
    // The About dialog (dialog 100).
    virtual void showAbout() = 0;

    // The delete mode choice (dialog 150): 1 (OK) with the flag (1 "Delete Schedule Files
    // Only", 0 with the sheet data files), else 2.
    virtual int runDeleteMode(int& scheduleFilesOnly) = 0;
    // The rename entry (dialog 151) started with the current name: 1 (OK) with the new name
    // (blanks around it removed), else 2.
    virtual int runRename(const std::string& current, std::string& newName) = 0;
    // The choice between two files (dialog 133): 1 (OK) with the flag (1 the first), else 2.
    virtual int runFileSelect(const std::string& first, const std::string& second,
                              int& firstChosen) = 0;
    // The G-code list (dialog 135) of a text file.
    virtual void runGcodeList(const std::string& path) = 0;
    // The parts list (dialog 141) of a shear pattern: the .SCH positioned after its head and its
    // number of part records; of another pattern: the .SCH and its head.
    virtual void runPartsList(FILE* sch, int partRecords) = 0;
    virtual void runSheetParts(FILE* sch, const NsSchHead& head) = 0;
    // The parts status (dialog 146) and the material usage (dialog 143) of a schedule.
    virtual void runPartsStatus(const std::string& scheduleName) = 0;
    virtual void runMaterialUsage(const std::string& scheduleName) = 0;
    // The setup sheet (dialog 132) of a tool file (.GMT or .LMT) and the pattern's .SCH.
    virtual void runSetupSheet(const std::string& toolFile, const std::string& schPath) = 0;
    // The server save dialog (dialog 171); IDOK when every pattern was saved. Not built here:
    // the default says "<menu text> is not available here." and answers IDCANCEL.
    virtual int runServerSave(const ServerSaveRequest& request);
};

} // namespace nstplan
