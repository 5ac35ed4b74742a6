// The last-hit program's application object: start-up, profile, Open, the opening sequence, the
// angle choice, Rotation and the edit round trip.
#include "lastpunch/app/prapp.h"

#include "datalib/nsdata.h"
#include "datalib/nsspawn.h"
#include "lastpunch/doc/anglefiles.h"
#include "lastpunch/doc/prhost.h"
#include "lastpunch/doc/prmessages.h"
#include "lastpunch/doc/recentfiles.h"
#include "lastpunch/model/processstate.h"
#include "lastpunch/model/suctioncup.h"
#include "ncshape/ncshapefiles.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Set by the constructor and cleared by the destructor, so it is null outside the application
// object's lifetime.
CPartReleaseApp* gPartReleaseApp = nullptr;

constexpr const char* kDirectories = "Directories";
constexpr const char* kOptions = "Options";
constexpr std::size_t kArgTextMax = 255; // characters of an argText entry
constexpr std::size_t kCommandScanEnd = 256;

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// plain char can hold for non-ASCII letters.
std::string upperText(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The frame rectangle's 16 bytes (four little-endian 32-bit ints) as 32 hex digits.
std::string rectToHex(const int rect[4]) {
    // Bytes go out lowest first: 800 is 0x320 and becomes "20030000", and -1 becomes "FFFFFFFF".
    // The unsigned copy keeps the shifts of negative coordinates well defined.
    std::string hex;
    char digits[3];
    for (int i = 0; i < 4; ++i) {
        const auto v = static_cast<std::uint32_t>(rect[i]);
        for (int b = 0; b < 4; ++b) {
            std::snprintf(digits, sizeof digits, "%02X", (v >> (8 * b)) & 0xFF);
            hex += digits;
        }
    }
    return hex;
}

// The reverse of rectToHex. The result is copied to rect only after all 32 digits have proved
// valid, so on failure the caller's rectangle keeps its values.
bool hexToRect(const std::string& hex, int rect[4]) {
    if (hex.size() != 32)
        return false;
    std::uint32_t v[4] = {};
    for (int i = 0; i < 16; ++i) {
        unsigned byte = 0;
        // sscanf alone is too lenient: it skips blanks, accepts a sign and stops early, so " 6",
        // "+6" or "6G" would pass as 6. The two digit tests refuse them.
        if (std::sscanf(hex.c_str() + 2 * i, "%2x", &byte) != 1 ||
            !std::isxdigit(static_cast<unsigned char>(hex[2 * i])) ||
            !std::isxdigit(static_cast<unsigned char>(hex[2 * i + 1])))
            return false;
        // i / 4 selects the number and i % 4 the byte in it: byte 5 goes into v[1], shifted by 8.
        // "20030000" thus gives 0x20 + 0x300 = 800.
        v[i / 4] |= static_cast<std::uint32_t>(byte) << (8 * (i % 4));
    }
    for (int i = 0; i < 4; ++i)
        rect[i] = static_cast<int>(v[i]);
    return true;
}

// The colon counts as a separator too, so "C:A.GCD" gives "A.GCD" just as "C:\PRG\A.GCD" does. A
// path ending in a separator gives an empty name.
std::string fileNameOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string withoutExtension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t name = path.find_last_of("\\/:");
    // A dot before the last separator belongs to a folder: "C:\V1.2\PART" stays whole, while
    // "C:\V1.2\PART.GCD" loses ".GCD".
    if (dot == std::string::npos || (name != std::string::npos && dot < name))
        return path;
    return path.substr(0, dot);
}

bool fileBytes(const std::string& path, std::string& bytes) {
    return textfile::readAll(path, bytes);
}

} // namespace

// ---- command line -----------------------------------------------------------------------------

std::string RawCommandLine(const std::vector<std::string>& args) {
    // Rebuilds one line from the separated arguments, restoring quotes only around those with a
    // space: 5 and C:\MY DIR\A.KZP become 5 "C:\MY DIR\A.KZP". ParseCommandLine depends on these
    // quotes to split the line again.
    std::string raw;
    for (const std::string& a : args) {
        if (!raw.empty())
            raw += ' ';
        if (a.find(' ') != std::string::npos)
            raw += '"' + a + '"';
        else
            raw += a;
    }
    return raw;
}

// Splits the line into the process state. The device type and the whole line are stored before the
// checks, so they are set even when the line is refused.
bool ParseCommandLine(const std::string& raw) {
    ProcessState& st = CurrentProcessState();
    // atoi reads the leading number: "7 A.KZP" gives 7, while an empty line or a leading word
    // gives 0. Type 0 makes OpenDocumentFile load programs without any angle handling.
    st.deviceType = std::atoi(raw.c_str());
    st.argText[0] = raw.substr(0, kArgTextMax);
    for (int i = 1; i < 5; ++i)
        st.argText[i].clear();
    auto refuse = [&raw] {
        PrMessage(PrFormat("Parameter Error !!\nMore than 2 arg.  or Over 256 char.  or \" is not "
                           "mach\n%s",
                           raw));
        return false;
    };
    // A line that does not fit the line's entry is refused rather than cut: a cut line could name
    // another parameter file.
    if (raw.size() > kArgTextMax)
        return refuse();
    // Entry 0 holds the whole line, so arguments start at 1 and the final count includes it: "5
    // A.KZP" ends with argCount 3, an empty line with 1. A third argument meets n == 3 and is
    // refused.
    int n = 1;
    std::size_t pos = 0;
    while (pos < raw.size() && pos < kCommandScanEnd) {
        std::string arg;
        // A quote has this meaning only at the start of an argument; inside an unquoted one it is
        // kept as an ordinary character. The stored text loses its quotes.
        if (raw[pos] == '"') {
            const std::size_t close = raw.find('"', pos + 1);
            if (close == std::string::npos || close >= kCommandScanEnd)
                return refuse();
            arg = raw.substr(pos + 1, close - pos - 1);
            pos = close + 1;
        } else {
            std::size_t end = raw.find(' ', pos);
            if (end == std::string::npos)
                end = raw.size();
            if (end >= kCommandScanEnd)
                return refuse();
            arg = raw.substr(pos, end - pos);
            pos = end;
        }
        if (n > 2)
            return refuse();
        st.argText[n++] = arg;
        while (pos < raw.size() && raw[pos] == ' ')
            ++pos;
    }
    st.argCount = n;
    return true;
}

// Fills four forms of the same extension, which have to agree. The defaults are set first and
// replaced together, so a missing or unusable setting leaves a consistent .NC set.
void GetNcFileExtension() {
    ProcessState& st = CurrentProcessState();
    st.ncExt = ".NC";
    st.ncPattern = "*.NC";
    st.ncPatternDir = "\\*.NC";
    st.ncExtBare = "NC";
    const std::string value =
        nstsettings::getProfileString("Nesting", "Configuration", "NC file extension", "");
    // Requires a leading dot and at most four characters in all: ".CNC" is taken and gives "*.CNC"
    // and "CNC", whereas "CNC" or ".TAPE" leaves the defaults.
    if (value.size() >= 1 && value.size() <= 4 && value[0] == '.') {
        st.ncExt = value;
        st.ncPattern = "*" + value;
        st.ncPatternDir = "\\*" + value;
        st.ncExtBare = value.substr(1);
    }
}

// Text that begins with a quote is taken as already quoted, so quoting twice does no harm. Empty
// text stays empty instead of becoming a pair of quotes.
std::string QuoteArgument(const std::string& text) {
    if (text.empty() || text[0] == '"')
        return text;
    return '"' + text + '"';
}

// ---- the application --------------------------------------------------------------------------

CPartReleaseApp* CurrentPartReleaseApp() {
    return gPartReleaseApp;
}

// The document is created in the initialiser list, before it is made the current one, and the
// application owns it for its whole life.
CPartReleaseApp::CPartReleaseApp() : doc_(std::make_unique<CPartReleaseDoc>()) {
    gPartReleaseApp = this;
    SetCurrentDocument(doc_.get());
    doc_->addRecent = AddToRecentFileList;
}

// Clears the global pointers only if they still refer to this object and its document. It runs
// before doc_ is destroyed, so the current document does not point at freed memory.
CPartReleaseApp::~CPartReleaseApp() {
    if (CurrentDocument() == doc_.get())
        SetCurrentDocument(nullptr);
    if (gPartReleaseApp == this)
        gPartReleaseApp = nullptr;
}

// Loads what ExitInstance stored at the last regular end. Missing entries give an empty folder, a
// normal window, a zero rectangle and list mode 0.
void CPartReleaseApp::ReadProfile(const ScreenRect& screen) {
    ProcessState& st = CurrentProcessState();
    m_strCurDir = nstsettings::getProfileString(kPartReleaseAppName, kDirectories, "CurDir", "");
    m_bMaximized = nstsettings::getProfileInt(kPartReleaseAppName, kOptions, "Maximized", 0);
    int rect[4] = {0, 0, 0, 0};
    if (hexToRect(nstsettings::getProfileString(kPartReleaseAppName, kOptions, "FrameRect", ""),
                  rect)) {
        // Measures how much of the stored frame overlaps the screen. On a screen 1920 wide, a
        // frame from 1915 to 2700 overlaps by 1920 - 1915 = 5, below 10, so it is zeroed.
        // ShowFirst takes a zero rectangle as no stored position and applies a stricter test of
        // its own.
        const int w = std::min(rect[2], screen.right) - std::max(rect[0], screen.left);
        const int h = std::min(rect[3], screen.bottom) - std::max(rect[1], screen.top);
        if (w < 10 || h < 10)
            std::fill(rect, rect + 4, 0);
    }
    std::copy(rect, rect + 4, m_rectFrame);
    const std::string mode =
        nstsettings::getProfileString(kPartReleaseAppName, kDirectories, "FileExtensionMode", "0");
    // The mode decides which file kind the Open filter offers first: 0 for GCD, 1 for NC. Larger
    // stored values fall back to 0.
    st.fileListMode = std::atoi(mode.c_str());
    if (st.fileListMode > 1)
        st.fileListMode = 0;
}

// False ends the start before any window exists. main then leaves without calling ExitInstance, so
// a refused start does not write the profile.
bool CPartReleaseApp::InitInstance(const std::vector<std::string>& args,
                                   const std::string& modulePath, const ScreenRect& screen) {
    ReadProfile(screen);
    CurrentRecentFiles().ReadList();
    if (!ParseCommandLine(RawCommandLine(args)))
        return false;
    std::string folder;
    const std::size_t slash = modulePath.rfind('\\');
    // Without a backslash there is no folder to cut out, so the start reports it and goes on with
    // the path itself as the folder.
    if (slash == std::string::npos) {
        PrMessage("Internal Error\nExecBasePath");
        folder = modulePath + "\\";
    } else {
        folder = upperText(modulePath.substr(0, slash + 1));
    }
    winpath::setCurrentFolder(folder);
    if (GetMestingMode() != 1) {
        PrMessage("You must run with Punch mode!! ");
        return false;
    }
    return true;
}

// Uses the same sections and keys as ReadProfile, so a change to one has to be made in the other.
// The frame must have closed before, since its onClose fills the placement fields.
int CPartReleaseApp::ExitInstance() {
    const ProcessState& st = CurrentProcessState();
    nstsettings::writeProfileInt(kPartReleaseAppName, kOptions, "Maximized", m_bMaximized);
    nstsettings::writeProfileString(kPartReleaseAppName, kOptions, "FrameRect",
                                    rectToHex(m_rectFrame));
    nstsettings::writeProfileString(kPartReleaseAppName, kDirectories, "CurDir", m_strCurDir);
    nstsettings::writeProfileString(kPartReleaseAppName, kDirectories, "FileExtensionMode",
                                    std::to_string(st.fileListMode));
    CurrentRecentFiles().WriteList();
    return 0;
}

// ---- Open -------------------------------------------------------------------------------------

bool CPartReleaseApp::PromptGcdSaveName(std::string& name, unsigned flags, bool openDialog) {
    PartReleaseHost* host = CurrentHost();
    FilePrompt prompt;
    prompt.open = false;
    prompt.title = "Save GCD/GMT file";
    prompt.filter = "Gcode file(*.gcd)|*.gcd||";
    prompt.defaultExt = "gcd";
    prompt.initialName = name;
    prompt.flags = flags;
    // Without openDialog no folder is set, and the initial name alone, which may carry a full
    // path, tells where to start.
    if (openDialog)
        prompt.initialFolder = m_strCurDir;
    return host != nullptr && host->PromptFile(prompt, name);
}

// Serves two purposes. With a title other than Open it is a plain save prompt; with the Open title
// it also converts a chosen NC file, and the name it returns is that of the new GCD file. On false
// the Open branch leaves the name untouched.
bool CPartReleaseApp::PromptProgramFileName(std::string& name, int titleId, unsigned flags,
                                            bool openDialog) {
    ProcessState& st = CurrentProcessState();
    PartReleaseHost* host = CurrentHost();
    if (host == nullptr)
        return false;
    if (titleId != kOpenTitleId) {
        FilePrompt prompt;
        prompt.open = false;
        prompt.title = "Save As";
        prompt.filter = "Gcode file(*.gcd)|*.gcd||";
        prompt.initialName = name;
        prompt.flags = flags;
        if (openDialog)
            prompt.initialFolder = m_strCurDir;
        return host->PromptFile(prompt, name);
    }
    // Read again at each Open, so a changed extension setting takes effect without a restart.
    GetNcFileExtension();
    char filter[256];
    if (st.fileListMode == 0)
        std::snprintf(filter, sizeof filter, "Gcode files (*.%s)|*.%s|NC files (%s)|%s||", "GCD",
                      "GCD", st.ncPattern.c_str(), st.ncPattern.c_str());
    else
        std::snprintf(filter, sizeof filter, "NC files (%s)|%s|Gcode files (*.%s)|*.%s||",
                      st.ncPattern.c_str(), st.ncPattern.c_str(), "GCD", "GCD");
    FilePrompt prompt;
    prompt.open = true;
    prompt.title = "Select";
    prompt.filter = filter;
    prompt.defaultExt = st.ncExtBare;
    prompt.flags = 0x100C;
    prompt.initialFolder = m_strCurDir;
    std::string chosen;
    if (!host->PromptFile(prompt, chosen) || !winpath::exists(chosen))
        return false;
    const std::string file = fileNameOf(chosen);
    // Searched in the file name alone, so a dot in a folder name is not mistaken for an extension.
    const std::size_t dot = file.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : file.substr(dot + 1);
    if (dot != std::string::npos && strcasecmp(ext.c_str(), "GCD") == 0) {
        st.fileListMode = 0;
        name = chosen;
        return true;
    }
    // Another extension is refused without a message. A name with no extension at all passes and
    // is treated as an NC file.
    if (dot != std::string::npos && strcasecmp(ext.c_str(), st.ncExtBare.c_str()) != 0)
        return false;
    if (PrAsk("NC file needs to be transferred to GCD/GMT file before you can assign Last "
              "Hit.\nDo you want to create GCD/GMT file?\nPress Yes to continue and select the "
              "path for the GCD/GMT file, otherwise press No. ",
              notice::Buttons::YesNo) != notice::kIdYes)
        return false;
    // The NC path is the proposal for the save prompt, so the converted program lands beside its
    // source unless the operator chooses otherwise.
    std::string target = chosen;
    if (!PromptGcdSaveName(target, 0x806, false))
        return false;
    // The extension comes off because three sibling files are derived from the base: C:\P\A.gcd
    // leads to A.GCD, A.GMT and A.GSP in C:\P.
    if (target.size() >= 4 && strcasecmp(target.c_str() + target.size() - 4, ".gcd") == 0)
        target.resize(target.size() - 4);
    if (NC_2_GCDGMT_Conversion(chosen.c_str(), (target + ".GCD").c_str(), (target + ".GMT").c_str(),
                               (target + ".GSP").c_str(), 0) != 1)
        return false;
    // Remembered only after a successful conversion, so the next Open lists NC files first;
    // ExitInstance carries the choice over to the next start.
    st.fileListMode = 1;
    name = target + ".GCD";
    return true;
}

void CPartReleaseApp::OnFileOpen() {
    std::string name;
    if (!PromptProgramFileName(name, kOpenTitleId, 0x1004, true))
        return;
    if (OpenDocumentFile(name) == nullptr) {
        // A null result covers all the ways an opening can stop, from a declined question to a
        // failed load. The flags for the placed arm and cups and for the part problem are reset
        // for all of them.
        ProcessState& st = CurrentProcessState();
        CurrentSuctionCupState().type7Placed = false;
        st.partProblem = false;
        st.armPlaced = false;
    }
}

// ---- the opening sequence ---------------------------------------------------------------------

bool CPartReleaseApp::LoadDocument(const std::string& path) {
    return doc_->OpenDocument(path, AddToRecentFileList);
}

void CPartReleaseApp::SetCurDirFrom(const std::string& path) {
    // The separator is kept: "C:\PRG\A.GCD" gives "C:\PRG\" and "C:A.GCD" gives "C:". A bare name
    // gives an empty folder.
    const std::size_t cut = path.find_last_of("\\:");
    m_strCurDir = cut == std::string::npos ? "" : path.substr(0, cut + 1);
}

// The frame is hidden for as long as the simulator runs, then shown and activated again. Without a
// host the simulator is still started, just with no window to manage.
void CPartReleaseApp::EditInNcReplay(const std::string& base, bool refresh) {
    PartReleaseHost* host = CurrentHost();
    if (host) {
        if (refresh)
            host->RefreshMainWindow();
        host->HideMainWindow();
    }
    // The simulator lies in the program folder, the current folder since start-up; the round trip
    // waits for it and does not look at its exit code.
    spawnlp_hide(0, "NcReplay", "NcReplay", QuoteArgument(base).c_str(), nullptr);
    if (host) {
        host->ShowMainWindow();
        host->ActivateMainWindow();
    }
}

namespace {

// The tab question and the edit round trip of a program that is not cut free. False: not opened.
// Where nobody answers in person, a round trip that left the program as it was ends the loop:
// asking again would give the same scripted answer for ever.
class TabRoundTrip {
  public:
    // The first round always goes to the simulator after a Yes, because unchanged_ starts false.
    // If that leaves the file identical and nobody answers in person, the next Yes ends the loop;
    // a person may try as often as they like.
    bool askAndEdit(CPartReleaseApp& app, const std::string& shown, const std::string& edited,
                    bool refresh) {
        const int answer =
            PrAsk(PrFormat("Found tab in part!\n%s \nDo you want to edit this part? ", shown),
                  notice::Buttons::YesNo);
        if (answer != notice::kIdYes)
            return false;
        PartReleaseHost* host = CurrentHost();
        if (unchanged_ && host != nullptr && !host->PersonAnswers())
            return false;
        std::string before, after;
        // A file that could not be read beforehand does not count as unchanged, since there is
        // nothing to compare with.
        const bool had = fileBytes(edited, before);
        app.EditInNcReplay(withoutExtension(edited), refresh);
        unchanged_ = had && fileBytes(edited, after) && before == after;
        return true;
    }

  private:
    bool unchanged_ = false;
};

} // namespace

// Loads the work file of one angle, repeating after each edit until it loads, the operator
// declines or the failure is not a tab. The folder and title follow the program the operator
// opened, not the work file.
CPartReleaseDoc* CPartReleaseApp::AngleLoop(const std::string& work) {
    ProcessState& st = CurrentProcessState();
    // Lives outside the loop because it remembers between rounds whether the last edit changed
    // anything.
    TabRoundTrip tab;
    for (;;) {
        // Cleared before each load; a value left from the round before would turn any other
        // failure into the tab question.
        st.foundTab = 0;
        if (LoadDocument(work)) {
            SetCurDirFrom(st.programPath);
            UpdateAppTitle();
            CleanRecentFileList();
            return doc_.get();
        }
        if (st.foundTab == 0 || !tab.askAndEdit(*this, work, work, false))
            return nullptr;
    }
}

// Opens a program with no rotation: the angle state is cleared first, so OnPartsRotation does
// nothing afterwards. The program path is recorded only once the load has succeeded.
CPartReleaseDoc* CPartReleaseApp::PlainLoop(const std::string& path) {
    ProcessState& st = CurrentProcessState();
    st.angleMode = false;
    st.angleIndex = 0;
    for (bool& b : st.angleHasBlock)
        b = false;
    st.angleDataSaved = false;
    TabRoundTrip tab;
    for (;;) {
        st.foundTab = 0;
        if (LoadDocument(path)) {
            SetCurDirFrom(path);
            st.programPath = path;
            return doc_.get();
        }
        if (st.foundTab == 0 || !tab.askAndEdit(*this, path, path, true))
            return nullptr;
    }
}

// Sorts a program by its content. One with angle sections is split and continues in AngleLoop, one
// with a release block goes to PlainLoop, and one with just a last-hit mark is refused. Anything
// else is measured and gets new angle files. Device type 0 skips all of this.
CPartReleaseDoc* CPartReleaseApp::OpenDocumentFile(const std::string& path) {
    ProcessState& st = CurrentProcessState();
    if (st.deviceType == 0)
        return PlainLoop(path);
    // Both tests are needed: OnPartsRotation clears the modified flag when it changes angles and
    // records saved changes in angleDataSaved instead. Nothing is asked while no program is open.
    if (!st.programPath.empty() && (doc_->IsModified() || st.angleDataSaved) &&
        PrAsk("Clear All Data ? ", notice::Buttons::OkCancel) == notice::kIdCancel)
        return nullptr;
    // From here on the previous document is gone, even if one of the checks below refuses the new
    // file.
    doc_->ClearForOpen();
    if (!winpath::exists(path)) {
        PrMessage(
            PrFormat("This file does not exist. \n%s \nSorry, you cannot continue... ", path));
        return nullptr;
    }
    const bool readOnly = winpath::isReadOnly(path);
    if (readOnly)
        PrMessage(PrFormat("Warning: \nThis file does not have write permission. \n%s ", path));
    {
        // A read-only program is refused even where the user could still write it (the
        // superuser): the program's save would replace it.
        FILE* f = readOnly ? nullptr : textfile::open(path, "r+");
        if (f == nullptr)
            return nullptr;
        std::fseek(f, 0, SEEK_END);
        // ftell returns -1 on failure, so the test below catches an unreadable size as well as an
        // empty file.
        const long size = std::ftell(f);
        std::fclose(f);
        if (size <= 0) {
            PrMessage(PrFormat("0 file size detected. \n%s \nsorry, you cannot open this file... ",
                               path));
            return nullptr;
        }
    }
    if (ReadKzAngleSections(path)) {
        if (!SplitAngleSections(path)) {
            PrMessage(PrFormat("File Split error \n%s ", path));
            return nullptr;
        }
        // From here programPath names the operator's file, while the document is loaded from an
        // angle's work file. Saving, the title and the current folder depend on that difference.
        st.angleMode = true;
        st.angleDataSaved = false;
        st.programPath = path;
        AddToRecentFileList(path);
        std::string work;
        if (ChooseAngle(work, 1) == 0)
            return nullptr;
        return AngleLoop(work);
    }
    // The release block is looked for first because it exempts a program from the mark test: a
    // program with the block may carry a last-hit mark, one without it may not.
    const bool processed = HasKzReleaseBlock2(path);
    if (!processed && HasLastMark(path)) {
        PrMessage("Invalid part - Last hit for QVT unloader is detected in the program. ");
        return nullptr;
    }
    if (processed) {
        st.openedProcessed = true;
        return PlainLoop(path);
    }

    if (doc_->LoadHitGeometry(path) == -1)
        return nullptr;
    const BoundingBox* box = doc_->GetGeoList().GetBoundingBox();
    Point lo = box->GetMin(), hi = box->GetMax();
    // Metric corners are scaled by ten, as in the coordinate pane, plus a tiny offset: 12.5
    // becomes 125.000001. Other units are taken over unchanged.
    if (CurrentApp().m_bMetric == 1) {
        lo.Set(lo.GetX() * 10 + 0.000001, lo.GetY() * 10 + 0.000001);
        hi.Set(hi.GetX() * 10 + 0.000001, hi.GetY() * 10 + 0.000001);
    }
    st.programMin = lo;
    st.programMax = hi;
    TabRoundTrip tab;
    for (;;) {
        // Repeated in each round because an edit in the simulator changes the original program,
        // which makes the earlier work files stale. The operator therefore chooses the angle again
        // too.
        if (!CreateAngleFiles(path))
            return nullptr;
        st.angleDataSaved = false;
        st.programPath = path;
        AddToRecentFileList(path);
        std::string work;
        if (ChooseAngle(work, 1) == 0)
            return nullptr;
        st.angleMode = true;
        for (bool& b : st.angleHasBlock)
            b = false;
        st.openedProcessed = false;
        st.foundTab = 0;
        if (LoadDocument(work)) {
            SetCurDirFrom(st.programPath);
            UpdateAppTitle();
            CleanRecentFileList();
            return doc_.get();
        }
        if (st.foundTab == 0 || !tab.askAndEdit(*this, st.programPath, path, true))
            return nullptr;
    }
}

// Returns the angle number 1 to 4, or 0 when nothing was chosen. On 0 neither the stored index nor
// workPath changes; otherwise both are set at once, so a caller that may still back out has to
// keep the old index itself.
int CPartReleaseApp::ChooseAngle(std::string& workPath, int mode) {
    ProcessState& st = CurrentProcessState();
    RescanAngleBlocks();
    int index = 1;
    // Device type 7 has no choice of angle and always works with index 1, without a dialog.
    if (st.deviceType != 7) {
        PartReleaseHost* host = CurrentHost();
        index = host ? host->ChooseAngleDialog(st.angleIndex, st.angleHasBlock, mode) : 0;
        if (index == 0)
            return 0;
        if (index < 1 || index > 4) {
            PrMessage("Internal Error # OnFileRotation ");
            return 0;
        }
    }
    st.angleIndex = index;
    AngleWorkFileName(index, workPath);
    return index;
}

void CPartReleaseApp::OnPartsRotation() {
    ProcessState& st = CurrentProcessState();
    if (!st.angleMode)
        return;
    // Kept because ChooseAngle overwrites the stored index, and each way out below that does not
    // change the angle has to put it back.
    const int old = st.angleIndex;
    std::string work;
    const int chosen = ChooseAngle(work, 0);
    // Choosing the angle already loaded ends here, so the document is not reloaded and its unsaved
    // changes survive.
    if (chosen == 0 || chosen == old) {
        st.angleIndex = old;
        return;
    }
    if (doc_->IsModified()) {
        const int answer = PrAsk("Save change to this angle data?", notice::Buttons::YesNoCancel);
        if (answer == notice::kIdCancel) {
            st.angleIndex = old;
            return;
        }
        // Cleared for Yes and No alike: No drops the changes, and Yes saves them on the next
        // lines.
        doc_->SetModifiedFlag(false);
        if (answer == notice::kIdYes) {
            doc_->DoSave("", false);
            // Keeps the knowledge that there is angle data to lose, so the next Open asks before
            // clearing it.
            st.angleDataSaved = true;
        }
    }
    st.angleIndex = chosen;
    st.foundTab = 9;
    // The work file is loaded as it is: the opening sequence would clear the angle mode it
    // belongs to.
    if (!LoadDocument(work))
        st.angleIndex = old;
    // Loading passes the work file to the recent list, and it is taken out again here so that the
    // menu offers the operator's own programs.
    CleanRecentFileList();
    UpdateAppTitle();
}

bool CPartReleaseApp::CleanRecentFileList() {
    RecentFileList& list = CurrentRecentFiles();
    list.WriteList();
    list.ReadList();
    // Removing an entry shifts those after it, so the inner loop stops at the first hit and the
    // search starts over. Two passes remove at most two work files per call.
    for (int pass = 0; pass < 2; ++pass) {
        const auto& entries = list.GetEntries();
        for (int i = 0; i < list.GetSize(); ++i) {
            const std::string& e = entries[static_cast<std::size_t>(i)];
            // The text is matched exactly, lower-case extension included: A_90.gcd leaves the
            // list, A_90.GCD stays.
            if (e.find("_0.gcd") != std::string::npos || e.find("_90.gcd") != std::string::npos ||
                e.find("_180.gcd") != std::string::npos ||
                e.find("_270.gcd") != std::string::npos) {
                list.Remove(i);
                break;
            }
        }
    }
    return true;
}
