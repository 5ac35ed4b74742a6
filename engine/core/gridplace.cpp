// The raster placement: orientation rasters and profiles, open space, the sweep, combination
// pairs, the driver over parts and the four entry points.
#include "engine/core/gridplace.h"

#include "engine/core/areafill.h"
#include "engine/core/clampzone.h"
#include "engine/core/fnstate.h"
#include "engine/core/nesttable.h"
#include "engine/core/parttable.h"
#include "engine/core/trialstate.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

std::vector<HpartsEntry> Hparts;

namespace {

using Word = aGrid::Word;

// The engine's working buffers: they keep their storage from call to call, so the sweep itself
// allocates nothing.
std::vector<int32_t> flood_stack;
std::vector<int32_t> col_run; // open-space column counting: the first row of a column's run
std::vector<int32_t> col_best;
std::vector<int32_t> col_count;
std::vector<Word> col_open; // the columns whose run goes on, a bit each
aGrid area_work;   // the area raster of Grid_nest_area, Grid_nest_window and Grid_nest_strip
aGrid search_work; // the frame search copy of Place_combi

// A grid of the given size: the old storage is kept when the size is the same.
void size_grid(aGrid& g, int32_t w, int32_t h) {
    if (g.width() != w || g.height() != h || (!g.has_storage() && w > 0 && h > 0))
        g = aGrid(w, h);
}

void copy_cells(aGrid& target, const aGrid& source) {
    size_grid(target, source.width(), source.height());
    if (source.has_storage())
        std::memcpy(target.row(0), source.row(0),
                    sizeof(Word) * static_cast<size_t>(source.row_words()) *
                        static_cast<size_t>(source.height()));
}

// 64 bits of a row from bit `pos` on; bits outside the row read 0 (occupied).
inline Word bits_at(const Word* row, int32_t words, int32_t pos) {
    if (pos >= 0) {
        const int32_t w = pos >> 6, s = pos & 63;
        if (w >= words)
            return 0;
        Word v = row[w] >> s;
        if (s != 0 && w + 1 < words)
            v |= row[w + 1] << (64 - s);
        return v;
    }
    if (pos <= -64)
        return 0;
    return bits_at(row, words, 0) << (-pos);
}

// 1 when every cell of the mask, put at (e, d), exists in the area and is free.
bool mask_fits(const aGrid& area, const CellMask& m, int32_t e, int32_t d) {
    const int32_t ax = e + m.x0, ay = d + m.y0;
    const int32_t rows = m.bits.height(), aw = area.row_words(), ah = area.height();
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t w0 = m.first_word[static_cast<size_t>(r)];
        if (w0 < 0)
            continue;
        const int32_t y = ay + r;
        if (static_cast<uint32_t>(y) >= static_cast<uint32_t>(ah))
            return false;
        const Word* arow = area.row(y);
        const Word* mrow = m.bits.row(r);
        const int32_t w1 = m.last_word[static_cast<size_t>(r)];
        for (int32_t w = w0; w <= w1; ++w) {
            const Word need = mrow[w];
            if (need != 0 && (need & ~bits_at(arow, aw, ax + w * 64)) != 0)
                return false;
        }
    }
    return true;
}

constexpr int kDirections[8][2] = {{0, 1},  {-1, 1}, {-1, 0}, {-1, -1},
                                   {0, -1}, {1, -1}, {1, 0},  {1, 1}};

// The mask of a list of boundary points (every `step`-th) with the spacing n laid outwards: from a
// point, every direction whose neighbour is outside (`outward` true) needs n free cells.
template <class Outward>
void build_mask(CellMask& m, const CellPos* points, int32_t count, int32_t step, int32_t n,
                Outward&& outward) {
    int32_t minX = 0, minY = 0, maxX = -1, maxY = -1;
    for (int32_t i = 0; i < count; i += step) {
        const CellPos p = points[i];
        if (maxX < minX) {
            minX = maxX = p.x;
            minY = maxY = p.y;
        }
        minX = std::min<int32_t>(minX, p.x);
        maxX = std::max<int32_t>(maxX, p.x);
        minY = std::min<int32_t>(minY, p.y);
        maxY = std::max<int32_t>(maxY, p.y);
    }
    if (maxX < minX) {
        m.bits = aGrid();
        m.first_word.clear();
        m.last_word.clear();
        return;
    }
    m.x0 = minX - n;
    m.y0 = minY - n;
    m.bits = aGrid(maxX - minX + 1 + 2 * n, maxY - minY + 1 + 2 * n);
    m.bits.fill(0);
    for (int32_t i = 0; i < count; i += step) {
        const CellPos p = points[i];
        m.bits.set_cell(p.x - m.x0, p.y - m.y0);
        for (const auto& dir : kDirections) {
            if (!outward(p.x + dir[0], p.y + dir[1]))
                continue;
            for (int32_t k = 1; k <= n; ++k)
                m.bits.set_cell(p.x + k * dir[0] - m.x0, p.y + k * dir[1] - m.y0);
        }
    }
    const int32_t rows = m.bits.height();
    m.first_word.assign(static_cast<size_t>(rows), -1);
    m.last_word.assign(static_cast<size_t>(rows), -1);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t w = 0; w < m.bits.row_words(); ++w)
            if (m.bits.row(r)[w] != 0) {
                if (m.first_word[static_cast<size_t>(r)] < 0)
                    m.first_word[static_cast<size_t>(r)] = w;
                m.last_word[static_cast<size_t>(r)] = w;
            }
}

// Clears the area cells under the material of a raster put at (e, d).
void clear_material(aGrid& area, const aGrid& raster, int32_t e, int32_t d) {
    for (int32_t r = 0; r < raster.height(); ++r)
        area.apply_bits(d + r, e, raster.row(r), raster.row_words(), 0, raster.width() - 1, false,
                        0);
}

// A cell of the raster that holds part material; cells outside the box hold none.
bool material_at(const aGrid& raster, int32_t x, int32_t y) {
    return raster.inside(x, y) && raster.bit(x, y);
}

// Set cells on both sides of (x, y) along its row and its column.
bool bracketed(const aGrid& r, int32_t x, int32_t y) {
    const int32_t w = r.width(), h = r.height();
    if (!r.any_free(y, 0, x) || !r.any_free(y, x, w - 1))
        return false;
    bool above = false, below = false;
    for (int32_t yy = y; yy >= 0 && !above; --yy)
        above = r.bit(x, yy);
    for (int32_t yy = y; yy < h && !below; ++yy)
        below = r.bit(x, yy);
    return above && below;
}

// A cell inside the box that holds no material (a cell outside the box is not clear).
bool clear_at(const aGrid& r, int32_t x, int32_t y) {
    return r.inside(x, y) && !r.bit(x, y);
}

void profile_lines(const aGrid& raster, HpartsShape& s) {
    const int32_t w = raster.width(), h = raster.height();
    s.max_row_fill = 0;
    for (int32_t y = 0; y < h; ++y) {
        int32_t filled = 0, longest = 0;
        raster.row_profile(y, filled, longest);
        s.row[static_cast<size_t>(y)] =
            ProfileEntry{static_cast<int16_t>(filled), static_cast<int16_t>(longest)};
        s.max_row_fill = std::max<int16_t>(s.max_row_fill, static_cast<int16_t>(filled));
    }
    s.max_col_fill = 0;
    for (int32_t x = 0; x < w; ++x) {
        int32_t filled = 0, run = 0, longest = 0;
        for (int32_t y = 0; y < h; ++y) {
            if (raster.bit(x, y)) {
                ++filled;
                ++run;
            } else {
                longest = std::max(longest, run);
                run = 0;
            }
        }
        longest = std::max(longest, run);
        s.col[static_cast<size_t>(x)] =
            ProfileEntry{static_cast<int16_t>(filled), static_cast<int16_t>(longest)};
        s.max_col_fill = std::max<int16_t>(s.max_col_fill, static_cast<int16_t>(filled));
    }
}

// The column profile of the area over rows first .. last. Rows are read a word at a time: a
// column costs work only where its run of free cells starts or ends, so wide empty or full
// stretches of a sheet pass at 64 columns a step.
void count_columns(const aGrid& area, OpenSpace& p, int32_t first, int32_t last) {
    const int32_t w = area.width(), words = area.row_words();
    col_run.assign(static_cast<size_t>(w), 0);
    col_best.assign(static_cast<size_t>(w), 0);
    col_count.assign(static_cast<size_t>(w), 0);
    col_open.assign(static_cast<size_t>(std::max(words, 0)), 0);
    int32_t* start = col_run.data();
    int32_t* best = col_best.data();
    int32_t* cnt = col_count.data();
    Word* open = col_open.data();
    const Word lastWord = w % 64 == 0 ? ~Word{0} : (Word{1} << (w % 64)) - 1;
    auto close = [&](int32_t x, int32_t y) {
        const int32_t length = y - start[x];
        cnt[x] += length;
        best[x] = std::max(best[x], length);
    };
    for (int32_t y = first; y <= last; ++y) {
        const Word* r = area.row(y);
        for (int32_t k = 0; k < words; ++k) {
            const Word bits = k == words - 1 ? r[k] & lastWord : r[k];
            for (Word changed = bits ^ open[k]; changed != 0; changed &= changed - 1) {
                const int b = std::countr_zero(changed);
                const int32_t x = k * 64 + b;
                if ((bits >> b) & 1)
                    start[x] = y;
                else
                    close(x, y);
            }
            open[k] = bits;
        }
    }
    for (int32_t k = 0; k < words; ++k)
        for (Word left = open[k]; left != 0; left &= left - 1)
            close(k * 64 + std::countr_zero(left), last + 1);
    for (int32_t x = 0; x < w && x < static_cast<int32_t>(p.col.size()); ++x) {
        p.col[static_cast<size_t>(x)] =
            ProfileEntry{static_cast<int16_t>(cnt[x]), static_cast<int16_t>(best[x])};
        p.max_col_free = std::max<int16_t>(p.max_col_free, static_cast<int16_t>(cnt[x]));
    }
}

int32_t area_limit(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

// ---- orientation rasters ----

int32_t Flood_fill(aGrid& g, int32_t sx, int32_t sy) {
    // A scan-line fill over the raster itself: a cell is visited once it is set, and every run of
    // clear cells is set at once, so the stack holds one seed per run and cannot overflow.
    if (!g.inside(sx, sy) || g.bit(sx, sy))
        return 0;
    const int32_t w = g.width(), h = g.height();
    int32_t count = 0;
    flood_stack.clear();
    flood_stack.push_back(sy * w + sx);
    while (!flood_stack.empty()) {
        const int32_t cell = flood_stack.back();
        flood_stack.pop_back();
        const int32_t x = cell % w, y = cell / w;
        if (g.bit(x, y))
            continue;
        int32_t l = x, r = x;
        while (l > 0 && !g.bit(l - 1, y))
            --l;
        while (r + 1 < w && !g.bit(r + 1, y))
            ++r;
        g.set_range(y, l, r, true);
        count += r - l + 1;
        for (int32_t ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            bool inRun = false;
            for (int32_t nx = l; nx <= r; ++nx) {
                const bool clear = !g.bit(nx, ny);
                if (clear && !inRun)
                    flood_stack.push_back(ny * w + nx);
                inRun = clear;
            }
        }
    }
    return count;
}

int Fill_shape(aGrid& r, int32_t count, int16_t w, int16_t h, const CellPos* boundary) {
    size_grid(r, w, h);
    r.fill(0);
    for (int32_t i = 0; i < count; ++i)
        r.set_cell(boundary[i].x, boundary[i].y); // points outside the box are skipped

    // The first seed: three clear cells right of a boundary cell. Cells beyond the box are not
    // clear, so a seed never lies outside it.
    int32_t seedX = 0, seedY = 0;
    for (int32_t y = 3; y <= h - 2 && seedX == 0; ++y)
        for (int32_t x = 0; x <= w - 2; ++x)
            if (r.bit(x, y) && clear_at(r, x + 1, y) && clear_at(r, x + 2, y) &&
                clear_at(r, x + 3, y) && bracketed(r, x + 3, y)) {
                seedX = x + 3;
                seedY = y;
                break;
            }

    CellPos colSeeds[10], rowSeeds[10];
    int nCol = 0, nRow = 0;
    for (int32_t x = w - 3; x > 0 && nCol <= 9; x -= 2) {
        for (int32_t y = h - 1; y >= 0; --y) {
            if (!r.bit(x, y))
                continue;
            if (clear_at(r, x, y - 1) && clear_at(r, x, y - 2) && clear_at(r, x, y - 3) &&
                bracketed(r, x, y - 3))
                colSeeds[nCol++] = CellPos{static_cast<int16_t>(x), static_cast<int16_t>(y - 3)};
            break;
        }
    }
    for (int32_t y = h - 3; y > 0 && nRow <= 9; y -= 2) {
        for (int32_t x = w - 1; x >= 0; --x) {
            if (!r.bit(x, y))
                continue;
            if (clear_at(r, x - 1, y) && clear_at(r, x - 2, y) && clear_at(r, x - 3, y) &&
                bracketed(r, x - 3, y))
                rowSeeds[nRow++] = CellPos{static_cast<int16_t>(x - 3), static_cast<int16_t>(y)};
            break;
        }
    }
    if (seedX == 0 || seedY == 0)
        return 0;
    Flood_fill(r, seedX, seedY);
    for (int i = 0; i < nCol; ++i)
        Flood_fill(r, colSeeds[i].x, colSeeds[i].y);
    for (int i = 0; i < nRow; ++i)
        Flood_fill(r, rowSeeds[i].x, rowSeeds[i].y);
    return 1;
}

void Set_Hparts_shape(int16_t part, int16_t orientation) {
    HpartsShape& s = Hparts[static_cast<size_t>(part)].shapes[static_cast<size_t>(orientation)];
    const aPart& p = Fparts[static_cast<size_t>(part)];
    const aShape& shape = p.shape(orientation);
    const int16_t w = shape.width, h = shape.height;
    s = HpartsShape{};
    s.orientation = orientation;
    s.cols = w;
    s.rows = h;
    try {
        s.col.assign(static_cast<size_t>(std::max<int16_t>(w, 0)), ProfileEntry{0, 0});
    } catch (const std::bad_alloc&) {
        fnerror("Allocation memory for one shape X direction error ", 110);
    }
    try {
        s.row.assign(static_cast<size_t>(std::max<int16_t>(h, 0)), ProfileEntry{0, 0});
    } catch (const std::bad_alloc&) {
        fnerror("Allocation memory for one shape Y direction error ", 111);
    }
    if (w <= 0 || h <= 0 ||
        !Fill_shape(s.raster, shape.count, w, h,
                    shape.boundx.empty() ? nullptr : shape.boundx.data()))
        return;
    s.filled = true;
    profile_lines(s.raster, s);

    // Orientation 0 and the orientations of the combination's first two members take the filled
    // raster, inverted, as their bound grid, so that painting them matches the sweep's material.
    bool keep = orientation == 0;
    for (size_t i = 0; i < p.combi.place.size() && i < 2; ++i)
        keep = keep || p.combi.place[i].shape == orientation;
    if (keep) {
        auto g = std::make_unique<aGrid>(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t k = 0; k < g->row_words(); ++k)
                g->row(y)[k] = ~s.raster.row(y)[k];
        // Keep the padding bits past the last column at 0.
        for (int32_t y = 0; y < h; ++y) {
            const int32_t used = w - (g->row_words() - 1) * 64;
            if (used < 64)
                g->row(y)[g->row_words() - 1] &= (Word{1} << used) - 1;
        }
        shape.boundgrid = std::move(g);
    }
}

void Make_Hparts() {
    Hparts.clear();
    try {
        Hparts.resize(Fparts.size());
    } catch (const std::bad_alloc&) {
        fnerror("Allocation memory for Hparts error ", 108);
    }
    for (size_t i = 0; i < Fparts.size(); ++i) {
        Hparts[i].part = static_cast<int16_t>(i);
        try {
            Hparts[i].shapes.resize(
                static_cast<size_t>(std::max<int16_t>(Fparts[i].shape_count, 0)));
        } catch (const std::bad_alloc&) {
            fnerror("Allocation memory Hparts one shape error ", 109);
        }
        for (int16_t o = 0; o < Fparts[i].shape_count; ++o)
            Set_Hparts_shape(static_cast<int16_t>(i), o);
    }
}

HpartsShape& Hparts_shape(int16_t part, int16_t orientation) {
    if (Hparts.size() != Fparts.size())
        Make_Hparts();
    HpartsEntry& e = Hparts[static_cast<size_t>(part)];
    if (e.shapes.size() !=
        static_cast<size_t>(std::max<int16_t>(Fparts[static_cast<size_t>(part)].shape_count, 0))) {
        e.shapes.resize(static_cast<size_t>(Fparts[static_cast<size_t>(part)].shape_count));
        for (int16_t o = 0; o < Fparts[static_cast<size_t>(part)].shape_count; ++o)
            Set_Hparts_shape(part, o);
    }
    return e.shapes[static_cast<size_t>(orientation)];
}

namespace {

// The sweep mask of an orientation for the spacing n, built when the spacing changes.
const CellMask& sweep_mask(HpartsShape& s, const aShape& shape, int32_t n) {
    if (s.mask_gap != n) {
        const aGrid& r = s.raster;
        build_mask(s.mask, shape.boundx.data(), shape.count, 1, n,
                   [&](int32_t x, int32_t y) { return !material_at(r, x, y); });
        s.mask_gap = static_cast<int16_t>(n);
    }
    return s.mask;
}

} // namespace

// ---- open space ----

void Open_space(const aGrid& area, CellPos dims, OpenSpace& p, int allocate) {
    const int32_t w = std::min<int32_t>(dims.x, area.width());
    const int32_t h = std::min<int32_t>(dims.y, area.height());
    if (allocate == 1 || p.col.size() != static_cast<size_t>(std::max(w, 0)) ||
        p.row.size() != static_cast<size_t>(std::max(h, 0))) {
        try {
            p.col.assign(static_cast<size_t>(std::max(w, 0)), ProfileEntry{0, 0});
        } catch (const std::bad_alloc&) {
            fnerror("Allocation memory for open space X direction error ", 113);
        }
        try {
            p.row.assign(static_cast<size_t>(std::max(h, 0)), ProfileEntry{0, 0});
        } catch (const std::bad_alloc&) {
            fnerror("Allocation memory for open space Y direction error ", 114);
        }
    }
    p.cols = static_cast<int16_t>(w);
    p.rows = static_cast<int16_t>(h);
    p.max_row_free = 0;
    for (int32_t y = 0; y < h; ++y) {
        int32_t n = 0, run = 0;
        area.row_profile(y, n, run);
        p.row[static_cast<size_t>(y)] =
            ProfileEntry{static_cast<int16_t>(n), static_cast<int16_t>(run)};
        p.max_row_free = std::max<int16_t>(p.max_row_free, static_cast<int16_t>(n));
    }
    p.max_col_free = 0;
    if (h > 0)
        count_columns(area, p, 0, h - 1);
}

void Open_space_band(const aGrid& area, OpenSpace& p, int32_t first, int32_t rows) {
    std::fill(p.col.begin(), p.col.end(), ProfileEntry{0, 0});
    const int32_t last = std::min<int32_t>(first + rows + grid_scale - 1, area.height() - 1);
    if (first < 0 || first > last)
        return;
    count_columns(area, p, first, last);
}

// ---- placement records ----

bool Sheet_group_rejects(int part) {
    if (machine_kind != kMachineKindFromTop || sheet_group_name[0] == '\0')
        return false;
    const NsTmpRecord& r = parts_list[part];
    return r.unloader == 99 &&
           std::strncmp(r.program_name, sheet_group_name, sizeof r.program_name) != 0;
}

void add_to_nest(int16_t part, int16_t orientation, CellPos position, CellPos size) {
    if (nest_count >= kNestTableSize)
        fnerror("add_to_nest temp aNestPart allocation failed.", 112);
    aNestPart e;
    std::memset(&e, 0, sizeof e);
    e.part = part;
    e.pos = position;
    e.shape = orientation;
    e.size = size;
    e.type = kNestSingle;
    e.window_fill = window_fill;
    FnestParts[nest_count] = e;
    ++nest_count;
    placed_list_count = nest_count;
    if (machine_kind == kMachineKindFromTop && sheet_group_name[0] == '\0' &&
        parts_list[part].unloader == 99) {
        std::memcpy(sheet_group_name, parts_list[part].program_name,
                    sizeof parts_list[part].program_name);
        sheet_group_name[sizeof sheet_group_name - 1] = '\0';
    }
}

// ---- the sweep ----

int32_t Sweep_place(aGrid& area, int16_t part, int16_t orientation, CellPos offset,
                    int32_t& remaining_area, int32_t& remaining_places) {
    HpartsShape& hs = Hparts_shape(part, orientation);
    if (!hs.filled)
        return 0;
    aPart& p = Fparts[static_cast<size_t>(part)];
    const aShape& shape = p.shape(orientation);
    const int32_t w = shape.width, h = shape.height;
    const int32_t n = std::max(gap_a, gap_b);
    const CellMask& mask = sweep_mask(hs, shape, n);
    // The last corner that keeps the box inside the window's last column and row.
    const int32_t lastE = x_hi - w + 1, lastD = y_hi - h + 1;
    const bool combiFloor = nest_type == kNestTypeCombi;
    int32_t placed = 0;
    int32_t d = y_lo, e = x_lo;
    while (d <= lastD) {
        if (e > lastE) {
            ++d;
            e = x_lo;
            continue;
        }
        if (!mask_fits(area, mask, e, d)) {
            ++e;
            continue;
        }
        if (clamp_check != 0) {
            const CellPos at{static_cast<int16_t>(e + offset.x + strip_x0),
                             static_cast<int16_t>(d + offset.y + strip_y0)};
            if (!part_points_clear(clamp_points, clamp_table, part, orientation, at)) {
                ++e;
                continue;
            }
        }
        if (combiFloor && d + offset.y + (clamp_check != 0 ? strip_y0 : 0) < laser_clamp_height) {
            ++e;
            continue;
        }
        clear_material(area, hs.raster, e, d);
        add_to_nest(part, orientation,
                    CellPos{static_cast<int16_t>(e + offset.x), static_cast<int16_t>(d + offset.y)},
                    CellPos{static_cast<int16_t>(w), static_cast<int16_t>(h)});
        remaining_area -= shape.area;
        remaining_places -= 1;
        p.quantity -= 1;
        if (window_fill != 0)
            ++window_fill_count[part];
        ++placed;
        if (static_cast<int64_t>(remaining_area) < static_cast<int64_t>(min_area) ||
            remaining_places <= 0 || p.quantity == 0 || repeat_fill == 0)
            break;
        if (e + 2 * (w / 3) <= lastE) {
            e = e + w / 3 + 1;
        } else if (d + h / 3 <= lastD) {
            d = d + h / 3 + 1;
            e = x_lo;
        } else {
            ++e;
        }
    }
    return placed;
}

// ---- combination pairs ----

int Find_frame_spot(const aGrid& search, CellPos frame, const CellMask& mask, int32_t startX,
                    int32_t startY, CellPos& spot) {
    const int32_t lastE = x_hi - frame.x + 1, lastD = y_hi - frame.y + 1;
    for (int32_t d = startY; d <= lastD; ++d)
        for (int32_t e = startX; e <= lastE; ++e)
            if (mask_fits(search, mask, e, d)) {
                spot = CellPos{static_cast<int16_t>(e), static_cast<int16_t>(d)};
                return 1;
            }
    return 0;
}

namespace {

// Find_frame_spot that goes on after a rejected spot: the first row from `firstX`, the later rows
// from x_lo.
int next_frame_spot(const aGrid& search, CellPos frame, const CellMask& mask, int32_t firstX,
                    int32_t firstY, CellPos& spot) {
    const int32_t lastE = x_hi - frame.x + 1, lastD = y_hi - frame.y + 1;
    for (int32_t e = firstX; firstY <= lastD && e <= lastE; ++e)
        if (mask_fits(search, mask, e, firstY)) {
            spot = CellPos{static_cast<int16_t>(e), static_cast<int16_t>(firstY)};
            return 1;
        }
    return Find_frame_spot(search, frame, mask, x_lo, firstY + 1, spot);
}

// 1 when every material cell of a raster put at (e, d) lies on a free cell of the area.
bool material_free(const aGrid& area, const aGrid& raster, int32_t e, int32_t d) {
    const int32_t aw = area.row_words();
    for (int32_t r = 0; r < raster.height(); ++r) {
        const Word* mrow = raster.row(r);
        bool any = false;
        for (int32_t w = 0; w < raster.row_words() && !any; ++w)
            any = mrow[w] != 0;
        if (!any)
            continue;
        if (d + r < 0 || d + r >= area.height())
            return false;
        const Word* arow = area.row(d + r);
        for (int32_t w = 0; w < raster.row_words(); ++w)
            if (mrow[w] != 0 && (mrow[w] & ~bits_at(arow, aw, e + w * 64)) != 0)
                return false;
    }
    return true;
}

} // namespace

int32_t Place_combi(aGrid& area, int16_t part, CellPos /*dims*/, CellPos offset,
                    int32_t& remaining_area, int32_t& remaining_places) {
    aPart& p = Fparts[static_cast<size_t>(part)];
    if (p.combi.place.size() < 2)
        return 0;
    const int32_t W = p.combi.width, H = p.combi.height;
    if (W <= 0 || H <= 0)
        return 0;
    const aPlacement m1 = p.combi.place[0], m2 = p.combi.place[1];
    HpartsShape& s1 = Hparts_shape(part, m1.shape);
    HpartsShape& s2 = Hparts_shape(part, m2.shape);
    if (!s1.filled || !s2.filled)
        return 0;
    // A pair needs two copies and two places: with one place left a pair would pass the end of
    // the placement table.
    if (p.quantity < 2 || remaining_places < 2)
        return 0;

    // The frame: its edge cells, top row, bottom row, left column, right column; every second one
    // is tested, and only neighbours outside the frame take the spacing.
    std::vector<CellPos> edge;
    edge.reserve(static_cast<size_t>(2 * W + 2 * H));
    for (int32_t x = 0; x < W; ++x)
        edge.push_back(CellPos{static_cast<int16_t>(x), 0});
    for (int32_t x = 0; x < W; ++x)
        edge.push_back(CellPos{static_cast<int16_t>(x), static_cast<int16_t>(H - 1)});
    for (int32_t y = 1; y < H - 1; ++y)
        edge.push_back(CellPos{0, static_cast<int16_t>(y)});
    for (int32_t y = 1; y < H - 1; ++y)
        edge.push_back(CellPos{static_cast<int16_t>(W - 1), static_cast<int16_t>(y)});
    CellMask frameMask;
    build_mask(frameMask, edge.data(), static_cast<int32_t>(edge.size()), 2, std::max(gap_a, gap_b),
               [&](int32_t x, int32_t y) { return x < 0 || y < 0 || x >= W || y >= H; });

    copy_cells(search_work, area);
    const aShape& a1 = p.shape(m1.shape);
    const aShape& a2 = p.shape(m2.shape);
    int32_t pairs = 0, row = y_lo, column = x_lo;
    CellPos spot{0, 0};
    while (next_frame_spot(search_work, CellPos{static_cast<int16_t>(W), static_cast<int16_t>(H)},
                           frameMask, column, row, spot)) {
        const int32_t x = spot.x, y = spot.y;
        const int32_t p1x = x + m1.x, p1y = y + m1.y;
        const int32_t p2x = m2.x < m1.x ? x + m2.x : x + m1.x + m2.x;
        const int32_t p2y = m2.y < m1.y ? y + m2.y : y + m1.y + m2.y;
        // The frame test looks at every second cell of the frame's edge only: a part lying inside
        // the frame, or a thin one crossing it between two tested cells, would end up under a
        // member. Such a spot is passed over.
        if (!material_free(area, s1.raster, p1x, p1y) ||
            !material_free(area, s2.raster, p2x, p2y)) {
            column = x + 1;
            row = y;
            continue;
        }
        for (int32_t r = y; r < y + H; ++r)
            search_work.set_range(r, x, x + W - 1, false);
        add_to_nest(
            part, m1.shape,
            CellPos{static_cast<int16_t>(p1x + offset.x), static_cast<int16_t>(p1y + offset.y)},
            CellPos{a1.width, a1.height});
        clear_material(area, s1.raster, p1x, p1y);
        add_to_nest(
            part, m2.shape,
            CellPos{static_cast<int16_t>(p2x + offset.x), static_cast<int16_t>(p2y + offset.y)},
            CellPos{a2.width, a2.height});
        clear_material(area, s2.raster, p2x, p2y);
        remaining_area -= a1.area + a2.area;
        remaining_places -= 2;
        p.quantity -= 2;
        if (window_fill != 0)
            window_fill_count[part] = static_cast<int16_t>(window_fill_count[part] + 2);
        ++pairs;
        if (!((window_fill != 0 || pair_repeat != 0) && remaining_places >= 2 && p.quantity >= 2 &&
              static_cast<int64_t>(remaining_area) >= static_cast<int64_t>(min_area)))
            break;
        row = p1y;
        column = x_lo;
    }
    return pairs;
}

// ---- the driver over parts ----

namespace {

// The first row i (from `from`) at which the orientation's rows, padded, fit the area's runs: the
// band starts at row i + 1. -1 when none.
int32_t band_row(const OpenSpace& area, const HpartsShape& s, int32_t from, int32_t H) {
    const int32_t h = s.rows, pad = 2 * gap_a;
    for (int32_t i = from; i + h < H; ++i) {
        auto runAt = [&](int32_t y) { return area.row[static_cast<size_t>(y)].longest; };
        if (runAt(i) < s.row[0].longest + pad || runAt(i + 1) < s.row[0].longest + pad)
            continue;
        bool fits = true;
        for (int32_t k = 1; k < h && fits; ++k)
            fits = runAt(i + 1 + k) >= s.row[static_cast<size_t>(k)].longest + pad;
        if (fits && i + 1 + h < H)
            fits = runAt(i + 1 + h) >= s.row[static_cast<size_t>(h - 1)].longest + pad;
        if (fits)
            return i;
    }
    return -1;
}

// The same along the columns, with the column profile of the band.
int32_t band_column(const OpenSpace& area, const HpartsShape& s, int32_t W) {
    const int32_t w = s.cols, pad = 2 * gap_b;
    for (int32_t j = 0; j + w < W; ++j) {
        auto runAt = [&](int32_t x) { return area.col[static_cast<size_t>(x)].longest; };
        if (runAt(j) < s.col[0].longest + pad || runAt(j + 1) < s.col[0].longest + pad)
            continue;
        bool fits = true;
        for (int32_t k = 1; k < w && fits; ++k)
            fits = runAt(j + 1 + k) >= s.col[static_cast<size_t>(k)].longest + pad;
        if (fits && j + 1 + w < W)
            fits = runAt(j + 1 + w) >= s.col[static_cast<size_t>(w - 1)].longest + pad;
        if (fits)
            return j;
    }
    return -1;
}

// The combination's first band of rows and columns wide enough for its box; false when none.
bool combi_window(const aGrid& areaGrid, OpenSpace& profile, int32_t W, int32_t H, int32_t cw,
                  int32_t ch) {
    int32_t row = -1;
    for (int32_t i = 0; i <= H - ch && row < 0; ++i) {
        bool fits = true;
        for (int32_t k = 0; k < ch && fits; ++k)
            fits = profile.row[static_cast<size_t>(i + k)].longest >= cw + 2 * gap_a;
        if (fits)
            row = i;
    }
    if (row < 0)
        return false;
    y_lo = row;
    Open_space_band(areaGrid, profile, row, ch);
    int32_t column = -1;
    for (int32_t j = 0; j <= W - cw && column < 0; ++j) {
        bool fits = true;
        for (int32_t k = 0; k < cw && fits; ++k)
            fits = profile.col[static_cast<size_t>(j + k)].longest >= ch + 2 * gap_b;
        if (fits)
            column = j;
    }
    if (column < 0)
        return false;
    x_lo = column;
    return true;
}

} // namespace

void Fill_open_space(aGrid& area, CellPos dims, CellPos offset, int32_t& remaining_places,
                     int32_t& remaining_area, int fillPass, OpenSpace& profile) {
    const int32_t W = dims.x, H = dims.y;
    const auto low = [&] {
        return static_cast<int64_t>(remaining_area) < static_cast<int64_t>(min_area);
    };
    for (int16_t part = 0; part < static_cast<int16_t>(Fparts.size()); ++part) {
        aPart& p = Fparts[static_cast<size_t>(part)];
        if (Sheet_group_rejects(part))
            continue;

        // Combination pairs first.
        while (p.quantity > 1 && p.filler == fillPass && p.combi.place.size() >= 2 &&
               p.combi.width < W && p.combi.height < H) {
            if (!combi_window(area, profile, W, H, p.combi.width, p.combi.height))
                break;
            x_hi = x_max;
            y_hi = y_max;
            const int32_t pairs =
                Place_combi(area, part, dims, offset, remaining_area, remaining_places);
            if (low() || remaining_places < 2)
                return;
            if (pairs == 0)
                break;
            Open_space(area, dims, profile, 0);
        }

        if (p.quantity <= 0)
            continue;
        if (fillPass == 1)
            x_lo = y_lo = 0;
        int16_t o = 0;
        while (o < p.shape_count && p.quantity > 0) {
            const aShape& shape = p.shape(o);
            const HpartsShape& hs = Hparts_shape(part, o);
            const int32_t w = shape.width, h = shape.height;
            if (!(H - 2 * gap_a >= h && W - 2 * gap_b >= w && p.filler == fillPass &&
                  profile.max_row_free > hs.max_row_fill) ||
                !hs.filled || w <= 0 || h <= 0) {
                ++o;
                continue;
            }
            if (fillPass == 0) {
                // Bands of rows, then columns over the band, whose free runs hold the shape's.
                int32_t start = 0;
                bool found = false;
                while (start < H - h + 1) {
                    const int32_t i = band_row(profile, hs, start, H);
                    if (i < 0)
                        break;
                    y_lo = i + 1;
                    Open_space_band(area, profile, y_lo, h);
                    const int32_t j = band_column(profile, hs, W);
                    if (j >= 0) {
                        x_lo = j + 1;
                        found = true;
                        break;
                    }
                    if (y_lo + h >= H)
                        break;
                    start = y_lo + 2 * gap_a;
                }
                if (!found) {
                    ++o;
                    continue;
                }
                x_hi = x_max;
                y_hi = y_max;
                if (static_cast<uint32_t>(shape.area) == min_area &&
                    (machine_kind == kMachineKindFromTop ||
                     (w < small_w / 20 && h < small_h / 20))) {
                    x_lo = y_lo = 0;
                    repeat_fill = 1;
                } else {
                    y_hi = y_lo + h + 2 * grid_scale;
                    if (y_hi > y_max)
                        y_hi = y_max - gap_a;
                    x_hi = x_lo + w + 2 * grid_scale;
                    if (x_hi > x_max)
                        x_hi = x_max - gap_b;
                    repeat_fill = 0;
                }
            }
            int32_t placed = Sweep_place(area, part, o, offset, remaining_area, remaining_places);
            if (fillPass == 0 && placed == 0 && w > W / 3 && h > H / 3) {
                x_lo = gap_b;
                x_hi = x_max - gap_b;
                placed = Sweep_place(area, part, o, offset, remaining_area, remaining_places);
            }
            if (fillPass == 0 && placed > 0)
                Open_space(area, dims, profile, 0);
            if (low() || remaining_places < 1)
                return;
            if (p.quantity > 0 &&
                static_cast<int64_t>(gap_b) * shape.count + shape.area < remaining_area) {
                if ((fillPass == 1 && repeat_fill != 0) || placed == 0)
                    ++o;
            } else {
                break;
            }
        }
    }
}

// ---- entry points ----

namespace {

// The size threshold of the small-part rule in windows and regions: 30 times the smallest part
// area, held to 16 bits. A wrapped value would switch the rule off for large parts without a
// word, so it stops at the largest 16-bit value.
int16_t small_part_limit() {
    return static_cast<int16_t>(std::min<uint64_t>(30ull * min_area, INT16_MAX));
}

// Both passes over an area whose raster, profile and window are set: pass 0, then pass 1 once per
// filler part while room and places remain, each from the entry point's own window.
void run_passes(aGrid& area, CellPos dims, CellPos offset, int32_t& remaining_places,
                int32_t& remaining_area, OpenSpace& profile, const CellRect& window) {
    x_lo = window.x0;
    y_lo = window.y0;
    x_hi = window.x1;
    y_hi = window.y1;
    Fill_open_space(area, dims, offset, remaining_places, remaining_area, 0, profile);
    const int fillers = part_count - regular_count;
    for (int k = 0; k < fillers; ++k) {
        if (!(static_cast<int64_t>(remaining_area) > static_cast<int64_t>(min_area) &&
              remaining_places > 0))
            break;
        x_lo = window.x0;
        y_lo = window.y0;
        x_hi = window.x1;
        y_hi = window.y1;
        repeat_fill = 1;
        Fill_open_space(area, dims, offset, remaining_places, remaining_area, 1, profile);
    }
}

} // namespace

void Grid_nest_area(int32_t x, int32_t y, int32_t w, int32_t h, int32_t& remaining_places) {
    if (x < 0 || y < 0 || coarse_grid == nullptr)
        return;
    const int32_t gs = grid_scale;
    int32_t W = w * gs, H = h * gs;
    if (x + w >= coarse_w)
        W += coarse_rem_x;
    if (y + h >= coarse_h)
        H += coarse_rem_y;
    if (W <= 0 || H <= 0)
        return;
    const CellPos origin{static_cast<int16_t>(x * gs), static_cast<int16_t>(y * gs)};
    window_fill = 0;
    clamp_check = 0;
    small_w = static_cast<int16_t>(coarse_w * gs);
    small_h = static_cast<int16_t>(coarse_h * gs);
    size_grid(area_work, W, H);
    area_work.fill(1);
    // The free cells of the area: its cells less the material of the parts already nested.
    int32_t remaining_area = area_limit(static_cast<int64_t>(W) * H);
    const CellPos dims{static_cast<int16_t>(W), static_cast<int16_t>(H)};
    occupy_placed(area_work, origin, dims, remaining_area);
    OpenSpace profile;
    Open_space(area_work, dims, profile, 1);
    x_max = W - 1;
    y_max = H - 1;
    repeat_fill = 1;
    run_passes(area_work, dims, origin, remaining_places, remaining_area, profile,
               CellRect{0, 0, static_cast<int16_t>(x_max), static_cast<int16_t>(y_max)});
}

void Grid_nest_region(aGrid& area, int32_t& remaining_places, CellPos dims, CellPos position,
                      int32_t freeCells, CellPos /*boxLow*/, CellPos boxHigh) {
    window_fill = 1;
    small_w = small_h = small_part_limit();
    x_max = dims.x - 1;
    y_max = dims.y - 1;
    int32_t remaining_area = freeCells;
    OpenSpace profile;
    Open_space(area, dims, profile, 1);
    repeat_fill = 1;
    run_passes(area, dims, position, remaining_places, remaining_area, profile,
               CellRect{0, 0, boxHigh.x, boxHigh.y});
}

void Grid_nest_window(int32_t w, int32_t h, CellPos offset, int32_t& remaining_places) {
    if (offset.x < 0 || offset.y < 0 || w <= 0 || h <= 0)
        return;
    // A free rectangle of the sheet is no hole: its placements carry no window-fill flag.
    window_fill = 0;
    int32_t remaining_area = area_limit(static_cast<int64_t>(w) * h);
    pair_repeat = 1;
    small_w = small_h = small_part_limit();
    size_grid(area_work, w, h);
    area_work.fill(1);
    const CellPos dims{static_cast<int16_t>(w), static_cast<int16_t>(h)};
    int32_t painted = 0;
    occupy_placed(area_work, offset, dims, painted);
    OpenSpace profile;
    Open_space(area_work, dims, profile, 1);
    x_max = w - 1;
    y_max = h - 1;
    repeat_fill = 1;
    run_passes(area_work, dims, offset, remaining_places, remaining_area, profile,
               CellRect{0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h + 1)});
}

void Grid_nest_strip(int32_t a, int k, int16_t pointCount, const ZoneSpan* zones,
                     const CellPos* points, int32_t& done, int32_t& remaining_places) {
    const ZoneSpan span = zones[k - 1];
    if (span.start < 0)
        return;
    clamp_check = 1;
    clamp_points = pointCount;
    std::memcpy(clamp_table, points, sizeof clamp_table);
    window_fill = 0;
    const int32_t width = span.end - span.start, height = a + grid_scale;
    if (width <= 0 || height <= 0)
        return;
    const CellPos offset{static_cast<int16_t>(k == 1 ? span.start : span.start + strip_x0),
                         static_cast<int16_t>(-a)};
    size_grid(area_work, width, height);
    area_work.fill(1);
    const CellPos dims{static_cast<int16_t>(width), static_cast<int16_t>(height)};
    int32_t painted = 0;
    occupy_placed(area_work, offset, dims, painted);
    Mark_strip_blocks(area_work, k, zones, pointCount, points,
                      CellPos{static_cast<int16_t>(offset.x + strip_x0), 0}, 0);
    int32_t remaining_area = area_limit(static_cast<int64_t>(width) * height);
    x_lo = k == 1 ? strip_x0 : strip_x0 + span.start;
    x_hi = offset.x + width;
    y_lo = 0;
    y_hi = height;
    x_max = width - 1;
    y_max = height - 1;
    repeat_fill = 1;
    done = 1;
    for (int16_t part = 0; part < static_cast<int16_t>(Fparts.size()); ++part) {
        aPart& p = Fparts[static_cast<size_t>(part)];
        for (int16_t o = 0; o < p.shape_count && p.quantity > 0; ++o) {
            const aShape& s = p.shape(o);
            if (height - 2 * gap_a < s.height || width - 2 * gap_b < s.width)
                continue;
            Sweep_place(area_work, part, o, offset, remaining_area, remaining_places);
            if (remaining_places <= 0) {
                done = 0;
                return;
            }
        }
    }
}
