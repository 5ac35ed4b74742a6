// The coarse-region fill of a sheet, the clamp-side strips, the remnant fill, y arrays, the column
// fill by blocks and the batch status table.
#include "engine/core/areafill.h"

#include "datalib/nsdata.h"
#include "engine/core/clampzone.h"
#include "engine/core/fnmessage.h"
#include "engine/core/fnstate.h"
#include "engine/core/gridplace.h"
#include "engine/core/nesttable.h"
#include "engine/core/parttable.h"
#include "engine/core/trialstate.h"
#include "engine/core/windowfill.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// Fills the room left on a sheet once parts lie on it. Fill_coarse_regions scans the coarse grid
// for free cells, floods each region out of it and hands rectangles around that region to
// grid_nest_area_call; after that come the strips beside the clamps or, in a dead-zone trial, the
// remnant columns. The region_ globals describe one region at a time, so they must be reset before
// a flood and read before the next. Fill_column and Batpart_status stand apart from this chain:
// one stacks blocks in a rectangle, the other keeps a status table in memory and on disk.
aScaledGrid* coarse_grid = nullptr;
int32_t coarse_w = 0, coarse_h = 0;
int32_t coarse_rem_x = 0, coarse_rem_y = 0;
aGrid region_grid;
int32_t region_x0 = 0, region_y0 = 0, region_x1 = 0, region_y1 = 0;
int32_t region_count = 0;
namespace {
// Indexed by the absolute coarse row, not by the row within the region.
std::vector<int16_t> row_run_table;
// Cells wait here as y * coarse_w + x; the vector is kept between regions so that its storage is
// reused.
std::vector<int32_t> region_stack;
} // namespace

void (*grid_nest_area_call)(int32_t, int32_t, int32_t, int32_t, int32_t&) = Grid_nest_area;

uint8_t dead_zone_trial = 0;
int32_t cut_position = -1;
int32_t remnant_x_limit = 0;
int32_t remnant_y_limit = 0;
int16_t method_number = 1;
uint8_t engine_flags = 0;

int16_t batpart_table[kBatpartValues];

namespace {

// Appends an entry made here (arrays and singles of the remnant fill).
void append_entry(const aNestPart& e) {
    if (nest_count >= kNestTableSize)
        fnerror("Set_FnestParts  temp aNestPart allocation failed.", 999);
    FnestParts[nest_count] = e;
    ++nest_count;
    placed_list_count = nest_count;
}

// The entry's size is the extent of the whole array, not of one copy, and y counts from the area's
// first row, zone_y, not from the sheet's edge.
aNestPart array_entry(int16_t part, int32_t x, int32_t y, const aArrayFit& fit) {
    aNestPart e;
    std::memset(&e, 0, sizeof e);
    e.part = part;
    e.pos = CellPos{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    e.shape = RotShapeIndex(part);
    e.size = fit.extent;
    e.type = kNestArrayY;
    e.array = fit;
    return e;
}

// The longest run of region cells of coarse row y between columns x0 and x1.
int16_t region_run(int32_t y, int32_t x0, int32_t x1) {
    int32_t best = 0, run = 0;
    for (int32_t x = x0; x <= x1; ++x) {
        // A gap restarts the run: the cells 1 1 0 1 1 1 give 3, not 5.
        run = region_grid.bit(x, y) ? run + 1 : 0;
        best = std::max(best, run);
    }
    return static_cast<int16_t>(best);
}

} // namespace

// Floods the region through all eight neighbours, so cells that touch only at a corner belong
// together. The caller must have set the box to the start cell, emptied region_grid and zeroed
// region_count, because this function only widens, sets and adds.
void Take_region(int32_t x, int32_t y) {
    // An explicit stack: every coarse cell of the region is taken from the coarse grid when it is
    // pushed, so it is pushed once.
    aScaledGrid& g = *coarse_grid;
    region_stack.clear();
    g.clear_cell(x, y);
    region_stack.push_back(y * coarse_w + x);
    static constexpr int kNeighbours[8][2] = {{-1, 0}, {1, 0},   {0, -1}, {0, 1},
                                              {-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    while (!region_stack.empty()) {
        const int32_t cell = region_stack.back();
        region_stack.pop_back();
        // Undoes the packing: with coarse_w 10, cell 23 is column 3 of row 2.
        const int32_t cx = cell % coarse_w, cy = cell / coarse_w;
        region_x0 = std::min(region_x0, cx);
        region_x1 = std::max(region_x1, cx);
        region_y0 = std::min(region_y0, cy);
        region_y1 = std::max(region_y1, cy);
        region_grid.set_cell(cx, cy);
        ++region_count;
        for (const auto& n : kNeighbours) {
            const int32_t nx = cx + n[0], ny = cy + n[1];
            // The range tests stand before the bit test so that no cell outside the grid is read.
            if (nx < 0 || ny < 0 || nx >= coarse_w || ny >= coarse_h || !g.bit(nx, ny))
                continue;
            g.clear_cell(nx, ny);
            region_stack.push_back(ny * coarse_w + nx);
        }
    }
}

// Offers the single cell with one coarse cell around it, clipped to the grid. A cell at column 0,
// row 5 of a larger grid gives columns 0 to 1 and rows 4 to 6, thus a 2 by 3 rectangle.
void Nest_region_cell(int32_t& remaining_places) {
    const int32_t x0 = std::max(region_x0 - 1, 0), y0 = std::max(region_y0 - 1, 0);
    const int32_t x1 = std::min(region_x0 + 1, coarse_w - 1);
    const int32_t y1 = std::min(region_y0 + 1, coarse_h - 1);
    grid_nest_area_call(x0, y0, x1 - x0 + 1, y1 - y0 + 1, remaining_places);
}

// Offers the region's bounding box with a margin of one coarse cell on each side that has room for
// it: columns 3 to 6 in a wide grid become gx 2 and gw 6, which is columns 2 to 7.
void Nest_region_box(int32_t& remaining_places) {
    int32_t gx = region_x0, gy = region_y0;
    int32_t gw = region_x1 - region_x0 + 1, gh = region_y1 - region_y0 + 1;
    if (region_x0 > 0) {
        --gx;
        ++gw;
    }
    if (region_x1 < coarse_w - 1)
        ++gw;
    if (region_y0 > 0) {
        --gy;
        ++gh;
    }
    if (region_y1 < coarse_h - 1)
        ++gh;
    if (gh <= coarse_h / 2) {
        grid_nest_area_call(gx, gy, gw, gh, remaining_places);
        return;
    }
    // A tall region: cut it into bands where the width of the region changes sharply.
    row_run_table.assign(static_cast<size_t>(std::max(coarse_h, 0)), 0);
    for (int32_t y = region_y0; y <= region_y1; ++y)
        row_run_table[static_cast<size_t>(y)] = region_run(y, region_x0, region_x1);
    // k is the last row of a band and n the number of rows counted into it; the band keeps the
    // full width of the box.
    auto band = [&](int32_t k, int32_t n) {
        const int32_t s = k - n;
        int32_t start = 0, height = n;
        if (s >= 1) {
            start = s - 1;
            height = n + 1;
        }
        if (height + 1 <= coarse_h)
            ++height;
        grid_nest_area_call(gx, start, gw, height, remaining_places);
    };
    int32_t n = 0;
    bool cut = false;
    for (int32_t k = region_y0; k < region_y1; ++k) {
        ++n;
        const int32_t a = row_run_table[static_cast<size_t>(k)];
        const int32_t b = row_run_table[static_cast<size_t>(k + 1)];
        // The cut falls between rows k and k + 1 when one run is shorter than a quarter of the
        // other. The division drops the remainder: 3 against 20 cuts (3 < 5), 5 against 20 does
        // not, and the longer run must be at least 8 for any cut.
        if ((a < b / 4 && a > 0) || (b < a / 4 && b > 0)) {
            band(k, n);
            n = 0;
            cut = true;
        }
    }
    if (!cut)
        grid_nest_area_call(gx, gy, gw, gh, remaining_places);
    else if (n > 0)
        band(region_y1, n);
}

// Uses the grid up: each region is cleared from it as it is taken, which keeps the scan from
// meeting the same region twice. Width and height are in coarse cells.
void Fill_coarse_regions(aScaledGrid& grid, int32_t& remaining_places, int32_t width,
                         int32_t height, int32_t remainderX, int32_t remainderY) {
    coarse_grid = &grid;
    coarse_w = width;
    coarse_h = height;
    coarse_rem_x = remainderX;
    coarse_rem_y = remainderY;
    region_grid = aGrid(width, height);
    region_grid.fill(0);
    row_run_table.assign(static_cast<size_t>(std::max(height, 0)), 0);
    const bool deadZoneOn = NsConfiguration().nest_in_dead_zone == 1;
    // With the dead zone off, a combi nest may not use the three lowest-numbered coarse rows, so
    // they are marked as not free before the scan.
    if (nest_type == kNestTypeCombi && !deadZoneOn)
        for (int32_t y = 0; y < 3; ++y)
            grid.set_range(y, 0, width - 1, false);

    int32_t cont = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            if (!grid.bit(x, y))
                continue;
            region_grid.fill(0);
            std::fill(row_run_table.begin(), row_run_table.end(), 0);
            region_x0 = region_x1 = x;
            region_y0 = region_y1 = y;
            region_count = 0;
            Take_region(x, y);
            if (region_x0 < 0 || region_y0 < 0 || region_x1 >= width || region_y1 >= height)
                return;
            if (region_count == 1)
                Nest_region_cell(remaining_places);
            else
                Nest_region_box(remaining_places);
            // Leaves at once when no copies or no places remain, so the strips and the remnant are
            // skipped as well.
            if (!Any_part_quantity() || remaining_places == 0)
                return;
            cont = 1;
        }

    // The strips beside the clamps, below the free area of the sheet.
    const int32_t strip = zone_y;
    // A strip less deep than grid_scale is not filled.
    if (strip >= grid_scale && dead_zone_trial == 0) {
        if (!deadZoneOn || machine_kind == kMachineKindFromTop || nest_type == kNestTypeCombi) {
            std::fputs(".\n", stdout);
            return;
        }
        ZoneSpan zones[kMaxZones];
        int16_t count = 0;
        Clamp_zones(sheet_x1, strip_x0, strip_y0, count, zones);
        // A zone that reaches the sheet's end is pulled back to keep gap_b free there: with
        // sheet_x1 1000 and gap_b 5, an end of 1003 becomes 995.
        for (int16_t z = 0; z < count; ++z)
            if (zones[z].end >= sheet_x1)
                zones[z].end = static_cast<int16_t>(sheet_x1 - gap_b);
        const CellPos points[kClampTableSize] = {};
        cont = 1;
        // Zones are numbered from 1 in this call although the array starts at 0. A call that
        // leaves cont at 0 ends the strips.
        for (int z = 1; z <= count; ++z) {
            Grid_nest_strip(strip, z, 0, zones, points, cont, remaining_places);
            if (cont == 0)
                return;
        }
    } else if (dead_zone_trial != 0) {
        Fill_remnant(remaining_places);
        return;
    }
    std::fputs(".\n", stdout);
}

// Puts one y array on top of a column and moves currentY up by its extent. When fewer than two
// copies fit, quantity and currentY stay as they were, so the caller can try the next part in the
// same room.
void Place_y_array(int16_t part, int32_t widthLimit, int32_t& currentY, int32_t& positionX) {
    aPart& p = Fparts[static_cast<size_t>(part)];
    const int32_t first = zone_y, last = sheet_y1;
    aArrayFit fit{};
    const CellPos room{static_cast<int16_t>(widthLimit), static_cast<int16_t>(last - currentY)};
    if (p.fit_y_array(part, room, p.quantity, fit) < 2)
        return;
    // currentY is a sheet row that already includes one gap_a, while the entry counts from zone_y.
    // With zone_y 40, gap_a 3 and an array 100 high below, currentY is 143 and the entry gets y
    // 100, the first row after that array.
    append_entry(array_entry(part, positionX, currentY - first - gap_a, fit));
    // The fit never carries more copies than the quantity it was given, so this cannot fall below
    // zero.
    p.quantity -= fit.item_total;
    currentY += fit.extent.y;
}

// Walks x along the remnant, one column a pass. The first part in table order that still has
// copies leads the column, later parts are stacked on it, and a window fill then works over the
// column and a stretch before it.
void Fill_remnant(int32_t& remaining_places) {
    const int32_t first = zone_y, last = sheet_y1;
    const int32_t xLimit = remnant_x_limit, avail = remnant_y_limit - first;
    // An unset cut position, -1, starts the fill at column 0.
    int32_t x = std::max(cut_position, 0);
    // The width of the last part's first shape; the windows reach back by this much into the
    // column before.
    const int32_t L =
        Fparts.empty() || Fparts.back().shapes.empty() ? 0 : Fparts.back().shape(0).width;
    const bool fillersOut = NsConfiguration().nest_filler == 0;
    const int nParts = static_cast<int>(Fparts.size());
    auto stack_arrays = [&](int from, int32_t widthLimit, int32_t column, int32_t& cy) {
        for (int q = from; q < nParts; ++q) {
            if (Fparts[static_cast<size_t>(q)].quantity > 0) {
                // Place_y_array takes the position by reference, so it gets a copy and the column
                // stays fixed for the whole stack.
                int32_t pos = column;
                Place_y_array(static_cast<int16_t>(q), widthLimit, cy, pos);
            }
            if (cy + gap_a >= last)
                break;
        }
    };
    while (remaining_places > 0) {
        const int before = nest_count;
        const int32_t xBefore = x;
        int part = -1;
        for (int q = 0; q < nParts && part < 0; ++q)
            if (Fparts[static_cast<size_t>(q)].quantity > 0 &&
                !(fillersOut && Fparts[static_cast<size_t>(q)].filler != 0))
                part = q;
        if (part < 0)
            return;
        aPart& p = Fparts[static_cast<size_t>(part)];
        if (p.quantity >= 2) {
            aArrayFit fit{};
            const CellPos room{static_cast<int16_t>(xLimit - x),
                               static_cast<int16_t>(last - first)};
            int32_t W = 0;
            if (p.fit_y_array(static_cast<int16_t>(part), room, p.quantity, fit) < 2) {
                // No array fits, so the window takes all the remaining length and x moves to the
                // limit, which makes this the last pass.
                W = (xLimit - x) + L;
                x = xLimit;
            } else {
                append_entry(array_entry(static_cast<int16_t>(part), x, 0, fit));
                p.quantity -= fit.item_total;
                const int32_t column = x;
                x += fit.extent.x;
                W = fit.extent.x + L;
                int32_t cy = first + fit.extent.y + gap_a;
                stack_arrays(part + 1, fit.extent.x, column, cy);
            }
            // Both branches have already moved x, so taking W off leads back to L before the
            // column. With x 200, L 30 and an array 100 wide, W is 130, x is 300 and the corner is
            // 170. An array that ends at or past the limit counts back from the limit instead.
            const int32_t cornerX = x >= xLimit ? xLimit - W : x - W;
            Grid_nest_window(W, avail, CellPos{static_cast<int16_t>(cornerX), 0}, remaining_places);
        } else {
            const int32_t w = p.shape(0).width, h = p.shape(0).height;
            // The last copy would reach the limit, so the window covers the whole remnant from
            // column 0.
            if (x + w >= xLimit) {
                Grid_nest_window(xLimit, avail, CellPos{0, 0}, remaining_places);
                for (int k = before; k < nest_count; ++k)
                    if (FnestParts[k].pos.x + FnestParts[k].size.x - 1 >= x)
                        x = FnestParts[k].pos.x + FnestParts[k].size.x + gap_b;
            } else {
                // The stacked arrays go gap_a below the current row (flush on the entry beneath
                // them): without a single entry they start gap_a up, at the area's first row,
                // instead of below it.
                int32_t cy = first + gap_a;
                if (h < avail) {
                    aNestPart e;
                    // The zeroed fields leave the shape at 0, which matches the width and height
                    // taken from shape(0).
                    std::memset(&e, 0, sizeof e);
                    e.part = static_cast<int16_t>(part);
                    e.pos = CellPos{static_cast<int16_t>(x), 0};
                    e.size = CellPos{static_cast<int16_t>(w), static_cast<int16_t>(h)};
                    append_entry(e);
                    p.quantity -= 1;
                    cy = first + h + gap_a;
                }
                stack_arrays(part + 1, w, x, cy);
                // Near the start there is no full L to reach back over, so the window begins at 0:
                // with x 20, L 30 and w 50 it is 70 wide.
                if (x - L > 0)
                    Grid_nest_window(L + w, avail, CellPos{static_cast<int16_t>(x - L), 0},
                                     remaining_places);
                else
                    Grid_nest_window(x + w, avail, CellPos{0, 0}, remaining_places);
                x += w + gap_b;
            }
        }
        // The index before the pass marks where its new entries begin.
        if (nest_count > before)
            Window_nest_new(before);
        // A pass that did not move the column can make no more room: the fill ends.
        if (x >= xLimit || !Any_part_quantity() || x == xBefore)
            return;
    }
}

// Stacks blocks along y until one fails or no part is left. The first block fixes the width of the
// column, and rect is narrowed to it for the caller; if that block fails, rect stays unchanged and
// the result is 0. Entries from entriesBefore up to nest_count belong to this column.
int Fill_column(FreeRect& rect, int16_t& entriesBefore) {
    entriesBefore = nest_count;
    FreeRect work = rect;
    bool firstCall = true;
    int result = 0;
    while (Any_regular_left() || Any_filler_left()) {
        int variant = 0;
        // The variant may differ between the first block and those above it: method 3 runs 2, 1,
        // 1, while method 2 runs 0, 1, 1, or 1 throughout when bit 0 of engine_flags is set.
        switch (method_number) {
        case 3:
            variant = firstCall ? 2 : 1;
            break;
        case 4:
            variant = 3;
            break;
        case 1:
            variant = 0;
            break;
        default:
            variant = firstCall && (engine_flags & 1) == 0 ? 0 : 1;
            break;
        }
        int32_t end[2] = {0, 0};
        if (!Place_in_rect(end, work, variant, 0))
            break;
        if (firstCall) {
            rect.x1 = work.x1 = end[0];
            last_column_end = end[0];
            result = 1;
        }
        // The next block starts where this one ended, within the same column width.
        work.y0 = end[1];
        highest_block = std::max(highest_block, end[1]);
        firstCall = false;
    }
    return result;
}

// The sign of status picks the action: 0 or more stores the value in memory only, -1 reads the
// whole table from the file, and any other negative value writes it there. The result is 0 only
// when the file fails; a part number out of range stores nothing and still gives 1.
int Batpart_status(int table, int partNumber, int status) {
    if (status >= 0) {
        if (partNumber >= 1 && partNumber <= kMaxParts)
            batpart_table[(table == 1 ? kMaxParts : 0) + partNumber - 1] =
                static_cast<int16_t>(status);
        return 1;
    }
    const std::optional<std::string> folder = NstRegi_getenv("FMS_TEMP");
    // The name is appended directly, so the folder value must end with its separator; with the
    // variable unset, the path is relative to the working directory.
    const std::string path = folder.value_or("") + "BATPART.ERR";
    // This mode does not create a file, so even a write needs BATPART.ERR to exist already.
    FILE* f = textfile::open(path, "r+b");
    if (f == nullptr) {
        disp_system_error(path, errno, 45);
        return 0;
    }
    const size_t n = status == -1 ? std::fread(batpart_table, 1, sizeof batpart_table, f)
                                  : std::fwrite(batpart_table, 1, sizeof batpart_table, f);
    // Kept now because fclose may change errno.
    const int err = errno;
    // Buffered data may reach the disk only here, so a failed close counts as a failed write.
    const bool closed = std::fclose(f) == 0;
    if (n != sizeof batpart_table || !closed) {
        // A file that is too short ends the read without setting errno, so an error number of 0 is
        // reported as EIO.
        disp_system_error(path, n != sizeof batpart_table ? (err != 0 ? err : EIO) : errno, 45);
        return 0;
    }
    return 1;
}
