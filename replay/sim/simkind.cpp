// The simulator kind of a program: its head file read whole, its tool table sorted, its machine
// classified.
#include "replay/sim/simkind.h"

#include "datalib/nsdata.h"
#include "platform/textfile/textfile.h"

#include <cstdio>
#include <string>
#include <utility>

// Keeps one head-file record for the whole program and derives from it which simulator kind runs a
// program. SimulatorKind clears the shared record, refills it from the program's head file, sorts
// its tool table and stores the machine it settled on, then turns that machine's class into a
// kind. The reference returned here stays valid, but its contents change with each such call.
ProgramHeadFile& SimProgramHead() {
    static ProgramHeadFile file;
    return file;
}

int SimulatorKindOfType(int machineType) {
    switch (machineType) {
    case 1:
    case 5:
        return kSimKindCorvel;
    case 6:
        return kSimKindFsCorvel;
    case 2:
        return kSimKindLaser;
    case 4:
        return kSimKindFsLaser;
    case 3:
        return kSimKindPlasma;
    default:
        return kSimKindPunch;
    }
}

// Stations 205, 101, 3 have keys 5, 1, 3 and end as 101, 3, 205. A record with tool number 0 ends
// the table even when used ones follow it.
int MakeProgramToolTable(_tools* tools, int count) {
    int n = 0;
    while (n < count && n < kNsToolTableSize && tools[n].tool_no != 0)
        ++n;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (tools[i].tool_no % 100 > tools[j].tool_no % 100)
                std::swap(tools[i], tools[j]);
    return n;
}

int SimulatorKind(std::string_view base, bool laser) {
    ProgramHeadFile& file = SimProgramHead();
    file = ProgramHeadFile{};
    const std::string path = std::string(base) + (laser ? ".LMT" : ".GMT");
    _machine machine = NsCurMachineRecord();
    // The probe keeps a missing file away from the readers, so the current machine's record simply
    // stays in use.
    if (FILE* probe = textfile::open(path, "rb")) {
        std::fclose(probe);
        file.read =
            NsReadGmtFull(path, &file.head, &file.machine, file.tools.data(), file.entries.data(),
                          &file.block1, &file.block2, &file.block3) == 0;
        if (file.read)
            file.toolCount = MakeProgramToolTable(file.tools.data(), file.head.tool_count);
        NsGmtHead head;
        _machine fileMachine;
        if (NsReadGmtFile(path, &head, &fileMachine, nullptr, nullptr) == 0)
            machine = fileMachine;
    }
    // Replaces whatever the full read stored, so the record shows the machine that is classified
    // below.
    file.machine = machine;
    std::uint8_t nestType = 0, machineType = 0, rectKind = 0;
    NsClassifyMachine(nestType, machineType, rectKind, NsConfiguration(), NsCurMachineHead(),
                      machine);
    return SimulatorKindOfType(machineType);
}
