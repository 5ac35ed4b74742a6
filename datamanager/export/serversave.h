// The setup-data server save (dialog 171) without its window: the setup file of a pattern, the
// data-type codes of its machine, the dialog's opening and closing on the key-manager control
// (the type codes, the display unit, the settings file StordexSave.ini restoring the server,
// folder, history and column widths).
#pragma once

#include "datalib/nsmachinerecords.h"
#include "outside/stordex/stordex.h"

#include <functional>
#include <string>
#include <vector>

namespace nstplan {

// The information files' data type on the server.
constexpr int kServerInfoType = 24;

// The folder of the machine's controller that a schedule's lines name the programs in (the
// schedule's G-code folder).
inline constexpr char kControllerScheduleFolder[] = "C:\\VoxaPC\\CNC\\GprogSch";

// Writes the schedule text file of a save ("wt") for the patterns' G-code paths: the head line
// "1,0", the folder line, and one line per pattern (see the .cpp for its fields) from the
// pattern's setup file and its .SCH head, carrying the schedule's name and comment. 1 written; 0
// after string 57648 or 57649 with the path, or "Fail to read GMT header and machine".
int WriteScheduleFile(const std::string& path, const std::vector<std::string>& gcodePaths,
                      const std::string& name, const std::string& comment);

// The setup file of a G-code path: ".GCD" (any case) becomes ".GMT", any other extension ".LMT".
std::string MakeSetupPath(const std::string& gcodePath);

// Reads a setup file: head, machine record, and when asked the tool records (the head's count)
// and the program record after the entries. 1 read; 0 when the file is missing or ends early.
int ReadSetupFile(const std::string& path, NsGmtHead& head, _machine& machine, _tools* tools,
                  NsGmtBlock1* program);

// The data-type codes of a machine: G-code and schedule.
struct ServerTypes {
    int gcode = 20;
    int schedule = 23;
};
// 15/14 for a Corvel-listed machine, 10/11 for a name beginning "VJ", else 20/23.
ServerTypes ClassifyServerMachine(const _machine& machine);

class ServerSaveCore {
  public:
    ServerSaveCore(std::vector<std::string> gcodePaths, std::string scheduleName, int punch,
                   stordex::CSTORDEXKeyManager& control);

    // The opening: the first pattern's type codes to the control, the settings, the unit.
    void Open();
    // The unit combo's item chosen (1 "Inch", 0 "Metric").
    void OnUnitChange(int item);
    // The window goes: the settings are written, whatever the dialog's result.
    void Close();
    // The dialog's caption: string 57654 for a schedule, else 57653; 57655 once the schedule's
    // programs are stored and only the schedule is left to store.
    std::string Title() const;

    // "&Save G-code": each pattern's G-code copied to <name>.NCD in FMS_TEMP with its .UTL (G-code
    // types 15 and 20), .PIF and .SIF, and stored on the chosen server: the program under its
    // G-code type, the information files under type 24. A name already stored asks `confirm`
    // ("&No" skips it, "Yes to &All" asks no more). IDOK when no step stopped the loop; 0 after
    // the message of the step that stopped it (the patterns stored before stay stored).
    int SaveGcodeToServer();
    // The confirmation dialog 170: IDOK to replace, with the flag set for "Yes to &All"; any other
    // answer skips the pattern. Without one, a stored name is replaced.
    std::function<int(const std::string& text, int& yesToAll)> confirm;

    // "Save S&chedule" (a schedule's save only): the name (blanks trimmed, upper-cased; empty:
    // string 57651) and the comment (trimmed; empty: " "); a schedule of that name on the server
    // asks string 57646 (Yes/No, "Confirmation"), No ends; <name>.SCH written in FMS_TEMP; the
    // programs stored as "&Save G-code" stores them, unless this dialog stored them already; the
    // schedule stored under the schedule type of the first pattern's machine, and the chosen
    // server and folder kept as the schedule's. IDOK when the schedule is stored; 0 after the
    // message of the step that stopped it.
    int SaveScheduleToServer(const std::string& nameText, const std::string& commentText);
    // The schedule's programs are on the server: a second "Save S&chedule" stores only the
    // schedule.
    bool programsStored() const { return programsStored_; }

    int ReadServerSettings(const std::string& path);
    int WriteServerSettings(const std::string& path);

    const std::string& settingsPath() const { return settingsPath_; }
    int displayUnit = 1;
    int restore = 1;
    ServerTypes types;
    std::string server, folder, scheduleServer, scheduleFolder;

  protected:
    std::vector<std::string> paths_;
    std::string scheduleName_;
    int punch_;
    stordex::CSTORDEXKeyManager& control_;
    std::string settingsPath_;
    bool programsStored_ = false;
};

} // namespace nstplan
