// Block storage of one interpreter run.
#include "ncshape/core/runarena.h"

#include <cstdlib>
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;

} // namespace

void* NcAllocateBlock(std::size_t bytes) {
    if (bytes < kHugePage)
        return std::malloc(bytes == 0 ? 1 : bytes);
    // Only the pages touched are ever faulted in, so a block larger than its use costs little.
    const std::size_t size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, size);
    if (block)
        madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void NcFreeBlock(void* block) {
    std::free(block);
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
        blocks_.push_back(block);
        used_ = 0;
        size_ = size;
        if (next_ < kLargestBlock)
            next_ *= 2;
    }
    char* p = static_cast<char*>(blocks_.back()) + used_;
    used_ += bytes;
    return p;
}

void RunArena::release() {
    for (void* b : blocks_)
        NcFreeBlock(b);
    blocks_.clear();
    blocks_.shrink_to_fit();
    used_ = size_ = 0;
    next_ = kFirstBlock;
}
