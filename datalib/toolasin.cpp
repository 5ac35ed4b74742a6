// TOOLASIN.DAT: the index of its blocks, the search and load of a part's block, the tools a part
// uses after replacement; the extension path and the part program's machine classification.
#include "datalib/nstoolasin.h"

#include "datalib/nsinternal.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The file stays open between the calls; the index and the current block grow as needed (the
// file itself sets no limit on the number of blocks or records).
struct ToolAsinState {
    // Null while no file is open. Closing does not empty the index or the current block.
    FILE* file = nullptr;
    // Block heads in file order, with records_at set by FnOpenToolAsin.
    std::vector<NsToolAsinHead> index;
    // Belongs together with records: a failed search or load clears both, so the head of one part
    // is never paired with the records of another.
    NsToolAsinHead current{};
    std::vector<NsToolAsinRecord> records;
};

ToolAsinState& toolAsin() {
    static ToolAsinState s;
    return s;
}

void clearToolAsinCurrent() {
    ToolAsinState& s = toolAsin();
    s.current = NsToolAsinHead{};
    s.records.clear();
}

void reportBrokenToolAsin(const std::string& path, const char* why) {
    disp_error((path + ": broken file (" + why + ")").c_str());
}

} // namespace

// Starts from an empty index and a closed file, so a failure leaves nothing of the earlier file to
// search. The current block is not touched and stays until the next search, load or reset.
int FnOpenToolAsin(int nestingMode) {
    ToolAsinState& s = toolAsin();
    s.index.clear();
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    std::string path;
    NsMakeDataPath("TOOLASIN.DAT", path);
    // This mode succeeds without a file. The index is empty, so a later search finds nothing.
    if (nestingMode == 2)
        return 1;

    FILE* f = textfile::open(path, "rb");
    if (!f) {
        nsdata::showFileError(path, errno);
        return 0;
    }
    const long long size = nsdata::fileSize(f);
    if (size < 0) {
        // Saved first, because fclose may change errno.
        const int err = errno;
        std::fclose(f);
        nsdata::showFileError(path, err);
        return 0;
    }
    long long at = 0;
    const char* broken = nullptr;
    char why[96];
    while (at < size) {
        NsToolAsinHead head;
        if (size - at < static_cast<long long>(sizeof head)) {
            std::snprintf(why, sizeof why, "a block head at %lld ends early", at);
            broken = why;
            break;
        }
        if (std::fseek(f, static_cast<long>(at), SEEK_SET) != 0 ||
            !nsdata::readExact(f, &head, sizeof head)) {
            const int err = errno;
            std::fclose(f);
            s.index.clear();
            nsdata::showFileError(path, err);
            return 0;
        }
        const long long records = at + static_cast<long long>(sizeof head);
        // A negative count would move the next head backwards: the file is broken, not read on.
        if (head.count < 0) {
            std::snprintf(why, sizeof why, "record count %d at %lld", head.count, at);
            broken = why;
            break;
        }
        // Calculated in 64 bits, since a large count times the record size could overflow an int
        // and slip past the size check.
        const long long end =
            records + static_cast<long long>(head.count) * static_cast<long long>(sizeof(NsToolAsinRecord));
        if (end > size) {
            std::snprintf(why, sizeof why, "the block at %lld ends past the file", at);
            broken = why;
            break;
        }
        // Replaces what the file held in this field with the real offset; for the first block that
        // is the size of one head.
        head.records_at = static_cast<std::int32_t>(records);
        s.index.push_back(head);
        // A block with count 0 still moves on by one head, so the loop comes to an end.
        at = end;
    }
    // One broken block rejects the whole file, including the good blocks before it.
    if (broken) {
        std::fclose(f);
        s.index.clear();
        reportBrokenToolAsin(path, broken);
        return 0;
    }
    s.file = f;
    return 1;
}

int FnFindToolAsin(std::string_view partProgram) {
    ToolAsinState& s = toolAsin();
    // The first matching path decides, ignoring case. If its load fails, later blocks with the
    // same path are not tried.
    for (const NsToolAsinHead& head : s.index) {
        if (!nsdata::equalsNoCase(nsfield::text(head.part_path), partProgram))
            continue;
        if (FnLoadToolAsin(head))
            return 1;
        break;
    }
    clearToolAsinCurrent();
    return 0;
}

// Expects a head from the index, because records_at must be an offset set by FnOpenToolAsin. A
// block without records succeeds even when the file is closed.
int FnLoadToolAsin(const NsToolAsinHead& entry) {
    ToolAsinState& s = toolAsin();
    s.current = entry;
    s.records.clear();
    if (entry.count <= 0)
        return 1;
    std::vector<NsToolAsinRecord> records(static_cast<std::size_t>(entry.count));
    // Reported when no file is open or the offset is negative, where no system call has set errno.
    int err = EBADF;
    if (s.file && entry.records_at >= 0) {
        if (std::fseek(s.file, entry.records_at, SEEK_SET) == 0 &&
            nsdata::readExact(s.file, records.data(), records.size() * sizeof(NsToolAsinRecord))) {
            s.records = std::move(records);
            return 1;
        }
        err = errno;
    }
    clearToolAsinCurrent();
    nsdata::showFileError("FnLoadToolAsin", err);
    return 0;
}

int FnCloseToolAsin() {
    ToolAsinState& s = toolAsin();
    if (!s.file)
        return 1;
    const int closed = std::fclose(s.file);
    // Cleared even if fclose fails, since the stream may not be used again either way. A second
    // call then returns 1.
    s.file = nullptr;
    return closed == 0 ? 1 : 0;
}

// Lists each tool once, in the order first met. A record with tool 5, new tool 105 and
// alternatives 0 and 7 gives 105 and 7; without a new tool it gives 5 and 7.
int ListAssignedTools(std::vector<int>& tools) {
    tools.clear();
    auto add = [&tools](int tool) {
        if (std::find(tools.begin(), tools.end(), tool) == tools.end())
            tools.push_back(tool);
    };
    for (const NsToolAsinRecord& r : toolAsin().records) {
        add(r.new_tool != 0 ? r.new_tool : r.tool_no);
        for (const std::int16_t alt : r.alt_tool)
            if (alt != 0)
                add(alt);
    }
    return static_cast<int>(tools.size());
}

const std::vector<NsToolAsinHead>& NsToolAsinIndex() {
    return toolAsin().index;
}

const NsToolAsinHead& NsToolAsinCurrentHead() {
    return toolAsin().current;
}

// The reference stays valid, but its contents change with the next search, load or reset.
const std::vector<NsToolAsinRecord>& NsToolAsinCurrentRecords() {
    return toolAsin().records;
}

void MakeExtPath(std::string& out, std::string_view name, std::string_view extension) {
    out.assign(name);
    out += '.';
    out += extension;
}

// The path comes without extension. The machine record of the part's own file wins, then
// secondMachine on a plasma machine with a mode other than 0, then the current machine.
void LookUpPartProgramHead(std::string_view path, std::uint8_t& nestType,
                           std::uint8_t& machineType, std::uint8_t& flag, int mode,
                           const _machine* secondMachine) {
    const int current = NsCurMachineType();
    const char* extension = "GMT";
    if (mode == 1 || (mode == 2 && (current == kNsMachineLaser || current == kNsMachineFS)))
        extension = "LMT";
    std::string file;
    MakeExtPath(file, path, extension);

    _machine machine = NsCurMachineRecord();
    if (current == kNsMachinePlasma && mode != 0 && secondMachine)
        machine = *secondMachine;
    // Only a file that can be opened is read, so that a part without a tool file leaves no
    // pending library error behind.
    if (FILE* probe = textfile::open(file, "rb")) {
        std::fclose(probe);
        NsGmtHead head;
        _machine fileMachine;
        // Here 0 means success, unlike the Fn functions above. A failed read keeps the record
        // chosen before.
        if (NsReadGmtFile(file, &head, &fileMachine, nullptr, nullptr) == 0)
            machine = fileMachine;
    }
    NsClassifyMachine(nestType, machineType, flag, NsConfiguration(), NsCurMachineHead(), machine);
}

namespace nsdata {

void resetToolAsin() {
    FnCloseToolAsin();
    ToolAsinState& s = toolAsin();
    s.index.clear();
    clearToolAsinCurrent();
}

} // namespace nsdata
