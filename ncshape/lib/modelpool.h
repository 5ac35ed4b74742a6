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
