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

#include <cstdint>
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
    bool tooMany = false;
    PatternFileSet files;
    std::string reportBasePath;
    std::string reportPath;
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
    bool Busy() const { return s_.runningChild != nullptr || s_.printOnlyMarker; }

  private:
    class Files;
    EnableState enableState() const;
    void listingMessage(const std::string& name, const std::string& folder,
                        const std::string& version);
    void endWatch();

    PlanHost& host_;
    StartOptions options_;
    MainDialogState s_;
};

// The classification of a pattern for the Draw menu; false when it cannot be worked out (the
// menu's entries then stay as they are).
bool WorkOutDrawKind(const PatternFileSet& files, int& drawKind);

// The names of the schedule choice (dialog 140): every *.LIN file of the schedule folder, upper
// case, without its extension.
std::vector<std::string> ListScheduleNames();

// The OK of the find dialog (dialog 131): the row whose data equals the folder prefix and the
// typed name (blanks around it dropped; case ignored); 0 after the message when the name is
// blank or no row has it.
int FindPatternRow(const ListGrid& grid, const std::string& folder, const std::string& typed);

} // namespace nstplan
