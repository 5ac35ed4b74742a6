// The staged tool files of the parts to nest before a run, and the run control the workbench
// installs.
#include "workbench/chain/partfilechecks.h"

#include "workbench/chain/chain.h"
#include "workbench/chain/runservices.h"
#include "workbench/chain/toolstorage.h"
#include "workbench/entry/gmtfile.h"
#include "workbench/entry/nestingchecks.h"
#include "workbench/entry/staging.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/winpath/winpath.h"
#include "prestage/unfold/unfold.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

void message(const std::string& text) {
    notice::messageBox(text, "", notice::Buttons::Ok, notice::Icon::Warning);
}

// A part with quantity 5 and nested 5 is finished and gets no file check; with nested 4 it still
// counts. A quantity of 0 never does.
bool toNest(const PartsData& e) {
    return e.record.nested < e.record.quantity;
}

} // namespace

// Returns 1 to go on and 0 after a message box. The stations the program calls are read first,
// then each is looked up in the current tool table; the first one missing there ends the check, so
// one message appears at most.
int CheckStagedProgramTools(const std::string& stagedProgram, const std::string& partPath,
                            const std::string& partName, int index) {
    if (NsConfiguration().wkt_tool_change == 1 || std::string_view(ProgramExtension()) != ".GCD")
        return 1; // the tool storage makes the turret; a laser program's T words are no stations
    char number[16];
    // index is zero-based, the number shown starts at one: index 0 gives "001", index 41 gives
    // "042".
    std::snprintf(number, sizeof number, "%03d", index + 1);
    const std::string name = partName.empty() ? partPath : partName;
    std::vector<int> stations;
    // A refusal names the part and the program its user edits, not the work copy.
    const UnfoldPartName named(partName.empty() ? partPath : partName + " (" + partPath + ")");
    // `named` has to stay a local variable: as an unnamed temporary it would be destroyed before
    // this call reads the program.
    if (!UnfoldProgramStations(stagedProgram, stations)) {
        if (!winpath::exists(stagedProgram))
            message("File does't exist \n" + stagedProgram);
        else
            message(std::string("The part program cannot be read.\n") + number + "  " + partPath);
        return 0;
    }
    const _tools* turret = NsCurToolTable();
    // A program without stations skips the loop and passes.
    for (int station : stations) {
        bool carried = false;
        for (int i = 0; i < kNsToolTableSize && !carried; ++i)
            carried = turret[i].tool_no == station;
        if (!carried) {
            message("The machine does not carry tool T" + std::to_string(station) +
                    " of the part program of " + name + ".\n" + number + "  " + partPath);
            return 0;
        }
    }
    return 1;
}

namespace {

// Finds the part, then tests its tool file in ~NC; false after a message.
bool checkOne(const PartsData& e, int filler, int index, const char* changeText) {
    const std::string partPath = nsfield::str(e.part_path);
    std::string location;
    // This call has to come first, as it fills `location`, from which the work copy's path is
    // built.
    if (!CheckPartFile(partPath, location, filler, index))
        return false;
    const std::string tool = PartWorkCopyPath(location, ToolFileExtension());
    if (!winpath::exists(tool)) {
        message("File does't exist \n" + tool);
        return false;
    }
    if (HasToolChange(tool)) {
        char number[16];
        std::snprintf(number, sizeof number, "%03d", index + 1);
        message(std::string(changeText) + number + "  " + partPath);
        return false;
    }
    return true;
}

} // namespace

// With a base of "D:\W\", location "C:~NC\PART" and extension ".X" the result is
// "C:\W\~NC\PART.X". No separator is added, so the base has to bring its own.
std::string PartWorkCopyPath(const std::string& location, const char* extension) {
    // The location is drive-relative ("C:~NC\PART"): it lies below the work base of that drive.
    std::string path = WorkBaseFolder();
    if (!path.empty() && location.size() >= 2)
        path[0] = location[0];
    // substr(2) drops the drive letter and colon; the size test matters because substr throws when
    // the start lies past the end.
    path += location.size() > 2 ? location.substr(2) : std::string();
    return path + extension;
}

int CheckRegularPartFiles() {
    if (NsConfiguration().wkt_tool_change == 1)
        return 1;
    const PartsTable& regular = RegularParts();
    // toNest stands first, so a finished part is neither looked up nor able to stop the run.
    for (int i = 0; i < regular.count; ++i)
        if (toNest(regular[i]) &&
            !checkOne(regular[i], 0, i, "Tool Change Deteced in Regular parts  \n"))
            return 0;
    return 1;
}

int CheckFillerPartFiles() {
    const NsSetupRecord& config = NsConfiguration();
    if (config.wkt_tool_change == 1 || !config.nest_filler)
        return 1;
    const PartsTable& regular = RegularParts();
    const PartsTable& filler = FillerParts();
    // Without this return regular[0] below would be read from an empty table.
    if (regular.count <= 0)
        return 1;
    const PartsData& first = regular[0];
    for (int i = 0; i < filler.count; ++i) {
        const PartsData& e = filler[i];
        // Only the first six characters of the material count: "ABCDEF-1" and "ABCDEF-2" match,
        // provided the thickness is equal too. Fillers are compared with the first regular part
        // alone.
        const bool sameMaterial = nsfield::text(e.record.material).substr(0, 6) ==
                                      nsfield::text(first.record.material).substr(0, 6) &&
                                  e.record.thickness == first.record.thickness;
        // A filler of another material or thickness is passed over, not refused. The index still
        // counts it, so the number in a message is the row in the whole filler table.
        if (toNest(e) && sameMaterial &&
            !checkOne(e, 1, i, "Tool Change Deteced in Filler parts \n"))
            return 0;
    }
    return 1;
}

// The leading :: in these members is needed: without it the name would find the member itself,
// which would call itself without end.
int NestingRunControl::StartNestingChain(CKWBView* view) {
    return ::StartNestingChain(view);
}

int NestingRunControl::CheckRegularPartFiles() {
    return ::CheckRegularPartFiles();
}

int NestingRunControl::CheckFillerPartFiles() {
    return ::CheckFillerPartFiles();
}

// index is passed on zero-based; the free function adds the one for its messages.
int NestingRunControl::CheckStagedProgramTools(const std::string& stagedProgram,
                                               const std::string& partPath,
                                               const std::string& partName, int index) {
    return ::CheckStagedProgramTools(stagedProgram, partPath, partName, index);
}

int NestingRunControl::RunStorageUpdate() {
    return ::RunStorageUpdate();
}

int NestingRunControl::RunWktTurretGeneration() {
    return ::RunWktTurretGeneration();
}
