// Storage of one interpreter run: what the run makes per line and per hit (block texts,
// primitive groups and their arrays, tool state copies, command records, per-line entries) is
// taken from blocks that grow with the program and is given back all at once when the run's
// buffers are freed, so that a program of many hits costs a few allocations instead of several
// per hit. The blocks lie on huge pages: page faults are most of the cost of a large program's
// first touch of its memory.
#pragma once

#include <bit>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// A block on huge pages (never taken from the heap: up to 1 MB cut from chunks the blocks share,
// larger a mapping of its own), not initialised; null when no memory is left.
void* NcAllocateBlock(std::size_t bytes);
// Gives back a block of the size it was asked for with.
void NcFreeBlock(void* block, std::size_t bytes);
// Makes the whole huge pages within [room, room + bytes) huge pages now, their contents kept (a
// system without huge pages leaves them as they are).
void NcUseHugePages(void* room, std::size_t bytes);

class RunArena {
  public:
    RunArena() = default;
    RunArena(const RunArena&) = delete;
    RunArena& operator=(const RunArena&) = delete;
    // Taking over another arena's blocks frees this one's first.
    RunArena& operator=(RunArena&& other) noexcept {
        if (this != &other) {
            release();
            std::swap(blocks_, other.blocks_);
            std::swap(used_, other.used_);
            std::swap(size_, other.size_);
            std::swap(next_, other.next_);
        }
        return *this;
    }
    ~RunArena() { release(); }
    // Room for `bytes`, aligned for any value, not initialised; null when no memory is left.
    void* allocate(std::size_t bytes);
    // A value-initialised object (trivially destructible types only: nothing is destroyed).
    template <class T> T* make() {
        static_assert(std::is_trivially_destructible_v<T>);
        void* p = allocate(sizeof(T));
        return p ? new (p) T() : nullptr;
    }
    // Gives every block back.
    void release();

  private:
    static constexpr std::size_t kFirstBlock = 64 * 1024;
    static constexpr std::size_t kLargestBlock = 4 * 1024 * 1024;
    struct Block {
        void* room;
        std::size_t bytes;
    };
    std::vector<Block> blocks_;
    std::size_t used_ = 0, size_ = 0, next_ = kFirstBlock;
};

// An array of values in blocks of doubling size (the first of First elements): appending never
// moves what is there, so pointers to elements stay valid for the run.
template <class T, std::size_t First> class BlockArray {
    static_assert(std::is_trivially_copyable_v<T> && std::has_single_bit(First));

  public:
    BlockArray() = default;
    BlockArray(const BlockArray&) = delete;
    BlockArray& operator=(const BlockArray&) = delete;
    BlockArray& operator=(BlockArray&& other) noexcept {
        if (this != &other) {
            release();
            std::swap(blocks_, other.blocks_);
            std::swap(size_, other.size_);
        }
        return *this;
    }
    ~BlockArray() { release(); }

    int size() const { return static_cast<int>(size_); }
    T& at(int i) { return *place(static_cast<std::size_t>(i)); }
    const T& at(int i) const {
        return *const_cast<BlockArray*>(this)->place(static_cast<std::size_t>(i));
    }
    // Appends a value-initialised element; null when no memory is left.
    T* append() {
        const std::size_t block = blockOf(size_);
        if (block == blocks_.size()) {
            void* b = NcAllocateBlock(blockBytes(block));
            if (!b)
                return nullptr;
            blocks_.push_back(static_cast<T*>(b));
        }
        T* e = place(size_);
        *e = T{};
        ++size_;
        return e;
    }
    // Empties the array (the blocks stay for the next elements).
    void clear() { size_ = 0; }
    void release() {
        for (std::size_t k = 0; k < blocks_.size(); ++k)
            NcFreeBlock(blocks_[k], blockBytes(k));
        blocks_.clear();
        blocks_.shrink_to_fit();
        size_ = 0;
    }

  private:
    // Block k holds the elements First (2^k - 1) up to First (2^(k+1) - 1).
    static std::size_t blockOf(std::size_t i) { return std::bit_width(i / First + 1) - 1; }
    static std::size_t blockBytes(std::size_t k) { return sizeof(T) * (First << k); }
    T* place(std::size_t i) {
        const std::size_t k = blockOf(i);
        return blocks_[k] + (i - First * ((std::size_t{1} << k) - 1));
    }
    std::vector<T*> blocks_;
    std::size_t size_ = 0;
};
