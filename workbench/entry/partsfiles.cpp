// NSTPARTS.DAT and PARTSBENCH.DAT: writing the current table in priority order, reading it back,
// and the storage-update adjustment of both files around a run.
#include "workbench/entry/partsfiles.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/mrpfile.h"

#include <algorithm>
#include <cstring>

namespace {

// The order in which priorities are written: 1 (highest) to 9, then 0 (off).
constexpr int kPriorityOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};

bool anyMultiBin(const PartsTable& table) {
    for (int i = 0; i < table.count; ++i) {
        const int bin = table[i].record.bin;
        if (bin == 98 || bin == 99)
            return true;
    }
    return false;
}

} // namespace

int SavePartsFile(int filler) {
    const int which = filler ? 1 : 0;
    const NsSetupRecord& config = NsConfiguration();
    FILE* stream = nullptr;
    const bool opened = NsOpen_w_NSTPARTS(stream, which) != 0;
    int toNest = 0;
    if (opened) {
        // With the JRW cell, and for sorted parts of the bin-sorting unloader, the run must not
        // turn the parts: the unloading positions are taken as they are.
        const bool jrw = IsJrwMode();
        const PartsTable& table = CurrentParts();
        bool ok = true;
        int written = 0;
        for (int priority : kPriorityOrder) {
            for (int i = 0; ok && i < table.count; ++i) {
                const PartsData& line = table[i];
                if (line.part_path[0] == '\0' || line.record.priority != priority)
                    continue;
                NsPartsRecord copy;
                std::memcpy(&copy, &line.record, sizeof copy);
                if (jrw || (config.unloader == 2 && copy.bin != 0))
                    copy.rotation = 0;
                if (!NsWrite_NSTPARTS(copy, stream)) {
                    entry::message("Internal Error\nNsWrite_NSTPARTS");
                    ok = false;
                    break;
                }
                ++written;
                if (copy.quantity > copy.nested)
                    ++toNest;
            }
            if (!ok)
                break;
        }
        const bool closed = NsClose_w_NSTPARTS(stream, written) != 0;
        if (!ok || !closed)
            return -1;
    }
    if (which == 0 && config.nest_type == 2 && config.unloader == 2) {
        RunControl& control = CurrentRunControl();
        control.InitialQvtBin();
        control.ConvertQvtBinFile();
        control.WriteMultiBinCount(anyMultiBin(RegularParts()) ? 1 : 0);
    }
    return opened ? toNest : -1;
}

int LoadPartsFile(int filler) {
    const int which = filler ? 1 : 0;
    PartsTable& table = CurrentParts();
    FILE* stream = nullptr;
    int count = 0;
    if (!NsOpen_r_NSTPARTS(stream, count, which, kNsNoLimit)) {
        table.count = 0;
        return 0;
    }
    if (count > kPartsTableSize) {
        entry::message("Parts Entry Full !");
        count = kPartsTableSize;
    }
    int result = 1;
    int read = 0;
    for (; read < count; ++read) {
        NsPartsRecord record;
        if (!NsRead_NSTPARTS(record, stream)) {
            entry::message("Internal Error\nNsRead_NSTPARTS");
            result = 0;
            break;
        }
        std::memcpy(&table[read].record, &record, sizeof record);
    }
    // Only the records actually read count: the lines past them hold an older job.
    table.count = read;
    if (!NsClose_NSTPARTS(stream)) {
        entry::message("Internal Error\nNsClose_NSTPARTS");
        return 0;
    }
    return result;
}

// ---- storage-update adjustment ----

namespace {

enum class Direction { Adjust, Recover };

// Reads one parts file into `table`; false after its message.
bool readPartsFile(int which, PartsTable& table) {
    FILE* stream = nullptr;
    int count = 0;
    if (!NsOpen_r_NSTPARTS(stream, count, which, kNsNoLimit)) {
        entry::messagef("%s \nmode = %d", "Internal Error\nNsOpen_r_NSTPARTS", which);
        return false;
    }
    const int limit = GetPartsLimit();
    if (count > limit) {
        ShowPartsLimit();
        count = limit;
    }
    for (int i = 0; i < count; ++i) {
        NsPartsRecord record;
        if (!NsRead_NSTPARTS(record, stream)) {
            entry::message("Internal Error\nNsRead_NSTPARTS");
            NsClose_NSTPARTS(stream);
            return false;
        }
        std::memcpy(&table[i].record, &record, sizeof record);
    }
    table.count = count;
    NsClose_NSTPARTS(stream);
    return true;
}

// Rewrites one parts file from `table`, every record in table order; false on failure.
bool rewritePartsFile(int which, const PartsTable& table) {
    FILE* stream = nullptr;
    if (!NsOpen_w_NSTPARTS(stream, which))
        return false;
    bool ok = true;
    int written = 0;
    for (; written < table.count; ++written) {
        if (!NsWrite_NSTPARTS(table[written].record, stream)) {
            entry::message("Internal Error\nNsWrite_NSTPARTS");
            ok = false;
            break;
        }
    }
    return NsClose_w_NSTPARTS(stream, written) != 0 && ok;
}

bool adjustFile(int which, Direction direction) {
    PartsTable table;
    // A file that cannot be read is left alone: rewriting it from a table read only in part would
    // lose the lines that were not read.
    if (!readPartsFile(which, table))
        return false;
    const StorageUpdateItems& items = StorageItems();
    const int itemCount = std::clamp(items.count, 0, kPartsTableSize);
    for (int i = 0; i < table.count; ++i) {
        for (int k = 0; k < itemCount; ++k) {
            const StorageUpdateItem item = items.items[k];
            if (item.kind != which || item.index != i)
                continue;
            NsPartsRecord& record = table[i].record;
            const std::int32_t quantity = record.quantity;
            const std::int32_t nested = record.nested;
            if (direction == Direction::Adjust) {
                if (quantity == item.quantity && nested == item.nested)
                    record.nested = quantity; // supplied by the storage: finished for this run
                else
                    entry::messagef("Internal Error !!\nin AdjustNSTPARTS_DAT %d %d ", i + 1,
                                    k + 1);
            } else {
                if (quantity == item.quantity && nested == item.quantity)
                    record.nested = item.nested; // the value before the run
                else
                    entry::messagef("Internal Error !!\nin RecoverNSTPARTS_DAT %d %d ", i + 1,
                                    k + 1);
            }
        }
    }
    return rewritePartsFile(which, table);
}

int adjustBoth(Direction direction) {
    if (StorageItems().count <= 0)
        return 1;
    // Both files are handled even when the first fails; either failure fails the whole.
    const bool regular = adjustFile(0, direction);
    const bool filler = adjustFile(1, direction);
    return regular && filler ? 1 : 0;
}

} // namespace

int AdjustNSTPARTS_DAT() {
    return adjustBoth(Direction::Adjust);
}

int RecoverNSTPARTS_DAT() {
    return adjustBoth(Direction::Recover);
}

NestingWriteFlags& NestingWrites() {
    static NestingWriteFlags flags;
    return flags;
}

void entry::resetFileState() {
    NestingWrites() = NestingWriteFlags();
    MixedMaterialFlag() = false;
}
