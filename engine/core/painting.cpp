// Bound grids, hole marking, painting of outlines, combinations and arrays into window and coarse
// grids, and the clearance between two outlines.
#include "engine/core/geometry.h"
#include "engine/core/gridplace.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// ---- bound grid ----

int aBound::fill_boundgrid() const {
    // Builds the mask that paint and paint_coarse read: 1 for cells outside the outline, 0 for the
    // outline and whatever it encloses. The outline is first set as a wall, the outside is
    // flooded, and the wall is cleared last; clearing it earlier would let the flood run inside.
    // The result is 1 even when the grid got no storage, so users of the grid test has_storage()
    // themselves.
    boundgrid.reset();
    boundgrid = std::make_unique<aGrid>(width, height);
    aGrid& g = *boundgrid;
    g.fill(0);
    if (!g.has_storage())
        return 1;
    const int32_t w = g.width(), h = g.height();

    // Walls: the outline cells that lie inside the box.
    for (const CellPos& c : boundx)
        g.set_cell(c.x, c.y);

    // Flood the outside from every border cell still clear. The flood spreads to the four side
    // neighbours only, so an outline whose cells touch only at corners still closes off its
    // inside.
    for (int32_t x = 0; x < w; ++x)
        Flood_fill(g, x, 0);
    // All four sides are needed as starting points, because an outline that touches the box edge
    // cuts the outside into separate pockets.
    for (int32_t x = 0; x < w; ++x)
        Flood_fill(g, x, h - 1);
    for (int32_t y = 0; y < h; ++y)
        Flood_fill(g, 0, y);
    for (int32_t y = 0; y < h; ++y)
        Flood_fill(g, w - 1, y);

    // The outline itself is material.
    for (const CellPos& c : boundx)
        g.clear_cell(c.x, c.y);
    return 1;
}

// ---- holes ----

void aBound::hole_in_part(aGrid& grid, int32_t& counter) const {
    // Frees the inside of a hole outline and adds its cell count to the counter. Everything
    // between the extremes is freed and counted first, then the outline cells are taken back. For
    // a ring of 8 cells around one cell, 9 are set and 8 cleared, so the counter rises by 1. This
    // balance needs each outline cell to stand once in boundy.
    if (boundy.empty())
        return;
    // The first and last y of every column's run in boundx (the list is sorted by x, then y).
    int32_t xmin = boundx.empty() ? 0 : boundx.front().x, xmax = xmin;
    for (const CellPos& c : boundx) {
        xmin = std::min<int32_t>(xmin, c.x);
        xmax = std::max<int32_t>(xmax, c.x);
    }
    // The three arrays are indexed by x - xmin, so an outline that does not start at column 0
    // still fits.
    const size_t span = boundx.empty() ? 0 : static_cast<size_t>(xmax - xmin + 1);
    std::vector<int32_t> colLo(span, 0), colHi(span, 0);
    std::vector<uint8_t> colSeen(span, 0);
    for (size_t i = 0; i < boundx.size();) {
        size_t j = i;
        while (j + 1 < boundx.size() && boundx[j + 1].x == boundx[i].x)
            ++j;
        size_t k = static_cast<size_t>(boundx[i].x - xmin);
        if (!colSeen[k]) { // the first run of an x is the one a forward search finds
            colSeen[k] = 1;
            colLo[k] = boundx[i].y;
            colHi[k] = boundx[j].y;
        }
        i = j + 1;
    }

    // Row by row over boundy: a cell between the row's extremes is free when it also lies between
    // its column's extremes.
    for (size_t i = 0; i < boundy.size();) {
        size_t j = i;
        while (j + 1 < boundy.size() && boundy[j + 1].y == boundy[i].y)
            ++j;
        const int32_t y = boundy[i].y, xa = boundy[i].x, xb = boundy[j].x;
        for (int32_t x = xa; x <= xb; ++x) {
            // A column missing from boundx means that the two lists do not describe the same
            // outline. The test also guards the array index. The break leaves only this row; later
            // rows and the outline pass still run.
            if (span == 0 || x < xmin || x > xmax || !colSeen[static_cast<size_t>(x - xmin)]) {
                std::fputs("aBound::hole_in_part - Fatal program.\n", stdout);
                break;
            }
            size_t k = static_cast<size_t>(x - xmin);
            if (colLo[k] <= y && y <= colHi[k]) {
                grid.set_cell(x, y);
                ++counter;
            }
        }
        i = j + 1;
    }
    // The outline cells themselves are material.
    for (const CellPos& c : boundy) {
        grid.clear_cell(c.x, c.y);
        --counter;
    }
}

// ---- painting into a window grid ----

void aBound::paint(aGrid& grid, const CellRect& window, CellPos position, int32_t& counter,
                   bool set) const {
    // Clips the outline's box to the window in the outline's own coordinates, then copies whole
    // row pieces. With the window at columns 100 to 149, position 90 and width 30, c0 is 10 and c1
    // is 29; tx0 becomes 90 + 10 - 100 = 0, so these 20 columns land in window columns 0 to 19.
    const aGrid& bg = bound_grid();
    if (!bg.has_storage())
        return;
    const int32_t u = position.x, v = position.y;
    const int32_t c0 = std::max(window.x0 - u, 0);
    const int32_t r0 = std::max(window.y0 - v, 0);
    const int32_t c1 = std::min(window.x1 - u, width - 1);
    const int32_t r1 = std::min(window.y1 - v, height - 1);
    if (r0 > r1 || c0 > c1)
        return;
    const int32_t tx0 = u + c0 - window.x0;
    for (int32_t y = r0; y <= r1; ++y) {
        // Material is 0 in the bound grid: take its bits inverted.
        int32_t n = grid.apply_bits(v + y - window.y0, tx0, bg.row(y), bg.row_words(), c0, c1, true,
                                    set ? 1 : 0);
        // Freeing cells raises the counter and occupying them lowers it, by the number apply_bits
        // returns.
        counter += set ? n : -n;
    }
}

void aBound::paint_coarse(aScaledGrid& grid, CellPos position, bool set) const {
    // Each fine row of the outline is projected onto the coarse row that holds it, so several fine
    // rows may write the same coarse cell. No counter is kept for the coarse grid.
    const aGrid& bg = bound_grid();
    if (!bg.has_storage() || !grid.has_storage())
        return;
    const int32_t u = position.x, v = position.y, s = grid.scale();
    const int32_t w = bg.width(), h = bg.height();
    for (int32_t y = 0; y < h; ++y) {
        // Division rounds towards zero, so with scale 4 the fine rows -3 to -1 fall into coarse
        // row 0, matching the treatment of column 0 below.
        const int32_t cy = (v + y) / s;
        if (cy < 0 || cy >= grid.height())
            continue;
        // The coarse columns this row of the outline's box covers.
        const int32_t cxFirst = std::max(u / s, 0);
        const int32_t cxLast = std::min((u + w - 1) / s, grid.width() - 1);
        for (int32_t cx = cxFirst; cx <= cxLast; ++cx) {
            // Fine columns of the coarse column (column 0 also takes -scale+1 .. -1).
            int32_t X0 = cx == 0 ? -(s - 1) : cx * s;
            int32_t X1 = cx * s + s - 1;
            // The part of the coarse column that the outline covers, in outline columns. With
            // scale 4, position 6 and width 5, coarse column 1 takes columns 0 to 1 and coarse
            // column 2 takes 2 to 4.
            int32_t a = std::max(X0 - u, 0), b = std::min(X1 - u, w - 1);
            // One material cell in the stretch is enough to mark the whole coarse cell.
            if (a > b || bg.all_free(y, a, b))
                continue;
            if (set)
                grid.set_cell(cx, cy);
            else
                grid.clear_cell(cx, cy);
        }
    }
}

// ---- combinations, entries and arrays ----

void aCombiShape::occupy(aGrid& grid, const CellRect& window, CellPos position, const aPart& part,
                         int32_t& counter) const {
    // Members are painted one by one with their own outlines, at offsets from the combination's
    // corner, so the space between them is left as it was. The counter runs on through all
    // members.
    for (const aPlacement& p : place)
        part.shape(p.shape).occupy(grid, window, position + CellPos{p.x, p.y}, counter);
}

void aCombiShape::occupy_coarse(aScaledGrid& grid, CellPos position, const aPart& part) const {
    for (const aPlacement& p : place)
        part.shape(p.shape).occupy_coarse(grid, position + CellPos{p.x, p.y});
}

void aPart::occupy_entry(aGrid& grid, const CellRect& window, CellPos position, int16_t shapeIndex,
                         int32_t type, int32_t& counter) const {
    // Any type other than 0 or 1 paints nothing; arrays go through r_aPart::occupy_array instead.
    // A combination ignores shapeIndex, since each member brings its own shape.
    if (type == 0)
        shape(shapeIndex).occupy(grid, window, position, counter);
    else if (type == 1)
        combi.occupy(grid, window, position, *this, counter);
}

void aPart::occupy_coarse_entry(aScaledGrid& grid, CellPos position, int16_t shapeIndex,
                                int32_t type) const {
    if (type == 0)
        shape(shapeIndex).occupy_coarse(grid, position);
    else if (type == 1)
        combi.occupy_coarse(grid, position, *this);
}

CellPos array_item_cell(double realX, double realY, float s) {
    return CellPos{static_cast<int16_t>(ceil_to_int(realX / s)),
                   static_cast<int16_t>(ceil_to_int(realY / s))};
}

// The item positions come from array_item_cells, which the coarse version also uses, so both grids
// receive the same items at the same cells. A change to the layout belongs there, not in one of
// the two callers.
void r_aPart::occupy_array(aGrid& grid, const CellRect& window, CellPos position, int32_t type,
                           const aArrayFit& counts, const aPart& part, int32_t& counter) const {
    array_item_cells(type, position, counts, part, [&](int16_t shape, CellPos at) {
        part.shape(shape).occupy(grid, window, at, counter);
    });
}

void r_aPart::occupy_coarse_array(aScaledGrid& grid, CellPos position, int32_t type,
                                  const aArrayFit& counts, const aPart& part) const {
    array_item_cells(type, position, counts, part,
                     [&](int16_t shape, CellPos at) { part.shape(shape).occupy_coarse(grid, at); });
}

// ---- clearance between two outlines ----

int16_t aBound::gap_x(const aBound& other, CellPos offset) const {
    // Finds the smallest horizontal clearance over the rows both outlines share. Both boundy lists
    // must be sorted by y, then x, so that one forward pass suffices: the first cell of a row's
    // run is its leftmost and the last its rightmost. If this outline ends at column 4 and the
    // other starts at column 8, the result is 8 - 4 - 1 = 3.
    const std::vector<CellPos>& A = boundy;
    const std::vector<CellPos>& B = other.boundy;
    if (B.empty() || A.empty())
        return -1;
    const int32_t lastRowA = A.back().y;
    int32_t minimum = 0;
    bool shared = false;
    size_t ia = 0;
    for (size_t ib = 0; ib < B.size();) {
        size_t jb = ib;
        while (jb + 1 < B.size() && B[jb + 1].y == B[ib].y)
            ++jb;
        const int32_t row = B[ib].y + offset.y;
        if (row > lastRowA)
            break;
        const int32_t leftB = B[ib].x + offset.x;
        // The index never goes back, because the rows of the other outline only rise.
        while (ia < A.size() && A[ia].y < row)
            ++ia;
        if (ia >= A.size())
            break;
        if (A[ia].y == row) {
            size_t ja = ia;
            while (ja + 1 < A.size() && A[ja + 1].y == row)
                ++ja;
            int32_t candidate = leftB - A[ja].x;
            // The flag lets the first shared row replace the starting 0, which a positive
            // clearance could not undercut.
            if (!shared || candidate < minimum)
                minimum = candidate;
            shared = true;
        }
        ib = jb + 1;
    }
    // Touching outlines give 0 and overlapping ones a negative value. With no shared row the
    // minimum is still 0, so the result is -1, as for an empty outline.
    return static_cast<int16_t>(minimum - 1);
}

int16_t aBound::self_gap_y(CellPos offset) const {
    // Packs both offsets into one key. The cast to 16 unsigned bits keeps a negative y from
    // spilling into the half that holds x: offset (1, -1) gives 0x0001FFFF.
    const uint32_t key = static_cast<uint32_t>(static_cast<uint16_t>(offset.x)) << 16 |
                         static_cast<uint16_t>(offset.y);
    const auto found = self_gaps_y.find(key);
    if (found != self_gaps_y.end())
        return found->second;
    // The stored gap depends on boundx as well as the offset, so it holds only as long as the
    // outline stays unchanged.
    const int16_t gap = gap_y(*this, offset);
    self_gaps_y.emplace(key, gap);
    return gap;
}

int16_t aBound::gap_y(const aBound& other, CellPos offset) const {
    // The vertical counterpart of gap_x, walking columns in boundx, which must be sorted by x,
    // then y. If two shared columns give differences of 5 and 2, the tighter one decides and the
    // result is 2 - 1 = 1.
    const std::vector<CellPos>& A = boundx;
    const std::vector<CellPos>& B = other.boundx;
    if (B.empty() || A.empty())
        return -1;
    const int32_t lastColumnA = A.back().x;
    int32_t minimum = 0;
    bool shared = false;
    size_t ia = 0;
    for (size_t ib = 0; ib < B.size();) {
        size_t jb = ib;
        while (jb + 1 < B.size() && B[jb + 1].x == B[ib].x)
            ++jb;
        const int32_t column = B[ib].x + offset.x;
        if (column > lastColumnA)
            break;
        const int32_t lowB = B[ib].y + offset.y;
        while (ia < A.size() && A[ia].x < column)
            ++ia;
        if (ia >= A.size())
            break;
        if (A[ia].x == column) {
            size_t ja = ia;
            while (ja + 1 < A.size() && A[ja + 1].x == column)
                ++ja;
            // The lowest cell of the other outline in this column against the highest cell of this
            // one.
            int32_t candidate = lowB - A[ja].y;
            if (!shared || candidate < minimum)
                minimum = candidate;
            shared = true;
        }
        ib = jb + 1;
    }
    return static_cast<int16_t>(minimum - 1);
}
