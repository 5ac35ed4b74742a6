// Free lists of the exported objects, by size in steps of 16 bytes.
#include "ncshape/lib/modelpool.h"

#include "ncshape/core/runarena.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NC_MODEL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(NC_MODEL_ASAN)
#define NC_MODEL_POOL 0
#else
#define NC_MODEL_POOL 1
#endif

namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kLargestPooled = 256;
constexpr std::size_t kBlock = 4 * 1024 * 1024;

struct FreeItem {
    FreeItem* next;
};

// One analysis at a time per process (the interpreter's state is process-wide), so the lists
// need no lock.
struct Pool {
    FreeItem* lists[kLargestPooled / kStep + 1] = {};
    std::vector<void*> blocks; // kept for the process: reachable, never a leak
    char* next = nullptr;
    std::size_t left = 0;
};

Pool& pool() {
    static Pool* p = new Pool; // never destroyed: objects may be freed after static destruction
    return *p;
}

} // namespace

void* NcModelAllocate(std::size_t size) {
    if (!NC_MODEL_POOL || size > kLargestPooled || size == 0)
        return ::operator new(size);
    const std::size_t k = (size + kStep - 1) / kStep;
    Pool& p = pool();
    if (FreeItem* item = p.lists[k]) {
        p.lists[k] = item->next;
        return item;
    }
    const std::size_t bytes = k * kStep;
    if (p.left < bytes) {
        void* block = NcAllocateBlock(kBlock);
        if (!block)
            throw std::bad_alloc();
        p.blocks.push_back(block);
        p.next = static_cast<char*>(block);
        p.left = kBlock;
    }
    void* room = p.next;
    p.next += bytes;
    p.left -= bytes;
    return room;
}

void NcModelFree(void* room, std::size_t size) noexcept {
    if (!room)
        return;
    if (!NC_MODEL_POOL || size > kLargestPooled || size == 0) {
        ::operator delete(room);
        return;
    }
    const std::size_t k = (size + kStep - 1) / kStep;
    Pool& p = pool();
    FreeItem* item = static_cast<FreeItem*>(room);
    item->next = p.lists[k];
    p.lists[k] = item;
}

NcListRoom::NcListRoom(std::size_t bytes) {
    // Pieces below the size the heap serves from mappings of their own; a model smaller than a
    // few huge pages is left to the heap.
    constexpr std::size_t kPiece = 120 * 1024;
    constexpr std::size_t kHugePage = 2 * 1024 * 1024;
    if (!NC_MODEL_POOL || bytes < 4 * kHugePage)
        return;
    std::vector<char*> pieces;
    pieces.reserve(bytes / kPiece + 1);
    for (std::size_t room = 0; room < bytes + 2 * kHugePage; room += kPiece) {
        auto* piece = static_cast<char*>(std::malloc(kPiece));
        if (!piece)
            break;
        pieces.push_back(piece);
    }
    if (pieces.empty())
        return;
    // Only runs of pieces that follow one another (the heap's header between them) are turned
    // to huge pages: the range holds nothing but them.
    std::vector<char*> sorted = pieces;
    std::sort(sorted.begin(), sorted.end());
    char* runStart = sorted.front();
    for (std::size_t i = 1; i <= sorted.size(); ++i) {
        char* end = sorted[i - 1] + kPiece;
        if (i < sorted.size() && sorted[i] > end && sorted[i] - end <= 64)
            continue;
        NcUseHugePages(runStart, static_cast<std::size_t>(end - runStart));
        if (i < sorted.size())
            runStart = sorted[i];
    }
    last_ = pieces.back();
    pieces.pop_back();
    for (char* piece : pieces)
        std::free(piece);
}

NcListRoom::~NcListRoom() {
    std::free(last_);
}
