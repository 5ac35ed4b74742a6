// The per-line result table: one entry per program line read, in line order (the entry of line n
// at index n - 1). The reading pass appends the entries with their text and start position; the
// execution loop files each line's primitives, tool state and command record under it.
#pragma once

#include "ncshape/core/commandrecord.h"
#include "ncshape/core/runarena.h"

#include <string_view>

struct PrimNode;  // the primitive groups of a line (execution loop)
struct ToolState; // the tool of a record (execution loop)

struct BlockResult {
    const char* text = "";            // the line as read (at most 127 characters with its line
                                      // end), NUL-terminated; held by the table
    PrimNode* primitives = nullptr;   // first group of the line, or null
    ToolState* toolState = nullptr;   // the tool state filed with the primitives (owned), or null
    CommandRecord* command = nullptr; // the record that drew them (in the store, not owned)
    double startX = 0.0;              // the tool position before the line, program units
    double startY = 0.0;
};

class BlockResultTable {
  public:
    // Appends a copy of the entry with a copy of the text; its index, or -1 when no memory is
    // left.
    int append(const BlockResult& entry, std::string_view text);
    int count() const { return entries_.size(); }
    BlockResult& at(int index) { return entries_.at(index); }
    const BlockResult& at(int index) const { return entries_.at(index); }
    // Drops every entry, its text and everything filed under it.
    void release();

    // The primitive groups of the record under execution (the generators append to it).
    PrimNode* currentNodes = nullptr;
    // The texts, primitive groups, primitive arrays and tool state copies of the run.
    RunArena arena;

  private:
    BlockArray<BlockResult, 256> entries_;
};
