// The unloading data editor without its window: the main dialog's state, the profile, the start
// (the cell list, the machine unit, the initial file), the sheet program list and its commands,
// the checks of "&Edit Unloading Layout", the start and poll of the layout editor and the
// write-back. The dialog (stackeditordlg.h) shows it; tests drive it through a host of their own.
#pragma once

#include "platform/process/process.h"

#include <string>
#include <vector>

namespace stackedit {

// What the commands ask of the window.
class EditorHost {
  public:
    virtual ~EditorHost() = default;
    virtual void beep() = 0;        // a refused command (700 Hz, 100 ms)
    virtual void focusList() = 0;   // list box 1015
    virtual void focusCombo() = 0;  // the cell combo 1000
    // Enables or disables the controls that must not change while the layout editor runs.
    virtual void enableConversionControls(bool enable) = 0;
    virtual void startPollTimer() = 0; // timer 1, 100 ms
    virtual void stopPollTimer() = 0;
};

// The command line: none, or the initial file, the program folder, the KZP name and the inch flag.
struct EditorArguments {
    bool given = false;
    std::string initialFile;
    std::string programFolder;
    std::string kzpName;
    int inch = 1;
};

// The profile of the program: "StackEditor\Settings".
constexpr const char* kEditorProgram = "StackEditor";
constexpr const char* kEditorSection = "Settings";
// The list of the other SY2 files (FMS_TEMP).
constexpr const char* kOtherSy2ListName = "STACKCONV_OtherSY2List.dat";

// The layout editor's unit argument: "0" inch, "1" millimetre (the opposite of the editor's own
// inch flag).
inline const char* TrayRizeroUnitArg(int inchFlag) { return inchFlag ? "0" : "1"; }
// Its mode argument: "3" (the layout mode with the last hit forced) for a Corvel machine.
inline const char* TrayRizeroModeArg(bool corvel) { return corvel ? "3" : "0"; }

class StackEditorCore {
  public:
    explicit StackEditorCore(EditorHost& host) : host_(host) {}
    ~StackEditorCore();
    StackEditorCore(const StackEditorCore&) = delete;
    StackEditorCore& operator=(const StackEditorCore&) = delete;

    // ---- state ----
    std::string programFolder;  // edit 1011
    std::string machineFolder;  // KTV9R + "\PERM"
    int inch = 1;               // 1004 "inch" / 1005 "mm"
    int hideOther = 0;          // 1016 "Don't show other stacks"
    int bySchedule = 0;         // 1017 "Read VOXA-IT"
    int withArguments = 0;
    int sy2Type = 0;            // 0 ORVANE, 1 Trevant
    std::string kzpName;
    std::vector<std::string> kzpNames; // the cell combo, in folder order
    int kzpIndex = -1;
    std::string selectedSy2, sheetName;
    std::string li1Folder;
    std::string initialFile;
    std::string sy2Ext, li1Ext;

    // The list (1015): sorted without regard to case; one flag per entry, the caret entry.
    std::vector<std::string> entries;
    std::vector<char> selected;
    int caret = -1;

    // ---- start ----
    // Steps 2 to 7 of the dialog's initialisation; false after the message that ends the program.
    bool Initialise(const EditorArguments& arguments);
    void ReadProfile();
    // Writes all nine values.
    void WriteProfile() const;
    // The machine unit from the cell's .PAR: 1 read (inch set), 0 no file, -1 after the message.
    int ReadMachineUnit();
    // The combo selection changed: its name becomes the KZP name and the unit follows the machine.
    void SelectKzp(int index);

    // ---- list ----
    // Adds a path that is not in the list yet (without regard to case); its index, -1 when it was
    // there already.
    int AddPath(const std::string& path);
    // "&Select " after the chooser: SY2 files (Algorithm 1) or external schedules (Algorithm 2).
    void AddSy2Files(const std::vector<std::string>& paths);
    void ReadSchedules(const std::vector<std::string>& paths);
    // The program folder is needed before external schedules can be read (message 117 else).
    bool CanReadSchedules() const;
    // Reads one external schedule: 1 every line taken, else 0 (after messages 116 and 127).
    int ReadExternalSchedule(const std::string& path);
    void DeleteSelected();
    void DeleteAll();
    int SelectedCount() const;
    // The list of the other SY2 files: 1 written (count set), 0 after its message.
    int WriteOtherSy2List(const std::string& path, int& count) const;

    // ---- commands ----
    // "&Edit Unloading Layout": the checks, the conversion and the start of the layout editor.
    // True when it runs.
    bool EditUnloadingLayout();
    // The poll timer: when the layout editor has ended, its saved spots are written back.
    void OnPollTimer();
    bool EditorRunning() const { return child_ != nullptr; }
    // A command while the layout editor runs: a beep and true (the caller does nothing more).
    bool RefuseWhileRunning();

  private:
    bool sheetProgramUnit(int& programInch);
    bool machineRecord(std::string& record, bool& exists);
    EditorHost& host_;
    process::Child* child_ = nullptr;
};

} // namespace stackedit
