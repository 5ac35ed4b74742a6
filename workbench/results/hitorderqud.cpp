// HITORDER.QUD read into and written from the workbench's per-tool slots.
#include "workbench/results/hitorderqud.h"

#include "datalib/nsformat.h"
#include "workbench/results/resultsinternal.h"

#include "datalib/nshitorderqud.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <vector>

namespace {

// The slots whose quadrant and direction a cut file resets: those of tools numbered below 500.
constexpr int kLowSlots = 99;

void report(const char* format, const std::string& path) {
    results::message(NsFormat(format, path.c_str()));
}

void clear(HitOrderSlots& s) {
    std::fill(std::begin(s.tool), std::end(s.tool), 0);
    // Quadrants are kept as digit characters, so the empty value is '0' and not a zero byte.
    std::fill(std::begin(s.quadrant), std::end(s.quadrant), '0');
    std::fill(std::begin(s.direction), std::end(s.direction), ' ');
}

} // namespace

HitOrderSlots& HitOrderSettings() {
    static HitOrderSlots slots = [] {
        HitOrderSlots cleared;
        clear(cleared);
        return cleared;
    }();
    return slots;
}

void ClearHitOrderSettings() {
    clear(HitOrderSettings());
}

// The last two digits are moved by an offset for the tool's hundred: 25 gives 25, 512 gives 212,
// 634 gives 254, 705 gives 255 and 905 gives 105. Below 500 nothing is added, so tools 25 and 125
// share slot 25. The tests must run from the highest range down, since each checks only a lower
// bound.
int HitOrderSlot(int tool) {
    if (tool <= 0)
        return -1;
    const int last = tool % 100;
    if (tool >= 900)
        return last + 100;
    if (tool >= 700)
        return last + 250;
    if (tool >= 600)
        return last + 220;
    if (tool >= 500)
        return last + 200;
    return last;
}

int ReadHitOrderQud() {
    std::string path;
    NsMakeHitOrderQudPath(path);
    NsHitOrderQud qud;
    NsReadHitOrderQud(path, qud);
    // A file that cannot be opened is no error: the settings stay as they are and 1 is returned.
    if (!qud.opened)
        return 1;
    if (!qud.countRead) {
        report("Read %s file record number error", path);
        // The file is removed, so it cannot give the same error at the next read.
        winpath::removeFile(path);
        return 0;
    }
    // The slots are not cleared beforehand: those no record names keep their values. A caller
    // wanting only the file's settings calls ClearHitOrderSettings() first.
    HitOrderSlots& s = HitOrderSettings();
    for (const NsHitOrderQudRecord& r : qud.records) {
        // A tool number that is not above 0 names no slot; the writer never writes one.
        const int slot = HitOrderSlot(r.tool_no);
        if (slot < 0)
            continue;
        s.tool[slot] = r.tool_no;
        // Turns the number into its digit, 3 into '3'; WriteHitOrderQud undoes this with a mask.
        s.quadrant[slot] = static_cast<char>('0' + r.quadrant);
        s.direction[slot] = r.hvs;
    }
    // The complete records read before the break are already in the slots at this point;
    // missingField tells which field was cut off and so which setting is reset.
    switch (qud.missingField) {
    case 0:
        report("Read %s file turret number error", path);
        std::fill(std::begin(s.tool), std::end(s.tool), 0);
        return 0;
    case 1:
        report("Read %s file quadrant number error", path);
        std::fill(s.quadrant, s.quadrant + kLowSlots, '0');
        return 0;
    case 2:
        report("Read %s file HVS number error", path);
        std::fill(s.direction, s.direction + kLowSlots, ' ');
        return 0;
    default:
        return 1;
    }
}

int WriteHitOrderQud(const UsedToolTable& used) {
    const HitOrderSlots& s = HitOrderSettings();
    std::vector<NsHitOrderQudRecord> records;
    // The count is held to the table size, so a larger count does not lead the loop past the
    // tools.
    for (int i = 0; i < std::min(used.count, kNsToolTableSize); ++i) {
        const int slot = HitOrderSlot(used.tools[i].tool_no);
        if (slot < 0)
            continue;
        NsHitOrderQudRecord r{};
        r.tool_no = used.tools[i].tool_no;
        // The low four bits of a digit character are its value: '3' is 0x33 and gives 3.
        r.quadrant = static_cast<std::int8_t>(s.quadrant[slot] & 0x0F);
        r.hvs = s.direction[slot];
        records.push_back(r);
    }
    std::string path;
    NsMakeHitOrderQudPath(path);
    // Replaced whole: a failed write leaves the old settings rather than a file cut short.
    if (!NsWriteHitOrderQud(path, records.data(), static_cast<int>(records.size()))) {
        results::message(" Open QUADRANT file for write error");
        return 0;
    }
    return 1;
}
