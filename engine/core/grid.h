// The engine's 1-bit raster grid, the coarse grid built on it, cell positions and rectangles.
//
// Every grid of the engine means the same by a bit: 1 = free, 0 = occupied. Cell (x, y) lies in
// row y, column x, 0 <= x < width, 0 <= y < height. The cells are held row by row in 64-bit words,
// each row padded to whole words; cell x of a row is bit (x % 64) of word (x / 64). The padding
// bits past the last column are always 0, so word-wide counts and tests need no masking at the row
// end. Every operation here gives the same cells and the same answers as a cell-by-cell walk.
#pragma once

#include <cstddef>
#include <cstdint>

// A cell position. Where it crosses an interface as one 32-bit value, x is the low half and y the
// high half; adding two positions adds x and y separately, each wrapping in 16 bits.
struct CellPos {
    int16_t x;
    int16_t y;
};
static_assert(sizeof(CellPos) == 4);

inline CellPos operator+(CellPos a, CellPos b) {
    return CellPos{static_cast<int16_t>(static_cast<uint16_t>(a.x) + static_cast<uint16_t>(b.x)),
                   static_cast<int16_t>(static_cast<uint16_t>(a.y) + static_cast<uint16_t>(b.y))};
}
inline bool operator==(CellPos a, CellPos b) {
    return a.x == b.x && a.y == b.y;
}
inline uint32_t cellpos_to_u32(CellPos p) {
    return static_cast<uint16_t>(p.x) | (static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16);
}
inline CellPos cellpos_from_u32(uint32_t v) {
    return CellPos{static_cast<int16_t>(v & 0xFFFF), static_cast<int16_t>(v >> 16)};
}

// An inclusive rectangle of cells: the cells x0..x1 by y0..y1.
struct CellRect {
    int16_t x0;
    int16_t y0;
    int16_t x1;
    int16_t y1;
};
static_assert(sizeof(CellRect) == 8);

// 1 when the two rectangles share at least one cell (touching on an edge cell counts), else 0.
inline int rects_overlap(const CellRect& a, const CellRect& b) {
    return !(b.x1 < a.x0 || a.x1 < b.x0 || b.y1 < a.y0 || a.y1 < b.y0);
}

// Rounding up of a length in cells: the integer part, plus 1 when a positive fraction is left
// (3.0 -> 3, 3.0001 -> 4, -2.5 -> -2). Values beyond the 32-bit range saturate; NaN gives 0.
int ceil_to_int(double value);

// The engine's fatal-error exit: shows the text, then "FATAL ERROR DETECTED !!!\nExiting Current
// Process at fnerror().", and ends the process with exit code 3. The code is not shown.
[[noreturn]] void fnerror(const char* text, int code);

class aGrid {
  public:
    using Word = uint64_t;
    static constexpr int kWordBits = 64;

    // Negative sizes are stored as 0; storage exists only when both sizes are positive. The new
    // grid's cells are 0 (occupied); callers fill it before use all the same.
    explicit aGrid(int32_t width = 0, int32_t height = 0);
    ~aGrid();
    aGrid(const aGrid&) = delete;
    aGrid& operator=(const aGrid&) = delete;
    aGrid(aGrid&& other) noexcept;
    aGrid& operator=(aGrid&& other) noexcept;

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool has_storage() const { return bits_ != nullptr; }
    // Words per row (0 without storage).
    int32_t row_words() const { return rowWords_; }

    // Value 1 makes every cell free, any other value every cell occupied. 0, or -1 (and nothing
    // done) when the grid has no storage.
    int fill(int value);
    // Takes the other grid's sizes and a copy of its cells.
    void copy_from(const aGrid& other);

    // Checked single-cell access: 0 (or the bit for test_cell), -1 outside the grid or without
    // storage.
    int set_cell(int32_t x, int32_t y) {
        if (!inside(x, y))
            return -1;
        word(x, y) |= mask(x);
        return 0;
    }
    int clear_cell(int32_t x, int32_t y) {
        if (!inside(x, y))
            return -1;
        word(x, y) &= ~mask(x);
        return 0;
    }
    int test_cell(int32_t x, int32_t y) const {
        if (!inside(x, y))
            return -1;
        return (word(x, y) & mask(x)) != 0;
    }
    bool inside(int32_t x, int32_t y) const {
        return bits_ != nullptr && static_cast<uint32_t>(x) < static_cast<uint32_t>(width_) &&
               static_cast<uint32_t>(y) < static_cast<uint32_t>(height_);
    }

    // Unchecked access for loops that have clipped their range already.
    bool bit(int32_t x, int32_t y) const { return (word(x, y) & mask(x)) != 0; }
    Word* row(int32_t y) { return bits_ + static_cast<size_t>(y) * rowWords_; }
    const Word* row(int32_t y) const { return bits_ + static_cast<size_t>(y) * rowWords_; }

    // ---- word-wide row operations (ranges are clipped to the grid; nothing without storage) ----

    // Number of free cells in the columns x0..x1 of row y.
    int32_t count_free(int32_t y, int32_t x0, int32_t x1) const;
    // True when every cell x0..x1 of row y exists and is free (an empty range is true).
    bool all_free(int32_t y, int32_t x0, int32_t x1) const;
    // True when some cell x0..x1 of row y is free.
    bool any_free(int32_t y, int32_t x0, int32_t x1) const;
    // Sets (free) or clears (occupied) the cells x0..x1 of row y.
    void set_range(int32_t y, int32_t x0, int32_t x1, bool value);
    // Free cells of row y and the longest run of free cells in it.
    void row_profile(int32_t y, int32_t& freeCells, int32_t& longestRun) const;
    // Free cells in the whole grid.
    int64_t count_free_all() const;

    // Applies a bit string to row y: the source bits sx0..sx1 of `src` (a row of `srcWords` words)
    // go to the columns tx0 .. tx0 + (sx1 - sx0) of row y; columns outside the grid are skipped.
    // With `invert` the source bits are taken inverted. `op` 1 sets the cells where the (taken)
    // source bit is 1, 0 clears them. Returns the number of (taken) source bits that are 1 in the
    // range, counted whether or not their target column exists.
    int32_t apply_bits(int32_t y, int32_t tx0, const Word* src, int32_t srcWords, int32_t sx0,
                       int32_t sx1, bool invert, int op);

    // 64 bits of a row starting at bit position `pos` (which may be negative or reach past the
    // row: bits outside the row read as 0).
    static Word load_bits(const Word* src, int32_t srcWords, int64_t pos);

  private:
    Word& word(int32_t x, int32_t y) {
        return bits_[static_cast<size_t>(y) * rowWords_ + (x >> 6)];
    }
    const Word& word(int32_t x, int32_t y) const {
        return bits_[static_cast<size_t>(y) * rowWords_ + (x >> 6)];
    }
    static Word mask(int32_t x) { return Word{1} << (x & 63); }
    void release();
    Word last_mask() const;

    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t rowWords_ = 0;
    Word* bits_ = nullptr;
};

// The coarse grid: one coarse cell covers scale x scale fine cells; the fine position (X, Y)
// belongs to the coarse cell (X / scale, Y / scale), dividing with truncation toward zero.
class aScaledGrid : public aGrid {
  public:
    aScaledGrid() = default;
    // Builds the inner grid with the coarse sizes and keeps the scale (at least 1).
    void init(int32_t width, int32_t height, int32_t scale);
    int32_t scale() const { return scale_; }

    void set_point(int32_t X, int32_t Y) {
        int32_t cx = X / scale_, cy = Y / scale_;
        if (inside(cx, cy))
            set_cell(cx, cy);
    }
    void clear_point(int32_t X, int32_t Y) {
        int32_t cx = X / scale_, cy = Y / scale_;
        if (inside(cx, cy))
            clear_cell(cx, cy);
    }

  private:
    int32_t scale_ = 1;
};
