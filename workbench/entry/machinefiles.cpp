// The workbench's writers and reader of the current machine files (NST.PR, .PAR) on the data
// library's current machine, and what the parts-entry operations read of that machine.
#include "workbench/entry/partsfiles.h"

#include "workbench/entry/entryinternal.h"

#include "datalib/nsmachine.h"
#include "platform/textfile/textfile.h"

#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kToolSize = sizeof(_tools);

// Writes the machine record, `n` tool records (empty past the tool table) and the offset block.
bool writeMachineBody(FILE* stream, int n) {
    const _machine& machine = NsCurMachineRecord();
    if (std::fwrite(&machine, sizeof machine, 1, stream) != 1)
        return false;
    const _tools* tools = NsCurToolTable();
    const int stored = std::min(n, kNsToolTableSize);
    if (stored > 0 && std::fwrite(tools, kToolSize, static_cast<std::size_t>(stored), stream) !=
                          static_cast<std::size_t>(stored))
        return false;
    _tools empty;
    std::memset(&empty, 0, sizeof empty);
    for (int i = stored; i < n; ++i)
        if (std::fwrite(&empty, sizeof empty, 1, stream) != 1)
            return false;
    const NsOffsetData& offsets = NsCurOffsetData();
    return std::fwrite(&offsets, sizeof offsets, 1, stream) == 1;
}

bool fail() {
    NsSetPendingError(kNsErrWriteCurMachine, kNsErrValue);
    return false;
}

} // namespace

bool WriteNstPr() {
    // The data library's writer is this very layout (head, machine, tools, offset block).
    return NsWriteCurMachine() != 0;
}

bool WriteParFile(std::string_view path) {
    textfile::Replacement file;
    if (!file.begin(path, "wb"))
        return fail();
    if (!writeMachineBody(file.file(), NsStationRecordCount(NsCurMachineRecord()))) {
        file.abandon();
        return fail();
    }
    if (!file.commit())
        return fail();
    return true;
}

bool ReadParFile(std::string_view path) {
    FILE* stream = textfile::open(path, "rb");
    if (!stream)
        return fail();
    auto machine = std::make_unique<_machine>();
    auto tools = std::make_unique<_tools[]>(kNsToolTableSize);
    auto offsets = std::make_unique<NsOffsetData>();
    bool ok = std::fread(machine.get(), sizeof(_machine), 1, stream) == 1;
    const int n = ok ? NsStationRecordCount(*machine) : 0;
    // The tool table holds 99 stations: a file that declares more is refused whole, so that the
    // current machine never drops the tools it cannot hold.
    if (ok && n > kNsToolTableSize)
        ok = false;
    if (ok && n > 0)
        ok = std::fread(tools.get(), kToolSize, static_cast<std::size_t>(n), stream) ==
             static_cast<std::size_t>(n);
    if (ok)
        ok = std::fread(offsets.get(), sizeof(NsOffsetData), 1, stream) == 1;
    const bool closed = std::fclose(stream) == 0;
    if (!ok || !closed)
        return fail();
    std::memcpy(&NsCurMachineRecord(), machine.get(), sizeof(_machine));
    std::memcpy(NsCurToolTable(), tools.get(), kToolSize * kNsToolTableSize);
    std::memcpy(&NsCurOffsetData(), offsets.get(), sizeof(NsOffsetData));
    return true;
}

std::string entry::currentMachineName() {
    return std::string(nsfield::text(NsCurMachineRecord().machine_name));
}

char entry::currentMachineUnit() {
    return NsCurMachineRecord().unit[0];
}

bool entry::currentModelEndsWithL() {
    return NsNameEndsWithL(NsCurMachineRecord().model);
}
