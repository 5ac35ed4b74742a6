// The machine load of the workbench on the data library's current machine.
#include "workbench/entry/machineload.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/nestingcommand.h"
#include "workbench/entry/partsfiles.h"
#include "workbench/entry/sptools.h"

#include "datalib/nsdata.h"
#include "extlibs/setup/nstsetup.h"

#include <string>

namespace {

// The tool table of every program holds 99 stations; a machine that declares more cannot be
// used by the programs of a run.
constexpr int kMaxStations = 99;

} // namespace

int LoadMachineFromPar(std::string_view name) {
    const std::string machineName(name);
    std::string parPath;
    NsMakePermPath(machineName + ".PAR", parPath);
    if (!entry::isReadable(parPath)) {
        entry::messagef("Machine parameter file does not exist\n%s", machineName.c_str());
        return 0;
    }

    const std::string saved = NsCurMachineName();
    NsSetCurMachineName(machineName);
    if (!NsReadCurMachineFromPAR(machineName)) { // shows its own message
        NsSetCurMachineName(saved);
        return 0;
    }
    if (NsCurMachineRecord().station_count > kMaxStations) {
        entry::message("This PAR File is broken !!! \nnum_of_station > 99 \nthis module will be "
                       "crash ! ");
        // The refused machine must not stay current: the machine of NST.PR comes back.
        if (!NsReadCurMachine())
            NsFlushPendingError();
        NsSetCurMachineName(saved);
        return 0;
    }
    // The read made the name stored inside the file current; the file's name wins.
    const std::string inside = NsCurMachineName();
    if (!entry::equalsNoCase(inside, machineName)) {
        entry::messagef("File name does not much between inside name !\n%s ... File name\n%s ... "
                        "Inside name",
                        machineName.c_str(), inside.c_str());
        NsSetCurMachineName(machineName);
    }

    NsGetCurMachineKind();
    NestingWrites().nstPr = true;
    if (!WriteNstPr()) {
        NsFlushPendingError();
        return 0;
    }
    LoadNstPspForMachine(machineName);
    CurrentNestingView().ShowMachineName(entry::upper(NsCurMachineName()));
    return 1;
}

void CopyMachineConfigurationForFirstPart() {
    const PartsTable& regular = RegularParts();
    const std::string machine = NsCurMachineName();
    const std::string material = regular.count > 0 ? nsfield::str(regular[0].record.material) : "";
    const std::int32_t thickness = regular.count > 0 ? regular[0].record.thickness : 0;
    CopyMacToConfExp2(machine.c_str(), 1, material.c_str(), thickness);
}
