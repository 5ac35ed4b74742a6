// The run control's file-name check, program folder, program start, part remover section tests,
// shared flags and the copy of the current machine kept around the multi-tool step.
#include "workbench/chain/runservices.h"

#include "datalib/nsdata.h"
#include "datalib/nsmachine.h"
#include "datalib/nssource.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/process/process.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>

namespace {

void message(const std::string& text) {
    notice::messageBox(text, "", notice::Buttons::Ok, notice::Icon::Warning);
}

// Only a to z change, so the result does not depend on the locale, and the bytes of other
// characters pass through as they are.
char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = upperAscii(c);
    return out;
}

// The whole text is compared after upper-casing: "lpt3" becomes "LPT3" and is reserved, while
// "COM0" (digit below 1) and "COM10" (five characters) are not.
bool isReservedDeviceName(std::string_view name) {
    const std::string u = upper(name);
    if (u == "CON" || u == "PRN")
        return true;
    return u.size() == 4 && (u.compare(0, 3, "COM") == 0 || u.compare(0, 3, "LPT") == 0) &&
           u[3] >= '1' && u[3] <= '9';
}

// The 90-degree marker has a name of its own because scanKzHits stops at it. The table below takes
// the same constant, so the scan and the split cannot come to disagree about its text.
constexpr const char* kKzHitMark = "(KZ_PARTRELEASE_";
constexpr const char* kAngle90Mark = "(---[angle 90]---)";
constexpr const char* kAngleMarks[4] = {"(---[angle 0]---)", kAngle90Mark, "(---[angle 180]---)",
                                        "(---[angle 270]---)"};

// The section (0-3 for 0, 90, 180, 270 degrees) whose marker the line holds, or -1.
int kzSectionOf(const std::string& line) {
    // The index found is used further on as a number: SplitKzAngleSections takes it as the index
    // of the output file, where section k stands for 90 * k degrees. On a line holding two markers
    // the one with the smaller angle wins.
    for (int k = 0; k < 4; ++k)
        if (line.find(kAngleMarks[k]) != std::string::npos)
            return k;
    return -1;
}

// Scans the program; `stopAtAngle90` ends the scan at the first rotated section.
bool scanKzHits(std::string_view programPath, bool stopAtAngle90) {
    FILE* f = textfile::open(programPath, "r");
    if (!f) {
        message("File Open Error (Read) : \n" + std::string(programPath) + " ");
        return false;
    }
    std::string line;
    bool found = false;
    while (textfile::readLineWithoutLf(f, line)) {
        // The stop is tested before the hit, so a line holding both the 90-degree marker and the
        // release mark does not count for the unrotated section.
        if (stopAtAngle90 && line.find(kAngle90Mark) != std::string::npos)
            break;
        if (line.find(kKzHitMark) != std::string::npos) {
            found = true;
            break;
        }
    }
    std::fclose(f);
    return found;
}

// The flags stand in one struct so that ResetRunServices can clear them with a single assignment,
// and a flag added here is cleared with the rest.
struct Flags {
    bool drawingWindowOpen = false;
    bool layoutEdited = false;
    bool kzLayoutExists = false;
    bool batchNesting = false;
    DxfAnalyzerState dxfAnalyzer;
    ViewerRequestRecord viewerRequest;
};

Flags& flags() {
    static Flags instance;
    return instance;
}

// The state of the current machine before the multi-tool step. The arrays and records are filled
// by memcpy, so the types must stay trivially copyable; `kept` tells a real copy from the zeroed
// start state.
struct KeptMachine {
    bool kept = false;
    NsNstPrHead head{};
    _machine machine{};
    _tools tools[kNsToolTableSize]{};
    NsOffsetData offsets{};
};

KeptMachine& kept() {
    static KeptMachine instance;
    return instance;
}

// A null a3 selects the call with two arguments. The argument list of the start ends at the first
// null pointer, so a null a1 or a2 is passed as "" instead; otherwise it would cut off the
// arguments after it. A name "viewer" is started as "VIEWER.EXE".
int spawnWith(std::string_view name, const char* a1, const char* a2, const char* a3) {
    const std::string program = upper(name) + ".EXE";
    if (!ChdirFmsBin())
        return -1;
    const int code = a3 ? spawnlp_hide(0, program.c_str(), program.c_str(), a1 ? a1 : "",
                                       a2 ? a2 : "", a3, static_cast<const char*>(nullptr))
                        : spawnlp_hide(0, program.c_str(), program.c_str(), a1 ? a1 : "",
                                       a2 ? a2 : "", static_cast<const char*>(nullptr));
    // Only -1 is taken as a failed start and reported here. Another exit code goes back without a
    // message, for the caller to judge.
    if (code == -1)
        message("Error Execute (spawnlp)\n" + program);
    return code;
}

} // namespace

// The characters are checked before the form of the name, so "a?." gets the message about the
// illegal character. In the second check the test for an empty text must stay first, because
// front() and back() are undefined on an empty view.
int IsValidFileName(std::string_view text) {
    for (char c : text) {
        // strchr also finds the terminating null of its search string, so a null character in the
        // text would count as illegal without the second condition.
        if (std::strchr("\\/:*\"<|,>?", c) != nullptr && c != '\0') {
            message("Error:\nContains illegal character !");
            return 0;
        }
    }
    // An empty name can name no file either.
    if (text.empty() || text.front() == ' ' || text.front() == '.' || text.back() == ' ' ||
        text.back() == '.' || isReservedDeviceName(text)) {
        message("Error:\nThe filename you specified is invalid !");
        return 0;
    }
    return 1;
}

int CheckFileName(std::string_view text) {
    return IsValidFileName(text);
}

// The library's folder text goes first and the FMS_BIN setting is asked only when that is empty. A
// missing setting becomes "", so one test covers both.
int ChdirFmsBin() {
    std::string folder = NsFolderText(NsFolder::FMS_BIN);
    if (folder.empty())
        folder = NstRegi_getenv("FMS_BIN").value_or("");
    // Without an installation's folder set (a test's host) there is nothing to enter.
    if (folder.empty())
        return 1;
    // Programs are started from the current folder: when the program folder cannot be entered,
    // the step must stop, or a program of whatever folder is current (the input folder) would run.
    if (!winpath::setCurrentFolder(folder)) {
        message(folder + ": " + std::strerror(errno));
        return 0;
    }
    return 1;
}

int SpawnProgram2(std::string_view name, const char* arg1, const char* arg2) {
    return spawnWith(name, arg1, arg2, nullptr);
}

// A null arg3 is turned into "" here because spawnWith reads null as "two arguments", and the
// program would get one argument fewer than it expects.
int SpawnProgram3(std::string_view name, const char* arg1, const char* arg2, const char* arg3) {
    return spawnWith(name, arg1, arg2, arg3 ? arg3 : "");
}

bool HasKzReleaseLine(std::string_view programPath) {
    return scanKzHits(programPath, true);
}

bool HasKzReleaseLine2(std::string_view programPath) {
    return scanKzHits(programPath, false);
}

// The order of the markers and their repetition do not matter, and the file is read to its end.
// Each line counts for one marker at most, as kzSectionOf returns a single section.
bool HasKzAngleSections(std::string_view programPath) {
    FILE* f = textfile::open(programPath, "r");
    if (!f) {
        message("File Open Error (Read) : \n" + std::string(programPath) + " ");
        return false;
    }
    bool seen[4] = {};
    std::string line;
    while (textfile::readLineWithoutLf(f, line)) {
        const int k = kzSectionOf(line);
        if (k >= 0)
            seen[k] = true;
    }
    std::fclose(f);
    return seen[0] && seen[1] && seen[2] && seen[3];
}

// Works in three passes: write the four programs, copy and turn the tool files, then delete the
// rotated sets without a release line. With release lines only at 0 and 180 degrees, P1.GCD and
// P1180.GCD remain, while P190.GCD and P1270.GCD go with their copies. The source must be another
// file than the staged program, which is emptied on opening before a line is read.
int SplitKzAngleSections(const std::string& stagedProgram, const std::string& stagedToolFile,
                         const std::string& stagedCompanion, const std::string& sourceProgram) {
    static const char* const kSuffixes[4] = {"", "90", "180", "270"};
    auto rotated = [](const std::string& path, int k) {
        std::string out = path;
        if (k > 0)
            NsAddNameSuffix(out, kSuffixes[k]);
        return out;
    };
    // The source is opened before the outputs, so a missing source leaves the staged files as they
    // were.
    FILE* in = textfile::open(sourceProgram, "r");
    if (!in) {
        message("File Open Error (Read) : \n" + sourceProgram + " ");
        return 0;
    }
    FILE* out[4] = {};
    for (int k = 0; k < 4; ++k) {
        const std::string path = rotated(stagedProgram, k);
        out[k] = textfile::open(path, "w");
        if (!out[k]) {
            message("File Open Error (Write) : \n" + path + " ");
            // Closes the outputs opened so far, 0 to k-1. The files themselves stay on the disk.
            for (int j = 0; j < k; ++j)
                std::fclose(out[j]);
            std::fclose(in);
            return 0;
        }
    }
    // Whole lines: a marker is seen wherever it stands in a long line.
    int section = -1;
    std::string line;
    while (textfile::readLine(in, line)) {
        const int k = kzSectionOf(line);
        // A marker only switches the output and is not written itself. Sections may stand in
        // another order or come again; their lines are appended to the same output.
        if (k >= 0) {
            section = k;
            continue;
        }
        // Until the first marker the section is -1; those lines are dropped, and the test keeps -1
        // from being used as an index.
        if (section >= 0)
            std::fputs(line.c_str(), out[section]);
    }
    std::fclose(in);
    // The outputs must be closed before the last pass scans them by name, or lines still in the
    // buffers would not be seen.
    for (FILE* f : out)
        std::fclose(f);
    for (int k = 1; k < 4; ++k) {
        const std::string tool = rotated(stagedToolFile, k);
        // A copy that fails shows no message of its own: its turn then reports it.
        NsCopyFileQuietly(stagedToolFile, tool);
        // The angle follows from the section index: k = 1, 2, 3 turns by 90, 180 and 270 degrees.
        // Section 0 keeps the staged tool file as it is.
        NsTurnToolAngles(tool, 90 * k, [](const std::string& text) { message(text); });
        if (winpath::exists(stagedCompanion))
            NsCopyFileQuietly(stagedCompanion, rotated(stagedCompanion, k));
    }
    for (int k = 1; k < 4; ++k) {
        // The scan runs over the whole file, since the marker lines are gone from the split
        // programs. The unrotated program is not tested and stays even without a release line.
        if (scanKzHits(rotated(stagedProgram, k), false))
            continue;
        winpath::removeFile(rotated(stagedProgram, k));
        winpath::removeFile(rotated(stagedToolFile, k));
        winpath::removeFile(rotated(stagedCompanion, k));
    }
    return 1;
}

// This and the accessors after it return references, so a caller both reads and sets the flag
// through them. They point into one static object and stay valid across ResetRunServices, which
// assigns in place.
bool& DrawingWindowOpen() {
    return flags().drawingWindowOpen;
}

bool& LayoutEditedFlag() {
    return flags().layoutEdited;
}

bool& KzLayoutExists() {
    return flags().kzLayoutExists;
}

bool& BatchNestingActive() {
    return flags().batchNesting;
}

DxfAnalyzerState& DxfAnalyzerMode() {
    return flags().dxfAnalyzer;
}

ViewerRequestRecord& ViewerRequest() {
    return flags().viewerRequest;
}

// The copy must be complete before the step runs, because the step gets the live tool table and
// machine record. A second call replaces the earlier copy.
int PrepareMultiTool() {
    KeptMachine& k = kept();
    std::memcpy(&k.head, &NsCurMachineHead(), sizeof k.head);
    std::memcpy(&k.machine, &NsCurMachineRecord(), sizeof k.machine);
    std::memcpy(k.tools, NsCurToolTable(), sizeof k.tools);
    std::memcpy(&k.offsets, &NsCurOffsetData(), sizeof k.offsets);
    k.kept = true;
    return KWBToolMultiTool(NsCurToolTable(), NsCurMachineRecord());
}

// The copy stays marked as kept, so a further call puts the same state back again until
// ResetRunServices drops it. The records in memory come first and the write last, so that the file
// gets the restored state.
int RestoreNstPr() {
    KeptMachine& k = kept();
    if (!k.kept)
        return 1;
    std::memcpy(&NsCurMachineRecord(), &k.machine, sizeof k.machine);
    std::memcpy(NsCurToolTable(), k.tools, sizeof k.tools);
    std::memcpy(&NsCurOffsetData(), &k.offsets, sizeof k.offsets);
    return NsWriteCurMachine();
}

int KWBToolMultiTool(_tools*, _machine&) {
    return 1;
}

void ResetRunServices() {
    flags() = Flags{};
    kept() = KeptMachine{};
}

// ---- the installation's run lock -------------------------------------------------------------

const char* const kNestRunLockBusy =
    "Cannot start a nesting run at this moment because the Nesting program or another nesting "
    "run is using this installation.";
// A const at namespace scope would be private to this source file; the extern declarations in the
// header are what make both messages visible to others.
const char* const kNestingLockBusy = "Cannot execute ORVANE at this moment because a nesting run "
                                     "without a person (nestrun) is using this installation. ";

// The lock is the installation root's own, so a run through a symlinked path or by a second user
// of a shared installation meets it too, and no removal or replacement of a file lifts it; its
// takers meet first at this file of the root.
constexpr char kRunLockFile[] = "run.lock";

namespace {

// Why the lock file cannot be used: what stands in its place, else the system's reason.
std::string runLockFailure(const std::string& path, int error) {
    const std::string head = "The run lock of the installation cannot be taken: ";
    struct stat st;
    // lstat looks at the entry itself, so a symbolic link is named as one and not judged by its
    // target. The error comes in as a parameter because this call may change errno.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        const char* what = S_ISLNK(st.st_mode)    ? "a symbolic link"
                           : S_ISDIR(st.st_mode)  ? "a folder"
                           : S_ISFIFO(st.st_mode) ? "a FIFO"
                           : S_ISSOCK(st.st_mode) ? "a socket"
                                                  : "a device";
        return head + path + " is " + what + ", not a regular file.";
    }
    return head + path + ": " + std::strerror(error);
}

} // namespace

int TakeRunLock(instance::Lock& lock, std::string* failure) {
    const std::string root = nstsettings::installationRoot();
    if (root.empty()) {
        // No system call has failed here, so errno is set by hand to keep the promise that it is
        // set with -1.
        errno = ENOENT;
        if (failure)
            *failure = "The run lock of the installation cannot be taken: no installation.";
        return -1;
    }
    const std::string path = root + "/" + kRunLockFile;
    switch (lock.holdFolder(root, kRunLockFile, instance::Lock::Pass::ToSteps)) {
    case instance::Lock::Result::Acquired:
        return 1;
    case instance::Lock::Result::Held:
    case instance::Lock::Result::Activated:
        return 0;
    case instance::Lock::Result::Failed:
        break;
    }
    // errno is saved at once, since building the message calls lstat and allocates, and is put
    // back for the caller afterwards.
    const int error = errno;
    if (failure)
        *failure = runLockFailure(path, error);
    errno = error;
    return -1;
}

// Compares the folder now found at the root path with the descriptor of the held lock, so a new
// folder of the same name does not pass. A negative descriptor means that there is no lock to
// compare with.
int CheckRunFolder(bool say) {
    const int lock = process::runLock();
    if (lock < 0)
        return 1;
    const std::string root = nstsettings::installationRoot();
    if (instance::namesOpenFile(root, lock))
        return 1;
    if (say)
        disp_error(("The installation " + root +
                    " is no longer the folder this run locked: it was moved away or replaced "
                    "while the run worked. The run stops; its work is not carried into the "
                    "folder that stands there now.")
                       .c_str());
    return 0;
}
