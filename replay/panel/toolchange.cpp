// The tool change.
#include "replay/panel/toolchange.h"

#include "replay/app/replaystate.h"

#include "datalib/nsdata.h"
#include "datalib/nsmachine.h"
#include "outside/kwbtoolchange/kwbtoolchange.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cstdio>
#include <cstring>

namespace {

// Builds the number low byte first, whatever the byte order of the machine: the bytes 39 30 (hex)
// give 0x3039, which is 12345, and FF FF gives -1. On a short read `value` keeps what it held.
bool readInt16(std::FILE* f, std::int16_t& value) {
    unsigned char b[2];
    if (std::fread(b, 1, 2, f) != 2)
        return false;
    value = static_cast<std::int16_t>(b[0] | (b[1] << 8));
    return true;
}

std::string turPath(const std::string& turretName) {
    std::string path;
    NsMakeParamPath(turretName + ".TUR", path);
    return path;
}

} // namespace

int ReadTurFile(const std::string& turretName, _tools* stations) {
    const std::string path = turPath(turretName);
    std::FILE* f = textfile::open(path, "rb");
    if (!f) {
        wfcermsg("Failed to open TUR file for reading.", path.c_str());
        return 0;
    }
    std::int16_t n = 0, auto1 = 0, auto2 = 0;
    if (!readInt16(f, n) || !readInt16(f, auto1) || !readInt16(f, auto2)) {
        std::fclose(f);
        wfcermsg("Failed to read TUR file.", path.c_str());
        return 0;
    }
    // A negative count is taken as an empty list, which still reads as success with no station
    // filled.
    int entries = n > 0 ? n : 0;
    if (entries > kNsToolTableSize) {
        // The station array holds 99 records: the rest of the list is left out.
        notice::appendRunLog("NcReplay: " + path + " lists " + std::to_string(entries) +
                             " stations; the first 99 are used");
        entries = kNsToolTableSize;
    }
    // The records are filled while the file is read, so a file that breaks off leaves the earlier
    // stations filled. The caller has to go by the return value, not by the array.
    for (int k = 0; k < entries; ++k) {
        std::int16_t s = 0, flags = 0;
        if (!readInt16(f, s) || !readInt16(f, flags)) {
            std::fclose(f);
            wfcermsg("Failed to read TUR file.", path.c_str());
            return 0;
        }
        _tools& r = stations[k];
        const int f16 = static_cast<std::uint16_t>(flags);
        // 2105 gives the thousands digit 2 (the number, not the character '2') and the tool number
        // 105. For a number below 1000 the digit stays as the caller cleared it.
        if (s > 1000)
            r.station_code_digit = static_cast<char>(s / 1000);
        r.tool_no = static_cast<std::int16_t>(s % 1000);
        // A station is auto-index by its own flag bit, or because its number is one of the two
        // read from the head of the file. Flags of 0x0385 have bit 0x80 set, so they give 'A',
        // with key 5 and station byte 3.
        const bool autoIndex = (f16 & 0x80) != 0 || s % 1000 == auto1 || s % 1000 == auto2;
        r.auto_index = autoIndex ? 'A' : ' ';
        r.key = static_cast<char>(f16 & 0x7F);
        r.station = static_cast<char>((f16 >> 8) & 0xFF);
        // The blank type marks a station without a tool. CompactStations drops such a record
        // unless LayToolsOverStations has put a tool's record in its place.
        r.shape[0] = r.shape[1] = ' ';
    }
    std::fclose(f);
    return 1;
}

void LayToolsOverStations(const _tools* tools, int toolCount, _tools* stations) {
    for (int i = 0; i < toolCount && i < kNsToolTableSize; ++i) {
        if (tools[i].tool_no == 0)
            break;
        // The search ends at the first match, so two program tools of one number go to the same
        // station record and the later one stays there.
        for (int k = 0; k < kNsToolTableSize; ++k)
            if (stations[k].tool_no == tools[i].tool_no) {
                stations[k] = tools[i];
                break;
            }
    }
}

int CompactStations(const _tools* stations, _tools* out) {
    int count = 0;
    for (int k = 0; k < kNsToolTableSize; ++k) {
        if (stations[k].tool_no == 0)
            break;
        if (stations[k].shape[0] != ' ')
            out[count++] = stations[k];
    }
    return count;
}

int WriteGmtTools(const std::string& path, const _tools* tools, int count) {
    NsGmtHead head{};
    _machine machine{};
    _tools old[kNsToolTableSize]{};
    NsGmtEntry entries[kNsGmtEntryCapacity]{};
    NsGmtBlock1 b1{};
    NsGmtBlock2 b2{};
    NsGmtBlock3 b3{};
    if (NsReadGmtFull(path, &head, &machine, old, entries, &b1, &b2, &b3) != 0)
        return 0;
    // Only the blocks the file holds are written back, so that it keeps its length.
    std::string bytes;
    if (!textfile::readAll(path, bytes))
        return 0;
    // The end of the part before the optional blocks, from the counts as the file holds them: 10
    // tools and 5 entries give 686 + 640 + 80 = 1406. It has to be worked out before the tool
    // count in the head is replaced below.
    const std::size_t end = 686 + 64 * static_cast<std::size_t>(head.tool_count) +
                            16 * static_cast<std::size_t>(head.entry_count);
    // The blocks follow one another, so a block is present only if the file is long enough for it
    // and for those before it. An absent block goes to the writer as a null pointer.
    const bool has1 = bytes.size() >= end + sizeof b1;
    const bool has2 = has1 && bytes.size() >= end + sizeof b1 + sizeof b2;
    const bool has3 = has2 && bytes.size() >= end + sizeof b1 + sizeof b2 + sizeof b3;
    head.tool_count = static_cast<std::int16_t>(count);
    return NsWriteGmtFull(path, &head, &machine, tools, entries, has1 ? &b1 : nullptr,
                          has2 ? &b2 : nullptr, has3 ? &b3 : nullptr) == 0
               ? 1
               : 0;
}

int RunToolChange(void* owner) {
    const _machine& current = NsCurMachineRecord();
    const int kalder = NsIsKalderMachine(current.model, 8) ? 1 : 0;
    const int inch = current.unit[0] == 'E' ? 1 : 0;
    const std::string base = ReplayState().prepare.workBase;
    const std::string gmt = base + ".GMT", gsp = base + ".GSP";

    _machine machine{};
    _tools tools[kNsToolTableSize]{};
    NsGmtHead head{};
    if (NsReadGmtFile(gmt, &head, &machine, tools, nullptr) != 0) {
        disp_error("Failed to read GMT file.");
        return 0;
    }
    _tools stations[kNsToolTableSize]{};
    _tools list[kNsToolTableSize]{};
    std::string turret(machine.turret_name, sizeof machine.turret_name);
    // The name field has a fixed width. It is cut at its first zero byte and then freed of
    // trailing blanks, because it becomes part of a file name: "T1  " has to give "T1".
    turret = turret.substr(0, std::strlen(turret.c_str()));
    while (!turret.empty() && turret.back() == ' ')
        turret.pop_back();
    if (!ReadTurFile(turret, stations)) {
        disp_error("Failed to load turret station information.");
        return 0;
    }
    LayToolsOverStations(tools, head.tool_count, stations);
    if (!KWBToolChangeSP(owner, 0, stations, kalder, inch, nullptr, &machine, gsp.c_str()))
        return 0;
    const int count = CompactStations(stations, list);
    if (!WriteGmtTools(gmt, list, count))
        disp_error("Failed to update GMT file.");
    return 1;
}
