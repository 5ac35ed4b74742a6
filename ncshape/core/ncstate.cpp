// The state block, the command store and the per-line table.
#include "ncshape/core/ncshapecore.h"

#include <algorithm>
#include <new>

NcRunState gNc;
NcKeptState gNcKeep;

void CommandStore::clear() {
    records_.clear();
    records_.reserve(static_cast<std::size_t>(std::min(kInitialRecords, capacity_)));
}

void CommandStore::release() {
    std::vector<CommandRecord>().swap(records_);
}

void CommandStore::setCapacity(int capacity) {
    capacity_ = std::max(2, capacity);
}

CommandRecord& CommandStore::append() {
    records_.push_back(CommandRecord{});
    return records_.back();
}

int BlockResultTable::append(const BlockResult& entry) {
    try {
        entries_.push_back(entry);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return count() - 1;
}

void BlockResultTable::release() {
    std::vector<BlockResult>().swap(entries_);
    currentNodes = nullptr;
}

void NcSetStoreCapacity(int records) {
    gNcKeep.storeCapacity = std::max(2, records);
}

void NcSetReplayLimit(int lines) {
    gNcKeep.replayLimit = lines;
}

void NcResetKeptState() {
    gNcKeep = NcKeptState{};
}
