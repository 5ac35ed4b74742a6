// The pre-nesting checks, the table normalisations and the preparation of a part's program in the
// ~NC work folder.
#include "workbench/entry/nestingchecks.h"

#include "workbench/entry/autocam.h"
#include "workbench/entry/commoncut.h"
#include "workbench/entry/entryedit.h"
#include "workbench/entry/entryinternal.h"
#include "workbench/entry/machineload.h"
#include "workbench/entry/nestingcommand.h"
#include "workbench/entry/partsfiles.h"
#include "workbench/entry/staging.h"

#include "workbench/chain/runservices.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/winpath/winpath.h"

#include <cstring>
#include <vector>

namespace {

bool laser() {
    return GetNestingMode() == 2;
}
const std::string& ncExt() {
    return WorkbenchEntrySettings().ncExtension;
}

// An entry with quantity 5 and nested 5 is finished; most of the checks below pass over such
// entries.
bool toNestNestingchecks(const PartsData& e) {
    return e.record.nested < e.record.quantity;
}

bool existsNestingchecks(const std::string& path) {
    return winpath::exists(path);
}

// Six characters are also what CheckEntryList copies into the machine head, so longer names that
// agree in those six count as the same material.
std::string material6(const PartsData& e) {
    return std::string(nsfield::text(e.record.material).substr(0, 6));
}

// Same material (6 characters, without case) and thickness as the first regular entry.
bool sameMaterialAsFirst(const PartsData& e) {
    const PartsTable& regular = RegularParts();
    // With no regular entry there is nothing to compare with, so no filler matches.
    if (regular.count <= 0)
        return false;
    return entry::equalsNoCase(material6(e), material6(regular[0])) &&
           e.record.thickness == regular[0].record.thickness;
}

// The six files beside a part and which of them count.
struct PartFiles {
    bool program = false, tool = false, nc = false, dxf = false, krq = false, prt = false;
    std::string ncPath;
};

// First looks for all the files on disk, then drops those the entry's file kind rules out. `e` may
// be null; the default NC extension applies then and every file found counts.
PartFiles lookAtPart(const std::string& p, const PartsData* e) {
    PartFiles f;
    // An entry with its own extension looks for that file instead of the configured NC one, and
    // `ncPath` hands the same path on to the conversion.
    f.ncPath = e && e->file_kind == kPartKindOwnExtension
                   ? p + "." + std::string(nsfield::text(e->extension))
                   : p + ncExt();
    f.program = existsNestingchecks(p + ProgramExtension());
    f.tool = existsNestingchecks(p + ToolFileExtension());
    f.nc = existsNestingchecks(f.ncPath);
    f.dxf = existsNestingchecks(p + ".dxf");
    f.krq = existsNestingchecks(p + ".krq");
    f.prt = existsNestingchecks(p + ".prt");
    // With source mode 0 whatever exists counts. Otherwise only the files of the entry's kind do:
    // for kPartKindDxf an NC, KRQ or PRT file of the same name beside the drawing is ignored.
    if (e && e->source_mode != 0) {
        const int kind = e->file_kind;
        const bool gcode = kind <= kPartKindLcd;
        f.program = f.program && gcode;
        f.tool = f.tool && gcode;
        f.nc = f.nc && kind == kPartKindOwnExtension;
        f.dxf = f.dxf && kind == kPartKindDxf;
        f.krq = f.krq && kind == kPartKindKrq;
        f.prt = f.prt && kind == kPartKindPrt;
    }
    return f;
}

// `index` counts from 0. Out of range gives null, which lookAtPart accepts, so a path can be
// checked without a table entry behind it.
const PartsData* entryOf(int filler, int index) {
    const PartsTable& table = filler ? FillerParts() : RegularParts();
    return index >= 0 && index < table.count ? &table[index] : nullptr;
}

// Passes each entry by reference, regular table first, so the normalisations below change the
// tables in place.
template <class F> void forBothTables(F&& f) {
    for (PartsTable* table : {&RegularParts(), &FillerParts()})
        for (int i = 0; i < table->count; ++i)
            f((*table)[i]);
}

struct CheckState {
    bool sameNameNotice = false;
    int linVersion = 0; // FNCONF.DAT's LIN file version as Read_FNCONF kept it
};

CheckState& checkState() {
    static CheckState instance;
    return instance;
}

} // namespace

// Keeps the same-name notice to one showing; CheckPartsPresent clears it at the start of its run.
bool& SameNameNoticeShown() {
    return checkState().sameNameNotice;
}

// ---- normalisations ----

void NormalizeCommonCutCodes() {
    // The two code sets exclude each other. For nest type 1 the codes 'Y' and 'N' become 0, which
    // CheckZrnGrowthValues reads as no common line condition; for other types anything but N, X, Y
    // or Z becomes 'N'.
    const bool zrn = NsConfiguration().nest_type == 1;
    forBothTables([zrn](PartsData& e) {
        char& cut = e.record.common_cut;
        if (zrn) {
            if (cut == 'Y' || cut == 'N')
                cut = 0;
        } else if (cut != 'N' && cut != 'X' && cut != 'Y' && cut != 'Z') {
            cut = 'N';
        }
    });
}

void ResetPartFlags() {
    if (laser())
        return;
    const int nestType = NsConfiguration().nest_type;
    // Nest types other than 0 and 1 keep their rotation values unless JRW mode is on.
    if (nestType != 0 && nestType != 1 && !IsJrwMode())
        return;
    forBothTables([](PartsData& e) {
        // Only the value 2 is changed; other rotation values stay as entered.
        if (e.record.rotation == 2)
            e.record.rotation = 0;
    });
}

void ClearQvtBins() {
    if (NsConfiguration().unloader != 2)
        return;
    // CheckQvtBins, which acts on the same unloader value, treats bin 0 as not assigned. Run after
    // this, it asks whenever a regular entry is still to nest.
    forBothTables([](PartsData& e) { e.record.bin = 0; });
}

// ---- finding a part's program ----

int CopyPartToNcFolder(std::string_view partPath, std::string& out) {
    const std::string p(partPath);
    const std::size_t slash = p.rfind('\\');
    // A path without a backslash is handed back unchanged: nothing is copied and its files are not
    // looked for.
    if (slash == std::string::npos) {
        out = p;
        return 1;
    }
    const std::string name = p.substr(slash + 1);
    const std::string program = p + ProgramExtension();
    const std::string tool = p + ToolFileExtension();
    // Both files are required before anything is copied, so a missing one leaves the work folder
    // as it was.
    if (!existsNestingchecks(program)) {
        entry::messagef("File Not Found:\n%s", program.c_str());
        return 0;
    }
    if (!existsNestingchecks(tool)) {
        entry::messagef("File Not Found:\n%s", tool.c_str());
        return 0;
    }
    const std::string target = NcWorkFolder() + "\\" + name;
    auto copy = [](const std::string& from, const std::string& to) {
        if (!entry::copyFile(from, to))
            return false;
        // The work copy must accept later writes even when the original is read-only.
        winpath::makeWritable(to);
        return true;
    };
    // Only the first failure is remembered for the message; the remaining copies are still
    // attempted before the method returns 0.
    std::string failedFrom, failedTo;
    if (!copy(program, target + ProgramExtension())) {
        failedFrom = program;
        failedTo = target + ProgramExtension();
    }
    // The copy has to stand left of the test: the other way round, a failed program copy would
    // skip the tool file altogether.
    if (!copy(tool, target + ToolFileExtension()) && failedFrom.empty()) {
        failedFrom = tool;
        failedTo = target + ToolFileExtension();
    }
    // These companion files are optional, so a failed copy of one is not reported and does not
    // change the result.
    for (const char* ext : {".ZCP", ".GSP"})
        if (existsNestingchecks(p + ext))
            copy(p + ext, target + ext);
    // For nest type 3 the laser pair is taken along only when both of its files exist; failures
    // are not reported here either.
    if (NsConfiguration().nest_type == 3 && existsNestingchecks(p + ".LCD") &&
        existsNestingchecks(p + ".LMT")) {
        copy(p + ".LCD", target + ".LCD");
        copy(p + ".LMT", target + ".LMT");
    }
    if (!failedFrom.empty()) {
        entry::messagef("Copy File Error: \n%s -> %s", failedFrom.c_str(), failedTo.c_str());
        return 0;
    }
    const std::string base = WorkBaseFolder();
    // The result is a short form, not the folder copied to: with a work base on drive D, "part1"
    // becomes "D:~NC\PART1". An empty work base gives drive C.
    out = entry::upper(std::string(1, base.empty() ? 'C' : base[0]) + ":~NC\\" + name);
    return 1;
}

// Tries the sources in a fixed order: the program and tool pair, then the NC file, then a drawing.
// Half a pair is an error even when an NC file or drawing could stand in. A return of 1 may leave
// `location` unset (the analyzer's case), so callers must test it for empty.
int CheckPartFile(std::string_view partPath, std::string& location, int filler, int index) {
    const std::string p(partPath);
    const PartsData* e = entryOf(filler, index);
    const PartFiles f = lookAtPart(p, e);
    const char* folderText = filler ? "FILLER " : "";
    if (f.program && f.tool)
        return CopyPartToNcFolder(p, location);
    if (f.tool) {
        entry::messagef("%s File Not Found !\n%s%s", ProgramExtension(), folderText, p.c_str());
        return 0;
    }
    if (f.program) {
        entry::messagef("%s File Not Found !\n%s%s", ToolFileExtension(), folderText, p.c_str());
        return 0;
    }
    // Batch nesting silences only the two drawing conversion messages below; the result is still
    // 0, and the file-not-found texts appear regardless.
    const bool quiet = BatchNestingActive();
    PartConverter& converter = CurrentPartConverter();
    std::string result;
    // An NC file wins over any drawing beside it, in line with the notice in CheckPartPresent.
    if (f.nc) {
        if (!converter.ConvertNcToWorkFolder(f.ncPath, result))
            return 0;
    } else {
        if (!f.dxf && !f.krq && !f.prt) {
            entry::messagef("File Not Found !\n%s%s", folderText, p.c_str());
            return 0;
        }
        std::string drawing = p + ".dxf";
        if (f.krq)
            drawing = p + ".krq";
        // A PRT file goes through two steps: it is converted first, and the Auto Tool Fit then
        // works on `drawing`.
        if (f.prt && !converter.ConvertPrtToDxf(p + ".prt", drawing, filler, index)) {
            if (!quiet)
                entry::messagef("QM540US PRT to DXF conversion Error: \n%s ", (p + ".prt").c_str());
            return 0;
        }
        if (!converter.AutoToolDxfPart(drawing, result, filler, index)) {
            if (!quiet)
                entry::messagef("Couldn't complete Auto Tool Fit on a DXF/KRQ/PRT part: \n%s ",
                                p.c_str());
            return 0;
        }
        // The DXF analyzer's check writes the tooling parameter file only: no program to locate.
        if (DxfAnalyzerMode().active)
            return 1;
    }
    // The searches for "~NC" and for the tool extension depend on case, so the path is upper-cased
    // first.
    const std::string path = entry::upper(result);
    const std::size_t nc = path.find("~NC");
    if (path.size() < 2 || nc == std::string::npos) {
        entry::messagef("Internal Error !\nDoes not search : or \\\n%s", p.c_str());
        return 0;
    }
    // Builds the same short form as CopyPartToNcFolder: "D:\WORK\~NC\PART1.GMT" becomes
    // "D:~NC\PART1.GMT", and with the tool extension .GMT the cut below leaves "D:~NC\PART1".
    location = path.substr(0, 2) + path.substr(nc);
    const std::size_t ext = location.find(ToolFileExtension());
    if (ext != std::string::npos)
        location.erase(ext);
    return 1;
}

// Returns 1 when the tool file was read into `buffer`, -1 when a file is missing and -2 when the
// tool file exists but cannot be read. The caller relies on the difference: it tries again on -1
// but not on -2.
int CheckPartMachineFile(PartMachineFile& buffer, int combination, std::string_view location,
                         std::string& errorPath) {
    const bool source = NsConfiguration().source_input != 0;
    const int machineType = NsCurMachineType();
    // A combination check asks for the laser files whatever the machine type is.
    const bool laserFiles =
        combination || machineType == kNsMachineLaser || machineType == kNsMachineFS;
    // With source input off, a combination check looks for LCD and .LMT; a plain check on a
    // machine that is neither laser nor FS looks for GCD and .GMT. The program extension goes
    // without a dot, the tool extension with one.
    const char* programExtension = laserFiles ? (source ? "LRC" : "LCD") : (source ? "SRC" : "GCD");
    const char* toolExtension = laserFiles ? ".LMT" : ".GMT";
    std::string program;
    NsMakeInpPathExt(location, programExtension, program);
    // Only a combination check has this second place to look; `program` then holds the laser input
    // path, also for the error text.
    if (combination && !existsNestingchecks(program))
        NsMakeLaserInpPathExt(location, programExtension, program);
    if (!existsNestingchecks(program)) {
        errorPath = program;
        return -1;
    }
    std::string tool;
    NsReplaceExtension(tool, program, toolExtension);
    // Set before the read, so after a success it names the tool file too; CheckEntryList uses it
    // in its later messages.
    errorPath = tool;
    if (NsReadGmtFile(tool, &buffer.head, &buffer.machine, nullptr, nullptr) != 0) {
        // The reader's pending error is this check's message.
        NsLibraryError().value = 0;
        // A file that is there but cannot be read is damaged, not missing.
        return existsNestingchecks(tool) ? -2 : -1;
    }
    return 1;
}

// ---- the checks ----

int CheckPartPresent(std::string_view partPath, int filler, int entryNumber) {
    const std::string p(partPath);
    // `entryNumber` counts from 1, as the messages show it, while entryOf counts from 0.
    const PartsData* e = entryOf(filler, entryNumber - 1);
    const PartFiles f = lookAtPart(p, e);
    const char* folder = filler ? "FILLER " : "";
    char entryText[32];
    std::snprintf(entryText, sizeof entryText, "%03d: ", entryNumber);
    const std::string gcd = ProgramExtension(), gmt = ToolFileExtension();
    if (!f.program && !f.tool && !f.nc && !f.dxf && !f.krq && !f.prt) {
        entry::messagef("Parts Does Not Exist. \n%s%s%s ", folder, entryText, p.c_str());
        return 0;
    }
    // Only an NC or DXF file beside the pair raises the notice; with KRQ or PRT beside it the part
    // passes silently further down.
    if (f.program && f.tool && (f.nc || f.dxf)) {
        if (!SameNameNoticeShown()) {
            const std::string other = f.nc ? ncExt() : std::string("DXF");
            const std::string text = entry::formatC(
                "The system found %s/%s and %s file of same part program in same directory. "
                "\nThe system will use %s and %s in the following process. ",
                gcd.c_str(), gmt.c_str(), other.c_str(), gcd.c_str(), gmt.c_str());
            // Set before the question, so the notice counts as shown whatever the answer is.
            SameNameNoticeShown() = true;
            // Cancel stops the check; any other answer accepts the pair as the source.
            if (entry::ask(text, false) == notice::kIdCancel)
                return 0;
        }
        return 1;
    }
    if (f.nc && f.dxf && !SameNameNoticeShown()) {
        SameNameNoticeShown() = true;
        entry::messagef("The system found %s and %s file of same part program in same directory. "
                        "\nThe system will use %s in the following process. ",
                        ncExt().c_str(), "DXF", ncExt().c_str());
    }
    if (!f.program) {
        // Neither half of the pair exists, but the first test has ruled out that nothing was
        // found, so an NC file or a drawing will serve as the source.
        if (!f.tool)
            return 1;
        // A tool file without its program is refused even when an NC file exists, just as
        // CheckPartFile refuses it later.
        const std::string programPath = p + gcd;
        if (!f.nc)
            entry::messagef("%s file does not exist. \n%s%s%s ", gcd.c_str(), folder, entryText,
                            programPath.c_str());
        else
            entry::messagef("%s and %s files exist. \n%s file does not exist. \n%s%s%s",
                            gmt.c_str(), ncExt().c_str(), gcd.c_str(), folder, entryText,
                            programPath.c_str());
        return 0;
    }
    if (f.tool)
        return 1;
    const std::string toolPath = p + gmt;
    if (!f.nc)
        entry::messagef("%s file does not exist. \n%s%s%s ", gmt.c_str(), folder, entryText,
                        toolPath.c_str());
    else
        entry::messagef("%s and %s files exist. \n%s file does not exist. \n%s%s%s", gcd.c_str(),
                        ncExt().c_str(), gmt.c_str(), folder, entryText, toolPath.c_str());
    return 0;
}

int CheckPartsPresent() {
    // Cleared per run, so the notice can appear once in each check of the lists and not again for
    // further parts.
    SameNameNoticeShown() = false;
    const PartsTable& regular = RegularParts();
    for (int i = 0; i < regular.count; ++i)
        if (toNestNestingchecks(regular[i]) &&
            !CheckPartPresent(nsfield::text(regular[i].part_path), 0, i + 1))
            return 0;
    if (NsConfiguration().nest_filler) {
        const PartsTable& filler = FillerParts();
        // Fillers are checked here whatever their material, unlike in the scrap cut check, which
        // passes over those that do not match the first regular entry.
        for (int i = 0; i < filler.count; ++i)
            if (toNestNestingchecks(filler[i]) &&
                !CheckPartPresent(nsfield::text(filler[i].part_path), 1, i + 1))
                return 0;
    }
    return 1;
}

// Returns 1 when nesting may go on and 0 when it must stop, not whether scrap cut is set. The
// answer comes from two things: what the TCF file asks for, and whether the parts still to nest
// are G-code, drawings or both.
int NestingPartsDataCheck_IsScrapCut() {
    ChdirFmsBin();
    if (!laser())
        return 1;
    std::string tcf;
    if (!NstRegistryGetTcfFilePath(tcf)) {
        disp_error("Nesting - Fail to get TCF file path from registry");
        return 0;
    }
    // A path shorter than two characters counts as no setup file, which also selects between the
    // two messages further down.
    const bool tcfExists = tcf.size() >= 2 && entry::isReadable(tcf);
    // Without a setup file these stay 0; the value -1 from the library marks an error.
    int scrap = 0, ending = 0, endingMode = 0;
    if (tcfExists) {
        AutoCamLibrary& autoCam = CurrentAutoCamLibrary();
        scrap = autoCam.IsScrapCutToolingNeeded(tcf);
        ending = autoCam.IsEndingCutToolingNeeded(tcf, endingMode);
        if (scrap == -1) {
            entry::messagef("Error:\nIsScrapCutToolingNeeded \n%s ", tcf.c_str());
            return 0;
        }
        if (ending == -1) {
            entry::messagef("Error:\nIsEndingCutToolingNeeded \n%s ", tcf.c_str());
            return 0;
        }
    }
    bool gcode = false, drawing = false;
    auto classify = [&](const PartsData& e) {
        bool isDrawing;
        // With a source mode set, the file kind decides and the disk is not looked at.
        if (e.source_mode != 0) {
            isDrawing = e.file_kind >= kPartKindDxf && e.file_kind <= kPartKindPrt;
        } else {
            // With source mode 0 a part counts as a drawing when neither the .lcd nor the NC file
            // exists; no drawing file is looked for here.
            const std::string p = nsfield::str(e.part_path);
            isDrawing = !existsNestingchecks(p + ".lcd") && !existsNestingchecks(p + ncExt());
        }
        (isDrawing ? drawing : gcode) = true;
    };
    const PartsTable& regular = RegularParts();
    for (int i = 0; i < regular.count; ++i)
        if (toNestNestingchecks(regular[i]))
            classify(regular[i]);
    if (NsConfiguration().nest_filler == 1) {
        const PartsTable& filler = FillerParts();
        // Fillers of another material or thickness than the first regular entry have no say in the
        // decision.
        for (int i = 0; i < filler.count; ++i)
            if (toNestNestingchecks(filler[i]) && sameMaterialAsFirst(filler[i]))
                classify(filler[i]);
    }
    const std::string machine = NsCurMachineName();
    if (NstRegi_getenv("_DEBUG").value_or("") == "1") {
        // Nine zeroed bytes with at most eight copied keep the name terminated, even for a longer
        // machine name.
        char name[9] = {};
        std::memcpy(name, machine.data(), std::min<std::size_t>(machine.size(), 8));
        entry::messagef("_DEBUG [NestingPartsDataCheck_IsScrapCut] \n\nIsScrapCutToolingNeeded = "
                        "%d \nIsEndingCutToolingNeeded = %d \nEndingCutMode = %d \ntcfPath = %s "
                        "\n\nNsIsMachineQY = %d \nGcd = %d \nDxf = %d ",
                        scrap, ending, endingMode, tcf.c_str(), NsIsQyMachine(name, 8), gcode,
                        drawing);
    }
    if (!tcfExists) {
        // A missing setup file stops only drawings, which need Auto Tool Fit; a list of G-code
        // parts alone goes on.
        if (!drawing)
            return 1;
        if (tcf.size() >= 2)
            entry::messagef("ATF setup file does not exist. \n%s ", tcf.c_str());
        else
            entry::message("No Auto Tool Fit setup file (TCF file) for this Material and "
                           "Thickness is found. \nPlease add appropriate setup file to the list "
                           "in the Nesting Configuration. ");
        return 0;
    }
    // Scrap and ending cuts are a conflict only for G-code parts, so a list of drawings alone
    // passes here.
    if ((scrap == 0 && ending == 0) || !gcode)
        return 1;
    // In a batch the messages are left out, but the check still returns 0.
    const bool batch = NsCurMachineHead().batch != 0;
    // The one exception: no scrap cut, and ending cut mode 1 on a QY machine. With a scrap cut
    // also needed, the general refusal below applies even on a QY machine.
    if (scrap == 0 && endingMode == 1) {
        char name[9] = {};
        std::memcpy(name, machine.data(), std::min<std::size_t>(machine.size(), 8));
        if (NsIsQyMachine(name, 8))
            return 1;
        if (!batch)
            entry::message("Cannot proceed.\nVertical ending cut is selected but it is available "
                           "only with QY machines. ");
        return 0;
    }
    if (!batch)
        entry::message("Cannot proceed.\nThis version does not support scrap cut or ending cut "
                       "with G-code parts \nexcept vertical ending cut for QY machines. ");
    return 0;
}

// Goes from cheap to costly: the first entry's material and thickness, all quantities, duplicates,
// then each part's files. The first failure ends the check with 0. The machine head is changed at
// the very end, so a refused list leaves its material and thickness alone.
int CheckEntryList() {
    NsGetCurMachineKind();
    const bool combi = NsConfiguration().nest_type == 3;
    const int machineType = NsCurMachineType();
    PartsTable& table = RegularParts();
    const PartsData& first = table[0];
    // This is a view of the first entry's text and is read again at the end for the machine head,
    // so that entry must stay in place and unchanged until then.
    const std::string_view material = nsfield::text(first.record.material);
    // A leading space counts as blank, so a name entered with one in front is refused as well.
    if (material.empty() || material[0] == ' ') {
        entry::message("Error \n Material is blank");
        return 0;
    }
    // Thickness is a whole number of thousandths: 1600 stands for 1.6.
    if (first.record.thickness <= 0) {
        entry::message("Error \n Thickness is zero");
        notice::note(entry::formatC("Entry 001 (%s) has the thickness %.3f: the first entry's "
                                    "thickness is the sheet's, and it must be above 0.",
                                    nsfield::str(first.part_path).c_str(),
                                    first.record.thickness / 1000.0));
        return 0;
    }
    // Finished entries are tested too, as this loop does not compare the quantity with the nested
    // count.
    for (int i = 0; i < table.count; ++i) {
        // 0, and what no parts-entry file holds (a negative or a seven-digit quantity).
        const std::int32_t quantity = table[i].record.quantity;
        if (quantity <= 0 || quantity > kMaxEntryQuantity) {
            entry::message("Error \n Check the Quantity");
            return 0;
        }
    }
    // Marks entries already reported as a repeat of an earlier one, so a group of equal parts
    // leads to one question instead of one for each pair.
    std::vector<bool> marked(kPartsTableSize, false);
    // The extension matters only with a source mode set; for mode 0 it compares as empty, so
    // leftover text in the field cannot make two entries differ.
    auto extensionOf = [](const PartsData& e) {
        return e.source_mode == 0 ? std::string() : nsfield::str(e.extension);
    };
    for (int i = 0; i < table.count; ++i) {
        if (marked[static_cast<std::size_t>(i)])
            continue;
        int followers = 0;
        std::string entries = entry::formatC("%03d", i + 1);
        for (int j = i + 1; j < table.count; ++j) {
            if (marked[static_cast<std::size_t>(j)])
                continue;
            // Paths compare without case, while file kind and extension must match exactly.
            if (entry::equalsNoCase(nsfield::text(table[i].part_path),
                                    nsfield::text(table[j].part_path)) &&
                table[i].file_kind == table[j].file_kind &&
                extensionOf(table[i]) == extensionOf(table[j])) {
                marked[static_cast<std::size_t>(j)] = true;
                ++followers;
                entries += entry::formatC(", %03d", j + 1);
            }
        }
        // If entries 1, 3 and 4 name the same part, `followers` is 2, the question speaks of 3
        // duplicate parts and the note lists "001, 003, 004".
        if (followers > 0) {
            const std::string text =
                entry::formatC("%s \n\n%d duplicate parts entered.  \nAccept anyway ?\n",
                               nsfield::str(table[i].part_path).c_str(), followers + 1);
            // Anything but Yes stops the check.
            if (entry::ask(text, true) != notice::kIdYes) {
                // Where nobody answers, the question says nothing of which lines repeat.
                notice::note("Entries " + entries + " name the same part " +
                             nsfield::str(table[i].part_path) +
                             "; with the question answered No the Nesting command stops.");
                return 0;
            }
        }
    }
    const char unit = entry::currentMachineUnit();
    for (int i = 0; i < table.count; ++i) {
        if (!toNestNestingchecks(table[i]))
            continue;
        // Finding a part may copy or convert its files: the user waits under the wait cursor.
        std::string location;
        CurrentNestingView().BeginLongOperation();
        const int found = CheckPartFile(nsfield::text(table[i].part_path), location, 0, i);
        CurrentNestingView().EndLongOperation();
        if (!found)
            return 0;
        // The part was accepted without a program to locate, as in the DXF analyzer mode of
        // CheckPartFile, so there is no machine data to compare.
        if (location.empty())
            continue;
        PartMachineFile buffer{};
        std::string file;
        // Starting at -1 sends a plain machine straight to the second read. For a combination that
        // read is the fallback when the laser files are missing; a damaged file (-2) is reported
        // without it.
        int read = -1;
        if (combi)
            read = CheckPartMachineFile(buffer, 1, location, file);
        if (read == -1)
            read = CheckPartMachineFile(buffer, 0, location, file);
        // The file read may be a work copy: the entry names the part.
        const std::string named = entry::formatC("%s \n%03d: %s ", file.c_str(), i + 1,
                                                 nsfield::str(table[i].part_path).c_str());
        if (read == -2) {
            entry::message("Error:\nPart File cannot be read (cut short or damaged)\n" + named);
            return 0;
        }
        // Only the missing-file result is left at this point, and `file` names the last path
        // tried.
        if (read != 1) {
            entry::messagef("Error:\nPart File Does Not Exist\n%s ", file.c_str());
            return 0;
        }
        // The system's texts name nothing: the file and the entry go with them as their name.
        if (buffer.machine.unit[0] != unit) {
            wfcermsg("Error \n Inconsistent unit", named.c_str());
            return 0;
        }
        // Only an FS machine compares types: the part's own machine data is classified with the
        // current setup and head, and must come out as FS too.
        if (!combi && machineType == kNsMachineFS) {
            std::uint8_t nestType = 0, partType = 0, rect = 0;
            NsClassifyMachine(nestType, partType, rect, NsConfiguration(), NsCurMachineHead(),
                              buffer.machine);
            if (partType != kNsMachineFS) {
                wfcermsg("Error \n machine type does not match", named.c_str());
                return 0;
            }
        }
    }
    // Every entry has passed, so the sheet takes its material (6 characters) and thickness from
    // the first regular entry.
    NsNstPrHead& head = NsCurMachineHead();
    nsfield::setText(head.material, material.substr(0, 6));
    head.thickness = first.record.thickness;
    NestingWrites().setup = true;
    return 1;
}

int IsFirstMaterialListed() {
    const PartsTable& regular = RegularParts();
    if (regular.count <= 0)
        return 0;
    const std::string material(nsfield::text(regular[0].record.material));
    const std::int32_t thickness = regular[0].record.thickness;
    bool found = false;
    // The listing calls this for the materials it goes through; after a hit the remaining ones are
    // passed over by the `found` test.
    ListStockMaterials([&](const std::string&, const std::string& m, double t) {
        // The small addition guards the cut to a whole number: 1.005 * 1000.0 gives
        // 1004.9999999999999 in floating point, which would become 1004 without it and becomes
        // 1005 with it.
        if (!found && entry::equalsNoCase(m, material) &&
            static_cast<std::int32_t>(t * 1000.0 + 0.000001) == thickness)
            found = true;
    });
    return found ? 1 : 0;
}

int CheckMaterialFile() {
    if (IsFirstMaterialListed())
        return 1;
    entry::message("Material or Thickness Error \nCheck the Material file");
    return 0;
}

int CheckZrnGrowthValues() {
    // Has to come before the loops below, since they read a common cut code of 0 as nothing to
    // check. Both calls may change the tables even when the check itself then ends at once.
    NormalizeCommonCutCodes();
    ResetPartFlags();
    const NsSetupRecord& config = NsConfiguration();
    // The growth check applies only to nest type 1, and bit 0 of the legacy flags switches it off.
    if (config.nest_type != 1 || (config.legacy_flags & 1) != 0)
        return 1;
    const PartsTable& regular = RegularParts();
    const std::string material(nsfield::text(regular[0].record.material));
    const std::int32_t thickness = regular[0].record.thickness;
    FILE* stream = nullptr;
    int count = 0;
    // The reader leaves its error pending; flushing it here is what brings it out before the check
    // gives up.
    if (!NsOpen_r_NSTZRN(stream, count)) {
        NsFlushPendingError();
        return 0;
    }
    NsZrnRecord growth{};
    bool found = false;
    // The first record with the same material and thickness wins; later ones are not read.
    for (int i = 0; i < count && !found; ++i) {
        NsZrnRecord r;
        if (!NsRead_NSTZRN(r, stream)) {
            // This way out bypasses the common close below, so the stream has to be closed here.
            NsClose_NSTZRN(stream);
            NsFlushPendingError();
            return 0;
        }
        if (entry::equalsNoCase(nsfield::text(r.material), material) && r.thickness == thickness) {
            growth = r;
            found = true;
        }
    }
    NsClose_NSTZRN(stream);
    if (!found) {
        entry::message(entry::formatC(
            "No preset ZRN growth compensation value is found for the target material type and "
            "thickness. \nPlease register growth compensation value at the ZRN page of Nesting "
            "Configuration. \n    Material type: %s \n    Thickness: %g ",
            material.c_str(), thickness / 1000.0));
        return 0;
    }
    // Compares one part with the sheet's record, X before Y, and reports the first axis that
    // differs.
    auto compare = [&](const PartsData& e, const ZrnPartInfo& info) {
        const std::string p = nsfield::str(e.part_path);
        struct Axis {
            const char* name;
            double part;
            std::int32_t sheet;
        } axes[] = {{"X", info.growthX(), growth.growth_x}, {"Y", info.growthY(), growth.growth_y}};
        for (const Axis& a : axes) {
            // The part's growth is cut to whole thousandths to match the sheet's unit: a part
            // value of 0.25 becomes 250 and agrees with a stored 250, which the message would show
            // as 0.25.
            if (static_cast<std::int32_t>(a.part * 1000.0) != a.sheet) {
                entry::message(entry::formatC(
                    "Inconsistent ZRN growth compensation value between part and blank sheet. "
                    "\nPart file name: %s \n    Growth %s value = %g \nTarget material type: %s, "
                    "thickness: %g \n    Growth %s value = %g",
                    p.c_str(), a.name, a.part, material.c_str(), thickness / 1000.0, a.name,
                    a.sheet / 1000.0));
                return false;
            }
        }
        return true;
    };
    for (int i = 0; i < regular.count; ++i) {
        const PartsData& e = regular[i];
        if (!toNestNestingchecks(e) || e.record.common_cut == 0)
            continue;
        const std::string zcp = nsfield::str(e.part_path) + ".zcp";
        // A part without a .zcp file carries no growth values to compare, so it passes.
        if (!existsNestingchecks(zcp))
            continue;
        ZrnPartInfo info;
        if (!GetZrnPartInfo(zcp, info))
            return 0;
        bool listed;
        {
            // The inner braces end this scope right after the pattern lookup. Inside them
            // `regular` is the scope object and hides the parts table of the same name.
            RegularTableScope regular;
            listed = PartHasPattern(i, static_cast<unsigned char>(e.record.common_cut)) != 0;
        }
        // The common cut code entered for the part must be among the patterns of its ZCP file,
        // otherwise the check stops.
        if (!listed) {
            entry::messagef("ZRN common line condition value is not found in ZCP file. \nNo. %03d",
                            i + 1);
            return 0;
        }
        if (!compare(e, info))
            return 0;
    }
    if (config.nest_filler) {
        const PartsTable& filler = FillerParts();
        for (int i = 0; i < filler.count; ++i) {
            const std::string zcp = nsfield::str(filler[i].part_path) + ".zcp";
            // Fillers get the growth comparison alone: their common cut code is not looked up and
            // their material is not tested.
            if (!toNestNestingchecks(filler[i]) || !existsNestingchecks(zcp))
                continue;
            ZrnPartInfo info;
            if (!GetZrnPartInfo(zcp, info) || !compare(filler[i], info))
                return 0;
        }
    }
    return 1;
}

namespace {

// Mark 1: a regular part to nest without bin; mark 2: a filler part to nest of the first part's
// material and thickness without bin.
void unloadingMarks(bool& regularMark, bool& fillerMark) {
    // Both loops stop at the first match, as the callers need to know only whether such a part
    // exists.
    regularMark = fillerMark = false;
    const PartsTable& regular = RegularParts();
    for (int i = 0; i < regular.count && !regularMark; ++i)
        regularMark = toNestNestingchecks(regular[i]) && regular[i].record.bin == 0;
    if (NsConfiguration().nest_filler == 1) {
        const PartsTable& filler = FillerParts();
        for (int i = 0; i < filler.count && !fillerMark; ++i)
            fillerMark = toNestNestingchecks(filler[i]) && sameMaterialAsFirst(filler[i]) &&
                         filler[i].record.bin == 0;
    }
}

} // namespace

// Applies to unloader 2 only and returns 0 just when the user cancels; parts without a bin are
// otherwise accepted.
int CheckQvtBins() {
    if (NsConfiguration().unloader != 2)
        return 1;
    bool regularMark, fillerMark;
    unloadingMarks(regularMark, fillerMark);
    if (!regularMark && !fillerMark)
        return 1;
    std::string text =
        "No QVT bin has been assigned to at least one of your parts. \nQVT will not unload such "
        "parts. ";
    // The text gets this ending when fillers alone lack a bin; if a regular part lacks one too,
    // the plain text covers both.
    if (!regularMark)
        text += "\n[FILLER]";
    return entry::ask(text, false) == notice::kIdCancel ? 0 : 1;
}

// Applies to unloaders 4 and 5. Regular and filler parts have separate questions, so both may
// appear in turn, and Cancel on either one stops.
int CheckKzUnloading() {
    const int unloader = NsConfiguration().unloader;
    if (unloader != 4 && unloader != 5)
        return 1;
    bool regularMark, fillerMark;
    unloadingMarks(regularMark, fillerMark);
    if (regularMark &&
        entry::ask("Unloading position for KZ is not assigned to at least one of your parts. \nKZ "
                   "will not unload such parts. \nIf you like to assign unloading position to "
                   "the parts please use \nUnloading Layout under the Nesting Menu. ",
                   false) == notice::kIdCancel)
        return 0;
    if (fillerMark && entry::ask("Filler part is entered to nesting but KZ will not unload it. "
                                 "\nPlease make sure all of the filler parts are properly tabbed. ",
                                 false) == notice::kIdCancel)
        return 0;
    return 1;
}

namespace {

// Orders one table; true when the order of its part paths changed, with `from` (unless null)
// telling where each line came from.
bool orderTable(PartsTable& table, std::vector<int>* from = nullptr) {
    static constexpr int kOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    std::vector<int> order;
    std::vector<bool> taken(static_cast<std::size_t>(table.count), false);
    // One pass over the table for each priority keeps lines of equal priority in their entry
    // order.
    for (int priority : kOrder)
        for (int i = 0; i < table.count; ++i)
            if (table[i].record.priority == priority && table[i].part_path[0] != '\0') {
                order.push_back(i);
                taken[static_cast<std::size_t>(i)] = true;
            }
    // Lines with a blank part path or a priority outside 0 to 9 were not picked up and make the
    // counts differ.
    if (static_cast<int>(order.size()) != table.count) {
        entry::messagef("Internal Error !\nPartsDataOrder\nCount does not much ! %d : %d",
                        table.count, static_cast<int>(order.size()));
        // No entry may be lost: those without a place keep their entry order at the end.
        for (int i = 0; i < table.count; ++i)
            if (!taken[static_cast<std::size_t>(i)])
                order.push_back(i);
    }
    bool changed = false;
    // Only the part paths are compared. If the new order shows the same path on each line, the
    // table stays as it is, even where lines with equal paths would have changed places.
    for (int k = 0; k < table.count && !changed; ++k)
        changed =
            std::strncmp(table[k].part_path, table[order[static_cast<std::size_t>(k)]].part_path,
                         sizeof table[k].part_path) != 0;
    // `from` is left untouched in this case, so the caller may use it only after a change.
    if (!changed)
        return false;
    // Built in a second table, because lines still to be copied would be overwritten if the table
    // were rearranged in place.
    PartsTable ordered;
    for (int k = 0; k < table.count; ++k)
        std::memcpy(static_cast<void*>(&ordered[k]), &table[order[static_cast<std::size_t>(k)]],
                    sizeof(PartsData));
    ordered.count = table.count;
    table = std::move(ordered);
    // Element k holds the old index of the line that now stands at k.
    if (from)
        *from = order;
    return true;
}

} // namespace

int PartsDataOrder(std::vector<int>* regularOrder) {
    // Both results are taken before they are combined; calling orderTable inside the || would
    // leave the fillers unordered whenever the regular table changed.
    const bool regular = orderTable(RegularParts(), regularOrder);
    const bool filler = orderTable(FillerParts());
    return regular || filler ? 1 : 0;
}

// Counts entries still to nest, not pieces: one entry of quantity 50 adds 1 towards the parts
// limit.
int CheckPartsToNest() {
    const PartsTable& regular = RegularParts();
    if (regular.count <= 0) {
        entry::message("No parts to nest ! ");
        return 0;
    }
    int parts = 0;
    for (int i = 0; i < regular.count; ++i)
        if (toNestNestingchecks(regular[i]))
            ++parts;
    if (parts == 0) {
        entry::message("No parts to nest !\nPlease check quantity vs. nested. ");
        return 0;
    }
    if (NsConfiguration().nest_filler) {
        const PartsTable& filler = FillerParts();
        // Only fillers that fit the first regular entry's material and thickness count towards the
        // limit.
        for (int i = 0; i < filler.count; ++i)
            if (toNestNestingchecks(filler[i]) && sameMaterialAsFirst(filler[i]))
                ++parts;
    }
    if (parts > GetPartsLimit()) {
        ShowPartsLimit();
        return 0;
    }
    return 1;
}

// Only informs: the result is 1 even when the folder is missing, and an empty setting passes
// without a message.
int CheckOutputDirectory() {
    std::string folder;
    NstRegistryGetOutputDir(folder);
    if (!folder.empty() && !winpath::isFolder(folder))
        entry::messagef("Output Directory does not exist. \n%s ", folder.c_str());
    return 1;
}

namespace {

// A file's modification time, or the earliest time when it cannot be read (a missing NST.PR is
// older than any machine file, so the machine is offered for loading).
winpath::FileTime modifiedAt(const std::string& path) {
    return winpath::modificationTime(path).value_or(winpath::FileTime{});
}

bool later(const winpath::FileTime& a, const winpath::FileTime& b) {
    // Nanoseconds decide only within the same second; equal times are not later, so they do not
    // lead to the reload question.
    return a.seconds != b.seconds ? a.seconds > b.seconds : a.nanoseconds > b.nanoseconds;
}

} // namespace

// Returns 1 when the run may go on, with or without a reload, and 0 when the parameter file is
// missing or the reload fails.
int CheckMachineFileDate() {
    std::string parPath;
    NsMakePermPath(NsCurMachineName() + ".PAR", parPath);
    if (!winpath::exists(parPath)) {
        entry::messagef("Machine parameter file does not exist\n%s", parPath.c_str());
        return 0;
    }
    if (!later(modifiedAt(parPath), modifiedAt(NsTablePath(NsPath::NST_PR))))
        return 1;
    // Any answer but Yes goes on with the machine as loaded before, so the question returns at the
    // next check while the file stays newer.
    if (entry::ask("The original file of nesting machine has been changed\nDo you want to reload "
                   "nesting machine?",
                   true) != notice::kIdYes)
        return 1;
    // The order matters: the machine is loaded and its configuration copied before the setup is
    // read again, and the folder and FNCONF checks follow on the fresh setup.
    if (!LoadMachineFromPar(NsCurMachineName()))
        return 0;
    CopyMachineConfigurationForFirstPart();
    // The run goes on with the configuration of the machine just loaded, or not at all.
    if (!NsRead_NSTSETUP()) {
        NsFlushPendingError();
        return 0;
    }
    CheckOutputDirectory();
    // The result is not used: a failed read shows its message and leaves the LIN version at 0, but
    // the run goes on.
    Read_FNCONF();
    return 1;
}

int Read_FNCONF() {
    NsFnConfRecord record{};
    // The argument selects the global reader that fills a record; this method, which takes none,
    // wraps it.
    if (!::Read_FNCONF(record)) { // shows the path with the system's error text
        checkState().linVersion = 0;
        entry::message("Read_FNCONF() - fail to read FNCONF.DAT");
        return 0;
    }
    const int version = record.lin_version;
    // Only versions 2 and 5 are kept. A record with 3 gives 0, the same value as a failed read, so
    // KeptLinVersion cannot tell the two apart.
    checkState().linVersion = version == 2 || version == 5 ? version : 0;
    return 1;
}

int KeptLinVersion() {
    return checkState().linVersion;
}

void entry::resetNestingState() {
    // Puts back both the notice flag and the kept LIN version; Read_FNCONF has to run again before
    // the version is other than 0.
    checkState() = CheckState{};
}
