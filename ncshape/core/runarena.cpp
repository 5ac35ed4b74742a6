// Block storage of one interpreter run.
#include "ncshape/core/runarena.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <sys/mman.h>

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NC_ARENA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(NC_ARENA_ASAN)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr std::size_t kHugePage = 2 * 1024 * 1024;
// Blocks up to this size are cut from shared chunks; larger ones are mappings of their own.
constexpr std::size_t kLargestCut = kHugePage / 2;
constexpr std::size_t kCutAlign = 64;

std::uintptr_t roundUp(std::uintptr_t v, std::size_t to) {
    return (v + to - 1) / to * to;
}

std::size_t mappedSize(std::size_t bytes) {
    return roundUp(bytes, kHugePage);
}

// A mapping of `size` bytes (a multiple of a huge page) on a huge page's boundary, asking for
// huge pages; null when no memory is left.
void* mapHuge(std::size_t size) {
    void* mapped =
        mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    // Mapped with a huge page's slack, then cut to the boundary.
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = roundUp(start, kHugePage);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const std::uintptr_t tail = start + kHugePage - aligned)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}

// The chunks the smaller blocks are cut from: one huge page each, cut in order, its header
// first. A chunk is given back when its last block is, except the one being cut, which the
// next blocks (and the next run) start over.
struct ChunkHeader {
    std::size_t used;
    std::size_t live;
};

struct Chunks {
    std::mutex lock;
    ChunkHeader* current = nullptr;
};

Chunks& chunks() {
    static Chunks* c = new Chunks; // never destroyed: blocks may be freed after static destruction
    return *c;
}

void* cutBlock(std::size_t bytes) {
    bytes = roundUp(bytes, kCutAlign);
    Chunks& c = chunks();
    std::lock_guard<std::mutex> hold(c.lock);
    if (!c.current || c.current->used + bytes > kHugePage) {
        void* chunk = mapHuge(kHugePage);
        if (!chunk)
            return nullptr;
        c.current = static_cast<ChunkHeader*>(chunk);
        c.current->used = roundUp(sizeof(ChunkHeader), kCutAlign);
        c.current->live = 0;
    }
    char* block = reinterpret_cast<char*>(c.current) + c.current->used;
    c.current->used += bytes;
    ++c.current->live;
    return block;
}

void freeCut(void* block) {
    auto* chunk = reinterpret_cast<ChunkHeader*>(reinterpret_cast<std::uintptr_t>(block) /
                                                 kHugePage * kHugePage);
    Chunks& c = chunks();
    std::lock_guard<std::mutex> hold(c.lock);
    if (--chunk->live > 0)
        return;
    if (chunk == c.current)
        chunk->used = roundUp(sizeof(ChunkHeader), kCutAlign);
    else
        munmap(chunk, kHugePage);
}

} // namespace

void NcUseHugePages(void* room, std::size_t bytes) {
    const auto start = reinterpret_cast<std::uintptr_t>(room);
    const std::uintptr_t first = roundUp(start, kHugePage);
    const std::uintptr_t end = (start + bytes) / kHugePage * kHugePage;
    if (end <= first)
        return;
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    madvise(reinterpret_cast<void*>(first), end - first, MADV_COLLAPSE);
}

// Page faults are most of the cost of a large program's first touch of its memory, and on a
// virtual machine far more so a page at a time: every block lies on huge pages, the small ones
// sharing them. Under the address sanitizer every block is an allocation it sees.
void* NcAllocateBlock(std::size_t bytes) {
    if (bytes == 0)
        bytes = 1;
    if (kSanitized)
        return std::malloc(bytes);
    if (bytes <= kLargestCut)
        return cutBlock(bytes);
    return mapHuge(mappedSize(bytes));
}

void NcFreeBlock(void* block, std::size_t bytes) {
    if (!block)
        return;
    if (bytes == 0)
        bytes = 1;
    if (kSanitized)
        std::free(block);
    else if (bytes <= kLargestCut)
        freeCut(block);
    else
        munmap(block, mappedSize(bytes));
}

void* RunArena::allocate(std::size_t bytes) {
    constexpr std::size_t align = alignof(std::max_align_t);
    bytes = bytes == 0 ? align : (bytes + align - 1) / align * align;
    if (blocks_.empty() || used_ + bytes > size_) {
        // A request larger than the next block gets a block of its own size.
        const std::size_t size = bytes > next_ ? bytes : next_;
        void* block = NcAllocateBlock(size);
        if (!block)
            return nullptr;
        blocks_.push_back({block, size});
        used_ = 0;
        size_ = size;
        if (next_ < kLargestBlock)
            next_ *= 2;
    }
    char* p = static_cast<char*>(blocks_.back().room) + used_;
    used_ += bytes;
    return p;
}

void RunArena::release() {
    for (const Block& b : blocks_)
        NcFreeBlock(b.room, b.bytes);
    blocks_.clear();
    blocks_.shrink_to_fit();
    used_ = size_ = 0;
    next_ = kFirstBlock;
}
