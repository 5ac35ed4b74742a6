// The engine's view of one part: orientations, outlines of cells with their holes, the
// combination, the arrays and the real-valued record, and the part's two part records.
#include "outside/corestage/shapes.h"

#include "datalib/nsfield.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

namespace corestage {

namespace {

constexpr int kMaxCells = std::numeric_limits<std::int16_t>::max();

// Cells that are not material and reach the edge of the box through side neighbours.
CellRaster outside_of(const CellRaster& m) {
    const int w = m.width(), h = m.height();
    CellRaster out(w, h);
    std::vector<std::pair<int, int>> stack;
    auto push = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < w && y < h && !m.at(x, y) && !out.at(x, y)) {
            out.set(x, y);
            stack.emplace_back(x, y);
        }
    };
    for (int x = 0; x < w; ++x) {
        push(x, 0);
        push(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        push(0, y);
        push(w - 1, y);
    }
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        push(x + 1, y);
        push(x - 1, y);
        push(x, y + 1);
        push(x, y - 1);
    }
    return out;
}

constexpr int kSide[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// The material cells that touch the outside or the edge of the box; `enclosed` receives the
// number of cells inside the outline (material and holes).
std::vector<FnCell> outer_cells(const CellRaster& m, const CellRaster& outside, int32_t& enclosed) {
    const int w = m.width(), h = m.height();
    std::vector<FnCell> cells;
    enclosed = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (outside.at(x, y))
                continue;
            ++enclosed;
            bool edge = false;
            for (const auto& d : kSide) {
                const int nx = x + d[0], ny = y + d[1];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h || outside.at(nx, ny))
                    edge = true;
            }
            if (edge)
                cells.push_back(FnCell{static_cast<int16_t>(x), static_cast<int16_t>(y)});
        }
    }
    return cells;
}

FnBound bound_of(const std::vector<FnCell>& cells, int width, int height, int32_t area) {
    FnBound b;
    b.width = static_cast<int16_t>(width);
    b.height = static_cast<int16_t>(height);
    b.area = area;
    b.cells = cells;
    return b;
}

// The largest rectangle of cells of `region` (a histogram sweep); its corner and size.
struct CellRect {
    int x = 0, y = 0, w = 0, h = 0;
};
CellRect largest_rectangle(const CellRaster& region) {
    const int w = region.width(), h = region.height();
    std::vector<int> run(static_cast<size_t>(w), 0);
    CellRect best;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            run[static_cast<size_t>(x)] = region.at(x, y) ? run[static_cast<size_t>(x)] + 1 : 0;
        std::vector<int> stack; // columns with rising runs
        for (int x = 0; x <= w; ++x) {
            const int cur = x < w ? run[static_cast<size_t>(x)] : 0;
            while (!stack.empty() && run[static_cast<size_t>(stack.back())] >= cur) {
                const int top = run[static_cast<size_t>(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                if (static_cast<long>(top) * (x - left) > static_cast<long>(best.w) * best.h)
                    best = CellRect{left, y - top + 1, x - left, top};
            }
            stack.push_back(x);
        }
    }
    return best;
}

// The fill ratio: the true area as a share of a box of cells, hundredths of a percent.
int16_t fill_ratio(double area, int width, int height, Length cell) {
    const double box = static_cast<double>(width) * height * static_cast<double>(cell) * cell;
    if (box <= 0)
        return 0;
    const double ratio = std::floor(area / box * 10000.0);
    return static_cast<int16_t>(std::clamp(ratio, 0.0, 10000.0));
}

double to_unit(Length v) {
    return static_cast<double>(v) / kLengthPerUnit;
}

// Thousandths of a length, rounded up so that a size is never understated.
int32_t thousandths_up(Length v) {
    return static_cast<int32_t>((v + kLengthPerThousandth - 1) / kLengthPerThousandth);
}

bool fits_int16(long v) {
    return v >= 0 && v <= kMaxCells;
}

} // namespace

int ShapeCountFor(std::uint8_t orientationCode, std::uint8_t rotation) {
    switch (orientationCode) {
    case 1:
        return 1;
    case 3:
        return 2;
    case 7:
    case 15:
        return 4;
    default:
        break;
    }
    return rotation == 0 ? 1 : rotation == 1 ? 4 : 2;
}

int ShapeCountCovering(const std::vector<double>& degrees) {
    for (int count : {1, 2, 4, 8}) {
        const double step = 360.0 / count;
        bool covered = true;
        for (double a : degrees) {
            const double k = std::fmod(std::fmod(a, 360.0) + 360.0, 360.0) / step;
            const double nearest = std::round(k);
            if (std::fabs(k - nearest) > 1e-9)
                covered = false;
        }
        if (covered)
            return count;
    }
    return 0;
}

CellRaster SeededFill(const std::vector<FnCell>& outline, int w, int h) {
    CellRaster r(w, h);
    for (const FnCell& c : outline)
        if (c.x >= 0 && c.y >= 0 && c.x < w && c.y < h)
            r.set(c.x, c.y);
    // Bracketing looks at the outline cells only, before any fill.
    std::vector<int> rowLo(static_cast<size_t>(h), w), rowHi(static_cast<size_t>(h), -1);
    std::vector<int> colLo(static_cast<size_t>(w), h), colHi(static_cast<size_t>(w), -1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (r.at(x, y)) {
                rowLo[static_cast<size_t>(y)] = std::min(rowLo[static_cast<size_t>(y)], x);
                rowHi[static_cast<size_t>(y)] = std::max(rowHi[static_cast<size_t>(y)], x);
                colLo[static_cast<size_t>(x)] = std::min(colLo[static_cast<size_t>(x)], y);
                colHi[static_cast<size_t>(x)] = std::max(colHi[static_cast<size_t>(x)], y);
            }
    auto bracketed = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && rowLo[static_cast<size_t>(y)] <= x &&
               x <= rowHi[static_cast<size_t>(y)] && colLo[static_cast<size_t>(x)] <= y &&
               y <= colHi[static_cast<size_t>(x)];
    };
    auto clear = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && !r.at(x, y); };

    std::vector<std::pair<int, int>> seeds;
    bool first = false;
    for (int y = 3; y <= h - 2 && !first; ++y)
        for (int x = 0; x <= w - 2 && !first; ++x)
            if (r.at(x, y) && clear(x + 1, y) && clear(x + 2, y) && clear(x + 3, y) &&
                bracketed(x + 3, y)) {
                seeds.emplace_back(x + 3, y);
                first = true;
            }
    if (!first)
        return CellRaster();
    int found = 0;
    for (int x = w - 3; x > 0 && found < 10; x -= 2) {
        for (int y = h - 1; y >= 0; --y) {
            if (!r.at(x, y))
                continue;
            if (clear(x, y - 1) && clear(x, y - 2) && clear(x, y - 3) && bracketed(x, y - 3)) {
                seeds.emplace_back(x, y - 3);
                ++found;
            }
            break;
        }
    }
    found = 0;
    for (int y = h - 3; y > 0 && found < 10; y -= 2) {
        for (int x = w - 1; x >= 0; --x) {
            if (!r.at(x, y))
                continue;
            if (clear(x - 1, y) && clear(x - 2, y) && clear(x - 3, y) && bracketed(x - 3, y)) {
                seeds.emplace_back(x - 3, y);
                ++found;
            }
            break;
        }
    }
    std::vector<std::pair<int, int>> stack;
    for (const auto& seed : seeds) {
        stack.push_back(seed);
        while (!stack.empty()) {
            auto [x, y] = stack.back();
            stack.pop_back();
            if (!clear(x, y))
                continue;
            r.set(x, y);
            stack.emplace_back(x, y - 1);
            stack.emplace_back(x - 1, y);
            stack.emplace_back(x, y + 1);
            stack.emplace_back(x + 1, y);
        }
    }
    return r;
}

CellRaster FreedByHole(const std::vector<FnCell>& ring, int w, int h, bool& broken) {
    broken = false;
    CellRaster freed(w, h);
    if (ring.empty())
        return freed;
    int xmin = ring.front().x, xmax = xmin, ymin = ring.front().y, ymax = ymin;
    for (const FnCell& c : ring) {
        xmin = std::min<int>(xmin, c.x);
        xmax = std::max<int>(xmax, c.x);
        ymin = std::min<int>(ymin, c.y);
        ymax = std::max<int>(ymax, c.y);
    }
    const size_t cols = static_cast<size_t>(xmax - xmin + 1),
                 rows = static_cast<size_t>(ymax - ymin + 1);
    std::vector<int> colLo(cols, std::numeric_limits<int>::max()),
        colHi(cols, std::numeric_limits<int>::min());
    std::vector<int> rowLo(rows, std::numeric_limits<int>::max()),
        rowHi(rows, std::numeric_limits<int>::min());
    for (const FnCell& c : ring) {
        const size_t k = static_cast<size_t>(c.x - xmin), r = static_cast<size_t>(c.y - ymin);
        colLo[k] = std::min<int>(colLo[k], c.y);
        colHi[k] = std::max<int>(colHi[k], c.y);
        rowLo[r] = std::min<int>(rowLo[r], c.x);
        rowHi[r] = std::max<int>(rowHi[r], c.x);
    }
    for (size_t r = 0; r < rows; ++r) {
        if (rowHi[r] < rowLo[r])
            continue;
        const int y = ymin + static_cast<int>(r);
        for (int x = rowLo[r]; x <= rowHi[r]; ++x) {
            const size_t k = static_cast<size_t>(x - xmin);
            if (colHi[k] < colLo[k]) {
                broken = true;
                break;
            }
            if (colLo[k] <= y && y <= colHi[k] && x < w && y < h)
                freed.set(x, y);
        }
    }
    for (const FnCell& c : ring)
        if (c.x < w && c.y < h)
            freed.set(c.x, c.y, false);
    return freed;
}

namespace {

// A region's cells in a frame of the raster: `x0`, `y0` its corner in the raster, `cells` the
// frame's own raster.
struct FramedRaster {
    int x0 = 0, y0 = 0;
    CellRaster cells;
};

// The ring: the free cells beside a region, in row order, in the region's frame.
std::vector<FnCell> ring_around(const CellRaster& r) {
    const int w = r.width(), h = r.height();
    std::vector<FnCell> ring;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (r.at(x, y))
                continue;
            for (const auto& d : kSide)
                if (r.get(x + d[0], y + d[1])) {
                    ring.push_back(FnCell{static_cast<int16_t>(x), static_cast<int16_t>(y)});
                    break;
                }
        }
    return ring;
}

// True when the engine's marking of the ring frees the region's cells only.
bool frees_only(const std::vector<FnCell>& ring, const CellRaster& r) {
    bool broken = false;
    const CellRaster freed = FreedByHole(ring, r.width(), r.height(), broken);
    if (broken)
        return false;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            if (freed.at(x, y) && !r.at(x, y))
                return false;
    return true;
}

// The hole outlines of the free regions an outline encloses. Each region is worked on in the box
// of its cells grown by the one cell its ring takes (HoleFrame::RegionBox), or in the whole
// raster (HoleFrame::WholeRaster): the ring, the engine's marking and the largest rectangle lie in
// that box, so both give the same outlines, the first in time linear in the raster.
std::vector<FnBound> hole_outlines(const CellRaster& m, const CellRaster& outside,
                                   HoleFrame frame) {
    const int w = m.width(), h = m.height();
    std::vector<FnBound> holes;
    CellRaster seen(w, h);
    std::vector<FnCell> region;
    std::vector<std::pair<int, int>> stack;
    for (int y0 = 0; y0 < h; ++y0) {
        for (int x0 = 0; x0 < w; ++x0) {
            if (m.at(x0, y0) || outside.at(x0, y0) || seen.at(x0, y0))
                continue;
            region.clear();
            stack.assign(1, {x0, y0});
            seen.set(x0, y0);
            int bx0 = x0, bx1 = x0, by0 = y0, by1 = y0;
            while (!stack.empty()) {
                auto [x, y] = stack.back();
                stack.pop_back();
                region.push_back(FnCell{static_cast<int16_t>(x), static_cast<int16_t>(y)});
                bx0 = std::min(bx0, x);
                bx1 = std::max(bx1, x);
                by0 = std::min(by0, y);
                by1 = std::max(by1, y);
                for (const auto& d : kSide) {
                    const int nx = x + d[0], ny = y + d[1];
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && !m.at(nx, ny) &&
                        !seen.at(nx, ny)) {
                        seen.set(nx, ny);
                        stack.emplace_back(nx, ny);
                    }
                }
            }
            // An enclosed region never touches the raster's edge, so its grown box lies inside.
            FramedRaster r;
            if (frame == HoleFrame::RegionBox) {
                r.x0 = bx0 - 1;
                r.y0 = by0 - 1;
                r.cells = CellRaster(bx1 - bx0 + 3, by1 - by0 + 3);
            } else {
                r.cells = CellRaster(w, h);
            }
            for (const FnCell& c : region)
                r.cells.set(c.x - r.x0, c.y - r.y0);

            // The engine frees what lies between the ring's extremes row by row and column by
            // column; a region it would overshoot is narrowed to its largest rectangle.
            std::vector<FnCell> ring = ring_around(r.cells);
            long freedCells = static_cast<long>(region.size());
            if (!frees_only(ring, r.cells)) {
                const CellRect rect = largest_rectangle(r.cells);
                CellRaster inner(r.cells.width(), r.cells.height());
                for (int y = rect.y; y < rect.y + rect.h; ++y)
                    for (int x = rect.x; x < rect.x + rect.w; ++x)
                        inner.set(x, y);
                ring = ring_around(inner);
                freedCells = static_cast<long>(rect.w) * rect.h;
                if (freedCells == 0 || !frees_only(ring, inner))
                    continue;
            }
            int xmin = w, xmax = -1, ymin = h, ymax = -1;
            for (FnCell& c : ring) {
                c.x = static_cast<int16_t>(c.x + r.x0);
                c.y = static_cast<int16_t>(c.y + r.y0);
                xmin = std::min<int>(xmin, c.x);
                xmax = std::max<int>(xmax, c.x);
                ymin = std::min<int>(ymin, c.y);
                ymax = std::max<int>(ymax, c.y);
            }
            holes.push_back(
                bound_of(ring, xmax - xmin + 1, ymax - ymin + 1, static_cast<int32_t>(freedCells)));
        }
    }
    return holes;
}

} // namespace

CellOutline OutlineOfCells(const CellRaster& m, HoleFrame frame) {
    const int w = m.width(), h = m.height();
    CellOutline result;
    if (m.empty())
        return result;
    const CellRaster outside = outside_of(m);
    int32_t enclosed = 0;
    std::vector<FnCell> cells = outer_cells(m, outside, enclosed);

    // Material the engine's interior fill would not reach from its seeds joins the outline, so
    // that the engine's raster of the shape holds all of its material (or the fill finds no
    // seed at all and the engine leaves that orientation to its other methods).
    for (;;) {
        const CellRaster fill = SeededFill(cells, w, h);
        if (fill.empty())
            break;
        std::vector<FnCell> missed;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (m.at(x, y) && !fill.at(x, y))
                    missed.push_back(FnCell{static_cast<int16_t>(x), static_cast<int16_t>(y)});
        if (missed.empty())
            break;
        cells.insert(cells.end(), missed.begin(), missed.end());
    }
    result.outer = bound_of(cells, w, h, enclosed);

    result.holes = hole_outlines(m, outside, frame);
    return result;
}

namespace {
int half_turn_of_first(const std::vector<FnShape>& shapes);

// A shape's offset held to the nearest step. The room's box reaches a few micrometres beyond the
// cuts and hits (a cut of no kerf takes a line a micrometre wide, a round hit's outline is
// flattened outside its circle), and every position of the part's sources moves by its offset:
// unheld, a hole at X15. came out at X22.001 on a sheet. The room then lies up to half a step off
// its cells, far less than the part spacing.
Length held_to(Length value, Length step) {
    if (step <= 0)
        return value;
    return static_cast<Length>(
               std::llround(static_cast<double>(value) / static_cast<double>(step))) *
           step;
}
} // namespace

bool BuildPart(const PartSpec& desc, const GridSpec& grid, BuiltPart& out, std::string& error) {
    const int S = desc.shape_count;
    if (S != 1 && S != 2 && S != 4 && S != 8) {
        error = "part " + desc.name + ": " + std::to_string(S) + " orientations";
        return false;
    }
    if (grid.cell <= 0) {
        error = "the grid unit is 0";
        return false;
    }
    out = BuiltPart{};
    out.area = OutlineArea(desc.outline);
    if (out.area <= 0.0) {
        error = "part " + desc.name + " has no area";
        return false;
    }
    FnPart& p = out.part;
    p.number = desc.number;
    p.name = desc.name;
    p.filler = desc.filler ? 1 : 0;
    p.quantity = desc.quantity;
    for (int k = 0; k < S; ++k) {
        Point origin;
        Outline turned = TurnOutline(desc.outline, k, S, &origin);
        CellRaster cells = Rasterise(turned, grid.cell);
        if (cells.empty() || !fits_int16(cells.width()) || !fits_int16(cells.height())) {
            error = "part " + desc.name + " does not fit the grid of 32767 cells";
            return false;
        }
        if (std::llabs(origin.x) > std::numeric_limits<int32_t>::max() ||
            std::llabs(origin.y) > std::numeric_limits<int32_t>::max()) {
            error = "part " + desc.name + " lies too far from its zero point";
            return false;
        }
        CellOutline outline = OutlineOfCells(cells);
        FnShape shape;
        shape.outer = std::move(outline.outer);
        shape.holes = std::move(outline.holes);
        shape.value1 = static_cast<int32_t>(held_to(origin.x, grid.offsetStep));
        shape.value2 = static_cast<int32_t>(held_to(origin.y, grid.offsetStep));
        shape.value3 = static_cast<int32_t>(std::llround(k * 2.0 * std::numbers::pi / S * 10000.0));
        shape.fill_ratio = fill_ratio(out.area, cells.width(), cells.height(), grid.cell);
        const Box box = OutlineBox(turned);
        out.real.size[k][0] = to_unit(box.x1);
        out.real.size[k][1] = to_unit(box.y1);
        p.shapes.push_back(std::move(shape));
        out.shapes.push_back(std::move(turned));
        out.cells.push_back(std::move(cells));
    }
    p.area = static_cast<uint32_t>(p.shapes.front().outer.area);
    // The engine's second variant of a part (shape 1, or 2 of eight) stands for a quarter turn: its
    // widest-part choice takes the part's height as a width it can reach. A half turn, the only
    // other shape of a two-shape part, reaches no other width, so it gets no second variant; it
    // still pairs with the first in the combination and the arrays.
    p.rotation = S > 1 && half_turn_of_first(p.shapes) != (S == 8 ? 2 : 1) ? 1 : 0;
    return MakeCombination(out, grid, error);
}

namespace {

// Rows of bits of a raster, for the pair's raster test.
class BitRows {
  public:
    BitRows(int width, int height)
        : words_((std::max(width, 0) + 63) / 64),
          bits_(static_cast<size_t>(words_) * static_cast<size_t>(std::max(height, 0)), 0) {}
    void set(int x, int y) {
        bits_[static_cast<size_t>(y) * static_cast<size_t>(words_) + static_cast<size_t>(x / 64)] |=
            std::uint64_t{1} << (x % 64);
    }
    int words() const { return words_; }
    const std::uint64_t* row(int y) const {
        return bits_.data() + static_cast<size_t>(y) * static_cast<size_t>(words_);
    }
    // The 64 cells of row y from column x on (cells left of 0 or past the width are clear).
    std::uint64_t from(int y, int x) const {
        const std::uint64_t* r = row(y);
        const int first = x >= 0 ? x / 64 : -((63 - x) / 64), shift = x - first * 64;
        auto word = [&](int i) { return i >= 0 && i < words_ ? r[i] : std::uint64_t{0}; };
        if (shift == 0)
            return word(first);
        return (word(first) >> shift) | (word(first + 1) << (64 - shift));
    }

  private:
    int words_;
    std::vector<std::uint64_t> bits_;
};

// Everything an outline holds: its material and what its holes leave free.
CellRaster filled(const CellRaster& material) {
    const CellRaster out = outside_of(material);
    CellRaster in(material.width(), material.height());
    for (int y = 0; y < material.height(); ++y)
        for (int x = 0; x < material.width(); ++x)
            in.set(x, y, !out.at(x, y));
    return in;
}

constexpr int kAround[8][2] = {{0, 1},  {-1, 1}, {-1, 0}, {-1, -1},
                               {0, -1}, {1, -1}, {1, 0},  {1, 1}};

// The second member as the engine tests a part against placed material: its outline cells with
// the spacing laid out in every direction that leaves the shape, and its material, in a frame
// starting n = the larger spacing left of and below its box. The spacing is the grid's along
// each axis (gap_b along x, gap_a along y, as the arrays' pitches keep it) and the smaller one
// along the diagonals.
BitRows pair_mask(const CellRaster& inside, const std::vector<FnCell>& outline,
                  const GridSpec& grid) {
    const int n = std::max<int>(grid.gap_a, grid.gap_b);
    BitRows mask(inside.width() + 2 * n, inside.height() + 2 * n);
    for (int y = 0; y < inside.height(); ++y)
        for (int x = 0; x < inside.width(); ++x)
            if (inside.at(x, y))
                mask.set(x + n, y + n);
    for (const FnCell& c : outline) {
        mask.set(c.x + n, c.y + n);
        for (const auto& d : kAround) {
            if (inside.get(c.x + d[0], c.y + d[1]))
                continue;
            const int reach = d[0] == 0   ? grid.gap_a
                              : d[1] == 0 ? grid.gap_b
                                          : std::min<int>(grid.gap_a, grid.gap_b);
            for (int k = 1; k <= reach; ++k)
                mask.set(c.x + k * d[0] + n, c.y + k * d[1] + n);
        }
    }
    return mask;
}

// True when the mask (its frame at dx - n, dy - n from the first member's box) meets no cell of
// the first member.
bool pair_clear(const BitRows& first, int firstHeight, const BitRows& mask, int maskHeight, int n,
                int dx, int dy) {
    for (int r = 0; r < maskHeight; ++r) {
        const int y = r - n + dy;
        if (y < 0 || y >= firstHeight)
            continue;
        const std::uint64_t* m = mask.row(r);
        for (int k = 0; k < mask.words(); ++k)
            if (m[k] != 0 && (m[k] & first.from(y, dx - n + k * 64)) != 0)
                return false;
    }
    return true;
}

// The index of the orientation a half turn from the first one; -1 when the part has none.
int half_turn_of_first(const std::vector<FnShape>& shapes) {
    for (size_t k = 1; k < shapes.size(); ++k) {
        const double turn = (shapes[k].value3 - shapes[0].value3) / 10000.0;
        const double rest = std::remainder(turn - std::numbers::pi, 2.0 * std::numbers::pi);
        if (std::fabs(rest) < 1e-3)
            return static_cast<int>(k);
    }
    return -1;
}

// A pair: its members, the box they make.
struct Pair {
    FnPlacement first, second;
    long width = 0, height = 0;
};

// The pair of the second member put at (dx, dy) from the first.
Pair pair_at(int firstShape, int wa, int ha, int secondShape, int wb, int hb, int dx, int dy) {
    const int x0 = std::min(0, dx), y0 = std::min(0, dy);
    return Pair{FnPlacement{static_cast<int16_t>(firstShape), static_cast<int16_t>(-x0),
                            static_cast<int16_t>(-y0)},
                FnPlacement{static_cast<int16_t>(secondShape), static_cast<int16_t>(dx - x0),
                            static_cast<int16_t>(dy - y0)},
                std::max(wa, dx + wb) - x0, std::max(ha, dy + hb) - y0};
}

bool smaller(const Pair& a, const Pair& b) {
    return a.width * a.height < b.width * b.height ||
           (a.width * a.height == b.width * b.height && a.width < b.width);
}

// The smallest pair of the turned member moved along x (`alongX`) or along y from the first, at
// an offset the raster test passes; offsets towards right and up are tried first.
Pair best_pair(const CellRaster& a, const BitRows& first, int second, const CellRaster& b,
               const BitRows& mask, int n, bool alongX) {
    const int wa = a.width(), ha = a.height(), wb = b.width(), hb = b.height();
    const int up = alongX ? wa + n : ha + n, down = alongX ? wb + n : hb + n;
    Pair best;
    bool found = false;
    auto consider = [&](int step) {
        const int dx = alongX ? step : 0, dy = alongX ? 0 : step;
        const Pair pair = pair_at(0, wa, ha, second, wb, hb, dx, dy);
        if ((!found || smaller(pair, best)) && pair_clear(first, ha, mask, hb + 2 * n, n, dx, dy)) {
            best = pair;
            found = true;
        }
    };
    for (int step = 0; step <= up; ++step)
        consider(step);
    for (int step = -1; step >= -down; --step)
        consider(step);
    return best;
}

FnArray array_record(int pitch, const FnPlacement& a, const FnPlacement& b, int across) {
    return FnArray{static_cast<int16_t>(pitch),
                   static_cast<int16_t>(pitch),
                   a.shape,
                   b.shape,
                   a.x,
                   a.y,
                   b.x,
                   b.y,
                   0,
                   static_cast<int16_t>(across),
                   0,
                   0};
}

// One orientation as the pair and lattice tests see it: its material (holes filled) and its mask
// (outline with the spacing laid outwards, and material).
struct Tested {
    int width = 0, height = 0;
    BitRows bits{0, 0};
    BitRows mask{0, 0};
    // The first and last material cell of every row and column, and the same of the mask (its
    // frame n cells larger on every side); kNone where a line holds none.
    std::vector<int> rowLo, rowHi, colLo, colHi, maskRowLo, maskRowHi, maskColLo, maskColHi;
};

constexpr int kNone = std::numeric_limits<int>::min();

// The first and last set cell of every row and column of a raster of bits.
void spans_of(const BitRows& bits, int width, int height, std::vector<int>& rowLo,
              std::vector<int>& rowHi, std::vector<int>& colLo, std::vector<int>& colHi) {
    rowLo.assign(static_cast<size_t>(height), kNone);
    rowHi.assign(static_cast<size_t>(height), kNone);
    colLo.assign(static_cast<size_t>(width), kNone);
    colHi.assign(static_cast<size_t>(width), kNone);
    for (int y = 0; y < height; ++y) {
        const std::uint64_t* r = bits.row(y);
        for (int k = 0; k < bits.words(); ++k)
            for (std::uint64_t w = r[k]; w != 0; w &= w - 1) {
                const int x = k * 64 + std::countr_zero(w);
                if (x >= width)
                    break;
                const size_t yi = static_cast<size_t>(y), xi = static_cast<size_t>(x);
                if (rowLo[yi] == kNone)
                    rowLo[yi] = x;
                rowHi[yi] = x;
                if (colLo[xi] == kNone)
                    colLo[xi] = y;
                colHi[xi] = y;
            }
    }
}

Tested tested_of(const CellRaster& cells, const FnShape& shape, const GridSpec& grid) {
    Tested t;
    t.width = cells.width();
    t.height = cells.height();
    const CellRaster inside = filled(cells);
    t.bits = BitRows(t.width, t.height);
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            if (inside.at(x, y))
                t.bits.set(x, y);
    t.mask = pair_mask(inside, shape.outer.cells, grid);
    const int n = std::max<int>(grid.gap_a, grid.gap_b);
    spans_of(t.bits, t.width, t.height, t.rowLo, t.rowHi, t.colLo, t.colHi);
    spans_of(t.mask, t.width + 2 * n, t.height + 2 * n, t.maskRowLo, t.maskRowHi, t.maskColLo,
             t.maskColHi);
    return t;
}

// Where a second orientation clears a first when it is moved along one axis: for every offset
// across, the smallest offset along at which every line of the second's mask lies beyond the
// first's material in that line ("after"), and the largest at which it lies before it. Lines are
// rows for moves along x, columns for moves along y. Offsets across outside the table, or at
// which no line holds both, clear at any offset along.
class SlideTable {
  public:
    SlideTable(const Tested& a, const Tested& b, int n, bool alongX) {
        const std::vector<int>& lo = alongX ? a.rowLo : a.colLo;
        const std::vector<int>& hi = alongX ? a.rowHi : a.colHi;
        const std::vector<int>& mlo = alongX ? b.maskRowLo : b.maskColLo;
        const std::vector<int>& mhi = alongX ? b.maskRowHi : b.maskColHi;
        const int lines = static_cast<int>(lo.size()), maskLines = static_cast<int>(mlo.size());
        first_ = -(maskLines - n);
        after_.assign(static_cast<size_t>(lines + maskLines), kNone);
        before_.assign(after_.size(), kNone);
        for (int d = first_; d < lines + n; ++d) {
            int after = kNone, before = std::numeric_limits<int>::max();
            for (int r = 0; r < maskLines; ++r) {
                const int line = r - n + d;
                if (line < 0 || line >= lines || lo[static_cast<size_t>(line)] == kNone ||
                    mlo[static_cast<size_t>(r)] == kNone)
                    continue;
                after = std::max(after, hi[static_cast<size_t>(line)] -
                                            mlo[static_cast<size_t>(r)] + n + 1);
                before = std::min(before, lo[static_cast<size_t>(line)] -
                                              mhi[static_cast<size_t>(r)] + n - 1);
            }
            after_[static_cast<size_t>(d - first_)] = after;
            before_[static_cast<size_t>(d - first_)] = after == kNone ? kNone : before;
        }
    }
    // The offsets across the table holds.
    int first() const { return first_; }
    int end() const { return first_ + static_cast<int>(after_.size()); }
    // False when the lines at `across` meet nowhere (any offset along clears).
    bool meets(int across) const {
        return across >= first_ && across < end() && at(after_, across) != kNone;
    }
    int after(int across) const { return at(after_, across); }
    int before(int across) const { return at(before_, across); }
    bool clear(int along, int across) const {
        return !meets(across) || along >= after(across) || along <= before(across);
    }

  private:
    int at(const std::vector<int>& v, int across) const {
        return v[static_cast<size_t>(across - first_)];
    }
    int first_ = 0;
    std::vector<int> after_, before_;
};

// The slide tables of every two orientations a pair uses: a second orientation at (dx, dy) from a
// first clears it when it has slid clear of it along x or along y.
class Slides {
  public:
    Slides(const std::vector<const Tested*>& byShape, int n) : shapes_(byShape.size()) {
        tables_.resize(shapes_ * shapes_);
        for (size_t a = 0; a < shapes_; ++a)
            for (size_t b = 0; b < shapes_; ++b)
                if (byShape[a] != nullptr && byShape[b] != nullptr)
                    tables_[a * shapes_ + b] = {SlideTable(*byShape[a], *byShape[b], n, true),
                                                SlideTable(*byShape[a], *byShape[b], n, false)};
    }
    const SlideTable& along_x(int a, int b) const { return pair(a, b).first; }
    const SlideTable& along_y(int a, int b) const { return pair(a, b).second; }
    bool clear(int a, int b, int dx, int dy) const {
        const auto& t = pair(a, b);
        return t.first.clear(dx, dy) || t.second.clear(dy, dx);
    }

  private:
    const std::pair<SlideTable, SlideTable>& pair(int a, int b) const {
        return *tables_[static_cast<size_t>(a) * shapes_ + static_cast<size_t>(b)];
    }
    size_t shapes_;
    std::vector<std::optional<std::pair<SlideTable, SlideTable>>> tables_;
};

// The pitch along the rows of a pair's array and the distance across them, by the slide test: a
// quick measure to compare pairs by (the raster test, which sets the pitches written, may nest a
// little tighter).
std::pair<int, int> slid_pitches(const Slides& slides, const Pair& q, bool alongX, int boxAlong,
                                 int boxAcross) {
    const FnPlacement members[2] = {q.first, q.second};
    auto clear = [&](int ox, int oy) {
        for (const FnPlacement& a : members)
            for (const FnPlacement& b : members)
                if (!slides.clear(a.shape, b.shape, b.x + ox - a.x, b.y + oy - a.y))
                    return false;
        return true;
    };
    auto at = [&](int along, int across) {
        return alongX ? clear(along, across) : clear(across, along);
    };
    const long extentAlong = alongX ? q.width : q.height,
               extentAcross = alongX ? q.height : q.width;
    int pitch = boxAlong;
    for (int p = 1; p < boxAlong; ++p) {
        bool ok = true;
        for (long k = 1; ok && k * p < extentAlong + boxAlong; ++k)
            ok = at(static_cast<int>(k * p), 0);
        if (ok) {
            pitch = p;
            break;
        }
    }
    const long reach = (extentAlong + boxAlong) / pitch + 1;
    for (int q2 = 1; q2 < boxAcross; ++q2) {
        bool ok = true;
        for (long m = 1; ok && m * q2 < extentAcross + boxAcross; ++m)
            for (long k = -reach; ok && k <= reach; ++k)
                ok = at(static_cast<int>(k * pitch), static_cast<int>(m * q2));
        if (ok)
            return {pitch, q2};
    }
    return {pitch, boxAcross};
}

// The smallest box an array of the pair at these pitches takes for `count` copies, as the engine
// lays it out: items alternate between the members along a row, rows repeat across. Rows longer
// than `longestRow` (cells, 0 for no bound) fit no sheet: the search stops at the first of them,
// so a huge quantity costs no more than a sheet's row.
long array_box(const Pair& q, const std::vector<const Tested*>& byShape, bool alongX, int pitch,
               int across, long count, long longestRow) {
    const FnPlacement& a = q.first;
    const FnPlacement& b = q.second;
    const Tested& ta = *byShape[static_cast<size_t>(a.shape)];
    const Tested& tb = *byShape[static_cast<size_t>(b.shape)];
    const long endA = alongX ? a.x + ta.width : a.y + ta.height;
    const long endB = alongX ? b.x + tb.width : b.y + tb.height;
    const long topA = alongX ? a.y + ta.height : a.x + ta.width;
    const long topB = alongX ? b.y + tb.height : b.x + tb.width;
    long best = std::numeric_limits<long>::max();
    for (long c = 1; c <= count; ++c) {
        const long rows = (count + c - 1) / c;
        long along = endA + ((c + 1) / 2 - 1) * pitch, top = topA;
        if (c >= 2) {
            along = std::max(along, endB + (c / 2 - 1) * pitch);
            top = std::max(top, topB);
        }
        if (c >= 2 && longestRow > 0 && along > longestRow)
            break;
        best = std::min(best, along * (top + (rows - 1) * across));
    }
    return best;
}

// Copies of a pair repeated at whole-cell offsets: a copy of the pair at (ox, oy) from another
// keeps the spacing from every member of it.
class PairRepeat {
  public:
    PairRepeat(const Pair& pair, const std::vector<const Tested*>& byShape, int n)
        : members_{pair.first, pair.second}, byShape_(byShape), n_(n), width_(pair.width),
          height_(pair.height) {}

    bool clear_at(int ox, int oy) const {
        for (const FnPlacement& a : members_)
            for (const FnPlacement& b : members_) {
                const Tested& ta = *byShape_[static_cast<size_t>(a.shape)];
                const Tested& tb = *byShape_[static_cast<size_t>(b.shape)];
                const int dx = b.x + ox - a.x, dy = b.y + oy - a.y;
                if (dx - n_ >= ta.width || dx + tb.width + n_ <= 0 || dy - n_ >= ta.height ||
                    dy + tb.height + n_ <= 0)
                    continue;
                if (!pair_clear(ta.bits, ta.height, tb.mask, tb.height + 2 * n_, n_, dx, dy))
                    return false;
            }
        return true;
    }

    // The smallest pitch along x (or along y) at which a row of copies keeps the spacing; never
    // more than the box pitch `boxPitch`.
    int row_pitch(bool alongX, int boxPitch) const {
        const long extent = alongX ? width_ : height_;
        for (int p = 1; p < boxPitch; ++p) {
            bool ok = true;
            for (long k = 1; ok && k * p < extent + n_; ++k)
                ok = alongX ? clear_at(static_cast<int>(k * p), 0)
                            : clear_at(0, static_cast<int>(k * p));
            if (ok)
                return p;
        }
        return boxPitch;
    }

    // The smallest distance across the rows at which the next row of copies (pitch `pitch`
    // along) keeps the spacing from this one; never more than `boxPitch`.
    int across_pitch(bool alongX, int pitch, int boxPitch) const {
        const long along = alongX ? width_ : height_, across = alongX ? height_ : width_;
        const long reach = (along + n_) / pitch + 1;
        for (int q = 1; q < boxPitch; ++q) {
            bool ok = true;
            for (long m = 1; ok && m * q < across + n_; ++m)
                for (long k = -reach; ok && k <= reach; ++k) {
                    const int a = static_cast<int>(k * pitch), c = static_cast<int>(m * q);
                    ok = alongX ? clear_at(a, c) : clear_at(c, a);
                }
            if (ok)
                return q;
        }
        return boxPitch;
    }

  private:
    std::array<FnPlacement, 2> members_;
    const std::vector<const Tested*>& byShape_;
    int n_;
    long width_, height_;
};

} // namespace

bool MakeCombination(BuiltPart& out, const GridSpec& grid, std::string& error) {
    FnPart& p = out.part;
    if (out.cells.empty() || out.cells.size() != p.shapes.size()) {
        error = "part " + p.name + " has no orientations";
        return false;
    }
    const int turned = half_turn_of_first(p.shapes);
    const CellRaster& first = out.cells.front();
    const int n = std::max<int>(grid.gap_a, grid.gap_b);

    // The tests of the orientations the pairs use, by shape index.
    std::vector<Tested> tests;
    tests.reserve(2);
    std::vector<const Tested*> byShape(p.shapes.size(), nullptr);
    tests.push_back(tested_of(first, p.shapes.front(), grid));
    byShape[0] = &tests.back();
    if (turned > 0) {
        tests.push_back(tested_of(out.cells[static_cast<size_t>(turned)],
                                  p.shapes[static_cast<size_t>(turned)], grid));
        byShape[static_cast<size_t>(turned)] = &tests.back();
    }
    const Tested& t0 = *byShape[0];

    // The pair beside (along x) and above (along y) the first orientation: two copies as close
    // as the raster test lets them (at the box pitch for a rectangle).
    Pair besides = best_pair(first, t0.bits, 0, first, t0.mask, n, true);
    Pair above = best_pair(first, t0.bits, 0, first, t0.mask, n, false);
    // The candidates: the copies beside and above, and the half turn beside and above where the
    // part holds it; for the rows of the x array also every pair whose second member has slid
    // against the first along x from an offset across (a sample of the offsets on large parts).
    std::vector<Pair> candidates{besides, above};
    if (turned > 0) {
        const CellRaster& second = out.cells[static_cast<size_t>(turned)];
        const Tested& t1 = *byShape[static_cast<size_t>(turned)];
        candidates.push_back(best_pair(first, t0.bits, turned, second, t1.mask, n, true));
        candidates.push_back(best_pair(first, t0.bits, turned, second, t1.mask, n, false));
    }
    const size_t plain = candidates.size();
    const Slides slides(byShape, n);
    for (int second : {0, turned}) {
        if (second < 0)
            continue;
        const Tested& tb = *byShape[static_cast<size_t>(second)];
        const SlideTable& t = slides.along_x(0, second);
        const int step = std::max(1, (t.end() - t.first()) / 64);
        for (int dy = t.first(); dy < t.end(); dy += step)
            if (t.meets(dy))
                for (int dx : {t.after(dy), t.before(dy)})
                    candidates.push_back(
                        pair_at(0, t0.width, t0.height, second, tb.width, tb.height, dx, dy));
    }
    // The pair of each array is the one whose array holds the part's copies (two at least) in
    // the smallest box by the slide test; ties keep the pair along the array's own direction,
    // copies before the half turn, so a rectangle keeps its copies.
    const long count = std::max<long>(2, p.quantity);
    auto choose = [&](bool alongX) {
        // Beside first for the rows along x, above first for the columns along y.
        std::vector<const Pair*> order;
        for (size_t k : alongX ? std::vector<size_t>{0, 2, 1, 3} : std::vector<size_t>{1, 3, 0, 2})
            if (k < plain)
                order.push_back(&candidates[k]);
        if (alongX)
            for (size_t k = plain; k < candidates.size(); ++k)
                order.push_back(&candidates[k]);
        const Pair* best = nullptr;
        long bestRoom = 0;
        for (const Pair* q : order) {
            const long boxAlong = alongX ? q->width + grid.gap_b : q->height + grid.gap_a;
            const long boxAcross = alongX ? q->height + grid.gap_a : q->width + grid.gap_b;
            if (!fits_int16(boxAlong) || !fits_int16(boxAcross))
                continue;
            const auto [along, across] = slid_pitches(
                slides, *q, alongX, static_cast<int>(boxAlong), static_cast<int>(boxAcross));
            const long room = array_box(*q, byShape, alongX, along, across, count, grid.longestRow);
            if (best == nullptr || room < bestRoom) {
                best = q;
                bestRoom = room;
            }
        }
        return best != nullptr ? *best : (alongX ? besides : above);
    };
    const Pair combination = choose(true);
    above = choose(false);
    const FnPlacement m1 = combination.first, m2 = combination.second;
    const long W = combination.width, H = combination.height;
    const long pitchX = W + grid.gap_b, pitchY = H + grid.gap_a;
    const long stackPitch = above.height + grid.gap_a, stackColumns = above.width + grid.gap_b;
    if (!fits_int16(pitchX) || !fits_int16(pitchY) || !fits_int16(stackPitch) ||
        !fits_int16(stackColumns)) {
        error = "part " + p.name + " is too large for the arrays of the grid";
        return false;
    }
    // The arrays repeat their pair as tightly as the raster test allows: a row at the smallest
    // pitch, the next row at the smallest distance from it (the box pitches for a rectangle).
    const PairRepeat rows(combination, byShape, n);
    const int rowPitch = rows.row_pitch(true, static_cast<int>(pitchX));
    const int rowAcross = rows.across_pitch(true, rowPitch, static_cast<int>(pitchY));
    const PairRepeat columns(above, byShape, n);
    const int columnPitch = columns.row_pitch(false, static_cast<int>(stackPitch));
    const int columnAcross =
        columns.across_pitch(false, columnPitch, static_cast<int>(stackColumns));

    // The pair's outline, from the material of both members.
    CellRaster pair(static_cast<int>(W), static_cast<int>(H));
    for (const FnPlacement& m : {m1, m2}) {
        const CellRaster& cells = out.cells[static_cast<size_t>(m.shape)];
        for (int y = 0; y < cells.height(); ++y)
            for (int x = 0; x < cells.width(); ++x)
                if (cells.at(x, y))
                    pair.set(x + m.x, y + m.y);
    }
    int32_t pairArea = 0;
    std::vector<FnCell> pairCells = outer_cells(pair, outside_of(pair), pairArea);
    p.combination.outline = bound_of(pairCells, pair.width(), pair.height(), pairArea);
    p.combination.fill_ratio = fill_ratio(2.0 * out.area, pair.width(), pair.height(), grid.cell);
    p.combination.members = {m1, m2};

    // The x array: rows of the combination. The y array: columns of its own pair.
    p.x_array = array_record(rowPitch, m1, m2, rowAcross);
    p.y_array = array_record(columnPitch, above.first, above.second, columnAcross);
    const double c = to_unit(grid.cell);
    auto real_array = [&](const FnArray& a, double* r, bool xDirection) {
        const double across = a.row_pitch * c;
        const double v[8] = {a.pitch_a * c,
                             a.pitch_b * c,
                             a.offset_a_x * c,
                             a.offset_a_y * c,
                             a.offset_b_x * c,
                             a.offset_b_y * c,
                             xDirection ? 0.0 : across,
                             xDirection ? across : 0.0};
        std::copy(std::begin(v), std::end(v), r);
    };
    out.real.combi_loc1[0] = m1.x * c;
    out.real.combi_loc1[1] = m1.y * c;
    out.real.combi_loc2[0] = m2.x * c;
    out.real.combi_loc2[1] = m2.y * c;
    real_array(p.x_array, out.real.x_array, true);
    real_array(p.y_array, out.real.y_array, false);
    return true;
}

void MakeTmpRecords(const BuiltPart& part, const TmpSpec& desc, NsTmpRecord& first,
                    NsTmpRecord& second) {
    first = NsTmpRecord{};
    nsfield::setText(first.program_name, part.part.name);
    nsfield::setText(first.part_name, desc.part_name);
    const Box box0 = OutlineBox(part.shapes.front());
    first.size_x = thousandths_up(box0.x1);
    first.size_y = thousandths_up(box0.y1);
    first.quantity = part.part.quantity;
    first.unloader = desc.bin;
    first.top_limit = kNoTopLimit;
    first.bottom_limit = 0;
    first.filler = part.part.filler;
    first.order_number = desc.order_number;
    first.priority = desc.priority;
    first.option_bits = desc.sequence_option ? 'O' : 0;

    second = first;
    const size_t count = part.shapes.size();
    if (count > 1 && part.part.rotation != 0) {
        const size_t turned = count == 8 ? 2 : 1; // the quarter turn
        const Box box = OutlineBox(part.shapes[turned]);
        second.size_x = thousandths_up(box.x1);
        second.size_y = thousandths_up(box.y1);
    } else {
        second.quantity = 0;
    }
}

} // namespace corestage
