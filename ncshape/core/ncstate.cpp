// The state block, the command store and the per-line table.
#include "ncshape/core/ncshapecore.h"

#include <algorithm>
#include <cstring>
#include <new>

NcRunState gNc;
NcKeptState gNcKeep;

void CommandStore::clear() {
    records_.clear();
}

void CommandStore::release() {
    records_.release();
}

void CommandStore::setCapacity(int capacity) {
    capacity_ = std::max(2, capacity);
}

CommandRecord& CommandStore::append() {
    CommandRecord* r = records_.append();
    if (!r)
        throw std::bad_alloc();
    return *r;
}

// Returns the new entry's index, 0 for the first, or -1 when an allocation fails; the text is
// copied first, so a failed copy adds no entry.
int BlockResultTable::append(const BlockResult& entry, std::string_view text) {
    char* copy = static_cast<char*>(arena.allocate(text.size() + 1));
    BlockResult* e = copy ? entries_.append() : nullptr;
    if (!e)
        return -1;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    *e = entry;
    // Must follow the assignment above, which overwrites this pointer with the caller's.
    e->text = copy;
    return count() - 1;
}

void BlockResultTable::release() {
    entries_.release();
    arena.release();
    currentNodes = nullptr;
}

void NcSetStoreCapacity(int records) {
    // Requests below 2, negatives included, become 2.
    gNcKeep.storeCapacity = std::max(2, records);
}

void NcSetReplayLimit(int lines) {
    gNcKeep.replayLimit = lines;
}

// Also drops the installed hooks, store capacity and replay limit, and marks the cosine table
// unread.
void NcResetKeptState() {
    gNcKeep = NcKeptState{};
}
