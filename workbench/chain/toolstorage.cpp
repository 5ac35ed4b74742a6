// The WKT tool storage steps of the Nesting command, the TELM turret interface file and the
// "Create &Turret by Parts..." command with its chain mode.
#include "workbench/chain/toolstorage.h"

#include "workbench/chain/chain.h"
#include "workbench/chain/runservices.h"
#include "workbench/entry/nestingchecks.h"
#include "workbench/entry/nestingcommand.h"
#include "workbench/entry/partsfiles.h"
#include "workbench/entry/staging.h"

#include "platform/nstnotice/nstnotice.h"
#include "outside/stationexpand/stationexpand.h"
#include "outside/stockrefresh/stockrefresh.h"
#include "outside/turrettemplate/turrettemplate.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Gets the WKT tool storage and turret ready for nesting and has the TELM turret built by a
// separate program. Both WKT steps take the parts still to nest, hand them to an outside library
// as an array of records and read a result back from each record. Parts the library turns down go
// on a shared failed list, and both steps skip what is already on it. The TELM command writes a
// turret file and an interface file, then starts mode 202, whose steps launch the program and
// bring the turret back into the machine.
void storageMessage(const std::string& text) {
    notice::messageBox(text, "", notice::Buttons::Ok, notice::Icon::Warning);
}

// The attribute has the compiler check the arguments against the format string, as it does for
// printf.
void storageMessagef(const char* format, ...) __attribute__((format(printf, 1, 2)));
void storageMessagef(const char* format, ...) {
    // A longer message is cut to 599 characters; vsnprintf still ends it with a null.
    char text[600];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    storageMessage(text);
}

// One part to nest: its table (0 regular, 1 filler) and 0-based number there.
struct PartToNest {
    int table;
    int index;
    // Points into the regular or filler table and owns nothing, so it is good only while that
    // table is left unchanged.
    const PartsData* entry;
};

// With quantity 5, a nested count of 3 leaves the part in, while 5 or more leaves it out.
bool stillToNest(const PartsData& e) {
    return e.record.quantity > e.record.nested;
}

// Compares at most six characters of the material, ignoring case, and the exact thickness.
// "SPCC-SD" and "spcc-sb" match because both begin with "spcc-s"; "SPC" and "SPCC" differ in
// length and do not.
bool sameMaterial6(const PartsData& a, const PartsData& b) {
    const std::string_view ma = nsfield::text(a.record.material).substr(0, 6);
    const std::string_view mb = nsfield::text(b.record.material).substr(0, 6);
    if (ma.size() != mb.size())
        return false;
    for (std::size_t i = 0; i < ma.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(ma[i])) !=
            std::tolower(static_cast<unsigned char>(mb[i])))
            return false;
    return a.record.thickness == b.record.thickness;
}

// The regular parts whose quantity is above their nested count, then, with filler nesting on, the
// filler parts of the first such regular part's material and thickness.
std::vector<PartToNest> partsToNest() {
    std::vector<PartToNest> parts;
    const PartsTable& regular = RegularParts();
    const PartsData* first = nullptr;
    for (int i = 0; i < regular.count; ++i)
        if (stillToNest(regular[i])) {
            parts.push_back({0, i, &regular[i]});
            if (!first)
                first = &regular[i];
        }
    // Fillers are added only when a regular part is left, as that part sets their material and
    // thickness. With all regular parts nested the list is empty, even if fillers remain.
    if (NsConfiguration().nest_filler == 1 && first) {
        const PartsTable& filler = FillerParts();
        for (int i = 0; i < filler.count; ++i)
            if (stillToNest(filler[i]) && sameMaterial6(filler[i], *first))
                parts.push_back({1, i, &filler[i]});
    }
    return parts;
}

bool inFailedList(const PartToNest& p) {
    const StorageUpdateItems& failed = FailedPartsList();
    // The count is clamped before use, so a bad value in the shared record cannot lead the loop
    // outside the array.
    for (int k = 0; k < std::clamp(failed.count, 0, kPartsTableSize); ++k)
        if (failed.items[k].kind == p.table && failed.items[k].index == p.index)
            return true;
    return false;
}

// A full list or a part already on it leaves the list unchanged, without a message. A negative
// count is first set to 0, since it is used as the index of the new item.
void addToFailedList(const PartToNest& p) {
    StorageUpdateItems& failed = FailedPartsList();
    if (failed.count < 0)
        failed.count = 0;
    if (failed.count >= kPartsTableSize || inFailedList(p))
        return;
    StorageUpdateItem item;
    // Table and index identify the part for inFailedList; quantity and nested count are a copy
    // from this moment and do not follow later changes.
    item.kind = p.table;
    item.quantity = p.entry->record.quantity;
    item.nested = p.entry->record.nested;
    item.index = p.index;
    failed.items[failed.count++] = item;
}

// A staged work file of a part: "~N001" / "~F001" in the ~SYS work folder with the extension.
std::string stagedWorkFile(const PartToNest& p, const char* extension) {
    return WorkBaseFolder() + "~SYS\\" + ShortFileName(p.table, p.index + 1) + extension;
}

void reportIllegalResult(int value) {
    storageMessagef("Internal Error !\nIllegal PartsList[i].result value\n%d", value);
}

// The part number as the libraries' one-byte fields hold it (it wraps above 255; the stand-ins
// use the list position only).
std::uint8_t partNumberByte(int index) {
    // Index 254 gives 255, 255 gives 0 and 256 gives 1. The byte is therefore no unique key in a
    // long table, and results are matched by list position instead.
    return static_cast<std::uint8_t>((index + 1) & 0xff);
}

} // namespace

StorageUpdateItems& FailedPartsList() {
    // The failed list is the storage items record itself and not a copy, so a change made through
    // either name shows in both.
    return StorageItems();
}

int RunStorageUpdate() {
    if (NsConfiguration().wkt_tool_change != 1)
        return 1;
    const bool laser = GetNestingMode() == 2;
    std::vector<PartToNest> parts;
    std::vector<_SU_PartsList> list;
    for (const PartToNest& p : partsToNest()) {
        if (inFailedList(p))
            continue;
        const std::string partPath = nsfield::str(p.entry->part_path);
        std::string location;
        if (!CheckPartFile(partPath, location, p.table, p.index))
            return 0;
        const std::string program = stagedWorkFile(p, laser ? ".LCD" : ".GCD");
        const std::string tool = stagedWorkFile(p, laser ? ".LMT" : ".GMT");
        // Both files must be there, though only the tool file is handed to the library.
        for (const std::string& file : {program, tool})
            if (!winpath::exists(file)) {
                storageMessage("File does't exist \n" + file);
                return 0;
            }
        _SU_PartsList entry{};
        nsfield::setText(entry.work_file, tool);
        entry.part_no = partNumberByte(p.index);
        nsfield::setText(entry.part_path, partPath);
        entry.part_no_again = entry.part_no;
        entry.table = p.table;
        entry.result = 0;
        // At least 1, because partsToNest leaves out parts whose nested count has reached the
        // quantity.
        entry.quantity = p.entry->record.quantity - p.entry->record.nested;
        list.push_back(entry);
        // Both lists grow together, so parts[i] belongs to list[i]; the result loop depends on
        // that. A part skipped above must be missing from both.
        parts.push_back(p);
    }
    // Also reached when parts are left to nest but all of them are on the failed list.
    if (list.empty()) {
        storageMessage("Quantity < Nested quantity ! ");
        return 0;
    }
    // The library answers twice: with its return code, and with a result in each record of the
    // array, which is why the data is passed writable.
    const int answer = Stock_Refresh(static_cast<int>(list.size()), list.data());
    if (answer == 0) {
        storageMessage("Fatal Error \nStock_Refresh ");
        return 0;
    }
    // Ends the step without a message, unlike answer 0.
    if (answer == 2)
        return 0;
    // An unknown code is shown but does not end the step; the results below decide.
    if (answer != 1)
        storageMessagef("Illegal Return Code = %d \nStock_Refresh ", answer);
    int served = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int result = list[i].result;
        if (result == 0)
            ++served;
        else if (result == 1)
            addToFailedList(parts[i]);
        else
            reportIllegalResult(result);
    }
    // One served part is enough. Results 0, 1, 0 give success with the second part on the failed
    // list; 1, 1, 1 give 0. An illegal result is reported but does not by itself fail the step, as
    // it does in RunWktTurretGeneration.
    return served > 0 ? 1 : 0;
}

int WktTurretSize(const _machine& machine, const _tools* tools) {
    // Keeps the loop inside the tool table, whatever count the machine record holds.
    const int stations = std::clamp<int>(machine.station_count, 0, kNsToolTableSize);
    int highest = 0, ranged = 0;
    bool has5 = false, has6 = false;
    for (int i = 0; i < stations; ++i) {
        const int t = tools[i].tool_no;
        if (t == 0)
            continue;
        highest = std::max(highest, t % 100);
        const int hundreds = t / 100;
        if (hundreds >= 5 && hundreds <= 7)
            ++ranged;
        has5 = has5 || hundreds == 5;
        has6 = has6 || hundreds == 6;
    }
    // Tools 103, 512 and 604 have 12 as their highest last two digits. One is added for the 600
    // group, one for the 500 group, two for the tools between 500 and 799, and one more: 12 + 1 +
    // 1 + 2 + 1 = 17, or 23 with reserved tools. A tool 705 counts once among the ranged tools and
    // adds no group of its own. With no tools the size is 1.
    int size = highest + (has6 ? 1 : 0) + (has5 ? 1 : 0) + ranged + 1;
    if (machine.reserved_tools == 'Y')
        size += 6;
    return size;
}

int RunWktTurretGeneration() {
    const NsSetupRecord& setup = NsConfiguration();
    if (GetNestingMode() == 2 || setup.wkt_tool_change != 1)
        return 1;
    // Read quietly: the step has its own message for a missing or short file.
    NsFnConfRecord fnconf{};
    {
        std::string path, bytes;
        NsMakeDataPath("FNCONF.DAT", path);
        // The length is tested before the copy, since a short file would make memcpy read past the
        // buffer. A longer file is accepted and only its leading bytes are used.
        if (!textfile::readAll(path, bytes) || bytes.size() < sizeof fnconf) {
            storageMessage("File Read Error:\nFNCONF.DAT");
            return 0;
        }
        std::memcpy(&fnconf, bytes.data(), sizeof fnconf);
    }

    std::vector<PartToNest> parts;
    std::vector<_TE_PartsList> list;
    for (const PartToNest& p : partsToNest()) {
        if (inFailedList(p))
            continue;
        const std::string work = stagedWorkFile(p, ".GMT");
        // The file must have been staged before this step, which only looks for it and, unlike
        // RunStorageUpdate, does not call CheckPartFile.
        if (!winpath::exists(work)) {
            storageMessage("File not found ! \n" + work);
            return 0;
        }
        _TE_PartsList entry{};
        nsfield::setText(entry.work_file, work);
        entry.part_no = partNumberByte(p.index);
        entry.table = p.table;
        entry.part_no_again = entry.part_no;
        // Read as unsigned, so a negative char becomes 128 or more and falls to 0 with the other
        // values above 10; 10 is kept, 11 becomes 0.
        const int code = static_cast<unsigned char>(p.entry->record.common_cut);
        entry.common_cut = code > 10 ? 0 : code;
        list.push_back(entry);
        parts.push_back(p);
    }
    if (list.empty()) {
        storageMessage("Quantity < Nested quantity ! ");
        return 0;
    }

    std::string inPath, outPath;
    NsMakeTempPath("WKT_IN.PAR", inPath);
    NsMakeTempPath("WKT_OUT.PAR", outPath);
    if (!WriteParFile(inPath)) {
        NsFlushPendingError();
        return 0;
    }
    // Removes the output of an earlier run, which would otherwise pass the test for a created file
    // further down.
    winpath::removeFile(outPath);

    const int size = WktTurretSize(NsCurMachineRecord(), NsCurToolTable());
    // A size of 99 still passes; 100 is refused before the library is called.
    if (size > 99) {
        storageMessagef("Tool number more than 99\n%d ", size);
        return 0;
    }
    const int answer = Turret_Expander(
        static_cast<int>(list.size()), list.data(), inPath.c_str(), outPath.c_str(),
        setup.across_station, setup.global_tool_priority != 0 ? 1 : 0,
        setup.original_only != 0 ? 1 : 0, size, setup.auto_tool_assign != 0 ? 1 : 0, 0,
        setup.mcode_from_part, fnconf.turret_generation_value);
    // Both codes end the step without a message; any other goes on to the results of the single
    // parts.
    if (answer == 0 || answer == 2)
        return 0;

    int served = 0;
    bool illegal = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int result = list[i].result;
        if (result == 0) {
            ++served;
        } else if (result == 1 || result == 2) {
            // Here 1 and 2 both turn the part down, whereas the storage update knows only 1.
            addToFailedList(parts[i]);
        } else {
            reportIllegalResult(result);
            illegal = true;
        }
    }
    // A single illegal result discards the whole turret, even when other parts were served. Parts
    // put on the failed list above stay there.
    if (illegal || served == 0)
        return 0;
    if (!textfile::canRead(outPath)) {
        storageMessage("File not found !\nTurretExpander does not create file !\n" + outPath);
        return 0;
    }
    if (!ReadParFile(outPath)) {
        storageMessage("File Read Error !\nLNsReadCurMachineFromPAR\n" + outPath);
        return 0;
    }
    return 1;
}

// ---- TELM turret ----------------------------------------------------------------------------

std::string TelmInterfacePath() {
    // CreateTurretByParts writes this file and StartTelmCreateTurret passes its path in a later
    // step; both take the path from here so that they name the same file.
    std::string path;
    NsMakeTempPath("TelmCreateTurretInterface.dat", path);
    return path;
}

std::string NestingTurretPath() {
    std::string path;
    NsMakeTempPath("Nesting.STDT", path);
    return path;
}

// Lines with # are headings for the values below them, and | separates the fields. In punch mode
// the part C:\P\A1 gives A1|C:\P\A1.GMT|0; the last field is always 0 because only regular parts
// are written.
int WriteTelmTurretInterface(const std::string& path) {
    std::string text = "#PAR file path name|initial STDT turret file name\n";
    std::string par;
    NsMakePermPath(NsCurMachineName(), par);
    text += par + "|Nesting\n";
    text += "#temporary file path\n";
    text += NsFolderText(NsFolder::FMS_TEMP) + "\n";
    text += "#nesting turret file\n";
    text += NestingTurretPath() + "\n";
    text += "#part information: name|fname|filler\n";
    const PartsTable& regular = RegularParts();
    for (int i = 0; i < regular.count; ++i) {
        const PartsData& e = regular[i];
        if (!stillToNest(e))
            continue;
        const std::string partPath = nsfield::str(e.part_path);
        // Cuts after the last backslash or colon, so that a path such as C:A1 also gives the name
        // A1; a path with neither is used whole.
        const std::size_t cut = partPath.find_last_of("\\:");
        const std::string name = cut == std::string::npos ? partPath : partPath.substr(cut + 1);
        // A part from a drawing or a foreign file keeps its own extension.
        std::string extension = GetNestingMode() == 2 ? "LMT" : "GMT";
        if (e.file_kind >= kPartKindOwnExtension)
            extension = nsfield::str(e.extension);
        text += name + "|" + partPath + "." + extension + "|0\n";
    }
    FILE* f = textfile::open(path, "w+");
    if (!f)
        return 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, since buffered text may reach the disk only then.
    return std::fclose(f) == 0 && written ? 1 : 0;
}

bool CanCreateTurretByParts() {
    return !FillerTableIsCurrent() && RegularParts().count > 0 && GetNestingMode() == 1;
}

int CreateTurretByParts(CKWBView* view) {
    if (!CommitAndCheckDrawing())
        return 0;
    RegularTableScope regular;
    MakeWorkFolders();
    CleanWorkFolders();
    if (!CheckPartsToNest())
        return 0;
    const std::string turret = NestingTurretPath();
    // The turret file has to exist before the program starts, as the interface file names it as
    // the nesting turret.
    const int copied = STDT_CopyFromNSTPR(turret.c_str());
    if (copied != 1) {
        storageMessagef("Error:%d STDT_CopyFromNSTPR \n%s ", copied, turret.c_str());
        return 0;
    }
    const std::string interface = TelmInterfacePath();
    if (!WriteTelmTurretInterface(interface)) {
        storageMessage(interface + ": " + std::strerror(errno));
        return 0;
    }
    // The mode is stored before the phase is sent, and only after both files are written, because
    // the launch step just passes the path on.
    Chain().channel[0].mode = 202;
    SendChainPhase(view, 1, 0);
    return 1;
}

void StartTelmCreateTurret(CKWBView* view) {
    StartChainProgram(view, "TelmCreateTurret", {TelmInterfacePath(), "/NEST"});
}

void JudgeTelmCreateTurret(CKWBView* view) {
    // The turret is taken back only after a step result of 1; otherwise NST.PR is not updated from
    // it.
    if (Chain().stepResult == 1) {
        const std::string turret = NestingTurretPath();
        const int updated = STDT_UpdateNSTPR(turret.c_str());
        if (updated != 1)
            storageMessagef("Error:%d STDT_UpdateNSTPR \n%s ", updated, turret.c_str());
    }
    // Sent after a failed program or update as well, so that the mode still reaches its closing
    // phase.
    SendChainPhase(view, 1, 99);
}
