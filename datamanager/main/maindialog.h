// The main dialog of the nesting data manager without its window: the two lists (every stored
// pattern of a folder, or the patterns of one schedule in schedule order), the grid's sorting and
// selection, the file set of the pattern under work, the mode change and the schedule, folder and
// find commands, the start and its timer, the watch over a started program, the enabling of the
// menus and the three ways out. The window host (PlanHost) shows it; commands of other work that
// are not built yet say so.
#pragma once

#include "datamanager/main/enablerules.h"
#include "datamanager/main/listgrid.h"
#include "datamanager/main/planhost.h"
#include "datamanager/reports/reports.h"

#include "datalib/nsmachinerecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace process {
struct Child;
}

namespace nstplan {

enum : int { kStorageMode = 0, kScheduleMode = 1 };

// Columns of the pattern list.
enum : int {
    kColNumber = 0,
    kColName = 1,
    kColShelf = 2,
    kColQuantity = 3,
    kColMaterial = 4,
    kColThickness = 5,
    kColSizeX = 6,
    kColSizeY = 7,
    kColTimeStudy = 8,
    kColRatio = 9,
    kColGross = 10,
    kColDate = 11,
    kColTime = 12,
    kListColumns = 13,
};
// The grid's rows at start: the header and 25 numbered rows.
constexpr int kStartRows = 26;
// At most this many .SCH files of a folder are listed.
constexpr int kMaxListedFiles = 2048;
// An old-format schedule list is cut at this many patterns.
constexpr int kMaxOldSchedulePatterns = 999;
// Timer ids and values: the start-up timer and the watch over a started program.
constexpr int kStartTimer = 2;
constexpr int kWatchTimer = 1;
// The answers of the three ways out.
constexpr int kExitCode = 1;
constexpr int kReturnCode = 2;

// How the program was started: the whole command line is searched for "EnableReverse", and only
// without it for "PrintOnly".
struct StartOptions {
    bool enableReverse = false;
    bool printOnly = false;
};
StartOptions ParseCommandLine(const std::string& commandLine);

// The twelve files of the pattern under work.
struct PatternFileSet {
    std::string name; // as listed (column 1)
    std::string base; // folder, backslash, name, upper case, no extension
    std::string pli, gcd, gmt, sch, zrn, set, lcd, lmt, zms, gsp, loc, sy2;
    void clear() { *this = PatternFileSet(); }
};

// The dialog's state, kept for the life of the program.
struct MainDialogState {
    int listMode = kStorageMode;
    std::int16_t listedCount = 0;
    std::string scheduleName;
    std::string storageFolder;
    process::Child* runningChild = nullptr;
    bool printOnlyMarker = false; // a PrintOnly run counts as a running program
    int timerValue = 0;
    bool punchNesting = false;
    bool printOnly = false;
    int customPrint = 0;
    int menuRow = 0;
    int sortColumn = 0;
    int sortOrder = 0; // 1 ascending, 2 descending
    int drawKind = 0;
    bool drawLShear = false; // the machine's name ends in "L" (for the pattern plot)
    bool tooMany = false;
    PatternFileSet files;
    std::string reportBasePath;
    std::string reportPath;
};

// What the Used Tool command reads of a pattern: the tool file's head and machine record and the
// tool records (a record with tool number 0 is empty).
struct UsedTools {
    NsGmtHead head{};
    _machine machine{};
    _tools tools[kNsToolTableSize]{};
};

// Draw kinds of a pattern (the Draw menu's enabling).
enum : int {
    kDrawNone = 0,
    kDrawToolHitsOnly = 1, // shown as tool hits only (machine type letter, laser families)
    kDrawShear = 2,        // a shear-line pattern
    kDrawPunch = 3,        // a punch pattern without a shear-line program
    kDrawPunchZrn = 4,     // a punch pattern with its shear-line program (.ZRN)
};

// A menu as it opens, seen by the enabling (the host gives its own menus through it).
class MenuView {
  public:
    virtual ~MenuView() = default;
    virtual int count() const = 0;
    // The command of an entry; 0 for separators and sub-menus.
    virtual int id(int index) const = 0;
    // For a sub-menu entry, the command of the sub-menu's first entry (0 otherwise).
    virtual int firstIdOf(int index) const = 0;
    virtual void enable(int index, bool on) = 0;
};

class MainDialogCore {
  public:
    MainDialogCore(PlanHost& host, StartOptions options);
    ~MainDialogCore();
    MainDialogCore(const MainDialogCore&) = delete;
    MainDialogCore& operator=(const MainDialogCore&) = delete;

    MainDialogState& state() { return s_; }
    const MainDialogState& state() const { return s_; }
    const StartOptions& options() const { return options_; }
    ListGrid& grid() { return host_.grid(); }

    // ---- the list ----
    void SetUpGrid();
    void SelectPatternFiles(int row);
    bool FillPatternRow(int row, const std::string& name, const std::string& folder);
    void NumberRows(int n);
    int ListStoragePatterns();
    // 1, 0 when a line of the list could not be read, -2 when the list does not open.
    int ListSchedulePatterns();
    void SortListByDate();
    void SortByColumn(int col);
    // The listed rows as the grid shows them, columns 0-12 separated by tabs.
    std::vector<std::string> ListedRows() const;

    // ---- events of the window ----
    void OnInitDialog();
    void OnTimer();
    // The mode combo box's selection was confirmed with this text.
    void OnModeChange(const std::string& chosenText);
    void OnCommand(int id);
    // The system menu's Close, Alt+F4, Escape.
    void OnCloseRequest();
    // A mouse button is about to go down on the grid: true refuses it (a program runs).
    bool OnBeforeMouseDown();
    void OnGridMouseDown(int button, int row, int col);
    void OnSelChange();
    // The right button went up over `row`: true when the context menu is to be shown.
    bool ContextMenuWanted(int row) const;
    void OnInitMenuPopup(MenuView& menu);

    // ---- commands ----
    void GetSchedule();
    void ChangeDirectory();
    void Find();
    // Whether a command is enabled now (the rules of enablerules.h on this state).
    bool CommandEnabledNow(int id);

    // ---- the watch over a started program ----
    // Disables the mode combo box and the two buttons and starts the program from the program
    // folder; it becomes the running program, watched every 100 ms. When it does not start:
    // `failureText` (if any) and the controls enabled again; false.
    bool StartWatchedProgram(const char* program, const std::vector<std::string>& args,
                             const std::string& failureText);
    // A printing program: started with the main window left enabled until it runs, then the
    // whole window disabled (the watch enables it again). When it does not start:
    // `failureText` and false.
    bool StartWatchedPrintProgram(const char* program, const std::vector<std::string>& args,
                                  const std::string& failureText);
    bool Busy() const { return s_.runningChild != nullptr || s_.printOnlyMarker; }

    // ---- file maintenance ----
    void RenamePattern();
    // Writes the name into the program-name field of the current pattern's .GMT (zero-padded)
    // and .LMT (blank-padded); 1 when at least one head was written.
    int PatchToolFileName(const std::string& name);
    void DeleteStoragePatterns();
    void DeleteSchedule();
    bool DeleteScheduleFiles();
    bool DeleteScheduleAndSheets();
    void UpdateFileVersions();
    void SaveSchedule();

    // ---- information ----
    // Refuses more than one selected row ("Single Selection Please."); else selects the files
    // of the current row.
    bool SingleSelection();
    // The tool file (.GMT or .LMT) of the pattern under work, chosen by the user when it has
    // both: 1 to go on (empty: none), 0 when the command ends.
    int ChooseToolFile(std::string& toolFile);
    // The NC texts of the pattern under work: a punch text (.GCD or .ZRN) and a laser text (.GCD
    // or .LCD), chosen by the user where two are offered: 1 to go on (either may be empty), 0
    // when the choice was cancelled.
    int ChooseNcText(std::string& punchText, std::string& laserText);
    // The used tools of the pattern under work from its .GMT, else from the source text's T
    // words: the tool count (the head's), -1 when the command ends.
    int LoadUsedTools(const std::string& sourceText, UsedTools& used);
    // The machine name (model, 8 characters), the controller text (8 characters at 213) and the
    // machine type letter of a tool file, else of the pattern's .LMT; the head when asked. 1, or
    // 0 after the message.
    int ReadPatternMachine(const std::string& toolFile, std::string& machineName,
                           std::string& controller, char& typeLetter, NsGmtHead* head);
    void Setup();
    void GcodeList();
    void UsedTool();
    void PartsList();
    void PartsStatus();
    void MaterialUsage();
    void UpdateTurret();

    // ---- drawing and editing ----
    // The draw kind of a row's pattern (into the state): 1 worked out, 0 when its .SCH head
    // cannot be read, -1 no pattern listed, -2 the row is not selected, -3 several rows
    // selected while `severalRows` is clear.
    int ClassifyDrawKind(int row, bool severalRows);
    // The NcReplay arguments (file, mode, program family) of a row's pattern: 1, or another
    // result after the message (-2 a file missing or no pattern, 0 cancelled or no .PLI).
    int ToolHitsArgs(int row, std::vector<std::string>& args);
    int PatternArgs(int row, std::vector<std::string>& args);
    int BothArgs(int row, std::vector<std::string>& args);
    int ShearArgs(int row, std::vector<std::string>& args);
    void Draw(int command);
    void ViewUnloadingLayout();
    void PrintUnloadingLayout();
    void EditUnloadingLayout();
    void WriteNote();
    void DeleteNote();
    void ServerSave();
    void ServerScheduleSave();

    // ---- printed reports (datamanager/reports) ----
    // Report n of a command: the report base path followed by n.
    std::string ReportFile(int n) const;
    // The production schedule of the pattern under work (storage mode) into the current report
    // file: 1 written, 0 failed.
    int BuildPatternReport(int shear, int sheetBlock, int usedTools, int partsList);
    // The production schedule of the listed schedule into the current report file.
    int BuildScheduleReport(int shear, int sheetBlock, int materialSheet, int usedTools,
                            int partsStatus, int partsLists, int note);
    // The time study and sheet data of the patterns the report covers; 0 when no tool file of
    // the pattern under work can be read (the block is left out).
    int WriteSheetBlock(FILE* file, int& lineCounter);
    // The used tool list of the collected tools (reportWork().tools, sorted); `schedule`: the
    // special tools are looked up in the .GSP of the pattern each was collected from.
    int WriteUsedToolList(ReportState& s, const _machine& machine, bool schedule,
                          const NsGmtHead& head);
    // The parts list lines of a pattern's .SCH into reportWork().lines with their column head;
    // mode 1 adds the area column and the job summary. 0 when the .SCH head cannot be read or
    // the file does not close.
    int NsNtpLoadData(const std::string& schPath, std::string& head, int mode);
    // The pattern head above a parts list.
    int WritePatternPartsHead(ReportState& s, int sequence);
    // Joins the report files 1..n into the base path: 1, or 0 after the message.
    int JoinReportFiles(int n);
    // The schedule note section.
    int WriteScheduleNote(ReportState& s);
    // Starts the printing program on a report file, watched as the running program.
    bool StartPagePrint(const std::string& path, const std::string& failureText = "Error Printing");
    void PrintProductionSchedule();
    void PrintGcode();
    void PrintPatternPlot();
    void PrintUsedToolReport();
    void PrintSimpleList();
    void PrintNote();
    ReportWork& reportWork() { return *reports_; }

  private:
    class Files;
    EnableState enableState() const;
    void startPatternProgram(const std::vector<std::string>& args);
    std::string scheduleFile(const char* extension) const;
    void listingMessage(const std::string& name, const std::string& folder,
                        const std::string& version);
    void endWatch();
    void watchChild(process::Child* child);

    // Opens the current report file and writes the production schedule head.
    bool openReport(ReportState& s, bool schedule);
    std::string reportDate() const;
    // The selected rows that hold a listed pattern.
    std::vector<int> listedSelection();

    PlanHost& host_;
    StartOptions options_;
    MainDialogState s_;
    std::unique_ptr<ReportWork> reports_;
};

// The names of the schedule choice (dialog 140): every *.LIN file of the schedule folder, upper
// case, without its extension.
std::vector<std::string> ListScheduleNames();

// The OK of the find dialog (dialog 131): the row whose data equals the folder prefix and the
// typed name (blanks around it dropped; case ignored); 0 after the message when the name is
// blank or no row has it.
int FindPatternRow(const ListGrid& grid, const std::string& folder, const std::string& typed);

} // namespace nstplan
