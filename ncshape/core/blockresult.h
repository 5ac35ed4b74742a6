// The per-line result table: one entry per program line read, in line order (the entry of line n
// at index n - 1). The reading pass appends the entries with their text and start position; the
// execution loop files each line's primitives, tool state and command record under it.
#pragma once

#include "ncshape/core/commandrecord.h"

#include <vector>

struct PrimNode;  // the primitive groups of a line (execution loop)
struct ToolState; // the tool of a record (execution loop)

struct BlockResult {
    char text[256] = {};              // the line as read (at most 127 characters with its line end)
    PrimNode* primitives = nullptr;   // first group of the line, or null
    ToolState* toolState = nullptr;   // the tool state filed with the primitives (owned), or null
    CommandRecord* command = nullptr; // the record that drew them (in the store, not owned)
    double startX = 0.0;              // the tool position before the line, program units
    double startY = 0.0;
};

class BlockResultTable {
  public:
    // Appends a copy of the entry; its index, or -1 when no memory is left.
    int append(const BlockResult& entry);
    int count() const { return static_cast<int>(entries_.size()); }
    BlockResult& at(int index) { return entries_[static_cast<std::size_t>(index)]; }
    const BlockResult& at(int index) const { return entries_[static_cast<std::size_t>(index)]; }
    // Drops every entry and its room. Whoever filed primitives and tool states frees them first.
    void release();

    // The primitive groups of the record under execution (the generators append to it).
    PrimNode* currentNodes = nullptr;

  private:
    std::vector<BlockResult> entries_;
};
