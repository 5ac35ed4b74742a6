// The main dialog of the nesting data manager without its window.
#include "datamanager/main/maindialog.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "datamanager/main/commands.h"
#include "datamanager/main/planutil.h"
#include "datamanager/main/strings.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/process/process.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace nstplan {

namespace {

// Runs the main dialog's logic against a host that supplies the grid, controls, timers and message
// pump. The list is filled either from the .SCH files of the storage folder or from the .LIN file
// of a schedule, then sorted by date. Each listed row carries its file path without extension as
// row data, and the commands and enabling tests find a pattern's files through it. The state in s_
// ties the parts together: list mode, number of listed rows, sort column, timer and watched
// program. OnInitDialog has to run first, since it lays out the grid and sets the storage folder.
const char* const kStorageText = "STORAGE";
const char* const kScheduleText = "SCHEDULE";
const char* const kCaption = "Nesting Data Manager";
// The setup-data client's settings section; present means the client is installed.
const char* const kServerKeySection = "Software\\Velmor\\STORDEXClient\\2.1\\Setup Data";
const char* const kVersion2Advice =
    "\n\nIf you've set the LIN file output option to version 2.0 and this it the result of current "
    "nest, you may want to check the NC Program path setting in the Nesting Configuration.  "
    "Please refer the ORVANE readme.txt for restrictions.";

// The time study of a pattern: the shear time of a shear-line pattern, else the punching time,
// and both when the pattern has a shear time of its own.
std::string timeStudyText(const NsSchHead& head) {
    // Times are split by 60 and padded: 125 gives "  2' 5"". A shear-line pattern shows its shear
    // time even when a punching time is present.
    const int nct = head.punch_time;
    const int shear = head.shear_time;
    if (head.shear_pattern != 0)
        return NsFormat("%3d'%2d\"", shear / 60, shear % 60);
    if (shear == 0)
        return NsFormat("%3d'%2d\"", nct / 60, nct % 60);
    return NsFormat("%3d'%2d\" +%3d'%2d\"", nct / 60, nct % 60, shear / 60, shear % 60);
}

// sscanf leaves v alone when no number can be read, so an empty or unreadable version counts as 0
// and is taken for the old list form.
double versionNumber(const std::string& version) {
    double v = 0;
    std::sscanf(version.c_str(), "%lf", &v);
    return v;
}

// Drive and folder of a path, as the run-time's path split gives them ("C:\A\B\").
std::string driveAndFolder(const std::string& path) {
    // "C:\A\P.LIN" gives "C:\A\" and "C:P.LIN" gives "C:". A bare name gives an empty string.
    const std::size_t slash = path.find_last_of("\\/");
    if (slash != std::string::npos)
        return path.substr(0, slash + 1);
    return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
}

bool serverKeyPresent() {
    for (const std::string& section : nstsettings::sections(nstsettings::Layer::Machine))
        if (SameWithoutCase(section, kServerKeySection))
            return true;
    return false;
}

// Old schedule lists name no drive, so it is taken from the first letter of the output folder: the
// registry's folder if set, else the current one, else "C".
std::string outputFolderDrive() {
    std::string folder;
    if (!NstRegistryGetOutputDir(folder) || folder.empty())
        folder = NsCurrentOutputFolder();
    return folder.empty() ? std::string("C") : folder.substr(0, 1);
}

} // namespace

StartOptions ParseCommandLine(const std::string& commandLine) {
    StartOptions o;
    // Both words are searched as plain, case-sensitive substrings, wherever they stand in the
    // line. When both occur, EnableReverse wins and printOnly stays false.
    o.enableReverse = commandLine.find("EnableReverse") != std::string::npos;
    o.printOnly = !o.enableReverse && commandLine.find("PrintOnly") != std::string::npos;
    return o;
}

// ---- the files the enabling rules test ----

class MainDialogCore::Files : public FileTests {
  public:
    // The pattern tests work through the shared s_.files. Each one selects its row again before
    // looking, because another test or command may have left the set on a different row.
    explicit Files(MainDialogCore& d) : d_(d) {}
    bool gcdOrGmtExists() override {
        d_.SelectPatternFiles(d_.grid().row());
        return exists(d_.s_.files.gcd) || exists(d_.s_.files.gmt);
    }
    bool gmtExists() override {
        d_.SelectPatternFiles(d_.grid().row());
        return exists(d_.s_.files.gmt);
    }
    bool notShearPattern() override {
        d_.SelectPatternFiles(d_.grid().row());
        FILE* f = nullptr;
        NsSchHead head{};
        // A head that cannot be read is reported and then answered as true, the same as a pattern
        // whose shear_pattern is 0.
        if (!NsOpen_r_NSTSCH(f, head, d_.s_.files.sch)) {
            disp_error("NsOpen_r_NSTSCH - open .SCH header data error");
            return true;
        }
        NsClose_NSTSCH(f);
        return head.shear_pattern == 0;
    }
    bool unloadingViewExists() override { return scheduleFileExists(".ULV"); }
    bool noteExists() override { return scheduleFileExists(".TXT"); }
    bool firstRowUnloadingDataExists() override {
        // This looks at row 1 whatever the current row is, and leaves s_.files on that row.
        d_.SelectPatternFiles(1);
        return exists(d_.s_.files.sy2);
    }

  private:
    // An empty path counts as missing without asking the file system.
    static bool exists(const std::string& path) { return !path.empty() && winpath::exists(path); }
    bool scheduleFileExists(const char* extension) {
        std::string path;
        NsMakeSchedulePath((d_.s_.scheduleName + extension).c_str(), path);
        return exists(path);
    }
    MainDialogCore& d_;
};

// ---- construction ----

MainDialogCore::MainDialogCore(PlanHost& host, StartOptions options)
    : host_(host), options_(options), reports_(std::make_unique<ReportWork>()) {}

MainDialogCore::~MainDialogCore() {
    // The core owns the handle of the watched program. endWatch releases it when the program ends;
    // this covers a dialog that goes away earlier.
    if (s_.runningChild)
        process::close(s_.runningChild);
}

// ---- the list ----

void MainDialogCore::SetUpGrid() {
    using Align = GridColumn::Align;
    // The order has to match the kCol... indexes that the row filling and sorting use, because
    // cells are addressed by position alone.
    const std::vector<GridColumn> columns = {
        {"No", 600, "", Align::Center},
        {"File Name", 2600, "", Align::Left},
        {"Shelf", 600, "", Align::Default},
        {"Quantity", 900, "", Align::Default},
        {"Material", 900, "", Align::Default},
        {"Thickness", 0, "######.000", Align::Default},
        {"X Size", 900, "######.000", Align::Default},
        {"Y Size", 900, "######.000", Align::Default},
        {"Time Study", 1250, "", Align::Default},
        {"Ratio %", 900, "###.000", Align::Default},
        {"Gross %", 900, "###.000", Align::Default},
        {"Date", 900, "", Align::Default},
        {"Time", 900, "", Align::Default},
    };
    ListGrid& g = grid();
    g.setColumns(columns);
    g.setRows(kStartRows);
    // kStartRows counts the header row, so one row fewer gets a number.
    NumberRows(kStartRows - 1);
}

// Writes 7 as "007" and stops at the grid's last row if n is larger. It has to run again after a
// sort, because the sort moves whole rows together with their number cells.
void MainDialogCore::NumberRows(int n) {
    ListGrid& g = grid();
    for (int r = 1; r <= n && r < g.rows(); ++r) {
        g.setText(r, kColNumber, NsFormat("%03d", r));
        g.setCellBold(r, kColNumber, true);
    }
}

void MainDialogCore::SelectPatternFiles(int row) {
    const std::string base = grid().rowData(row);
    // Rows without data hold no pattern; s_.files then keeps what it had. Otherwise row data such
    // as "C:\OUT\A1" becomes "C:\OUT\A1.PLI" and so on.
    if (base.empty())
        return;
    PatternFileSet& f = s_.files;
    f.clear();
    f.name = grid().text(row, kColName);
    f.base = base;
    f.pli = base + ".PLI";
    f.gcd = base + ".GCD";
    f.gmt = base + ".GMT";
    f.sch = base + ".SCH";
    f.zrn = base + ".ZRN";
    f.set = base + ".SET";
    f.lcd = base + ".LCD";
    f.lmt = base + ".LMT";
    f.zms = base + ".ZMS";
    f.gsp = base + ".GSP";
    f.loc = base + ".LOC";
    f.sy2 = base + ".SY2";
}

// Writes to the grid only after the whole head has been read. On false the row is untouched, so a
// caller that raises its count only on true can give the same row to the next pattern and the list
// stays without gaps.
bool MainDialogCore::FillPatternRow(int row, const std::string& name, const std::string& folder) {
    const std::string path = Upper(folder + "\\" + name + ".SCH");
    FILE* f = textfile::open(path, "rb");
    if (!f)
        return false;
    struct stat st {};
    std::tm local{};
    // A file whose time cannot be had is still listed, with empty date and time cells.
    bool dated = fstat(fileno(f), &st) == 0;
    if (dated) {
        const std::time_t modified = st.st_mtime;
        dated = localtime_r(&modified, &local) != nullptr;
    }
    // A file shorter than its head is no pattern: no row, and the listing goes on.
    NsSchHead head{};
    // The head is read as raw bytes straight into the structure, so NsSchHead must keep the exact
    // layout of the file.
    const bool whole = std::fread(&head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    if (!whole)
        return false;

    ListGrid& g = grid();
    // The grid grows by one row at a time. That is enough because callers pass listedCount + 1,
    // which is at most one past the last row.
    if (row == g.rows())
        g.setRows(row + 1);
    // The last dot is the one of ".SCH" appended above, so dots in the folder or name survive:
    // "C:\A.B\P1.SCH" gives "C:\A.B\P1".
    g.setRowData(row, path.substr(0, path.rfind('.')));
    g.setText(row, kColName, Upper(name));
    g.setText(row, kColShelf, NsFormat("%d", head.shelf));
    g.setText(row, kColQuantity, NsFormat("%d", head.pattern_quantity));
    g.setText(row, kColMaterial, nsfield::str(head.material));
    // Numbers are stored with the six decimals of %f. The column's format changes only what
    // shownText returns, not the stored cell.
    g.setText(row, kColThickness, NsFormat("%f", NsMilliToReal(head.thickness)));
    g.setText(row, kColSizeX, NsFormat("%f", NsMilliToReal(head.sheet_x)));
    g.setText(row, kColSizeY, NsFormat("%f", NsMilliToReal(head.sheet_y)));
    g.setText(row, kColTimeStudy, timeStudyText(head));
    g.setText(row, kColRatio, NsFormat("%f", NsMilliToReal(head.ratio)));
    g.setText(row, kColGross, NsFormat("%f", NsMilliToReal(head.gross_ratio)));
    // tm_mon counts from 0 and tm_year from 1900, so 5 March 2024 (month 2, year 124) becomes
    // "03/05/24".
    g.setText(row, kColDate,
              dated
                  ? NsFormat("%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday, local.tm_year % 100)
                  : std::string());
    g.setText(row, kColTime,
              dated ? NsFormat("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec)
                    : std::string());
    return true;
}

// Fills rows from 1 on but does not empty the rows after the last pattern. Unless the grid is
// fresh, the caller has to clear it first, as OnModeChange and ChangeDirectory do.
int MainDialogCore::ListStoragePatterns() {
    s_.listedCount = 0;
    s_.sortColumn = 0;
    host_.setControlText(kIdcNameLabel, "");
    host_.setControlText(kIdcScheduleName, "");
    host_.showControl(kIdcScheduleName, false);
    host_.setControlText(kIdcFolder, s_.storageFolder);

    std::vector<std::string> names;
    bool warned = false;
    for (const winpath::Entry& e : winpath::list(s_.storageFolder + "\\*.SCH")) {
        if (e.folder)
            continue;
        // Files beyond the limit are left out, and the message comes once however many there are.
        // Folders do not count towards the limit.
        if (static_cast<int>(names.size()) >= kMaxListedFiles) {
            if (!warned)
                disp_error(NsFormat("Sorry !!\nNo more than %d files in folder ", kMaxListedFiles)
                               .c_str());
            warned = true;
            continue;
        }
        names.push_back(e.name);
    }

    ListGrid& g = grid();
    g.setTopRow(1);
    for (const std::string& name : names) {
        // The search pattern guarantees a four-character ending to cut off. A file that cannot be
        // read does not raise the count, so the next one takes its row.
        if (FillPatternRow(s_.listedCount + 1, name.substr(0, name.size() - 4), s_.storageFolder))
            ++s_.listedCount;
    }
    g.select(1, kColName, 1, kColTime);
    return 1;
}

void MainDialogCore::listingMessage(const std::string& name, const std::string& folder,
                                    const std::string& version) {
    std::string text = name + ".SCH file of the current schedule is not found" + " in " + folder;
    if (version == "2.00")
        text += kVersion2Advice;
    // The listing runs with redraw off. It is switched on while the box is open, then off again
    // for the rows still to come; ListSchedulePatterns turns it on for good at its end.
    grid().setRedraw(true);
    ShowBox(text, "Nesting Data Manager-Get Schedule", notice::Icon::Information);
    grid().setRedraw(false);
}

// Returns -2 when the list file cannot be opened, before the grid is touched, 0 when an entry
// cannot be read and 1 otherwise. With 0, the rows listed before the bad entry stay. The file
// starts with three lines, version, schedule name and number of patterns, followed by one entry
// per pattern.
int MainDialogCore::ListSchedulePatterns() {
    s_.listedCount = 0;
    s_.sortColumn = 0;
    std::string path;
    NsMakeSchedulePath((s_.scheduleName + ".LIN").c_str(), path);
    FILE* f = textfile::open(path, "r");
    if (!f)
        return -2;

    ListGrid& g = grid();
    g.setRedraw(false);
    std::string line;
    std::string version;
    // The version is at most the first four characters and stops before the line feed: "5.00"
    // stays whole, and a short "1.0" does not take the line's end with it.
    if (textfile::readLine(f, line))
        version = line.substr(0, std::min<std::size_t>(4, line.find('\n')));
    textfile::readLine(f, line); // the schedule's name
    int count = 0;
    if (textfile::readLine(f, line))
        count = std::atoi(line.c_str());

    int result = 1;
    if (count != 0) {
        host_.setControlText(kIdcFolder, driveAndFolder(path));
        g.setTopRow(1);
        host_.setControlText(kIdcNameLabel, LoadString(kIdsScheduleNameLabel));
        host_.setControlText(kIdcScheduleName, Upper(s_.scheduleName));
        host_.showControl(kIdcScheduleName, true);
        g.clearScrollable();

        // Entries below version 5.0 hold a number, a folder word and a pattern name separated by
        // blanks. From 5.0 on they are comma fields, with the full folder second and the name
        // third.
        const bool old = versionNumber(version) < 5.0;
        const std::string drive = outputFolderDrive();
        bool told = false;
        for (int i = 0; i < count; ++i) {
            std::string name, folder;
            if (old) {
                int number = 0;
                // The sizes are the field widths of the formats below, 12 and 8, plus the closing
                // zero. Widths and arrays have to change together, or fscanf would write past the
                // end.
                char word[13] = {};
                char pattern[9] = {};
                const char* form = version == "1.00" ? "%d %8s %8s\n" : "%d %12s %8s\n";
                if (std::fscanf(f, form, &number, word, pattern) != 3) {
                    result = 0;
                    break;
                }
                name = Upper(pattern);
                // The limit is tested after an entry has been read, so tooMany is set only when
                // the file really holds one more pattern than can be listed. The result stays 1.
                if (s_.listedCount >= kMaxOldSchedulePatterns) {
                    s_.tooMany = true;
                    break;
                }
                folder = word[0] == ' ' ? drive + ":\\ktv9r\\customer"
                                        : drive + ":\\ktv9r\\customer\\" + word;
                // A folder word of "." means the customer folder itself: the last two characters,
                // "\.", are cut from "D:\ktv9r\customer\.", leaving "D:\ktv9r\customer".
                if (!folder.empty() && folder.back() == '.')
                    folder.erase(folder.size() - std::min<std::size_t>(2, folder.size()));
            } else {
                // A line without a folder and a name ends the list as an unreadable one.
                if (!textfile::readLineWithoutLf(f, line)) {
                    result = 0;
                    break;
                }
                const std::vector<std::string> fields = CommaFields(line);
                if (fields.size() < 3 || fields[2].empty()) {
                    result = 0;
                    break;
                }
                folder = fields[1];
                name = Upper(fields[2]);
            }
            // A name is a file name in the folder its line gives: one that holds a folder part
            // would steer renames and deletes elsewhere, so it is not listed.
            if (name.find_first_of("\\/:") != std::string::npos) {
                notice::note("NstPlan: the pattern name " + name + " of " + path +
                             " is no file name; not listed");
                // The count stays as it is, so the next entry takes this row, and the result is
                // not changed.
                continue;
            }
            if (FillPatternRow(s_.listedCount + 1, name, folder)) {
                g.setText(s_.listedCount + 1, kColName, name);
                ++s_.listedCount;
            } else if (!told) {
                // Only the first pattern that cannot be listed is named; later ones are passed
                // over without a box, so a long schedule does not raise one after another.
                told = true;
                listingMessage(name, folder, version);
            }
        }
    }
    std::fclose(f);
    g.select(1, kColName, 1, kColTime);
    g.setRedraw(true);
    return result;
}

// Sorts by the date and time columns together and then selects the row at the top of the view. It
// leaves s_.sortColumn alone, so after a fresh listing the next header click still counts as the
// first one.
void MainDialogCore::SortListByDate() {
    if (s_.listedCount == 0)
        return;
    ListGrid& g = grid();
    g.setRedraw(false);
    int current = 1;
    if (s_.listedCount >= 2) {
        g.select(1, kColDate, s_.listedCount, kColTime);
        g.sort(true, 1, kColDate, s_.listedCount, kColTime);
        NumberRows(s_.listedCount);
        current = g.topRow();
    }
    g.select(current, kColName);
    g.setRedraw(true);
}

void MainDialogCore::SortByColumn(int col) {
    // Column 0 is refused because a sortColumn of 0 stands for "no column chosen yet".
    if (s_.listedCount < 2 || col < 1 || col >= kListColumns)
        return;
    // 1 is ascending and 2 descending. A second click on the same column turns the order round. In
    // storage mode a first click on Ratio starts at 2, highest first; clicking Shelf and then
    // Ratio gives 1, because a column had already been chosen.
    int order = 1;
    if (col == s_.sortColumn)
        order = s_.sortOrder == 1 ? 2 : 1;
    else if (s_.listMode == kScheduleMode || s_.sortColumn != 0)
        order = 1;
    else
        order = col == kColRatio ? 2 : 1;
    ListGrid& g = grid();
    g.setRedraw(false);
    g.select(1, col, s_.listedCount, col);
    g.sort(order == 1, 1, col, s_.listedCount, col);
    NumberRows(g.rows() - 1);
    g.select(1, kColName);
    g.setRedraw(true);
    s_.sortColumn = col;
    s_.sortOrder = order;
}

// Gives the rows as the grid shows them, through the column formats, with a tab between cells.
// Blank rows after the last pattern are left out.
std::vector<std::string> MainDialogCore::ListedRows() const {
    std::vector<std::string> rows;
    const ListGrid& g = host_.grid();
    for (int r = 1; r <= s_.listedCount; ++r) {
        std::string line;
        for (int c = 0; c < kListColumns; ++c) {
            if (c > 0)
                line += '\t';
            line += g.shownText(r, c);
        }
        rows.push_back(line);
    }
    return rows;
}

// ---- events ----

void MainDialogCore::OnInitDialog() {
    s_.sortColumn = 0;
    std::string custom;
    s_.customPrint = NstGetRegistryCharStrValue("Option", "Enable print custom1", custom)
                         ? std::atoi(custom.c_str())
                         : 0;
    int mode = 0;
    if (NstRegistryGetNestingMode(mode))
        s_.punchNesting = mode == 1;
    else
        disp_error("Fatal error: fail to read Nesting Mode from registry");
    if (!options_.enableReverse)
        host_.showControl(kCmdReturn, false);

    SetUpGrid();

    NsMakeTempPath("nstprint.txt", s_.reportBasePath);
    s_.reportPath = s_.reportBasePath;
    // Reports left by earlier runs are removed before this run writes any. The "*" also takes
    // names that continue after "nstprint.txt".
    NsDeleteFiles(s_.reportBasePath + "*");

    std::string output;
    // This has to be set before the listing below, which reads its files from s_.storageFolder.
    s_.storageFolder =
        NstRegistryGetOutputDir(output) && !output.empty() ? output : NsCurrentOutputFolder();

    // NsStoInit: the current machine says whether the last run was a schedule run.
    if (!NsReadCurMachine()) {
        disp_error("NsStoInit - NsReadCurMachine error");
    } else {
        // A schedule name in the machine's head selects schedule mode, an empty one storage mode.
        // If the name cannot then be fetched, the mode stays on schedule with nothing listed.
        const std::string lastSchedule = nsfield::str(NsCurMachineHead().schedule_name);
        if (lastSchedule.empty()) {
            s_.listMode = kStorageMode;
            ListStoragePatterns();
        } else {
            s_.listMode = kScheduleMode;
            std::string name;
            if (NsGetScheduleName(name)) {
                s_.scheduleName = name;
                ListSchedulePatterns();
            }
        }
    }
    if (s_.listMode == kScheduleMode) {
        host_.selectMode(kScheduleText);
        host_.showControl(kCmdFolderButton, false);
    } else {
        host_.selectMode(kStorageText);
    }
    SortListByDate();

    if (options_.enableReverse) {
        // The rest of the start is left to OnTimer, so it runs after this handler has returned
        // rather than in the middle of it.
        host_.setTimer(kStartTimer, 20);
        s_.timerValue = kStartTimer;
    } else if (options_.printOnly) {
        s_.printOnly = true;
        host_.setCaption(LoadString(kIdsPrintingTitle));
        s_.printOnlyMarker = true;
        host_.setTimer(kStartTimer, 20);
        s_.timerValue = kStartTimer;
    }
    host_.raiseMainWindow();
}

// Serves two timers, told apart by s_.timerValue: the start timer, which fires once, and the watch
// timer, which keeps polling the started program.
void MainDialogCore::OnTimer() {
    if (s_.timerValue == kStartTimer) {
        // The timer is stopped before the command runs, so it cannot fire again if messages are
        // handled during a long print.
        host_.killTimer(kStartTimer);
        s_.timerValue = 0;
        if (s_.printOnly) {
            host_.minimize();
            OnCommand(kCmdProductionSchedule);
            host_.endDialog(kExitCode);
        } else {
            host_.bringToFront();
        }
        return;
    }
    int exitCode = 0;
    // Any answer but 1 leaves the watch in place, and the next tick asks again.
    if (NsPollProcessExit(s_.runningChild, exitCode) != 1)
        return;
    endWatch();
}

// Gives back what StartWatchedProgram disabled. The timer, timerValue and runningChild are cleared
// before messages are pumped, so an event handled in between does not find a program that has
// already ended.
void MainDialogCore::endWatch() {
    host_.killTimer(kWatchTimer);
    s_.timerValue = 0;
    process::close(s_.runningChild);
    s_.runningChild = nullptr;
    host_.enableSystemMenu();
    host_.enableControl(kIdcMode, true);
    host_.enableControl(kCmdReturn, true);
    host_.enableControl(kCmdFolderButton, true);
    host_.pumpMessages();
    host_.sleep(100);
    host_.pumpMessages();
    host_.raiseMainWindow();
}

bool MainDialogCore::StartWatchedProgram(const char* program, const std::vector<std::string>& args,
                                         const std::string& failureText) {
    // The controls are disabled before the start, so the list cannot be switched under the
    // program. They come back below if the start fails, otherwise in endWatch. An empty
    // failureText keeps a failed start silent.
    host_.enableControl(kIdcMode, false);
    host_.enableControl(kCmdReturn, false);
    host_.enableControl(kCmdFolderButton, false);
    process::Child* child = spawnvp_win(program, args);
    if (!child) {
        if (!failureText.empty())
            disp_error(failureText.c_str());
        host_.enableControl(kIdcMode, true);
        host_.enableControl(kCmdReturn, true);
        host_.enableControl(kCmdFolderButton, true);
        return false;
    }
    watchChild(child);
    return true;
}

// Takes over the handle. The program started before is no longer polled, and its end does not
// reach endWatch.
void MainDialogCore::watchChild(process::Child* child) {
    // Only the program started last is watched.
    if (s_.runningChild)
        process::close(s_.runningChild);
    s_.runningChild = child;
    host_.setTimer(kWatchTimer, 100);
    s_.timerValue = kWatchTimer;
}

bool MainDialogCore::StartWatchedPrintProgram(const char* program,
                                              const std::vector<std::string>& args,
                                              const std::string& failureText) {
    process::Child* child = spawnvp_win(program, args);
    if (!child) {
        disp_error(failureText.c_str());
        return false;
    }
    watchChild(child);
    host_.pumpMessages();
    host_.sleep(200);
    host_.pumpMessages();
    // The whole window is disabled here instead of single controls, and only after the pending
    // messages have been handled.
    host_.enableWindow(false);
    return true;
}

void MainDialogCore::OnModeChange(const std::string& chosenText) {
    // Any text other than "STORAGE" is taken as schedule mode.
    const int mode = chosenText == kStorageText ? kStorageMode : kScheduleMode;
    if (mode == s_.listMode)
        return;
    ListGrid& g = grid();
    if (mode == kStorageMode) {
        g.clearScrollable();
        s_.listMode = kStorageMode;
        ListStoragePatterns();
        SortListByDate();
    } else {
        const std::string oldName = s_.scheduleName;
        std::string chosen;
        if (host_.runScheduleChoice(chosen) == notice::kIdOk && !chosen.empty()) {
            g.clearScrollable();
            s_.scheduleName = chosen;
            s_.listMode = kScheduleMode;
            // The new name and mode are set before listing because ListSchedulePatterns reads the
            // name from s_. When the file is missing, both are put back and the mode control is
            // returned to storage.
            if (ListSchedulePatterns() == -2) {
                ShowBox("File Name not found", "Invalid Data Entry", notice::Icon::Warning);
                s_.listMode = kStorageMode;
                s_.scheduleName = oldName;
                host_.selectMode(kStorageText);
            } else {
                SortListByDate();
            }
        } else {
            s_.scheduleName = oldName;
            host_.selectMode(kStorageText);
        }
    }
    g.select(1, kColName);
    g.setRedraw(true);
    host_.focusGrid();
    // Decided from the mode that is in force at the end, so a cancelled or failed schedule choice
    // keeps the folder button visible.
    host_.showControl(kCmdFolderButton, s_.listMode == kStorageMode);
}

// Changes the schedule without touching listMode. The old rows are cleared by ListSchedulePatterns
// once the new file is open, and a missing file brings the old name back.
void MainDialogCore::GetSchedule() {
    const std::string oldName = s_.scheduleName;
    std::string chosen;
    if (host_.runScheduleChoice(chosen) == notice::kIdOk && !chosen.empty()) {
        s_.scheduleName = chosen;
        if (ListSchedulePatterns() == -2) {
            ShowBox("File Name not found", "Nesting Data Manager-File Get", notice::Icon::Warning);
            s_.scheduleName = oldName;
        } else {
            grid().setRedraw(false);
            SortListByDate();
            grid().setRedraw(true);
        }
    }
    host_.focusGrid();
}

void MainDialogCore::ChangeDirectory() {
    std::string folder;
    if (host_.folderPick(s_.storageFolder, folder) != 1)
        return;
    if (NstRegistryIsSystemDir(folder.c_str())) {
        ShowBox(FormatString(kIdsReservedFolder, folder), LoadString(kIdsCaption).c_str(),
                notice::Icon::Information);
        return;
    }
    // Picking the current folder again, in whatever case, keeps the list and its sort order.
    if (SameWithoutCase(folder, s_.storageFolder))
        return;
    s_.storageFolder = folder;
    ListGrid& g = grid();
    g.clearScrollable();
    g.select(1, kColNumber);
    s_.listedCount = 0;
    g.setRedraw(false);
    ListStoragePatterns();
    g.setRedraw(true);
    g.setRedraw(false);
    SortListByDate();
    g.setRedraw(true);
}

void MainDialogCore::Find() {
    // Uses the row noted when the menu opened. The separator stays on the folder, "C:\OUT\A1"
    // giving "C:\OUT\", because FindPatternRow joins folder and name directly.
    const std::string data = grid().rowData(s_.menuRow);
    std::size_t cut = data.find_last_of('\\');
    if (cut == std::string::npos)
        cut = data.find_last_of(':');
    const std::string folder = cut == std::string::npos ? data : data.substr(0, cut + 1);
    const int row = host_.runFindFile(folder);
    if (row > 0) {
        grid().select(row, kColName, row, kColTime);
        grid().setTopRow(row);
    }
}

void MainDialogCore::OnCommand(int id) {
    switch (id) {
    case kCmdExit:
        host_.endDialog(kExitCode);
        return;
    case kCmdReturn:
        host_.endDialog(kReturnCode);
        return;
    case kCmdGetSchedule:
        GetSchedule();
        return;
    case kCmdChangeDirectory:
    case kCmdFolderButton:
        ChangeDirectory();
        return;
    case kCmdFind:
        Find();
        return;
    case kCmdAbout:
        host_.showAbout();
        return;
    case kCmdRename:
        RenamePattern();
        return;
    case kCmdDelete:
        // One command id serves both modes: in storage mode it deletes patterns, in schedule mode
        // the schedule.
        if (s_.listMode == kStorageMode)
            DeleteStoragePatterns();
        else
            DeleteSchedule();
        return;
    case kCmdVersionUpdate:
        UpdateFileVersions();
        return;
    case kCmdSaveSchedule:
        SaveSchedule();
        return;
    case kCmdSetup:
        Setup();
        return;
    case kCmdGcodeList:
        GcodeList();
        return;
    case kCmdUsedTool:
        UsedTool();
        return;
    case kCmdPartsList:
        PartsList();
        return;
    case kCmdPartsStatus:
        PartsStatus();
        return;
    case kCmdMaterialUsage:
        MaterialUsage();
        return;
    case kCmdUpdateTurret:
        UpdateTurret();
        return;
    case kCmdToolHits:
    case kCmdPattern:
    case kCmdToolHitsAndPattern:
    case kCmdZrn:
        Draw(id);
        return;
    case kCmdViewUnloadingLayout:
        ViewUnloadingLayout();
        return;
    case kCmdPrintUnloadingLayout:
        PrintUnloadingLayout();
        return;
    case kCmdProductionSchedule:
        PrintProductionSchedule();
        return;
    case kCmdPrintGcode:
        PrintGcode();
        return;
    case kCmdPatternPlot:
        PrintPatternPlot();
        return;
    case kCmdPrintUsedTool:
        PrintUsedToolReport();
        return;
    case kCmdSimpleList:
        PrintSimpleList();
        return;
    case kCmdPrintNote:
        PrintNote();
        return;
    case kCmdEditUnloadingLayout:
        EditUnloadingLayout();
        return;
    case kCmdWriteNote:
        WriteNote();
        return;
    case kCmdDeleteNote:
        DeleteNote();
        return;
    case kCmdServerSave:
        ServerSave();
        return;
    case kCmdServerScheduleSave:
        ServerScheduleSave();
        return;
    default:
        // An id that has a menu text but no branch above is answered with a message; an id without
        // a text is ignored.
        if (!CommandText(id).empty())
            ShowBox(NotAvailableText(id), kCaption, notice::Icon::Information);
        return;
    }
}

void MainDialogCore::OnCloseRequest() {
    // A print-only run ends through OnTimer, so closing it by hand is refused with a beep, as it
    // is while the dialog is busy.
    if (Busy() || s_.printOnly) {
        host_.beep(700, 100);
        return;
    }
    OnCommand(kCmdExit);
}

bool MainDialogCore::OnBeforeMouseDown() {
    if (!Busy())
        return false;
    host_.beep(700, 100);
    return true;
}

void MainDialogCore::OnGridMouseDown(int button, int row, int col) {
    // Button 2 reduces the selection to the row under the pointer, which ContextMenuWanted then
    // finds selected. Button 1 on the header row sorts, except on the number column.
    if (button == 2) {
        if (row >= 1)
            grid().select(row, kColName);
    } else if (button == 1 && row == 0 && col >= 1 && col < kListColumns) {
        SortByColumn(col);
    }
}

void MainDialogCore::OnSelChange() {
    ListGrid& g = grid();
    // Takes the header and the blank rows after the last pattern out of the selection.
    // selectedRows returns a copy, so changing the selection does not disturb the loop.
    for (int r : g.selectedRows())
        if (r == 0 || r > s_.listedCount)
            g.setRowSelected(r, false);
}

bool MainDialogCore::ContextMenuWanted(int row) const {
    return row >= 1 && host_.grid().isRowSelected(row);
}

// Collects the conditions that need no pattern file. Those that do are asked through Files, when
// CommandEnabled calls for them.
EnableState MainDialogCore::enableState() const {
    EnableState e;
    e.busy = Busy();
    e.schedule = s_.listMode == kScheduleMode;
    e.listed = s_.listedCount > 0;
    e.rowSelected = !host_.grid().selectedRows().empty();
    e.drawKind = s_.drawKind;
    e.punchNesting = s_.punchNesting;
    e.serverKey = serverKeyPresent();
    return e;
}

bool MainDialogCore::CommandEnabledNow(int id) {
    Files files(*this);
    return CommandEnabled(id, enableState(), files);
}

void MainDialogCore::OnInitMenuPopup(MenuView& menu) {
    // Noted before any early return, because Find works on this row later.
    s_.menuRow = grid().row();
    // The menu is known by its first command (a sub-menu entry has none).
    const int first = menu.count() > 0 ? menu.id(0) : 0;
    // If the row cannot be classified, the entries keep their present state. The call comes before
    // enableState, which copies s_.drawKind.
    if (first == kCmdToolHits && ClassifyDrawKind(s_.menuRow, false) != 1)
        return;
    // With 5 patterns listed and row 9 current, the message appears and no entry is changed. An
    // empty list skips this check and goes on to the enabling rules.
    if (first == kCmdSetup && s_.listedCount > 0 && s_.listedCount < s_.menuRow) {
        ShowBox("Please Select a NC pattern for information", kCaption, notice::Icon::None);
        return;
    }
    const EnableState state = enableState();
    Files files(*this);
    for (int i = 0; i < menu.count(); ++i) {
        // A sub-menu entry has no id of its own, so its first command decides for it. Entries that
        // still give 0 are left alone.
        const int id = menu.id(i) ? menu.id(i) : menu.firstIdOf(i);
        if (id != 0)
            menu.enable(i, CommandEnabled(id, state, files));
    }
}

// ---- the small dialogs' logic ----

std::vector<std::string> ListScheduleNames() {
    std::string pattern;
    // The schedule path of "*.LIN" serves as the search pattern. The extension is cut from each
    // hit, so "job7.lin" is returned as "JOB7".
    NsMakeSchedulePath("*.LIN", pattern);
    std::vector<std::string> names;
    for (const winpath::Entry& e : winpath::list(pattern))
        if (!e.folder && e.name.size() >= 4)
            names.push_back(Upper(e.name.substr(0, e.name.size() - 4)));
    return names;
}

int FindPatternRow(const ListGrid& grid, const std::string& folder, const std::string& typed) {
    const std::string name = Trimmed(typed);
    if (name.empty()) {
        ShowBox("Blank File Name! Please try again", "Search failure", notice::Icon::Warning);
        return 0;
    }
    // Row data has no extension, so the name must be typed without one: "C:\OUT\" and "a1" match
    // "C:\OUT\A1" in any case. A result of 0 means not found, which is unambiguous because the
    // header row is not searched.
    const std::string wanted = folder + name;
    for (int r = 1; r < grid.rows(); ++r)
        if (!grid.rowData(r).empty() && SameWithoutCase(grid.rowData(r), wanted))
            return r;
    ShowBox(name + " not found, Please try again ", "Search failure", notice::Icon::Warning);
    return 0;
}

} // namespace nstplan
