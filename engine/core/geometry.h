// The part geometry of the engine: outlines of cells (aBound), orientations (aShape),
// combination shapes (aCombiShape), array records (aArray), parts (aPart) and their real-valued
// array data (r_aPart), with the painting and clearance operations on them.
//
// All geometry is in cells of the engine's grid. Every copy is deep: after an assignment two
// objects share no list, array or grid. A bound's filled raster (its bound grid) is built on first
// use, kept, and never copied: an assigned bound builds its own again when it is next needed.
#pragma once

#include "engine/core/grid.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class aPart;

// One closed outline. boundx holds the outline cells relative to the box corner sorted by x and
// within one x by y; boundy holds the same cells sorted by y and within one y by x.
class aBound {
  public:
    int16_t width = 0;
    int16_t height = 0;
    int32_t area = 0;    // the enclosed area in cells, as the part file gives it
    uint16_t count = 0;  // outline cells
    int16_t value_a = 0; // bound values as the part file gives them
    int16_t value_b = 0;
    std::vector<CellPos> boundx;
    std::vector<CellPos> boundy;
    // The filled raster of the outline: 1 outside, 0 the outline and what it encloses.
    mutable std::unique_ptr<aGrid> boundgrid;
    // self_gap_y's results by offset (x in the high half); dropped with the lists.
    mutable std::unordered_map<uint32_t, int16_t> self_gaps_y;

    aBound() = default;
    // Copies the head and `count` cells from each source list (no lists when count is 0).
    aBound(CellPos size, int32_t area, uint16_t count, int16_t valueA, int16_t valueB,
           const CellPos* boundxSource, const CellPos* boundySource);
    aBound(const aBound& other);
    aBound& operator=(const aBound& other);
    aBound(aBound&& other) noexcept = default;
    aBound& operator=(aBound&& other) noexcept = default;
    ~aBound() = default;

    // Rebuilds the bound grid by flooding the outside of the outline from the box border. 1.
    int fill_boundgrid() const;
    // The bound grid, built when absent.
    const aGrid& bound_grid() const;

    // Marks the inside of this hole outline free in a grid of the part's box; the counter rises
    // by the number of inside cells.
    void hole_in_part(aGrid& grid, int32_t& counter) const;

    // Paints the outline's material into a window grid (cell (0, 0) = the window's corner): set
    // marks the cells free and adds 1 to the counter per material cell, otherwise they are marked
    // occupied and the counter falls by 1 each (counted also when the target cell is outside the
    // grid). Only the part of the outline inside the window is painted.
    void paint(aGrid& grid, const CellRect& window, CellPos position, int32_t& counter,
               bool set) const;
    void occupy(aGrid& grid, const CellRect& window, CellPos position, int32_t& counter) const {
        paint(grid, window, position, counter, false);
    }
    // The same into a coarse grid: a coarse cell is marked when any material cell falls into it.
    void paint_coarse(aScaledGrid& grid, CellPos position, bool set) const;
    void occupy_coarse(aScaledGrid& grid, CellPos position) const {
        paint_coarse(grid, position, false);
    }

    // Free cells between this outline and `other` placed at `offset` from it, measured row by row
    // (gap_x) or column by column (gap_y); -1 when they share no row (column).
    int16_t gap_x(const aBound& other, CellPos offset) const;
    int16_t gap_y(const aBound& other, CellPos offset) const;
    // gap_y against a copy of this outline, remembered by offset: the staggered-layout search
    // measures the same few offsets again for every rectangle it tries.
    int16_t self_gap_y(CellPos offset) const;

    // The clamp-side zone test of the outline with its box corner at the real x (clampzone.cpp):
    // 0 when the shape cannot be repositioned on this machine, else 1.
    int check_stroke(double x) const;
    // 1 when none of the points, moved by minus the offset, lies on a material cell.
    int points_clear(int16_t count, const CellPos* points, CellPos offset) const;
};

// One orientation of a part: the outer outline (the base) with its hole outlines.
class aShape : public aBound {
  public:
    int32_t value1 = 0; // shape values as the part file gives them
    int32_t value2 = 0;
    int32_t value3 = 0;
    int16_t hole_count = 0;    // as read; a count of 0 or less means no holes
    std::vector<aBound> holes; // hole outlines, in the frame of the outer outline
    int16_t fill_ratio = 0;    // material share of the box, hundredths of a percent

    aShape() = default;
    aShape(int32_t value1, int32_t value2, int32_t value3, int16_t holeCount,
           const aBound* holeSource, int16_t fillRatio, const aBound& outer);
    aShape(const aShape& other);
    aShape& operator=(const aShape& other);
    aShape(aShape&& other) noexcept = default;
    aShape& operator=(aShape&& other) noexcept = default;

    // hole_in_part of every hole, in order.
    void free_holes(aGrid& grid, int32_t& counter) const;
};

// A member of a combination: shape index within the part and the member's box corner relative to
// the combination's position.
struct aPlacement {
    int16_t shape;
    int16_t x;
    int16_t y;
};
static_assert(sizeof(aPlacement) == 6);

// Several orientations of one part placed together as one unit; the base is the outline of the
// whole combination.
class aCombiShape : public aBound {
  public:
    int16_t placement_count = 0;
    int16_t fill_ratio = 0; // material share of the outline box, hundredths of a percent
    std::vector<aPlacement> place;

    aCombiShape() = default;
    aCombiShape(int16_t placementCount, int16_t fillRatio, const aPlacement* placeSource,
                const aBound& outline);
    aCombiShape(const aCombiShape& other);
    aCombiShape& operator=(const aCombiShape& other);
    aCombiShape(aCombiShape&& other) noexcept = default;
    aCombiShape& operator=(aCombiShape&& other) noexcept = default;

    // Occupies every member (the part's shape of the member's index) at position + offset.
    void occupy(aGrid& grid, const CellRect& window, CellPos position, const aPart& part,
                int32_t& counter) const;
    void occupy_coarse(aScaledGrid& grid, CellPos position, const aPart& part) const;
    // The clamp-side zone test of every member at the real position x plus its offset.
    int check_stroke(double x, const aPart& part) const;
};

// How copies of a part pack in rows (24 bytes as the part file holds it). For the x direction the
// items of a row follow each other along x and rows follow along y; the y direction is transposed.
struct aArray {
    int16_t pitch_a;
    int16_t pitch_b;
    int16_t shape_a; // shape of the odd items (1st, 3rd, ...)
    int16_t shape_b; // shape of the even items
    CellPos offset_a;
    CellPos offset_b;
    int16_t row_shift;
    int16_t row_pitch;
    int16_t staggered; // non-zero: shape A only, rows alternate odd and even counts
    int16_t spare;
};
static_assert(sizeof(aArray) == 24);

// The result of an array fit, and the array fields of a nest entry (16 bytes).
struct aArrayFit {
    CellPos extent;     // width and height of the array's box in cells
    int32_t item_total; // parts in the array
    int16_t fill_ratio; // material share of the room, hundredths of a percent
    int16_t rows;       // rows (x direction) or columns (y direction)
    int16_t odd_count;  // items in the odd rows
    int16_t even_count; // items in the even rows
};
static_assert(sizeof(aArrayFit) == 16);

// What get_shape_info and get_hole_info hand out.
struct aShapeInfo {
    int16_t width = 0;
    int16_t height = 0;
    int32_t area = 0;
    uint16_t count = 0;
    int16_t value_a = 0;
    int16_t value_b = 0;
    const CellPos* boundx = nullptr;
    const CellPos* boundy = nullptr;
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    int16_t hole_count = 0;
};
struct aHoleInfo {
    CellPos size{0, 0}; // width and height
    int32_t area = 0;
    uint16_t count = 0;
    const CellPos* boundx = nullptr;
    const CellPos* boundy = nullptr;
};

// One part of the job: its orientations, combination shape and array geometry.
class aPart {
  public:
    int16_t part_number = 0;
    char name[42] = {};        // part file name, zero-terminated (at most 41 characters)
    uint8_t filler = 0;        // 1 for a filler part (from the part record)
    int32_t quantity = 0;      // copies still to nest
    uint32_t size_measure = 0; // part area in cells; parts are ordered by it
    int16_t rotation = 0;      // rotation flag
    int16_t shape_count = 0;
    std::vector<aShape> shapes; // indexed 0 .. shape_count - 1
    aCombiShape combi;
    aArray x_array{};
    aArray y_array{};

    aPart() = default;
    // Copies every field; the name is copied up to its terminating zero and at most 41
    // characters; shapes are taken when the count is positive.
    aPart(int16_t partNumber, const char* name, uint8_t filler, int32_t quantity,
          uint32_t sizeMeasure, int16_t shapeCount, const aShape* shapeSource,
          const aCombiShape& combination, const aArray& xArray, const aArray& yArray,
          int16_t rotation);
    aPart(const aPart& other);
    aPart& operator=(const aPart& other);
    aPart(aPart&& other) noexcept = default;
    aPart& operator=(aPart&& other) noexcept = default;

    // The i-th shape, unchecked.
    aShape& shape(int16_t i) { return shapes[static_cast<size_t>(i)]; }
    const aShape& shape(int16_t i) const { return shapes[static_cast<size_t>(i)]; }
    // The outer outline's data of shape i, 1; 0 (zero area and count) for an index out of range.
    int get_shape_info(int16_t i, aShapeInfo& info) const;
    // Hole j of shape i, 1; 0 (zero area and count) for an index out of range.
    int get_hole_info(int16_t i, int16_t j, aHoleInfo& info) const;

    // Paints a single (type 0) or combination (type 1) entry occupied; other types do nothing.
    void occupy_entry(aGrid& grid, const CellRect& window, CellPos position, int16_t shapeIndex,
                      int32_t type, int32_t& counter) const;
    void occupy_coarse_entry(aScaledGrid& grid, CellPos position, int16_t shapeIndex,
                             int32_t type) const;

    // The array fits: how many copies fit as an array in a room of cells, for a quantity.
    int32_t fit_x_array(int16_t partIndex, CellPos room, int32_t quantity, aArrayFit& result) const;
    int32_t fit_y_array(int16_t partIndex, CellPos room, int32_t quantity, aArrayFit& result) const;

    // The clamp-side zone test of a single (type 0) or combination (type 1) entry at real x.
    int check_entry_stroke(int16_t shapeIndex, int32_t type, double x) const;
};

// Exchanges two parts whole; nothing is copied or freed.
void swap_parts(aPart& a, aPart& b) noexcept;

// Real-valued array geometry of one direction, in the current unit. For the x direction the last
// two are the row shift (x shift of even rows) and the row pitch (y step between rows); for the y
// direction they are the column pitch (x step between columns) and the column shift (y shift of
// even columns).
struct r_aArray {
    double pitch_a;
    double pitch_b;
    double offset_a_x;
    double offset_a_y;
    double offset_b_x;
    double offset_b_y;
    double value6; // x: row shift;  y: column pitch
    double value7; // x: row pitch;  y: column shift
};
static_assert(sizeof(r_aArray) == 64);

// The real-valued record of one part (288 bytes as FNPARTSR.DAT holds it).
class r_aPart {
  public:
    double size[8][2]; // width and height of shapes 0 to 7
    double combi_loc1[2];
    double combi_loc2[2];
    r_aArray x_array;
    r_aArray y_array;

    double row_shift() const { return x_array.value6; }
    double row_pitch() const { return x_array.value7; }
    double column_pitch() const { return y_array.value6; }
    double column_shift() const { return y_array.value7; }

    // Paints an array entry (type 2 along x, 3 along y) occupied, item by item.
    void occupy_array(aGrid& grid, const CellRect& window, CellPos position, int32_t type,
                      const aArrayFit& counts, const aPart& part, int32_t& counter) const;
    void occupy_coarse_array(aScaledGrid& grid, CellPos position, int32_t type,
                             const aArrayFit& counts, const aPart& part) const;
    // The clamp-side zone test of every item of an array entry at the real position (X, Y).
    int check_array_stroke(int32_t type, double X, double Y, const aArrayFit& counts,
                           const aPart& part) const;

    // The array expansion shared by painting, the coarse painting and the clamp test: calls
    // fn(shape index, real x, real y) for every item of an array entry whose corner lies at the
    // real position (X, Y). Painting turns the reals into cells with ceil_to_int(real / s).
    template <class Fn>
    void expand_array(int32_t type, double X, double Y, const aArrayFit& counts, const aPart& part,
                      Fn&& fn) const;
    // The items of an array entry whose box corner is the cell `position`, where the painting
    // lays them: calls fn(shape index, the item's box corner in cells) for every item.
    template <class Fn>
    void array_item_cells(int32_t type, CellPos position, const aArrayFit& counts,
                          const aPart& part, Fn&& fn) const;
};
static_assert(sizeof(r_aPart) == 288);

// The real cell side in single precision, as the array expansion uses it.
float cell_side_single();

// The cell of an array item at the real position: ceil_to_int(real / s) in x and y.
CellPos array_item_cell(double realX, double realY, float s);

template <class Fn>
void r_aPart::array_item_cells(int32_t type, CellPos position, const aArrayFit& counts,
                               const aPart& part, Fn&& fn) const {
    const float s = cell_side_single();
    const float X = position.x * s, Y = position.y * s;
    expand_array(type, X, Y, counts, part, [&](int16_t shape, double rx, double ry) {
        fn(shape, array_item_cell(rx, ry, s));
    });
}

template <class Fn>
void r_aPart::expand_array(int32_t type, double X, double Y, const aArrayFit& counts,
                           const aPart& part, Fn&& fn) const {
    const int n = counts.rows, c1 = counts.odd_count, c2 = counts.even_count;
    if (type == 2) {
        const aArray& A = part.x_array;
        const r_aArray& R = x_array;
        for (int j = 1; j <= n; ++j) {
            if (A.staggered != 0) {
                double x = X + (j % 2 == 0 ? row_shift() : 0.0) + R.offset_a_x;
                double y = R.offset_a_y + Y;
                int items = j % 2 == 1 ? c1 : c2;
                for (int k = 1; k <= items; ++k, x += R.pitch_a)
                    fn(A.shape_a, x, y);
            } else {
                for (int k = 1; k <= c1; ++k) {
                    if (k % 2 == 1)
                        fn(A.shape_a, R.offset_a_x + R.pitch_a * ((k - 1) / 2) + X,
                           R.offset_a_y + Y);
                    else
                        fn(A.shape_b, R.offset_b_x + R.pitch_b * (k / 2 - 1) + X, R.offset_b_y + Y);
                }
            }
            Y += row_pitch();
        }
    } else if (type == 3) {
        const aArray& A = part.y_array;
        const r_aArray& R = y_array;
        for (int j = 1; j <= n; ++j) {
            if (A.staggered != 0) {
                double y = Y + (j % 2 == 0 ? column_shift() : 0.0) + R.offset_a_y;
                double x = R.offset_a_x + X;
                int items = j % 2 == 1 ? c1 : c2;
                for (int k = 1; k <= items; ++k, y += R.pitch_a)
                    fn(A.shape_a, x, y);
            } else {
                for (int k = 1; k <= c1; ++k) {
                    if (k % 2 == 1)
                        fn(A.shape_a, R.offset_a_x + X,
                           R.offset_a_y + R.pitch_a * ((k - 1) / 2) + Y);
                    else
                        fn(A.shape_b, R.offset_b_x + X, R.offset_b_y + R.pitch_b * (k / 2 - 1) + Y);
                }
            }
            X += column_pitch();
        }
    }
}
