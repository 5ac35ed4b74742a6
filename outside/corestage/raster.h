// Polygon rasteriser of the free-shape preprocessor: true outlines with holes, in whole
// ten-thousandths of the unit, turned into the cells of the nesting engine's grid.
//
// A cell is set when the interior of the outline overlaps its square with a positive area: an
// edge lying exactly on a cell line adds no cell, so two parts whose cells do not meet cannot
// overlap in real geometry. All tests are exact (integer arithmetic on the lengths).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corestage {

// Lengths in whole ten-thousandths of the unit (millimetre or inch): the thousandths of the data
// files and the ten-thousandths of the shape offsets are both exact in it.
using Length = std::int64_t;
constexpr Length kLengthPerThousandth = 10;
constexpr double kLengthPerUnit = 10000.0;

struct Point {
    Length x = 0;
    Length y = 0;
};

// A closed ring of points; the last point joins the first (a repeated first point is allowed).
using Ring = std::vector<Point>;

// A part's outline: the outer ring and its holes. Inside is what the even-odd rule over all rings
// gives, so the direction of the rings does not matter.
struct Outline {
    Ring outer;
    std::vector<Ring> holes;
};

struct Box {
    Length x0 = 0;
    Length y0 = 0;
    Length x1 = 0;
    Length y1 = 0;
};

// The box of the outer ring (all zero for an empty ring).
Box OutlineBox(const Outline& outline);

// The area of a ring (without sign) and of an outline (outer ring less its holes), in square
// lengths.
double RingArea(const Ring& ring);
double OutlineArea(const Outline& outline);

// The outline turned counter-clockwise about the origin by `turn` steps of 360 / `steps` degrees
// (steps 1, 2, 4 or 8; a quarter turn is exact, an eighth is rounded to whole lengths) and then
// moved so that its box starts at (0, 0). `origin` receives where the unturned origin lies after
// the move (the offset of the part program's zero point within the shape's box).
Outline TurnOutline(const Outline& outline, int turn, int steps, Point* origin = nullptr);

// The cells of a raster, y upwards: cell (x, y) is the square [x c, (x + 1) c] x [y c, (y + 1) c]
// for the cell side c.
class CellRaster {
  public:
    CellRaster() = default;
    CellRaster(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    bool at(int x, int y) const { return cells_[index(x, y)] != 0; }
    // False outside the raster.
    bool get(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && at(x, y);
    }
    void set(int x, int y, bool on = true) { cells_[index(x, y)] = on ? 1 : 0; }
    // The number of set cells.
    long count() const;

  private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> cells_;
};

// Every cell of side `cell` that the interior of the outline overlaps with a positive area. The
// outline must lie in the first quadrant (TurnOutline puts it there); the raster runs from (0, 0)
// to the cells that hold the box's far corner. An outline without area gives an empty raster.
CellRaster Rasterise(const Outline& outline, Length cell);

} // namespace corestage
