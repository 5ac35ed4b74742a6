// The unloading parts list, the layout's writer, match and application, the renumbering after a
// new staging and the JRW nested quantities.
#include "workbench/results/unloadingdata.h"

#include "workbench/results/qvtbin.h"
#include "workbench/results/resultsinternal.h"
#include "workbench/results/unloadingparts.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "datalib/nsformat.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"
#include "workbench/chain/chainsteps.h"
#include "workbench/chain/runservices.h"
#include "workbench/entry/entryview.h"
#include "workbench/entry/machineload.h"
#include "workbench/entry/nestingchecks.h"
#include "workbench/entry/partsdata.h"
#include "workbench/entry/partsfiles.h"
#include "workbench/entry/staging.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The text after the last backslash of a path (the whole text without one).
std::string fileNameOfUnloading(std::string_view path) {
    const std::size_t slash = path.rfind('\\');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The path without the text after its last "." (the whole path without one).
std::string withoutExtensionUnloading(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('\\');
    // A dot before the last backslash belongs to a folder name: "C:\A.B\PART" stays whole, while
    // "C:\A.B\PART.X" loses ".X".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string(path);
    return std::string(path.substr(0, dot));
}

// The staged program of regular part `index`: the captured path, or the part's work name when
// the capture holds none for it.
std::string stagedProgramOf(const std::vector<std::string>& staged, int index) {
    // A capture shorter than the parts table is allowed; parts past its end fall back to their own
    // work name.
    if (index < static_cast<int>(staged.size()))
        return staged[static_cast<std::size_t>(index)];
    return std::string(nsfield::text(RegularParts()[index].record.work_name));
}

// Never negative: with 5 wanted and 7 nested the result is 0, not -2, so callers can divide it or
// write it out as a count.
int toBeNested(const NsPartsRecord& r) {
    return std::max(0, r.quantity - r.nested);
}

// "NAME:n" with digits only after the last colon: the name and n; false otherwise.
bool splitCoName(const std::string& name, std::string& base, long& number) {
    // "PANEL:12" gives "PANEL" and 12, and "A:B:3" gives "A:B" and 3. "PANEL:" and "PANEL:1A" are
    // refused, and then base and number keep what the caller put in them.
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos || colon + 1 >= name.size())
        return false;
    for (std::size_t i = colon + 1; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    base = name.substr(0, colon);
    // Eleven digits or more are out of every range anyway.
    number =
        name.size() - colon - 1 > 10 ? 999999 : std::strtol(name.c_str() + colon + 1, nullptr, 10);
    return true;
}

// Looser than splitCoName: one digit right after the last colon is enough, so "PANEL:1A" passes
// here. It serves the reordering of the layout entries, which needs no number.
bool startsWithDigitAfterColon(const std::string& name) {
    const std::size_t colon = name.rfind(':');
    return colon != std::string::npos && colon + 1 < name.size() && name[colon + 1] >= '0' &&
           name[colon + 1] <= '9';
}

const char kCoNameError[] = "Internal Error\nRVANE_LAYOUT.DAT Co file name is incorrect";

// A text file written whole through a replacement (the old file stays when it fails).
bool replaceTextFile(const std::string& path, const std::string& text) {
    textfile::Replacement r;
    if (!r.begin(path, "w"))
        return false;
    if (std::fwrite(text.data(), 1, text.size(), r.file()) != text.size())
        return false;
    return r.commit();
}

} // namespace

// ---- the files the editor reads ----------------------------------------------------------------

std::string PrestageListPath() {
    // The PMET folder's setting, as the pre-preprocessor programs find it.
    std::string folder = NstRegi_getenv("KTV9R_PMET").value_or("C:\\KTV9R\\PMET\\");
    // The test for an empty text has to come first, because back() on an empty string is
    // undefined.
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder + "PRESTAGE.LST";
}

// One line per staged program, in the order of the regular parts and without extension. The file
// is replaced as a whole, so names from an earlier staging do not stay in it.
int WritePrestageList(const std::vector<std::string>& stagedPrograms) {
    std::string text;
    for (const std::string& p : stagedPrograms)
        text += withoutExtensionUnloading(p) + "\n";
    if (!replaceTextFile(PrestageListPath(), text)) {
        results::message("File Open Error\nprestage.lst");
        return 0;
    }
    return 1;
}

// The first line holds the part count, then comes one line per regular part, numbered from 1.
// Fully nested parts are written too, so the numbers match the positions in the table.
int WriteRvanePartsFile(const std::vector<std::string>& stagedPrograms,
                        const std::vector<int>& jrwQuantities) {
    const PartsTable& parts = RegularParts();
    std::string material;
    double thickness = 0;
    // Material and thickness come from the first part and are repeated on the line of every part.
    // A stored thickness of 1500 is written as 1.500.
    if (parts.count > 0) {
        material = std::string(nsfield::text(parts[0].record.material));
        thickness = parts[0].record.thickness / 1000.0;
    }
    std::string text = NsFormat("%d\n", parts.count);
    for (int i = 0; i < parts.count; ++i) {
        const NsPartsRecord& r = parts[i].record;
        const std::string name =
            results::upper(fileNameOfUnloading(nsfield::text(parts[i].part_path)));
        const std::string gem =
            results::upper(withoutExtensionUnloading(stagedProgramOf(stagedPrograms, i)));
        // The quantities may be fewer than the parts: without an entry view the vector is empty,
        // and every part gets 0.
        const int jrw = i < static_cast<int>(jrwQuantities.size())
                            ? jrwQuantities[static_cast<std::size_t>(i)]
                            : 0;
        // A part with quantity 10, 4 nested and a JRW quantity of 3 has 6 in the fifth field, the
        // number still to nest, and ends in 10,3,4.
        text += NsFormat("%d,%s,%s,%d,%d,%s,%.3f,%.1f,%.1f,%d,%d,%d\n", i + 1, name.c_str(),
                         gem.c_str(), 0, toBeNested(r), material.c_str(), thickness, 1.0, 1.0,
                         r.quantity, jrw, r.nested);
    }
    if (!replaceTextFile(UnloadingPartsPath(), text)) {
        results::message("File Open Error\nRVANE_PARTS.dat");
        return 0;
    }
    return 1;
}

// Stages the regular parts, writes the list files from the captured names and starts the layout
// chain. The result is 1 on every path, also when staging or a file stops the work, so it does not
// tell whether the chain was started.
int WriteUnloadingPartsList(CKWBView* view) {
    StagingCapture& capture = StagedToolFiles();
    capture.on = true;
    capture.toolFiles.clear();
    const int staged = StageRegularParts();
    // The names are copied before the capture is cleared. The capture is switched off ahead of the
    // test of the result, so a failed staging does not leave it on for later ones.
    std::vector<std::string> programs = capture.toolFiles;
    capture.on = false;
    capture.toolFiles.clear();
    if (!staged)
        return 1;
    std::string bin;
    NsMakeBinPath("", bin);
    winpath::setCurrentFolder(bin);
    if (!WritePrestageList(programs))
        return 1;
    std::vector<int> jrw;
    if (EntryView* entry = CurrentEntryView())
        for (int i = 0; i < RegularParts().count; ++i)
            jrw.push_back(entry->jrw(i).flag ? entry->jrw(i).quantity : 0);
    if (!WriteRvanePartsFile(programs, jrw))
        return 1;
    // The list is read back after writing, so that the shared unloading parts agree with the new
    // file.
    ReadUnloadingPartsList();
    const bool qvt = NsConfiguration().unloader == 2;
    // Only unloader 2 has its layout matched to the new staging. The result is not tested: without
    // a usable layout file the chain still starts.
    if (qvt)
        MatchLayoutToParts(programs);
    StartUnloadingLayoutChain(view, qvt);
    return 1;
}

namespace {

// An entry without a path is an empty slot and does not count, whatever its quantities say.
bool toNestUnloading(const PartsData& d) {
    return d.part_path[0] != '\0' && d.record.quantity > d.record.nested;
}

// The part's own file (its path, ".", its extension text) holds a last hit of the unrotated shape.
bool hasOriginalLastHit(const PartsData& d) {
    // The extension field is cut to its first three characters before it is joined to the path.
    const std::string file = std::string(nsfield::text(d.part_path)) + "." +
                             std::string(nsfield::text(d.extension).substr(0, 3));
    // A program with angle sections is searched by HasKzReleaseLine, one without them by
    // HasKzReleaseLine2, so the kind of program has to be found out first.
    return HasKzAngleSections(file) ? HasKzReleaseLine(file) : HasKzReleaseLine2(file);
}

} // namespace

// Returns 1 when the work may go on, which is at once for unloaders other than 4 and 5. Otherwise
// the user decides, and an answer other than OK gives 0.
int CheckKzUnloadHits() {
    const NsSetupRecord& config = NsConfiguration();
    if (config.unloader != 4 && config.unloader != 5)
        return 1;
    std::string missing;
    bool mark = false;
    const PartsTable& regular = RegularParts();
    // The search ends at the first regular part without a last hit, so the question names one file
    // even if several lack it. Parts with nothing left to nest or with source_mode 0 are passed
    // over.
    for (int i = 0; i < regular.count && !mark; ++i) {
        const PartsData& d = regular[i];
        if (toNestUnloading(d) && d.source_mode != 0 && !hasOriginalLastHit(d)) {
            mark = true;
            missing = std::string(nsfield::text(d.part_path)) + "." +
                      std::string(nsfield::text(d.extension).substr(0, 3));
        }
    }
    if (!mark && config.nest_filler == 1 && regular.count > 0) {
        // Filler parts without a last hit ask nothing: the reading stops at the first of them.
        const PartsTable& filler = FillerParts();
        for (int i = 0; i < filler.count; ++i) {
            const PartsData& d = filler[i];
            if (!toNestUnloading(d) || d.source_mode == 0 || DiffersInMaterial(regular[0], d))
                continue;
            if (!hasOriginalLastHit(d))
                break;
        }
    }
    if (!mark)
        return 1;
    const std::string question = NsFormat(
        "No Last Hit is assigned to the original shape (0 degree) of the part. \nThe system "
        "requires Last Hit on the original shape to process KZ parts unloading. \n%s%s ",
        "", missing.c_str());
    return results::askOkCancel(question) == notice::kIdOk ? 1 : 0;
}

// The checks run from the machine's parameter file over the parts to the user's questions, and
// each of them can end the command before anything is staged. The work folders have been cleaned
// by then, even if the command stops.
void OnUnloadingLayout(CKWBView* view) {
    MakeWorkFolders();
    CleanWorkFolders();
    CopyMachineConfigurationForFirstPart();
    const NsSetupRecord& config = NsConfiguration();
    if (config.unloader == 4 || config.unloader == 5) {
        const std::string kzp = KzParameterFile();
        if (!textfile::canRead(kzp)) {
            results::message(NsFormat(
                "File does not exist. \n%s \nPlease create KZ/KZ-UL parameter for the current "
                "machine \nthrough the KZ/KZ-UL Parameters under the Machine menu. ",
                kzp.c_str()));
            return;
        }
    }
    if (!CheckPartsToNest())
        return;
    const PartsTable& parts = RegularParts();
    const std::string material =
        parts.count > 0 ? std::string(nsfield::text(parts[0].record.material)) : std::string();
    // A leading blank counts as no material, so a field filled with spaces is refused like an
    // empty one.
    if (material.empty() || material[0] == ' ') {
        results::message("Material is blank ");
        return;
    }
    // Names are compared without folder and without regard to case, because the layout is matched
    // to the parts by file name alone. The question comes once per pair: three parts of one name
    // ask up to three times, and any answer but Yes ends the command.
    for (int i = 0; i < parts.count; ++i) {
        if (!toNestUnloading(parts[i]))
            continue;
        const std::string name = fileNameOfUnloading(nsfield::text(parts[i].part_path));
        for (int j = i + 1; j < parts.count; ++j) {
            if (!toNestUnloading(parts[j]) ||
                !results::equalsNoCase(fileNameOfUnloading(nsfield::text(parts[j].part_path)),
                                       name))
                continue;
            if (results::askYesNo("QVT Bin Selection Warning!\nDuplicate File Name are found in "
                                  "Regular Parts entry.\nDuplicate File Name may cause incorrect "
                                  "bin location in output code.\nContinue?") != notice::kIdYes)
                return;
        }
    }
    // The files of an earlier run are first brought to the present part positions. This comes
    // before the last-hit question, so they stay renumbered if the user cancels there.
    RefreshUnloadingWorkFiles();
    if (!CheckKzUnloadHits())
        return;
    std::string angles;
    NsMakeTempPath("UL_PartsAngleList.dat", angles);
    // The angle list is removed before the chain starts, so that angles of an earlier run are not
    // taken for new ones.
    winpath::removeFile(angles);
    WriteUnloadingPartsList(view);
}

// ---- the layout ---------------------------------------------------------------------------------

int WriteRvaneLayoutFile(std::vector<RvaneLayoutEntry>& table) {
    // A stable sort keeps entries of the same part in their previous order. That order matters
    // when the layout is applied, since plain entries take the spots of a part one after the
    // other.
    std::stable_sort(table.begin(), table.end(),
                     [](const RvaneLayoutEntry& a, const RvaneLayoutEntry& b) {
                         return a.orderNumber < b.orderNumber;
                     });
    // The count in the first line has to agree with the lines that follow, so both are taken from
    // the keep flag. Entries without it vanish from the file.
    const long kept =
        std::count_if(table.begin(), table.end(), [](const RvaneLayoutEntry& e) { return e.keep; });
    std::string text = NsFormat("%d\n", static_cast<int>(kept));
    // "%d,%s,%s,%d,%d,%.4f,%.4f,%d,%.4f,%.4f,%d" with the names written whole: a byte 0 that the
    // reader kept in a name stays in it, so that the file reads back as it was read.
    for (const RvaneLayoutEntry& e : table)
        if (e.keep)
            text += NsFormat("%d,", e.orderNumber) + e.partsName + "," + e.gemName +
                    NsFormat(",%d,%d,%.4f,%.4f,%d,%.4f,%.4f,%d\n", e.filler, e.quantity, e.x, e.y,
                             e.bin, e.sizeX, e.sizeY, e.angle);
    if (!replaceTextFile(RvaneLayoutPath(), text)) {
        results::message("File Open Error\nRVANE_LAYOUT.dat");
        return 0;
    }
    return 1;
}

// Gives the layout entries of one part their new number, staged name and quantity, first those
// with the plain name, then those named "name:n". Entries of other names are not touched. On 0 the
// table may be partly changed, so the caller must not write it.
int Qvt_Modify_Layout(std::vector<RvaneLayoutEntry>& table, int orderNumber,
                      const std::string& name, const std::string& stagedName, int quantity) {
    std::vector<RvaneLayoutEntry*> plain;
    for (RvaneLayoutEntry& e : table)
        if (results::equalsNoCase(e.partsName, name))
            plain.push_back(&e);
    if (plain.size() > static_cast<std::size_t>(kLayoutPlainEntriesMax)) {
        // The share table holds 20 entries of one name: more would be written past it.
        results::message("Internal Error:\nvalue does not match !!\nQvt_Modify_Layout");
        return 0;
    }
    if (!plain.empty()) {
        const int n = static_cast<int>(plain.size());
        for (int k = 0; k < n; ++k) {
            RvaneLayoutEntry& e = *plain[static_cast<std::size_t>(k)];
            e.orderNumber = orderNumber;
            // The quantity is shared out and the first entries take the remainder: 10 over three
            // entries gives 4, 3 and 3, and 2 over three gives 1, 1 and 0. The sum stays the
            // quantity of the part.
            e.quantity = quantity / n + (k < quantity % n ? 1 : 0);
            e.gemName = stagedName;
            // An entry without a bin is dropped at the next writing, although it has taken its
            // share above.
            e.keep = e.bin > 0;
        }
    }
    for (RvaneLayoutEntry& e : table) {
        std::string base;
        long number = 0;
        if (!splitCoName(e.partsName, base, number) || !results::equalsNoCase(base, name))
            continue;
        if (number < 1 || number > kUnloadingPartsMax) {
            results::message(kCoNameError);
            return 0;
        }
        e.orderNumber = orderNumber;
        // Co entries are not shared out: with a quantity of 10, "PANEL:1" and "PANEL:2" get 10
        // each.
        e.quantity = quantity;
        e.gemName = stagedName;
        e.keep = e.bin > 0;
    }
    return 1;
}

// The file is written after every part has been matched, so a failure on the way leaves it as it
// was. Matching goes by file name: if two parts have the same one, the later part takes over the
// entries of the earlier.
int MatchLayoutToParts(const std::vector<std::string>& stagedPrograms) {
    std::vector<RvaneLayoutEntry> table;
    if (!ReadRvaneLayoutFile(table))
        return 0;
    const PartsTable& parts = RegularParts();
    for (int i = 0; i < parts.count; ++i) {
        const std::string name =
            results::upper(fileNameOfUnloading(nsfield::text(parts[i].part_path)));
        // The capture holds the staged tool file: the layout names the staged program.
        const std::string staged = results::upper(
            withoutExtensionUnloading(stagedProgramOf(stagedPrograms, i)) + ProgramExtension());
        if (!Qvt_Modify_Layout(table, i + 1, name, staged, toBeNested(parts[i].record)))
            return 0;
    }
    return WriteRvaneLayoutFile(table);
}

namespace {

// The bins of one regular part. For plain entries count is the number of spots filled; a Co entry
// raises it to its own number, so spots below it may be unfilled and stay zero. It does not pass
// kLayoutSpotsMax.
struct PartSpotsUnloading {
    bool co = false;
    int count = 0;
    std::array<bool, kLayoutSpotsMax> taken{};
    std::array<QvtBinSlot, kLayoutSpotsMax> spots{};
};

int applyLayoutUnloading(bool qvtBins) {
    std::vector<RvaneLayoutEntry> table;
    if (!ReadRvaneLayoutFile(table))
        return 0;
    // A plain entry moves before the Co entry of the same part that precedes it.
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        RvaneLayoutEntry& r = table[i];
        RvaneLayoutEntry& next = table[i + 1];
        if (next.orderNumber == r.orderNumber && startsWithDigitAfterColon(r.partsName) &&
            next.partsName.size() < r.partsName.size() && next.partsName.size() >= 5)
            std::swap(r, next);
    }
    ReadUnloadingPartsList();
    const std::vector<UnloadingPart>& listed = UnloadingParts();
    PartsTable& parts = RegularParts();
    std::vector<PartSpotsUnloading> spots(static_cast<std::size_t>(std::max(parts.count, 0)));
    for (const RvaneLayoutEntry& e : table) {
        // A name that stands in the unloading parts list is a part of its own, even if it ends in
        // a colon and digits. Other names are tried as Co entries, and those that do not split are
        // treated as plain.
        bool found = std::any_of(listed.begin(), listed.end(), [&](const UnloadingPart& p) {
            return results::equalsNoCase(p.partsName, e.partsName);
        });
        long co = 0;
        if (!found) {
            std::string base;
            if (splitCoName(e.partsName, base, co)) {
                // A Co entry's place in the part's spot table.
                if (co < 1 || co > kLayoutSpotsMax) {
                    results::message(kCoNameError);
                    continue;
                }
            } else {
                co = 0;
            }
        }
        // An order number outside the table would index past the spots. Such an entry is reported
        // and left out, and the rest of the layout is still applied.
        if (e.orderNumber < 1 || e.orderNumber > parts.count) {
            results::message("Internal Error\nRVANE_LAYOUT.DAT order_number data is incorrect");
            continue;
        }
        PartSpotsUnloading& s = spots[static_cast<std::size_t>(e.orderNumber - 1)];
        const QvtBinSlot slot{static_cast<std::int16_t>(e.bin),
                              static_cast<std::int16_t>(e.quantity), 0};
        if (co == 0) {
            if (s.count >= kLayoutSpotsMax) {
                results::message("Internal Error\nRVANE_LAYOUT.DAT too many bins for one part");
                continue;
            }
            s.taken[static_cast<std::size_t>(s.count)] = true;
            s.spots[static_cast<std::size_t>(s.count++)] = slot;
        } else {
            // Co numbers start at 1 and spots at 0, so "PANEL:3" goes to spot 2 and raises count
            // to 3. A spot that is already taken keeps its first entry.
            const std::size_t at = static_cast<std::size_t>(co - 1);
            if (s.taken[at]) {
                results::message("Internal Error\nRVANE_LAYOUT.DAT File Co Number is duplicate");
                continue;
            }
            s.co = true;
            s.taken[at] = true;
            s.spots[at] = slot;
            s.count = std::max(s.count, static_cast<int>(co));
        }
    }
    for (int i = 0; i < parts.count; ++i) {
        PartSpotsUnloading& s = spots[static_cast<std::size_t>(i)];
        std::int16_t bin = 0;
        // Bin 98 stands for a part with Co entries, even a single one, and 99 for several plain
        // entries. A single plain entry in bin 7 gives 7 for the QVT bins and 1 otherwise, and a
        // part without entries gets 0.
        if (s.co)
            bin = 98;
        else if (s.count > 1)
            bin = 99;
        else if (s.count == 1) {
            bin = qvtBins ? s.spots[0].bin : 1;
            s.count = 0; // one bin: no record of several bins
        }
        parts[i].record.bin = bin;
    }
    // Cleared even if no record follows, so that a part that now has one bin does not keep the
    // several bins of an earlier layout.
    ClearQvtBin2File();
    std::vector<QvtBin2Record> records;
    for (int i = 0; i < parts.count; ++i) {
        const PartSpotsUnloading& s = spots[static_cast<std::size_t>(i)];
        if (s.count == 0)
            continue;
        // Starting from zero leaves the slots past bin_count empty. Parts whose count is 0, among
        // them those with a single plain entry, were passed over above.
        QvtBin2Record r{};
        r.order_number = static_cast<std::int16_t>(i + 1);
        SetQvtBinName(r, fileNameOfUnloading(nsfield::text(parts[i].part_path)));
        r.bin_count = static_cast<std::int16_t>(s.count);
        for (int k = 0; k < s.count; ++k)
            r.slots[k] = s.spots[static_cast<std::size_t>(k)];
        records.push_back(r);
    }
    if (!records.empty()) {
        WriteQvtBin2File(records.data(), static_cast<int>(records.size()));
        ConvertQvtBinFile();
    }
    return 1;
}

} // namespace

// Differs from ApplyQvtBinLayout in one thing: a part with a single plain entry gets bin 1 here,
// and there the bin number of the layout.
int ApplyUnloadingLayout() {
    return applyLayoutUnloading(false);
}

int ApplyQvtBinLayout() {
    return applyLayoutUnloading(true);
}

// ---- renumbering ------------------------------------------------------------------------------

int RenumberUnloadingFile(const std::string& path) {
    // A file that is missing or cannot be opened has nothing to renumber and counts as success. A
    // 0 comes from a temporary file that cannot be made, a file without a first line or a line
    // without a comma.
    if (!winpath::exists(path))
        return 1;
    FILE* in = textfile::open(path, "r");
    if (!in)
        return 1;
    const std::string tmp = path + ".tmp";
    FILE* out = textfile::open(tmp, "w");
    if (!out) {
        std::fclose(in);
        results::message(NsFormat("File Write Open Error!! \n%s ", tmp.c_str()));
        return 0;
    }
    std::string line;
    if (!textfile::readLine(in, line)) {
        std::fclose(in);
        std::fclose(out);
        results::message(NsFormat("File Read Error!! \n%s ", path.c_str()));
        return 0;
    }
    // The first line is the count, not a part, and is copied as it stands.
    std::fputs(line.c_str(), out);
    if (line.empty() || line.back() != '\n')
        std::fputc('\n', out);
    const PartsTable& parts = RegularParts();
    while (textfile::readLine(in, line)) {
        textfile::dropLineEnd(line);
        const std::size_t first = line.find(',');
        if (first == std::string::npos) {
            std::fclose(in);
            std::fclose(out);
            // The temporary file stays: the work stopped half way.
            results::message(NsFormat("File Read Error!! \n%s \n%s ", path.c_str(), line.c_str()));
            return 0;
        }
        // The name lies between the first two commas, or runs to the end of the line if there is
        // one comma.
        const std::size_t second = line.find(',', first + 1);
        const std::string name = line.substr(
            first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        int position = 0;
        // The first regular part with this file name gives the number, so of several parts with
        // the same name the later ones are not found.
        for (int i = 0; i < parts.count && position == 0; ++i)
            if (results::equalsNoCase(fileNameOfUnloading(nsfield::text(parts[i].part_path)), name))
                position = i + 1;
        std::string rest = results::upper(line.substr(first + 1));
        const std::size_t marker = rest.find("\\~SYS\\~N");
        // A line whose part is no longer in the table, or which has no such marker, is copied
        // unchanged, with its old number and its own case.
        if (position == 0 || marker == std::string::npos) {
            std::fprintf(out, "%s\n", line.c_str());
            continue;
        }
        // The marker is 8 characters long, and the three after it are replaced by the position.
        // For a part now in fifth place, "2,PANEL,...\~SYS\~N002..." becomes
        // "5,PANEL,...\~SYS\~N005...", with everything after the first comma in capitals. The min
        // keeps the replacement inside a line that ends early.
        const std::size_t at = marker + 8;
        const std::string number = NsFormat("%03d", position);
        rest.replace(at, std::min<std::size_t>(3, rest.size() - at), number);
        std::fprintf(out, "%d,%s\n", position, rest.c_str());
    }
    std::fclose(in);
    std::fclose(out);
    // The old file goes only after the whole input has been passed through and both files are
    // closed. The error returns above leave it in place.
    winpath::removeFile(path);
    winpath::rename(tmp, path);
    return 1;
}

// Puts the lines in the order of their leading numbers, under the unchanged count line. A file
// that is empty or cannot be read counts as success.
int SortPartsListByOrder(const std::string& path) {
    std::string bytes;
    if (!textfile::readAll(path, bytes))
        return 1;
    std::vector<std::string> lines;
    for (std::string_view l : textfile::splitLines(bytes)) {
        std::string s(l);
        textfile::dropLineEnd(s);
        lines.push_back(s);
    }
    if (lines.empty())
        return 1;
    const int count = std::atoi(lines[0].c_str());
    std::string text = lines[0] + "\n";
    // With a count of 3 and lines numbered 3, 1, 2 the result is 1, 2, 3. For each number the
    // first line carrying it is taken; further lines with that number, and those numbered outside
    // 1 to the count, are not written.
    for (int k = 1; k <= count; ++k)
        for (std::size_t i = 1; i < lines.size(); ++i)
            if (!lines[i].empty() && std::atoi(lines[i].c_str()) == k) {
                text += lines[i] + "\n";
                break;
            }
    const std::string tmp = path + ".tmp";
    FILE* out = textfile::open(tmp, "w");
    if (!out) {
        results::message(NsFormat("File Write Open Error!! \n%s ", tmp.c_str()));
        return 0;
    }
    std::fputs(text.c_str(), out);
    std::fclose(out);
    winpath::removeFile(path);
    winpath::rename(tmp, path);
    return 1;
}

void RefreshUnloadingWorkFiles() {
    const std::string parts = UnloadingPartsPath();
    // Renumbering has to come before sorting, which goes by the new numbers. If the parts file
    // fails, the layout is not touched. The layout needs no sorting here, since
    // WriteRvaneLayoutFile sorts its entries itself.
    if (!RenumberUnloadingFile(parts) || !RenumberUnloadingFile(RvaneLayoutPath()))
        return;
    if (winpath::exists(parts))
        SortPartsListByOrder(parts);
}

// ---- JRW ----------------------------------------------------------------------------------------

void SaveJrwQuantities(EntryView& view) {
    if (!view.modes().jrwMode)
        return;
    PartsTable& parts = RegularParts();
    for (int i = 0; i < parts.count && i < kPartsTableSize; ++i) {
        NsPartsRecord& r = parts[i].record;
        JrwQuantityEntry& j = view.jrw(i);
        // Both values are put aside before the record is changed, so that RestoreJrwQuantities can
        // give them back.
        j.kept_quantity = r.quantity;
        j.nested = r.nested;
        // Makes the number still to nest equal to the JRW quantity. With 10 wanted, 4 nested and a
        // JRW quantity of 3, the quantity becomes 7 and leaves 3. A part without a JRW quantity
        // gets nested equal to quantity and so leaves none.
        if (j.flag && j.quantity > 0)
            r.quantity = r.nested + j.quantity;
        else
            r.nested = r.quantity;
    }
}

void RestoreJrwQuantities(EntryView& view) {
    if (!view.modes().jrwMode)
        return;
    PartsTable& parts = RegularParts();
    const int n = std::min(parts.count, kPartsTableSize);
    bool ended = false;
    // This pass has to finish before the next one, which clears the keep flags it reads. A JRW
    // part whose nested count has moved away from the saved one shows that parts were nested in
    // this mode.
    for (int i = 0; i < n; ++i) {
        const JrwQuantityEntry& j = view.jrw(i);
        if (j.flag && j.quantity > 0 && j.keep && parts[i].record.nested != j.nested)
            ended = true;
    }
    for (int i = 0; i < n; ++i) {
        JrwQuantityEntry& j = view.jrw(i);
        if (!j.keep)
            continue; // never saved: nothing to give back
        NsPartsRecord& r = parts[i].record;
        r.quantity = j.kept_quantity;
        // A JRW part keeps its new nested count, the others get the saved one back. In the example
        // of 10 wanted, 4 nested and 3 for JRW, nesting all 3 ends with quantity 10 and nested 7.
        if (!(j.flag && j.quantity > 0))
            r.nested = j.nested;
        // With the flag cleared, a second restore passes over the entry and cannot overwrite later
        // changes with old values.
        j.keep = 0;
    }
    // The mode ends after the quantities are back in place, and only if a JRW part was nested; a
    // run that nested none of them leaves it on for another try.
    if (ended) {
        view.ClearJrwMode();
        view.RefreshJrwColumn();
    }
}
