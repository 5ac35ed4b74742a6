// The current machine: NST.PR read and write, the machine parameter files (.PAR) and the head of
// the part machine/tool files (.GMT/.LMT).
#include "datalib/nsinternal.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

using nsdata::state;

namespace {

// Closes a stream when it goes.
struct StreamCloser {
    // Owns the stream it is given. A null stream from a failed open is allowed, so the result of
    // an open can be wrapped before it is checked.
    FILE* stream;
    ~StreamCloser() {
        if (stream)
            std::fclose(stream);
    }
};

// Reads n tool records: the first min(n, capacity) into `kept`, the rest read past into a scratch
// record so that a file too short for its count is still noticed. False with errno set.
bool readToolRecords(FILE* stream, int n, int capacity, std::vector<_tools>& kept) {
    // With n = 5 and capacity = 3, three records are kept and two are read past. A negative n or
    // capacity keeps nothing, and a negative n also skips the loop below, so the call succeeds
    // with an empty `kept`.
    const int keep = std::max(0, std::min(n, capacity));
    kept.assign(static_cast<std::size_t>(keep), _tools{});
    if (keep > 0 && !nsdata::readExact(stream, kept.data(), sizeof(_tools) * keep))
        return false;
    _tools scratch;
    for (int i = keep; i < n; ++i)
        if (!nsdata::readExact(stream, &scratch, sizeof scratch))
            return false;
    // The stream now stands just after record n, whatever the capacity was. NsReadCurMachine
    // depends on this, as it reads the offset data next without a seek.
    return true;
}

// The version field need not end in a NUL, so the length is bounded by the size of the field.
std::string versionText(const _machine& machine) {
    return std::string(machine.version, ::strnlen(machine.version, sizeof machine.version));
}

// The format must hold one %s when `machine` is null and two when it is given, the second taking
// the version. Text beyond 1023 characters is cut.
void showParError(const char* format, std::string_view path, const _machine* machine) {
    const std::string p(path);
    char text[1024];
    if (machine)
        std::snprintf(text, sizeof text, format, p.c_str(), versionText(*machine).c_str());
    else
        std::snprintf(text, sizeof text, format, p.c_str());
    disp_error(text);
}

void setMachineName(const _machine& machine) {
    char* name = state().machineName;
    // Zeroing the whole array first leaves NULs after the record's name field and nothing of the
    // name that was there before.
    std::memset(name, 0, sizeof state().machineName);
    std::memcpy(name, machine.machine_name, sizeof machine.machine_name);
}

void parPath(std::string_view name, std::string& out) {
    std::string file(name);
    file += ".PAR";
    NsMakePermPath(file, out);
}

} // namespace

// ---- layout rules ----------------------------------------------------------------------------

bool NsMachineVersionBelow(const _machine& machine, const char* version) {
    // This is a comparison of text, not of numbers, and it orders versions written as digit, dot,
    // two digits: "1.90" is below "2.00", while "2.50" is not below "2.50".
    return std::strncmp(machine.version, version, 4) < 0;
}

// The number of tool records that are physically in a file, which can exceed the station count:
// older versions and small or negative counts still occupy kNsMinToolRecords. Readers and the
// writer must all use this number, because the offset data follows the last tool record.
int NsStationRecordCount(const _machine& machine) {
    const int count = machine.station_count;
    if (NsMachineVersionBelow(machine, "2.00") || count < kNsMinToolRecords)
        return kNsMinToolRecords;
    return count;
}

// Below version 2.50 every letter is set anew; from 2.50 on only a NUL is filled in and a stored
// letter stays. With auto_index1 = 3 and auto_index2 = 7, tool 7 gets 'A' and tool 5 gets a space.
void NsApplyAutoIndexRule(const _machine& machine, _tools* tools, int count) {
    const bool oldLayout = NsMachineVersionBelow(machine, "2.50");
    const std::int16_t first = machine.auto_index1;
    const std::int16_t second = machine.auto_index2;
    for (int i = 0; i < count; ++i) {
        _tools& tool = tools[i];
        if (!oldLayout && tool.auto_index != '\0')
            continue;
        const std::int16_t number = tool.tool_no;
        tool.auto_index = (number == first || number == second) ? 'A' : ' ';
    }
}

// ---- the current machine ---------------------------------------------------------------------

NsNstPrHead& NsCurMachineHead() {
    // This is the live record, not a copy: what a caller changes through it is what
    // NsWriteCurMachine writes. The same holds for the three accessors that follow.
    return state().machineHead;
}

_machine& NsCurMachineRecord() {
    return state().machineRecord;
}

_tools* NsCurToolTable() {
    return state().toolTable;
}

NsOffsetData& NsCurOffsetData() {
    return state().offsetData;
}

std::string NsCurMachineName() {
    return std::string(state().machineName, ::strnlen(state().machineName, 8));
}

// Keeps at most 8 characters and changes only the name, not the machine record. The next
// successful read of a machine replaces it with the name in that record.
void NsSetCurMachineName(std::string_view name) {
    std::memset(state().machineName, 0, sizeof state().machineName);
    std::memcpy(state().machineName, name.data(), std::min<std::size_t>(name.size(), 8));
}

int NsCurNestType() {
    // Reading a machine does not refresh this value, the machine type or the rectangular kind;
    // NsGetCurMachineKind has to run after the read.
    return state().nestType;
}

int NsCurMachineType() {
    return state().machineType;
}

int NsCurRectKind() {
    return state().rectKind;
}

int NsIsBatchNesting() {
    return state().machineHead.batch;
}

int NsReadCurMachine() {
    const std::string& path = NsTablePath(NsPath::NST_PR);
    // Everything is read into locals in file order (head, machine, tools, offset data) and copied
    // to the shared state only once all four parts are in. A failed read therefore leaves the
    // current machine as it was.
    NsNstPrHead head;
    _machine machine;
    std::vector<_tools> tools;
    NsOffsetData offsets;
    int err = 0;
    {
        StreamCloser file{textfile::open(path, "rb")};
        if (!file.stream)
            err = errno;
        else if (!nsdata::readExact(file.stream, &head, sizeof head) ||
                 !nsdata::readExact(file.stream, &machine, sizeof machine) ||
                 !readToolRecords(file.stream, NsStationRecordCount(machine), kNsToolTableSize,
                                  tools) ||
                 !nsdata::readExact(file.stream, &offsets, sizeof offsets))
            err = errno;
    }
    if (err != 0) {
        // Storing the error may first report an older one, which can disturb errno, so the saved
        // value is put back afterwards for the caller.
        NsSetPendingError(kNsErrReadCurMachine, kNsErrValue);
        errno = err;
        return 0;
    }
    nsdata::State& s = state();
    std::memcpy(&s.machineHead, &head, sizeof head);
    std::memcpy(&s.machineRecord, &machine, sizeof machine);
    // Entries beyond the records just read become zero instead of keeping tools of the previous
    // machine.
    std::memset(s.toolTable, 0, sizeof s.toolTable);
    std::memcpy(s.toolTable, tools.data(), tools.size() * sizeof(_tools));
    std::memcpy(&s.offsetData, &offsets, sizeof offsets);
    setMachineName(machine);
    return 1;
}

int NsWriteCurMachine() {
    const std::string& path = NsTablePath(NsPath::NST_PR);
    const nsdata::State& s = state();
    const int n = NsStationRecordCount(s.machineRecord);
    const int kept = std::min(n, kNsToolTableSize);
    textfile::Replacement file;
    int err = 0;
    // Each step runs only if all earlier ones succeeded, so after a failure errno still belongs to
    // the step that failed.
    bool ok = file.begin(path, "wb");
    ok = ok && nsdata::writeExact(file.file(), &s.machineHead, sizeof s.machineHead);
    ok = ok && nsdata::writeExact(file.file(), &s.machineRecord, sizeof s.machineRecord);
    ok = ok && nsdata::writeExact(file.file(), s.toolTable, sizeof(_tools) * kept);
    // A count above the table: the stations the table cannot hold are written empty, so that the
    // offset data block stays where every reader looks for it.
    const _tools empty{};
    for (int i = kept; ok && i < n; ++i)
        ok = nsdata::writeExact(file.file(), &empty, sizeof empty);
    ok = ok && nsdata::writeExact(file.file(), &s.offsetData, sizeof s.offsetData);
    ok = ok && file.commit();
    if (!ok) {
        // Taken before abandon and the error report, since both may change errno.
        err = errno;
        file.abandon();
        NsSetPendingError(kNsErrWriteCurMachine, kNsErrValue);
        errno = err;
        return 0;
    }
    return 1;
}

// ---- machine parameter files -----------------------------------------------------------------

int NsReadParFile(std::string_view path, _machine* machineOut, _tools* toolsOut,
                  NsOffsetData* offsetsOut, int toolCapacity) {
    // Unlike most of the library this returns 0 for success and -1 for failure. A failed open
    // shows no message here; failures after it do, and errno is kept across the message.
    StreamCloser file{textfile::open(path, "rb")};
    if (!file.stream)
        return -1;
    _machine machine;
    if (!nsdata::readExact(file.stream, &machine, sizeof machine)) {
        const int err = errno;
        showParError("NSTLIBX:machine read error : %s", path, nullptr);
        errno = err;
        return -1;
    }
    const int n = NsStationRecordCount(machine);
    // Without a tool table the capacity argument is ignored, but the tool records are still read,
    // so a file cut short among them is refused either way.
    const int capacity = toolsOut ? std::max(0, toolCapacity) : kNsToolTableSize;
    std::vector<_tools> tools;
    if (!readToolRecords(file.stream, n, capacity, tools)) {
        const int err = errno;
        showParError("NSTLIBX:tool read error : %s version=%s", path, &machine);
        errno = err;
        return -1;
    }
    // Applied to the kept records before they are copied out, so the caller never sees the
    // unfilled letters.
    NsApplyAutoIndexRule(machine, tools.data(), static_cast<int>(tools.size()));
    // The position is computed from n, the records in the file, not from the number kept. A small
    // caller table thus does not move the place where the offset data is sought.
    if (std::fseek(file.stream, kNsParToolsAt + static_cast<long>(sizeof(_tools)) * n, SEEK_SET) !=
        0) {
        const int err = errno;
        showParError("NSTLIBX:file seek error before reading offset data : %s version=%s", path,
                     &machine);
        errno = err;
        return -1;
    }
    NsOffsetData offsets;
    if (!nsdata::readExact(file.stream, &offsets, sizeof offsets)) {
        const int err = errno;
        showParError("NSTLIBX:offset data read error : %s version=%s", path, &machine);
        errno = err;
        return -1;
    }
    // The outputs are filled only now, so a failure at any earlier point leaves the caller's data
    // unchanged. Each output may be null.
    if (machineOut)
        std::memcpy(machineOut, &machine, sizeof machine);
    if (toolsOut && !tools.empty())
        std::memcpy(toolsOut, tools.data(), tools.size() * sizeof(_tools));
    if (offsetsOut)
        std::memcpy(offsetsOut, &offsets, sizeof offsets);
    return 0;
}

int NsReadCurMachineFromPAR(std::string_view name) {
    std::string path;
    parPath(name, path);
    _machine machine;
    std::vector<_tools> tools(kNsToolTableSize);
    NsOffsetData offsets;
    // Cleared so that a failure that sets no errno can be told apart below, where it is shown as
    // ENODATA instead of a stale error.
    errno = 0;
    if (NsReadParFile(path, &machine, tools.data(), &offsets) != 0) {
        const int err = errno != 0 ? errno : ENODATA;
        nsdata::showFileError(path, err);
        // The failure has already been shown, so no pending error is left for a later call to
        // report.
        state().error.value = 0;
        return 0;
    }
    // The NST.PR head is left alone, as a .PAR file holds none; batch and blank nesting keep their
    // values.
    nsdata::State& s = state();
    std::memcpy(&s.machineRecord, &machine, sizeof machine);
    std::memset(s.toolTable, 0, sizeof s.toolTable);
    const int kept = std::min(NsStationRecordCount(machine), kNsToolTableSize);
    std::memcpy(s.toolTable, tools.data(), sizeof(_tools) * kept);
    std::memcpy(&s.offsetData, &offsets, sizeof offsets);
    setMachineName(machine);
    return 1;
}

// Reads just the machine record at the start of the file. It shows no message, and a file damaged
// further on still succeeds.
int NsReadMachineFromPAR(_machine& machineOut, std::string_view name) {
    std::string path;
    parPath(name, path);
    StreamCloser file{textfile::open(path, "rb")};
    if (!file.stream)
        return 0;
    _machine machine;
    if (!nsdata::readExact(file.stream, &machine, sizeof machine))
        return 0;
    std::memcpy(&machineOut, &machine, sizeof machine);
    return 1;
}

// ---- part machine/tool files -----------------------------------------------------------------

int NsReadGmtFile(std::string_view path, NsGmtHead* headOut, _machine* machineOut, _tools* toolsOut,
                  NsGmtEntry* entriesOut, int toolCapacity, int entryCapacity) {
    NsGmtHead head;
    _machine machine;
    std::vector<_tools> tools;
    std::vector<NsGmtEntry> entries;
    bool ok = false;
    {
        StreamCloser file{textfile::open(path, "rb")};
        ok = file.stream != nullptr;
        ok = ok && nsdata::readExact(file.stream, &head, sizeof head);
        ok = ok && nsdata::readExact(file.stream, &machine, sizeof machine);
        // The head is filled only if the reads succeeded, so its count is not touched otherwise.
        const int toolCount = ok ? head.tool_count : 0;
        // With a null `toolsOut` the tools are neither read nor checked here. With a capacity of
        // 10, a count of 12 fails the call, where NsReadParFile would keep the first 10.
        if (ok && toolsOut) {
            // A count the caller's table cannot hold is refused: the file is broken.
            ok = toolCount >= 0 && toolCount <= toolCapacity &&
                 readToolRecords(file.stream, toolCount, toolCount, tools);
            if (ok)
                NsApplyAutoIndexRule(machine, tools.data(), toolCount);
        }
        const int entryCount = ok ? head.entry_count : 0;
        if (ok && entriesOut && entryCount != 0) {
            // The tool count is tested again because it went unchecked if no tool table was given.
            // The seek is absolute, so it lands on the entries whether or not the tools were read.
            ok = entryCount > 0 && entryCount <= entryCapacity && toolCount >= 0 &&
                 std::fseek(file.stream,
                            kNsGmtToolsAt + static_cast<long>(sizeof(_tools)) * toolCount,
                            SEEK_SET) == 0;
            if (ok) {
                entries.resize(static_cast<std::size_t>(entryCount));
                ok = nsdata::readExact(file.stream, entries.data(),
                                       sizeof(NsGmtEntry) * entries.size());
            }
        }
    }
    if (!ok) {
        NsSetPendingError(kNsErrReadGmt, kNsErrValue);
        return -1;
    }
    if (headOut)
        std::memcpy(headOut, &head, sizeof head);
    if (machineOut)
        std::memcpy(machineOut, &machine, sizeof machine);
    // An empty vector may have a null data pointer, so the copy is skipped when there is nothing
    // to copy.
    if (toolsOut && !tools.empty())
        std::memcpy(toolsOut, tools.data(), tools.size() * sizeof(_tools));
    if (entriesOut && !entries.empty())
        std::memcpy(entriesOut, entries.data(), entries.size() * sizeof(NsGmtEntry));
    return 0;
}
