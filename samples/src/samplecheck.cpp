// The installation validator.
#include "samples/src/samplecheck.h"

#include "datalib/nsdata.h"
#include "datalib/nslists.h"
#include "datalib/nsmachine.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"
#include "samples/src/installscope.h"
#include "samples/src/unloadingset.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>

namespace sample {

namespace {

namespace fs = std::filesystem;

// The fixed tail of a part machine/tool file after its 16-byte entries: blocks of 98, 36 and 10
// bytes that the NC program generator copies unchanged.
constexpr std::size_t kGmtTailSize = 98 + 36 + 10;
// The interpreter's cosine table: cos(a) x 16384 for a = 0 to 90 degrees in steps of 0.01.
constexpr std::size_t kCosTableBytes = 9001 * 2;
// A record is one length byte followed by room for 80 characters. The error number is the record's
// index, so the text of error 3 starts at byte 243.
constexpr std::size_t kGcodeErrRecord = 81;

// Both ends are included: range(160, 163) gives 160, 161, 162 and 163. When from is greater than
// to, the result is empty.
std::vector<int> range(int from, int to) {
    std::vector<int> out;
    for (int n = from; n <= to; ++n)
        out.push_back(n);
    return out;
}

// Makes the text for findings from a length in thousandths of a millimetre: 1500 becomes "1.5" and
// 2500000 becomes "2500". The %g format keeps six significant digits, so 1234567 reads "1234.57";
// compare the integers, not these texts.
std::string mm(std::int32_t thousandths) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", thousandths / 1000.0);
    return text;
}

// Keeps a file that cannot be read (nullopt) apart from one that is merely empty (an empty
// string), so that callers can report the two differently.
std::optional<std::string> readWin(const std::string& winPath) {
    std::string bytes;
    if (!textfile::readAll(winPath, bytes))
        return std::nullopt;
    return bytes;
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 127 can have.
std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The folder of an interpreter setting (KTV9R_PARAM, KTV9R_PERM): the value itself when it holds a
// drive, else the drive of KTV9R in front of it; without the setting the drive followed by the
// default folder.
std::string interpreterFolder(const char* setting, const char* fallback) {
    // The drive is the first two characters of KTV9R, and "c:" stands in when that setting is
    // missing or shorter. With KTV9R at "D:\KTV9R" and no setting of its own, the fallback
    // "\KTV9R\PARAM\" becomes "D:\KTV9R\PARAM\".
    std::string drive = "c:";
    if (std::optional<std::string> root = NstRegi_getenv("KTV9R"); root && root->size() >= 2)
        drive = root->substr(0, 2);
    std::optional<std::string> value = NstRegi_getenv(setting);
    if (!value)
        return drive + fallback;
    // The second character decides whether the value names its own drive: "E:\PARAM\" is returned
    // as it stands, while "\PARAM\" gets the drive in front.
    if (value->size() >= 2 && (*value)[1] == ':')
        return *value;
    return drive + *value;
}

// Collects findings as plain sentences instead of stopping at the first fault, so one run shows as
// much as can be checked. An empty list after run() means that no check had anything to report.
// The checks depend on what run() loads first, so they are private and called from there in a
// fixed order.
class Checker {
  public:
    std::vector<std::string> findings;

    void note(const std::string& text) { findings.push_back(text); }

    void run() {
        NsSetConfigErrorReturns(1);
        // The configuration comes first because the later checks take folders, file paths and the
        // nest type from the library. Without it they would only add misleading follow-up
        // findings, so this one finding ends the run.
        if (NsReadConfiguration() != 1) {
            note("the nesting configuration NSTSETUP.DAT cannot be read");
            return;
        }
        checkFnConf();
        // The flag tells whether the current machine's record was loaded. Checks that make no
        // sense without it are skipped; the part, job and family list checks still run and drop
        // just their comparisons with the machine.
        const bool machine = checkMachine();
        if (machine)
            checkPathData();
        checkFileNameLists();
        checkPartFiles(machine);
        checkJob(machine);
        if (machine)
            checkStock();
        checkMessages();
        checkFamilyLists(machine);
        checkInterpreterFiles();
        checkSortSettingsFolder();
        if (machine)
            checkUnloadingSet();
        // These machines are checked from their own files, so they are looked at even when the
        // current machine could not be read.
        for (const OtherMachine& other : otherMachines())
            checkOtherMachine(other);
        // The library keeps its last error in shared state. It is cleared here so that a fault
        // already reported as a finding does not look like a fresh library error to the caller.
        NsLibraryError().value = 0;
    }

  private:
    // These three members are filled by checkMachine() and hold usable values only after it has
    // returned true. A new check that reads them must run under the machine flag.
    _machine machine_{};
    NsNstPrHead head_{};
    std::string machineName_;

    void checkFnConf() {
        NsFnConfRecord conf{};
        if (Read_FNCONF(conf) != 1) {
            note("the free-shape configuration FNCONF.DAT cannot be read");
            return;
        }
        // The grid unit is stored twice in the record, and both copies have to agree. The sign
        // test below looks at the second copy alone, as a difference between the two has been
        // reported here already.
        if (conf.grid_unit != conf.grid_unit_2)
            note("FNCONF.DAT: the two copies of the grid unit differ (" + mm(conf.grid_unit) +
                 " and " + mm(conf.grid_unit_2) + ")");
        if (conf.grid_unit_2 <= 0)
            note("FNCONF.DAT: the grid unit is not positive");
        if (NsConfiguration().nest_type != 2)
            note("NSTSETUP.DAT: the nest type is " + std::to_string(NsConfiguration().nest_type) +
                 ", not free shape (2)");
    }

    // A machine beside the current one: its parameter file of its kind, its configuration copies,
    // its laser condition tables, its job's part programs with their machine/tool files and, when
    // the job is staged, the data folder's current machine and parts file.
    void checkOtherMachine(const OtherMachine& o) {
        const std::string perm = o.perm;
        const std::string par = perm + o.name + ".PAR";
        _machine machine{};
        // The null arguments ask for the machine record alone. A failure ends the checks of this
        // machine, since its kind could not be worked out; the library's error is cleared so that
        // it does not reach the next check.
        if (NsReadParFile(par, &machine, nullptr, nullptr) != 0) {
            note("the machine parameter file " + par + " of " + o.name + " cannot be read");
            NsLibraryError().value = 0;
            return;
        }
        std::uint8_t nestType = 0, kind = 0, rect = 0;
        // The kind is computed from the machine record by the library's own classification and
        // then compared with the one listed in otherMachines(). Changing a sample machine's
        // parameters can therefore require a change in that table.
        NsClassifyMachine(nestType, kind, rect, NsConfiguration(), NsNstPrHead{}, machine);
        if (kind != o.kind)
            note(std::string(o.name) + ": the machine kind is " + std::to_string(kind) + ", not " +
                 std::to_string(o.kind));
        for (const char* ext : {".Ncnf", ".Fcnf", ".Pcnf"})
            if (!winpath::exists(perm + o.name + ext))
                note(std::string(o.name) + ": its configuration copy " + perm + o.name + ext +
                     " is missing");
        for (const char* ext : {".TB2", ".TL1", ".TL3"})
            if (!winpath::exists(std::string(o.tables) + o.name + ext))
                note(std::string(o.name) + ": its laser table " + o.tables + o.name + ext +
                     " is missing");

        const std::optional<std::string> mrp = readWin(o.job);
        if (!mrp) {
            note(std::string(o.name) + ": its job " + o.job + " is missing");
            return;
        }
        // The extension of the machine/tool file follows from that of the part program: LCD
        // programs go with LMT files, and others with GMT files.
        const std::string toolExtension = std::string(o.extension) == "LCD" ? "LMT" : "GMT";
        int parts = 0;
        for (std::string_view line : textfile::splitLines(*mrp)) {
            const std::size_t comma = line.find(',');
            // A part line has its path before the first comma. Lines without a comma are passed
            // over and not counted, so a job made only of such lines is reported as holding no
            // part.
            if (comma == std::string_view::npos)
                continue;
            ++parts;
            // The path as the file keeps it (lower case after the drive); the host looks up
            // names without case.
            const std::string path(line.substr(0, comma));
            for (const std::string& ext : {std::string(o.extension), toolExtension})
                if (!winpath::exists(path + "." + ext))
                    note(std::string(o.name) + ": the part file " + path + "." + ext + " of " +
                         o.job + " is missing");
            const std::optional<std::string> gmt = readWin(path + "." + toolExtension);
            _machine partMachine;
            // The size test keeps the copy inside the bytes read. memcpy is used because the
            // record sits at an offset in a byte buffer, which promises no alignment for the
            // structure. A shorter or unreadable file gets no machine comparison here.
            if (gmt && gmt->size() >= kNsGmtMachineAt + sizeof partMachine) {
                std::memcpy(&partMachine, gmt->data() + kNsGmtMachineAt, sizeof partMachine);
                if (nsfield::str(partMachine.machine_name) != o.name)
                    note(path + "." + toolExtension + ": made for " +
                         nsfield::str(partMachine.machine_name) + ", not " + o.name);
            }
        }
        if (parts == 0)
            note(std::string(o.name) + ": its job " + o.job + " holds no part");

        // An empty data folder marks a machine whose job is not staged, as with M3 in
        // otherMachines(); the staging checks below apply only to the others.
        if (std::string(o.data).empty())
            return;
        const std::string data = o.data;
        const std::optional<std::string> nstPr = readWin(data + "NST.PR");
        const std::optional<std::string> parBytes = readWin(par);
        // NST.PR must be its head followed by an exact copy of the .PAR file. The size is tested
        // before the comparison because std::string::compare throws when its start lies beyond the
        // end of the string.
        if (!nstPr || !parBytes || nstPr->size() < sizeof(NsNstPrHead) ||
            nstPr->compare(sizeof(NsNstPrHead), std::string::npos, *parBytes) != 0)
            note(data + "NST.PR is not the machine " + o.name + " of " + par);
        for (const char* file : {"NSTSETUP.DAT", "FNCONF.DAT", "NSTPARTS.DAT", "STOCKENROLL.DAT",
                                 "FileNameList.txt", "FileNameList_Ext.txt"})
            if (!winpath::exists(data + file))
                note(std::string(o.name) + ": " + data + file + " is missing");
    }

    // Returns false only when the current machine cannot be read at all. Other faults, such as a
    // differing .PAR file or a missing table size, are noted but still give true, because the
    // record is loaded and the later checks can use it.
    bool checkMachine() {
        if (NsReadCurMachine() != 1) {
            note("the current machine file NST.PR cannot be read");
            NsLibraryError().value = 0;
            return false;
        }
        machine_ = NsCurMachineRecord();
        head_ = NsCurMachineHead();
        machineName_ = NsCurMachineName();
        std::string parPath;
        NsMakePermPath(machineName_ + ".PAR", parPath);
        std::optional<std::string> par = readWin(parPath);
        std::optional<std::string> nstPr = readWin(NsTablePath(NsPath::NST_PR));
        // The three tests form a chain, so at most one of them reports: the .PAR file must exist,
        // then match NST.PR byte for byte after the head, and only then is it parsed. The null
        // arguments mean that just the success of the parsing counts.
        if (!par) {
            note("the machine parameter file " + parPath + " of the current machine is missing");
        } else if (!nstPr || nstPr->size() < sizeof(NsNstPrHead) ||
                   nstPr->compare(sizeof(NsNstPrHead), std::string::npos, *par) != 0) {
            note("NST.PR from byte 64 on differs from " + parPath);
        } else if (NsReadParFile(parPath, nullptr, nullptr, nullptr) != 0) {
            note("the machine parameter file " + parPath + " cannot be read");
        }
        // The model is a fixed-size character field that may fill its whole width without a
        // closing zero, so its length is limited to the size of the field.
        const std::string model(machine_.model, ::strnlen(machine_.model, sizeof machine_.model));
        if (model.size() >= 2 && upper(model.substr(0, 2)) == "XJ")
            note("the machine model " + model + " is one the nesting engine refuses (XJ)");
        if (machine_.size_x <= 0 || machine_.size_y <= 0)
            note("the machine " + machineName_ + " has no table size");
        return true;
    }

    // The machine's folder data (<name>.Pcnf): the output, schedule and batch folders of the
    // settings and the tooling file, one line each, as making the machine current reads them.
    void checkPathData() {
        std::string path;
        NsMakePermPath(machineName_ + ".Pcnf", path);
        const std::optional<std::string> bytes = readWin(path);
        // The lines are views into the bytes read above, so bytes must stay alive and unchanged as
        // long as lines is used.
        const std::vector<std::string_view> lines =
            bytes ? textfile::splitLines(*bytes) : std::vector<std::string_view>{};
        if (lines.size() != 4) {
            note("the folder data " + path +
                 " of the current machine is missing or does not hold four lines");
            return;
        }
        const struct {
            const char* setting;
            const char* what;
        } folders[] = {
            {"FMS_OUT", "output"}, {"KTV9R_SCHEDULE", "schedule"}, {"FMS_BATCH", "batch"}};
        for (std::size_t i = 0; i < 3; ++i) {
            // A missing setting counts as empty text, so it matches only an empty line. The
            // comparison is exact, including case and a closing backslash.
            const std::string value = NstRegi_getenv(folders[i].setting).value_or("");
            if (lines[i] != value)
                note(machineName_ + ".Pcnf: its " + folders[i].what + " folder " +
                     std::string(lines[i]) + " differs from the " + folders[i].setting +
                     " setting " + value);
        }
        // A single dot is accepted without looking for a file; other text must name an existing
        // one.
        if (lines[3] != "." && !winpath::exists(lines[3]))
            note(machineName_ + ".Pcnf: its tooling file " + std::string(lines[3]) + " is missing");
    }

    // The staging's file-name lists: the count line of each must match its lines.
    void checkFileNameLists() {
        for (const char* name : {"FileNameList.txt", "FileNameList_Ext.txt",
                                 "FileNameListFiller.txt", "FileNameListFiller_Ext.txt"}) {
            std::string path;
            NsMakeDataPath(name, path);
            const std::optional<std::string> bytes = readWin(path);
            if (!bytes) {
                note("the file-name list " + path + " is missing");
                continue;
            }
            const std::vector<std::string_view> lines = textfile::splitLines(*bytes);
            // The first line is copied into a string because strtol needs a closing zero, which a
            // string view does not have.
            const std::string countText = lines.empty() ? "" : std::string(lines[0]);
            char* end = nullptr;
            const long count = std::strtol(countText.c_str(), &end, 10);
            const std::size_t records = lines.empty() ? 0 : lines.size() - 1;
            // The whole first line must be a number: "3" followed by three lines passes, while
            // "3x", an empty file or "3" followed by two lines is reported. The negative test
            // stands before the cast, which would turn -1 into a huge unsigned value.
            if (countText.empty() || *end != '\0' || count < 0 ||
                static_cast<std::size_t>(count) != records)
                note(std::string(name) + ": its count " + countText + " differs from its " +
                     std::to_string(records) + " lines");
        }
    }

    // Every part machine/tool file in the input folder (and its work folders).
    void checkPartFiles(bool machine) {
        // The directory walk needs a path of the host system, while the library and the findings
        // use Windows paths. The folder is therefore converted here, and checkGmt() converts each
        // file found back again.
        std::optional<std::string> input = winpath::toHost(NsFolderText(NsFolder::FMS_INP));
        if (!input) {
            note("the input folder " + NsFolderText(NsFolder::FMS_INP) + " is missing");
            return;
        }
        std::error_code ec;
        int count = 0;
        for (fs::recursive_directory_iterator it(*input, ec), end; !ec && it != end;
             it.increment(ec)) {
            // The extension is compared in upper case, so ".gmt" is found too. Files of other
            // kinds in the tree are neither counted nor checked.
            if (!it->is_regular_file() || upper(it->path().extension().string()) != ".GMT")
                continue;
            ++count;
            checkGmt(it->path().string(), machine);
        }
        if (count == 0)
            note("no part machine/tool file (.GMT) in the input folder");
    }

    void checkGmt(const std::string& host, bool machine) {
        std::string bytes;
        std::string error;
        std::optional<std::string> win = winpath::fromHost(host);
        const std::string name = win ? *win : host;
        // The minimum size makes the copies of the head and of the machine record below stay
        // within the bytes read.
        if (!textfile::readAll(name, bytes) || bytes.size() < kNsGmtToolsAt) {
            note(name + ": shorter than the head and the machine record");
            return;
        }
        NsGmtHead head;
        std::memcpy(&head, bytes.data(), sizeof head);
        // The file length follows from the two counts in the head: 64 bytes for a tool, 16 for an
        // entry, then the fixed tail. With 2 tools and 3 entries that is 128 + 48 + 144 = 320
        // bytes after the head and machine record.
        const long expected = kNsGmtToolsAt + 64L * head.tool_count + 16L * head.entry_count +
                              static_cast<long>(kGmtTailSize);
        // The tool count is also held to the library's table size. The entry count has no limit of
        // its own here; it is tied to the real file by the exact length. This test comes before
        // the library is asked to parse the file.
        if (head.tool_count < 0 || head.tool_count > kNsToolTableSize || head.entry_count < 0 ||
            static_cast<long>(bytes.size()) != expected) {
            note(name + ": the tool count " + std::to_string(head.tool_count) +
                 " of its head does not match the file (" + std::to_string(bytes.size()) +
                 " bytes)");
            return;
        }
        if (NsReadGmtFile(name, nullptr, nullptr, nullptr, nullptr) != 0) {
            note(name + ": cannot be read as a part machine/tool file");
            NsLibraryError().value = 0;
            return;
        }
        _machine gmtMachine;
        std::memcpy(&gmtMachine, bytes.data() + kNsGmtMachineAt, sizeof gmtMachine);
        // The unit is stored both in the head and in the machine record. The first test compares
        // these two within the file, the next one compares the file with the current machine, so a
        // file can fail either or both.
        if (head.unit != gmtMachine.unit[0])
            note(name + ": the unit of its head differs from its machine record's");
        if (machine && gmtMachine.unit[0] != machine_.unit[0])
            note(name + ": the unit differs from the current machine's");
    }

    void checkJob(bool machine) {
        FILE* stream = nullptr;
        int count = 0;
        if (NsOpen_r_NSTPARTS(stream, count, 0) != 1) {
            note("the job's parts file NSTPARTS.DAT cannot be read");
            NsLibraryError().value = 0;
            return;
        }
        if (count == 0)
            note("the job's parts file NSTPARTS.DAT holds no part");
        for (int i = 0; i < count; ++i) {
            NsPartsRecord part;
            // Records are read one after the other from the stream, so a failed read ends the loop
            // rather than moving on to the next part. The break still leads to the close below.
            if (NsRead_NSTPARTS(part, stream) != 1) {
                note("NSTPARTS.DAT: record " + std::to_string(i + 1) + " cannot be read");
                break;
            }
            checkPart(part, machine);
        }
        NsClose_NSTPARTS(stream);
        NsLibraryError().value = 0;
    }

    void checkPart(const NsPartsRecord& part, bool machine) {
        const std::string work = nsfield::str(part.work_name);
        std::string name = nsfield::str(part.part_name);
        // Cuts the trailing blanks. For a name of blanks only, the search returns npos, and npos +
        // 1 wraps to 0, so the whole name is erased.
        name.erase(name.find_last_not_of(' ') + 1);
        const std::string label = "part " + name + " (" + work + ")";
        for (const char* ext : {"GCD", "GMT"}) {
            std::string path;
            NsMakeInpPathExt(work, ext, path);
            if (!winpath::exists(path))
                note(label + ": its file " + path + " is missing");
        }
        // The user's own program behind the staged copy.
        const std::size_t slash = work.find_last_of("\\:");
        const std::string shortName = slash == std::string::npos ? work : work.substr(slash + 1);
        std::string fullPath;
        if (!shortName.empty() && shortName[0] == '~') {
            if (GetFullName(shortName.c_str(), 0, fullPath) != 1)
                note(label + ": not in the file-name list");
            else if (!winpath::exists(fullPath + ".GCD"))
                note(label + ": its part program " + fullPath + ".GCD is missing");
        }
        if (part.quantity <= 0)
            note(label + ": no quantity to make");
        if (machine) {
            if (nsfield::str(part.machine) != machineName_)
                note(label + ": made for machine " + nsfield::str(part.machine) +
                     ", the current machine is " + machineName_);
            // The run's material and thickness come from the head of NST.PR, not from the machine
            // record. Both must agree, as checkStock() picks its usable sheets by the same pair.
            if (nsfield::str(part.material) != nsfield::str(head_.material) ||
                part.thickness != head_.thickness)
                note(label + ": its material differs from the run's (NST.PR)");
        }
    }

    void checkStock() {
        FILE* stream = nullptr;
        int count = 0;
        if (NsOpen_r_STOCKENROLL(stream, count) != 1) {
            note("the stock list STOCKENROLL.DAT cannot be read");
            return;
        }
        int usable = 0;
        for (int i = 0; i < count; ++i) {
            NsStockRecord sheet;
            if (NsRead_STOCKENROLL(sheet, stream) != 1) {
                note("STOCKENROLL.DAT: record " + std::to_string(i + 1) + " cannot be read");
                break;
            }
            const std::string size = mm(sheet.sheet_x) + " x " + mm(sheet.sheet_y) + " mm";
            // A sheet exactly as large as the table passes. The sides are compared as stored, x
            // with x and y with y, without trying the sheet turned by 90 degrees.
            if (sheet.sheet_x <= 0 || sheet.sheet_y <= 0 || sheet.sheet_x > machine_.size_x ||
                sheet.sheet_y > machine_.size_y)
                note("the stock sheet " + size + " does not fit the machine " + machineName_ +
                     " (" + mm(machine_.size_x) + " x " + mm(machine_.size_y) + " mm)");
            // A sheet counts as usable when it is selected, in stock and of the run's material and
            // thickness. Its size plays no part here, so a sheet reported above as too large can
            // still be counted.
            if (sheet.selected && sheet.quantity > 0 &&
                nsfield::text(sheet.material) == nsfield::text(head_.material) &&
                sheet.thickness == head_.thickness)
                ++usable;
        }
        NsClose_STOCKENROLL(stream);
        if (usable == 0)
            note("no selected stock sheet of the run's material is in stock");
    }

    void checkMessages() {
        for (int n : nestingMessageNumbers()) {
            char text[1024];
            // The lookup has to give back the very number asked for, and a text that is not empty.
            // A different number returned is treated like a missing message.
            if (NsGetMessageText(text, sizeof text, n) != n || text[0] == '\0')
                note("NSTERROR.MSG has no text for message " + std::to_string(n));
        }
        std::string wfd;
        NsMakeBinPath("WFDERROR.MSG", wfd);
        for (int n : libraryMessageNumbers()) {
            std::string text;
            if (notice::lookupMessage(wfd, n, text) != n || text.empty())
                note("WFDERROR.MSG has no text for message " + std::to_string(n));
        }
        checkBatchMessages();
        checkGcodeErrors();
    }

    // BATERROR.MSG: the first line whose leading integer is the code; its text from column 5.
    void checkBatchMessages() {
        std::string path;
        NsMakeBinPath("BATERROR.MSG", path);
        std::optional<std::string> bytes = readWin(path);
        if (!bytes) {
            note("the batch message file BATERROR.MSG is missing");
            return;
        }
        for (int n : batchMessageNumbers()) {
            // The text is searched from the top again for each code, so the order of the lines in
            // the file does not matter between codes.
            std::istringstream in(*bytes);
            std::string line;
            bool found = false;
            while (std::getline(in, line)) {
                const char* p = line.c_str();
                while (*p == ' ' || *p == '\t')
                    ++p;
                if (!std::isdigit(static_cast<unsigned char>(*p)))
                    continue;
                // The first line with the code decides, even when its text is blank; a later line
                // with the same number is not considered. In "41   No sheet" the text starts at
                // index 5, behind the number and its padding. A carriage return is removed first
                // so that it does not pass for text.
                if (std::atoi(p) == n) {
                    std::string text = line.size() > 5 ? line.substr(5) : "";
                    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
                    found = text.find_first_not_of(' ') != std::string::npos;
                    break;
                }
            }
            if (!found)
                note("BATERROR.MSG has no text for code " + std::to_string(n));
        }
    }

    void checkGcodeErrors() {
        std::optional<std::string> root = NstRegi_getenv("KTV9R");
        const std::string path = (root ? *root : std::string()) + "\\BIN\\GCODE.ERR";
        std::optional<std::string> bytes = readWin(path);
        if (!bytes) {
            note("the error text file " + path + " is missing");
            return;
        }
        for (int n : gcodeErrorNumbers()) {
            // Error 1005, the highest number checked, begins at byte 81405, so the file needs at
            // least 81486 bytes to hold its record.
            const std::size_t at = kGcodeErrRecord * static_cast<std::size_t>(n);
            // The length is read as an unsigned char so that a byte above 127 gives a large
            // number, caught by the limit of 80, and not a negative one. Beyond the end of the
            // file it counts as 0, which is reported as well.
            const unsigned length =
                at < bytes->size() ? static_cast<unsigned char>((*bytes)[at]) : 0u;
            if (at + kGcodeErrRecord > bytes->size() || length == 0 || length > 80)
                note("GCODE.ERR has no text for error " + std::to_string(n));
        }
    }

    void checkFamilyLists(bool machine) {
        struct List {
            const char* file;
            const char* start;
            const char* end;
            int (*member)(const char*, int);
        };
        const List lists[] = {
            {"QY_list.dat", "*QY MACHINE LIST", "*END QY MACHINE LIST", NsIsQyMachine},
            {"Kalder_list.dat", "*KALDER MACHINE LIST", "*END KALDER MACHINE LIST",
             NsIsKalderMachine},
            {"Corvel_list.dat", "*CORVEL MACHINE LIST", "*END CORVEL MACHINE LIST",
             NsIsCorvelMachine},
        };
        for (const List& l : lists) {
            std::string path;
            NsMakeBinPath(l.file, path);
            std::optional<std::string> bytes = readWin(path);
            if (!bytes) {
                note("the machine family list " + std::string(l.file) + " is missing");
                continue;
            }
            // The start marker must be followed directly by a line end, in either the Unix or the
            // Windows form. The end marker is searched for without one, so it may be the last text
            // of the file.
            if (bytes->find(std::string(l.start) + "\n") == std::string::npos &&
                bytes->find(std::string(l.start) + "\r\n") == std::string::npos)
                note(std::string(l.file) + ": no start line \"" + l.start + "\"");
            if (bytes->find(l.end) == std::string::npos)
                note(std::string(l.file) + ": no end line \"" + l.end + "\"");
            // Here a match is the fault: the sample's current machine must not belong to any of
            // these three families. The size is passed along because the model field may lack a
            // closing zero.
            if (machine && l.member(machine_.model, sizeof machine_.model))
                note("the machine model of " + machineName_ + " is in " + l.file);
        }
    }

    void checkInterpreterFiles() {
        const std::string param = interpreterFolder("KTV9R_PARAM", "\\KTV9R\\PARAM\\");
        const std::string perm = interpreterFolder("KTV9R_PERM", "\\KTV9R\\PERM\\");
        std::optional<std::string> cos = readWin(param + "COSTABLE.DAT");
        // The exact size is tested first because the spot checks below read at fixed offsets, the
        // last one at byte 18000.
        if (!cos || cos->size() != kCosTableBytes) {
            note("the cosine table " + param + "COSTABLE.DAT is missing or not 18002 bytes");
        } else {
            // Spot checks: cos 0 = 1, cos 60 = 0.5, cos 90 = 0, in units of 1/16384.
            auto at = [&](int hundredths) {
                // The index is in hundredths of a degree and each value takes two bytes, so 60
                // degrees is index 6000 at byte 12000. The expected value there is 0.5 x 16384 =
                // 8192.
                std::int16_t v;
                std::memcpy(&v, cos->data() + 2 * hundredths, 2);
                return v;
            };
            if (at(0) != 16384 || at(6000) != 8192 || at(9000) != 0)
                note("the cosine table COSTABLE.DAT holds wrong values");
        }
        const struct {
            const char* name;
            std::size_t least;
        } perms[] = {{"CONFIG.DAT", 60}, {"CONFIG-S.DAT", 14}, {"MULTITAP.DAT", 1}};
        for (const auto& f : perms) {
            std::optional<std::string> bytes = readWin(perm + f.name);
            if (!bytes || bytes->size() < f.least)
                note("the interpreter's file " + perm + f.name + " is missing or short");
        }
        for (const char* name : {"McodeList.dat", "WheelToolMcodeNotCancel.dat"}) {
            std::string path;
            NsMakeDataPath(name, path);
            if (!winpath::exists(path))
                note("the wheel-tool list " + path + " is missing");
        }
    }

    // The unloading layout editor's files, where they exist: the part-remover parameters give a
    // stacking table, the stacking cell's file lists the run's material, each bin pallet holds
    // its bins, and every program of the unloading parts list carries its last-hit mark in the
    // header the editor reads ("G92X" without a blank opens it); the layout names listed parts.
    void checkUnloadingSet() {
        const UnloadingSet set = readUnloadingSet(machineName_);
        // A missing parameter file is accepted. One that exists must have been read and must give
        // a positive size in both directions.
        if (winpath::exists(set.kzpPath) &&
            (!set.kzp || set.kzp->XStackingTable <= 0 || set.kzp->YStackingTable <= 0))
            note("the part-remover parameters " + set.kzpPath + " give no stacking table");
        const std::string material = nsfield::str(head_.material);
        if (set.jrwParameters && std::find(set.jrwMaterials.begin(), set.jrwMaterials.end(),
                                           material) == set.jrwMaterials.end())
            note("JRWPARAM.DAT has no line for the run's material " + material);
        for (const BinPallet& p : set.pallets)
            if (!p.readable)
                note(p.file + ": no pallet size, columns and rows with a line per bin");
        for (const UnloadingProgram& p : set.programs) {
            if (!p.exists)
                note("RVANE_PARTS.DAT: the program " + p.path + ".gcd of " + p.name +
                     " is missing");
            else if (!p.marked)
                note("RVANE_PARTS.DAT: the program of " + p.name +
                     " has no last-hit mark after a \"G92X\" line");
        }
        // Part numbers in the layout count from 1, so with three listed programs 1 to 3 are valid,
        // while 0 and 4 are reported.
        for (int part : set.layoutParts)
            if (part < 1 || part > static_cast<int>(set.programs.size()))
                note("RVANE_LAYOUT.DAT: part " + std::to_string(part) +
                     " is not in RVANE_PARTS.DAT");
    }

    // The workbench writes HITORDER.QUD under KTV9R + "PMET\\"; the path sort program reads it
    // from the folder KTV9R_PMET. Two folders would lose the operator's sort settings.
    void checkSortSettingsFolder() {
        std::string qud;
        NsMakeHitOrderQudPath(qud);
        // Keeps the path up to and including its last backslash, which leaves the folder without
        // the file name.
        const std::string written = qud.substr(0, qud.rfind('\\') + 1);
        const std::optional<std::string> pmet = NstRegi_getenv("KTV9R_PMET");
        const std::optional<std::string> writtenHost = winpath::toHost(written);
        const std::optional<std::string> pmetHost =
            pmet ? winpath::toHost(*pmet) : std::optional<std::string>();
        // The folders are compared as host paths, so that the result rests on where the two
        // settings lead and not on how they are written. A missing setting or a folder without a
        // host path is reported too.
        if (!writtenHost || !pmetHost || *writtenHost != *pmetHost)
            note("the folder setting KTV9R_PMET (" + pmet.value_or("missing") +
                 ") is not the folder " + written + " in which the workbench keeps HITORDER.QUD");
    }
};

} // namespace

// The numbers that checkMessages() requires in NSTERROR.MSG. The list is static, so the returned
// reference stays valid after the call.
const std::vector<int>& nestingMessageNumbers() {
    static const std::vector<int> numbers = {1,  2,  6,   7,   8,   9,   11,  12,
                                             13, 14, 894, 911, 912, 966, 967, 973};
    return numbers;
}

const std::vector<int>& libraryMessageNumbers() {
    static const std::vector<int> numbers = {150,  350,  501,  550,  1718, 1719, 9008, 9009,
                                             9013, 9014, 9202, 9302, 9303, 9998, 9999};
    return numbers;
}

const std::vector<int>& batchMessageNumbers() {
    static const std::vector<int> numbers = {0, 9, 22, 23, 41, 42, 43, 44, 45, 47, 50, 100, 101};
    return numbers;
}

// Built once, at the first call, from single numbers and inclusive ranges, 77 numbers in all.
// Sorting puts the findings in ascending order; duplicates are not removed, so a number added
// twice would be checked and reported twice.
const std::vector<int>& gcodeErrorNumbers() {
    static const std::vector<int> numbers = [] {
        std::vector<int> n = {3,   4,   5,   6,   10,  11,  78,  122, 144, 147, 148,
                              184, 185, 186, 187, 188, 189, 192, 193, 194, 196, 197,
                              199, 200, 205, 330, 331, 334, 339, 400, 704, 705, 706};
        for (const auto& r : {range(160, 163), range(320, 325), range(341, 359), range(701, 703),
                              range(709, 714), range(1000, 1005)})
            n.insert(n.end(), r.begin(), r.end());
        std::sort(n.begin(), n.end());
        return n;
    }();
    return numbers;
}

// The entries are filled by position, so a new machine must keep the field order of OtherMachine.
// M3 has an empty data folder, which makes checkOtherMachine() leave out the staging checks for
// it.
const std::vector<OtherMachine>& otherMachines() {
    static const std::vector<OtherMachine> machines = {
        {"M2", kNsMachineFS, "C:\\KTV9R\\LASER\\PERM\\", "C:\\KTV9R\\LASER\\PARAM\\",
         "C:\\KTV9R\\LASER\\INP\\", "LCD", "C:\\KTV9R\\LASER\\INP\\JOB2.mrp",
         "C:\\KTV9R\\LASER\\DATA\\",
         "in laser mode (the \"File Path (Laser)\" folders; staged in C:\\KTV9R\\LASER\\DATA\\ "
         "with M2 current)"},
        {"M3", kNsMachineFSCorvel, "C:\\KTV9R\\PERM\\", "C:\\KTV9R\\PARAM\\", "C:\\KTV9R\\INP\\",
         "GCD", "C:\\KTV9R\\INP\\JOB3.mrp", "", "in punch mode once M3 is the current machine"},
    };
    return machines;
}

// A failure to open the installation is returned as a finding of its own, so an empty result
// always means that the checks were run. The scope is declared before the checker and lasts until
// the function returns, so it covers the whole run.
std::vector<std::string> checkInstallation(const std::string& root) {
    InstallationScope scope(root);
    if (!scope.ok())
        return {"the installation cannot be opened: " + scope.error()};
    Checker checker;
    checker.run();
    return checker.findings;
}

} // namespace sample
