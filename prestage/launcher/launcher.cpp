// The launcher's worker: checks of the set-up, the part list "prestage.lst", the preprocessing
// programs in their order, the source files of the unloading device, and the batch status table.
#include "prestage/launcher/launcher.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/process/process.h"
#include "platform/textfile/textfile.h"
#include "prestage/wheeltool/wheeltool.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// Stays null when no dialog is attached, and FnStageSetProgress tests for that, so the worker also
// runs without a window.
void (*fnstage_progress_hook)() = nullptr;

namespace {

// Atomic because the worker's thread writes it while the dialog's thread reads it through
// FnStageProgress.
std::atomic<int> progress_value{0};
// Two rows of kBatchParts entries, regular parts first and filler parts second. A part's place is
// its 1-based number in its file less one, so filler part 3 is at kBatchParts + 2.
std::int16_t batch_table[2 * fnstage::kBatchParts];

constexpr int kKzLaserSide = 2; // FNCONF.DAT KZ type "ZE-V"

// A stop of the worker with its exit code, thrown from any step and caught at the top.
struct Stop {
    // Becomes the result of Run::run, which turns codes other than done and nothing-to-nest into
    // failure.
    int code;
};

// Messages the system shows with the platform's message box.
void box(const std::string& text) {
    notice::messageBox(text, "FnStage", notice::Buttons::Ok, notice::Icon::None);
}

// Tests by opening the file for reading, so a file that exists but cannot be opened counts as
// absent.
bool readable(const std::string& path) {
    FILE* f = textfile::open(path, "rb");
    if (f == nullptr)
        return false;
    std::fclose(f);
    return true;
}

// ---- batch status table ----

std::string batchPath() {
    std::string path;
    NsMakeTempPath("BATPART.ERR", path);
    return path;
}

// Reading and writing move the whole table; a failure shows the system's error text for the path
// and the run goes on.
void transferBatchTable(bool write) {
    const std::string path = batchPath();
    // Mode "r+b" serves both directions: the file must already exist and is neither created nor
    // cut short, even for writing.
    FILE* f = textfile::open(path, "r+b");
    if (f == nullptr) {
        wfcermsg(std::strerror(errno), path.c_str());
        return;
    }
    const std::size_t n = write ? std::fwrite(batch_table, 1, sizeof batch_table, f)
                                : std::fread(batch_table, 1, sizeof batch_table, f);
    // Saved before fclose, which may change errno. A short transfer that left errno at 0 is
    // reported as EIO, and errno as fclose left it is used when just the close failed.
    const int err = errno;
    const bool closed = std::fclose(f) == 0;
    if (n != sizeof batch_table || !closed)
        wfcermsg(std::strerror(n != sizeof batch_table ? (err != 0 ? err : EIO) : errno),
                 path.c_str());
}

// ---- the run ----

// Program, tool file and work file extensions of a pass.
struct PassExtensions {
    const char* program;
    const char* tool;
    const char* work;
};

// Pass 1 is the laser pass of a COMBI nest. Machine kinds 2 and 4 use the laser extensions in pass
// 0 as well, so (0, 6) gives .gcd while (0, 2) and (1, 0) give .lcd.
PassExtensions extensionsOf(int pass, int machineKind) {
    if (pass == 1 || machineKind == 2 || machineKind == 4)
        return {".lcd", ".lmt", ".lem"};
    return {".gcd", ".gmt", ".gem"};
}

// One run of the worker. The settings read by the early steps are kept as members for the later
// ones; a step gives up by throwing Stop, and run() does the closing work for all of them.
class Run {
  public:
    int run();

  private:
    bool batch_ = false;
    NsNstPrHead head_{};
    NsSetupRecord setup_{};
    NsFnConfRecord fnconf_{};
    std::uint8_t nestType_ = 0, machineKind_ = 0, rectKind_ = 0;
    // Parts listed per pass, without their turned programs. The counts decide which
    // pre-preprocessors start and whether a batch run has work left.
    int listed_[2] = {0, 0};
    bool commonCut_ = false;
    // Set by checkSetup from the laser machine's PAR file and used for the second pass of a COMBI
    // nest.
    bool fsLaser_ = true;
    // True until the first part is listed, across both files and both passes. Clearing it keeps
    // later parts from deleting results that belong to this run.
    bool cleanUp_ = true;
    // A member rather than a local so that run() can close the file when a Stop leaves a step
    // halfway; null whenever no parts file is open.
    FILE* parts_ = nullptr;
    // Material and thickness of the first regular part, against which listFile compares the filler
    // parts.
    char material_[8] = {};
    std::int32_t thickness_ = 0;

    void steps();
    void readHead(const char* name, void* record, std::size_t size);
    void checkFolders();
    void checkSetup();
    void runToolPrep();
    void listParts();
    int openParts(int which, const char* mode);
    void listFile(int pass, int which, FILE* list);
    bool listPart(int pass, int which, int number, NsPartsRecord& record, long before, long after,
                  FILE* list);
    void runPrePreprocessors();
    void runCoreStage(std::string& code);
    void makeSources();
    std::string partPath(const NsPartsRecord& record) const;
    int spawn(const char* program, const char* argument = nullptr);
    bool combi() const { return nestType_ == 3; }
    bool laserMachine() const { return machineKind_ == 2 || machineKind_ == 4; }
};

// Fills the record with the first size bytes of a data file. A longer file is accepted, a shorter
// one stops the run.
void Run::readHead(const char* name, void* record, std::size_t size) {
    std::string path;
    NsMakeDataPath(name, path);
    FILE* f = textfile::open(path, "rb");
    if (f == nullptr) {
        box(NsFormat("%s file open error", path.c_str()));
        throw Stop{kFnStageFailed};
    }
    const std::size_t n = std::fread(record, 1, size, f);
    std::fclose(f);
    if (n != size) {
        box(NsFormat("%s file read error", path.c_str()));
        throw Stop{kFnStageFailed};
    }
}

// An empty folder setting would make the steps work in the current folder, the program folder,
// whose files the clean-up would then delete.
void Run::checkFolders() {
    // A missing setting and an empty one are treated alike. The paths are loaded after all three
    // have passed.
    for (const char* name : {"FMS_INP", "FMS_DATA", "FMS_TEMP"})
        if (NstRegi_getenv(name).value_or("").empty()) {
            disp_error(NsFormat("FnStage - The folder setting \"File Path\"/%s is not set.", name)
                           .c_str());
            throw Stop{kFnStageFailed};
        }
    NsLoadFilePaths();
}

void Run::checkSetup() {
    // Fills the nest type, machine kind and rectangle kind that the later steps branch on; 0 means
    // they could not be determined.
    if (NsProbeMachineKind(nestType_, machineKind_, rectKind_) == 0) {
        box("Get_control_data() error");
        throw Stop{kFnStageFailed};
    }
    if (nestType_ != 2 && nestType_ != 3) {
        box("FREE SHAPE preprocessor detected improper nest type for the present machine.\n"
            "Possibly RECT or ZRN nest type has been selected while present machine type is "
            "CORVEL or LASER.\nPlease reset the nest type and try again.");
        throw Stop{kFnStageFailed};
    }
    // Unloaders 4 and 5 go with two machine kinds: kind 0 must not have KZ type 2, and kind 6 must
    // have it. Kind 6 with type 2 passes, kind 0 with type 2 stops, and kind 2 stops whatever its
    // KZ type.
    if (setup_.unloader == 4 || setup_.unloader == 5) {
        const char* wrong = nullptr;
        if (machineKind_ == 0 && fnconf_.kz_type == kKzLaserSide)
            wrong = "Wrong KZ type for Punch machine KZ.\n"
                    "Please select KZ-P in the nesting configuration.";
        else if (machineKind_ == 6 && fnconf_.kz_type != kKzLaserSide)
            wrong = "Wrong KZ type for punch/laser Combo machine KZ.\n"
                    "Please select ZE-V in the nesting configuration.";
        else if (machineKind_ != 0 && machineKind_ != 6)
            wrong = "Wrong parts unloader device detected.\n"
                    "Please check the nesting configuration.";
        if (wrong != nullptr) {
            disp_error(wrong);
            throw Stop{kFnStageFailed};
        }
    }
    // The remaining checks concern the laser half of a COMBI nest.
    if (!combi())
        return;
    if (laserMachine()) {
        box("FREE SHAPE preprocessor detected improper nest type for the present nest mode.\n"
            "COMBI nest type has been selected while present nest mode is LASER.\n"
            "COMBI nest is valid only in PUNCH mode.");
        throw Stop{kFnStageFailed};
    }
    // The field may be full without a terminating zero, so the copy has one byte more, already
    // zero.
    char name[sizeof head_.combi_laser_machine + 1] = {};
    std::memcpy(name, head_.combi_laser_machine, sizeof head_.combi_laser_machine);
    const std::string path = NsFolderText(NsFolder::LASER) + "PERM\\" + name + ".PAR";
    FILE* f = textfile::open(path, "rb");
    if (f == nullptr) {
        wfcermsg("FnStage - Fail to open laser machine PAR file for COMBI nest.", path.c_str());
        throw Stop{kFnStageFailed};
    }
    unsigned char machine[sizeof(_machine)];
    const std::size_t n = std::fread(machine, 1, sizeof machine, f);
    std::fclose(f);
    if (n != sizeof machine) {
        wfcermsg("FnStage - Fail to read laser machine PAR file for COMBI nest.", path.c_str());
        throw Stop{kFnStageFailed};
    }
    // The laser machine's controller decides between the two laser pre-preprocessors.
    fsLaser_ = machine[213] == 'F' && machine[214] == 'S';
}

// The program name is passed twice, as the file to start and as its own first argument, and a null
// pointer ends the argument list.
int Run::spawn(const char* program, const char* argument) {
    return argument == nullptr ? spawnlp_hide(0, program, program, nullptr)
                               : spawnlp_hide(0, program, program, argument, nullptr);
}

void Run::runToolPrep() {
    // The table goes out to the file before FnToolPrep starts and comes back afterwards, so
    // entries the program changes there reach this run.
    if (batch_)
        transferBatchTable(true);
    const int result = process::run("fntoolprep.exe", {});
    // Read back before the result is judged: a Stop leads to run(), which writes the table again
    // and would otherwise put the old entries over the new ones.
    if (batch_)
        transferBatchTable(false);
    // Results 3, 4 and -1 end the run; any other value lets it go on. 4 is passed on as the
    // launcher's own "nothing to nest" code.
    if (result == 3)
        throw Stop{kFnStageFailed};
    if (result == 4)
        throw Stop{kFnStageNothingToNest};
    if (result == -1) {
        box("FNTOOLPREP.EXE execution error");
        throw Stop{kFnStageFailed};
    }
}

// Builds the part's path without extension. The first character of the work name replaces the
// drive letter of FMS_INP and its first two characters are then dropped: with C:\KTV9R\INP, a name
// starting with D and holding ~SYS\~N001 from its third character gives D:\KTV9R\INP\~SYS\~N001.
std::string Run::partPath(const NsPartsRecord& record) const {
    std::string folder = NsFolderText(NsFolder::FMS_INP);
    if (!folder.empty() && record.work_name[0] != '\0')
        folder[0] = record.work_name[0];
    // Two bytes longer than what is copied into it, so the name is terminated even when the field
    // is full.
    char name[sizeof record.work_name] = {};
    std::memcpy(name, record.work_name + 2, sizeof record.work_name - 2);
    return folder + "\\" + name;
}

// Returns true when the part was put on the list. The offsets before and after bound the part's
// record in parts_, so that a changed record can be written back in place.
bool Run::listPart(int pass, int which, int number, NsPartsRecord& record, long before, long after,
                   FILE* list) {
    const PassExtensions ext = extensionsOf(pass, machineKind_);
    const std::string part = partPath(record);
    // Removes the results of an earlier run from the part's folder and the temporary folder,
    // before anything of this run is written there.
    if (cleanUp_) {
        std::string folder, name;
        NsSplitPath(folder, name, part);
        NsDeleteFiles(folder + "\\*" + ext.work);
        for (const char* pattern :
             {"*.PRC", "*.QVT", "*.P00", "*.C00", "*.P4A", "*.C4A", "*.P90", "*.PDA"}) {
            std::string path;
            NsMakeTempPath(pattern, path);
            NsDeleteFiles(path);
        }
        for (const char* pattern : {"\\*.tcd", "\\*.trc", "\\*.se"})
            NsDeleteFiles(folder + pattern);
    }
    const std::string program = part + ext.program;
    // Any value but 'N' counts, and one such part switches on the common-cut steps for the whole
    // run.
    if (record.common_cut != 'N')
        commonCut_ = true;
    // A part needs both its program and its tool file to be listed.
    const bool present = readable(program) && readable(part + ext.tool);
    if (pass == 0) {
        // In a batch run a missing part is not merely skipped: it gets an entry in the status
        // table and orientation 31 in its record. A part that already has 31 is not reported
        // again.
        if (!present && batch_ && record.orientation != 31) {
            if (number <= fnstage::kBatchParts)
                batch_table[which * fnstage::kBatchParts + number - 1] =
                    fnstage::kBatchMissingProgram;
            record.orientation = 31;
            // The record is rewritten where it was read. The stream is flushed and then moved to
            // the next record, because C requires a positioning step between writing and reading
            // on the same stream, and listFile reads on from there.
            if (std::fseek(parts_, before, SEEK_SET) != 0 ||
                std::fwrite(&record, sizeof record, 1, parts_) != 1 || std::fflush(parts_) != 0 ||
                std::fseek(parts_, after, SEEK_SET) != 0) {
                disp_error("FnStage - fail to update parts data file");
                throw Stop{kFnStageFailed};
            }
        }
        // Orientation 31 leaves the part out even if its files are present. Outside a batch run a
        // missing part is passed over with its record unchanged.
        if (!present || record.orientation == 31)
            return false;
    } else if (!present) {
        return false;
    }
    // Changes the program file itself; a result of 0 means that it could not be checked or
    // modified and stops the run.
    auto mark = [](const std::string& path) {
        if (NsAddBlockToWheelToolGcode(path) == 0) {
            disp_error("FnStage - Fail to check or modify part program for wheel type tool.");
            throw Stop{kFnStageFailed};
        }
    };
    ++listed_[pass];
    std::fprintf(list, "%s\n", part.c_str());
    cleanUp_ = false;
    mark(program);
    if ((setup_.unloader == 4 || setup_.unloader == 5) && record.bin != 0) {
        const int code = record.orientation;
        for (const char* turn : {"90", "180", "270"}) {
            const bool quarter = std::strcmp(turn, "180") != 0;
            // Quarter turns need orientation 7 or 15, the half turn anything but 1. So 1 allows no
            // turn, 3 allows 180, and 7 allows 90, 180 and 270.
            if (quarter ? (code != 7 && code != 15) : code == 1)
                continue;
            const std::string rotated = part + turn + ".gcd";
            // A turned program is optional: without the file that turn is left off the list and
            // the run goes on.
            if (!readable(rotated))
                continue;
            mark(rotated);
            std::fprintf(list, "%s%s\n", part.c_str(), turn);
        }
    }
    return true;
}

// The names for the messages; the files themselves are found through NsTablePath.
const char* partsFileName(int which) {
    return which == 0 ? "nstparts.dat" : "partsbench.dat";
}

// Opens the regular (0) or filler parts file and reads its count; stops after the file's message.
int Run::openParts(int which, const char* mode) {
    const char* name = partsFileName(which);
    parts_ = textfile::open(NsTablePath(which == 0 ? NsPath::NSTPARTS : NsPath::PARTSBENCH), mode);
    if (parts_ == nullptr) {
        box(NsFormat("%s file open error", name));
        throw Stop{kFnStageFailed};
    }
    // The file starts with a 32-bit count and the records follow, so the caller can read the first
    // record directly. A negative count is treated as a read error.
    std::int32_t count = 0;
    if (std::fread(&count, sizeof count, 1, parts_) != 1 || count < 0) {
        box(NsFormat("%s file read error", name));
        throw Stop{kFnStageFailed};
    }
    return count;
}

// Lists the parts of one file that still have pieces to nest. The regular file has to come before
// the filler file in a pass, as it supplies the material and thickness the fillers are compared
// with.
void Run::listFile(int pass, int which, FILE* list) {
    const char* name = partsFileName(which);
    // Opened for update because listPart may write a record back.
    const int count = openParts(which, "r+b");
    for (int i = 1; i <= count; ++i) {
        const long before = std::ftell(parts_);
        NsPartsRecord record{};
        if (std::fread(&record, sizeof record, 1, parts_) != 1) {
            box(NsFormat("%s file read error", name));
            throw Stop{kFnStageFailed};
        }
        const long after = std::ftell(parts_);
        // Taken from the first record even when that part is already fully nested, since this
        // comes before the quantity test.
        if (which == 0 && i == 1) {
            std::memcpy(material_, record.material, sizeof material_);
            thickness_ = record.thickness;
        } else if (which != 0 && (std::strncmp(record.material, material_, sizeof material_) != 0 ||
                                  record.thickness != thickness_)) {
            continue;
        }
        // With a quantity of 3, a part is passed over at 3 nested and still listed at 2.
        if (record.nested >= record.quantity)
            continue;
        listPart(pass, which, i, record, before, after, list);
    }
    std::fclose(parts_);
    parts_ = nullptr;
}

void Run::listParts() {
    // Each pass writes its own list: pass 0 to the KTV9R_PMET folder and, for a COMBI nest, pass 1
    // to the LASER_PMET folder.
    for (int pass = 0; pass < (combi() ? 2 : 1); ++pass) {
        std::string folder;
        const char* setting = pass == 0 ? "KTV9R_PMET" : "LASER_PMET";
        // When the setting does not exist, the pmet folder below KTV9R or LASER is used instead.
        if (std::optional<std::string> value = NstRegi_getenv(setting))
            folder = *value;
        else
            folder = NstRegi_getenv(pass == 0 ? "KTV9R" : "LASER").value_or("") + "\\pmet\\";
        if (!folder.empty() && folder.back() != '\\')
            folder += '\\';
        FILE* list = textfile::open(folder + "prestage.lst", "w");
        if (list == nullptr) {
            box("prestage.lst file open error");
            throw Stop{kFnStageFailed};
        }
        // The list file is local to this loop, so it is closed here before the Stop travels on;
        // the parts file is left to run().
        try {
            listFile(pass, 0, list);
            if (setup_.nest_filler != 0)
                listFile(pass, 1, list);
        } catch (const Stop&) {
            std::fclose(list);
            throw;
        }
        std::fclose(list);
    }
}

void Run::runPrePreprocessors() {
    // These programs report success with 1, so 0 is an error here, as is any other value.
    auto judge = [](int result) {
        if (result != 1) {
            box("Pre-Preprocessor execute error");
            throw Stop{kFnStageFailed};
        }
    };
    // A single nest starts one program, chosen by machine kind, and none when no part was listed.
    if (!combi()) {
        if (listed_[0] == 0)
            return;
        const char* program = machineKind_ == 2   ? "prestage.exe"
                              : machineKind_ == 4 ? "fsprestage.exe"
                              : machineKind_ == 6 ? "fprestagea.exe"
                                                  : "prestagea.exe";
        judge(spawn(program));
        return;
    }
    // In a COMBI nest each pass is judged by its own count, so a nest with laser programs alone
    // skips the punch program. The argument "1" is passed in this mode only.
    if (listed_[0] != 0)
        judge(spawn("prestagea.exe", "1"));
    if (listed_[1] != 0)
        judge(spawn(fsLaser_ ? "fsprestage.exe" : "prestage.exe", "1"));
}

void Run::runCoreStage(std::string& code) {
    // Both -1 and -2 end the run as a failure, but -2 does so without a message from here. Other
    // results let the run go on.
    const int result = spawn("corestage.exe", code.c_str());
    if (result == -1) {
        box("Preprocessor execution error or Fatal error found.");
        throw Stop{kFnStageFailed};
    }
    if (result == -2)
        throw Stop{kFnStageFailed};
}

void Run::makeSources() {
    // Needed for nest type 2 with unloader 2, or with unloader 4 or 5 and KZ type 2. After
    // checkSetup the latter implies machine kind 6, which takes the other converter.
    const bool needed = nestType_ == 2 &&
                        (setup_.unloader == 2 || ((setup_.unloader == 4 || setup_.unloader == 5) &&
                                                  fnconf_.kz_type == kKzLaserSide));
    if (!needed)
        return;
    const bool own = machineKind_ == 6;
    const char* converter = own ? "ncunfold.exe" : "srcunfold.exe";
    for (int which = 0; which < (setup_.nest_filler != 0 ? 2 : 1); ++which) {
        const char* name = partsFileName(which);
        const int count = openParts(which, "rb");
        for (int i = 0; i < count; ++i) {
            NsPartsRecord record{};
            if (std::fread(&record, sizeof record, 1, parts_) != 1) {
                box(NsFormat("%s file read error", name));
                throw Stop{kFnStageFailed};
            }
            // Same quantity test as in listFile; parts with bin 0 get no source either.
            if (record.nested >= record.quantity || record.bin == 0)
                continue;
            const std::string part = partPath(record);
            // Parts without a .tcd file have nothing to convert and are passed over without a
            // message.
            if (!readable(part + ".tcd"))
                continue;
            const std::string source = part + ".trc";
            const int result = spawnlp_hide(0, converter, converter, (part + ".tcd").c_str(),
                                            (part + ".gmt").c_str(), source.c_str(), nullptr);
            // The converter ends with 3 after a conversion that failed; -1 when it did not start.
            if (result == -1 || result == 3) {
                box(NsFormat("Preprocessor execute error: %s\n", converter));
                throw Stop{kFnStageFailed};
            }
            // Works on the source just written, so it has to follow a successful conversion.
            QvtShiftSource(part, source);
        }
        std::fclose(parts_);
        parts_ = nullptr;
    }
}

// The order matters: folders before any file access, the head before the batch table, both
// configurations before checkSetup, and the part list before the programs that depend on its
// counts.
void Run::steps() {
    checkFolders();
    readHead("nst.pr", &head_, sizeof head_);
    NsReadConfiguration();
    if (Read_FNCONF(fnconf_) == 0) {
        disp_error("Fatal error: Fail to read FNCONF.DAT");
        throw Stop{kFnStageFailed};
    }
    // Until this is set, a Stop leaves the batch table file alone, because run() writes it back in
    // batch runs only.
    batch_ = head_.batch != 0;
    // Loaded before the next step that can stop, so that the write in run() returns the file's own
    // entries and not the zeros set by Run_preprocessors.
    if (batch_)
        transferBatchTable(false);
    readHead("nstsetup.dat", &setup_, sizeof setup_);
    checkSetup();
    // Machine kinds 2 and 4 go without FnToolPrep, and so without its "nothing to nest" answer.
    if (!laserMachine())
        runToolPrep();

    FnStageSetProgress(10);
    std::fputs("Setting up ...\n", stdout);
    std::fflush(stdout);
    for (const char* pattern : {"*.LCD", "*.TMP", "*.QVT"}) {
        std::string path;
        NsMakeTempPath(pattern, path);
        NsDeleteFiles(path);
    }
    std::string dataQvt;
    NsMakeDataPath("*.QVT", dataQvt);
    NsDeleteFiles(dataQvt);

    listParts();
    // An empty list ends a batch run only; otherwise the run goes on and CoreStage is still
    // started.
    if (batch_ && listed_[0] == 0)
        throw Stop{kFnStageNothingToNest};
    runPrePreprocessors();

    FnStageSetProgress(30);
    std::fputs("\nPreprocessor is running, Please wait ...\n", stdout);
    std::fflush(stdout);
    // Three characters: filler parts or not, the machine kind as a digit, and 1 for the common-cut
    // pass or 0 for the final one. Without fillers on machine kind 0 this is "001", then "000".
    std::string code = {setup_.nest_filler != 0 ? '1' : '0', static_cast<char>('0' + machineKind_),
                        '1'};
    if (commonCut_) {
        runCoreStage(code);
        // The two programs signal success differently, fncutmake with 1 and fnjoint with 0.
        // fnjoint starts only if fncutmake succeeded.
        if (spawn("fncutmake.exe") != 1 || spawn("fnjoint.exe") != 0)
            throw Stop{kFnStageFailed};
    }
    // The final pass runs for every nest, so CoreStage runs twice when a part has common cuts.
    code[2] = '0';
    FnStageSetProgress(50);
    runCoreStage(code);
    FnStageSetProgress(80);
    makeSources();
    FnStageSetProgress(100);
}

int Run::run() {
    int code = kFnStageDone;
    try {
        steps();
    } catch (const Stop& stop) {
        code = stop.code;
    }
    // The exit path of every stop.
    if (batch_)
        transferBatchTable(true);
    // Not null when a Stop came while records were being read; the steps close the file themselves
    // when they finish.
    if (parts_ != nullptr) {
        std::fclose(parts_);
        parts_ = nullptr;
    }
    return code == kFnStageDone || code == kFnStageNothingToNest ? code : kFnStageFailed;
}

} // namespace

void FnStageSetProgress(int percent) {
    // Stored before the hook is called, because the hook's receiver reads the value back through
    // FnStageProgress.
    progress_value = percent;
    if (fnstage_progress_hook != nullptr)
        fnstage_progress_hook();
}

int FnStageProgress() {
    return progress_value.load();
}

// Points at the live table, not a copy: the entries change while a run is going on and are cleared
// when the next one starts.
const std::int16_t* fnstage::BatchTable() {
    return batch_table;
}

int Run_preprocessors() {
    // The table and the percentage are global and outlast a Run, so they are reset here for
    // repeated calls in one process.
    std::memset(batch_table, 0, sizeof batch_table);
    progress_value = 0;
    Run run;
    return run.run();
}
