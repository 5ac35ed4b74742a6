// Storage of the exported objects: a program of many hits makes several small objects per block,
// so they come from free lists over large blocks kept for the process (and reused by the next
// analysis) instead of one allocation each. Under the address sanitizer every object is an
// allocation of its own, so that the sanitizer still sees each one.
#pragma once

#include <cstddef>

// Room for an object of `size` bytes (throws std::bad_alloc when no memory is left).
void* NcModelAllocate(std::size_t size);
// Gives back what NcModelAllocate gave for the same size.
void NcModelFree(void* p, std::size_t size) noexcept;

// Room on the process heap for the nodes of the exported lists, held while the model is built.
// The lists take their nodes from the heap one by one (their allocator is the standard one), and a
// large model would fault the heap's new pages in a small page at a time. This takes about `bytes`
// of heap in pieces, turns the pieces' whole huge pages into huge pages at once and frees the
// pieces again for the nodes, keeping the last one until the end so that the heap does not give
// the rest back to the system at once.
class NcListRoom {
  public:
    explicit NcListRoom(std::size_t bytes);
    NcListRoom(const NcListRoom&) = delete;
    NcListRoom& operator=(const NcListRoom&) = delete;
    ~NcListRoom();

  private:
    void* last_ = nullptr;
};
