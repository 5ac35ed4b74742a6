// The area fills: coarse regions and their rectangles, band cutting of tall regions, the window
// fill of holes with its copies to like parts, and the clamp-side zones and strip blocking.
#include "datalib/nsdata.h"
#include "placement_fixture.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using enginetest::PlacementFixture;
using enginetest::square;

struct AreaCall {
    int32_t x, y, w, h;
    bool operator==(const AreaCall&) const = default;
};
std::vector<AreaCall> area_calls;
void record_area(int32_t x, int32_t y, int32_t w, int32_t h, int32_t&) {
    area_calls.push_back(AreaCall{x, y, w, h});
}

class AreaFill : public PlacementFixture {
  protected:
    aScaledGrid coarse;
    // A coarse grid with the free cells drawn as '.' (row 0 first).
    void draw(const std::vector<std::string>& rows) {
        const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
        coarse.init(w, h, 1);
        coarse.fill(0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '.')
                    coarse.set_cell(x, y);
    }
    std::vector<AreaCall> regions() {
        area_calls.clear();
        grid_nest_area_call = record_area;
        zone_y = 0; // no strip beside the clamps
        int32_t places = 100;
        testing::internal::CaptureStdout();
        Fill_coarse_regions(coarse, places, coarse.width(), coarse.height(), 0, 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), ".\n");
        return area_calls;
    }
};

TEST_F(AreaFill, RegionRectangles) {
    add_part(square(4), 5);
    finish_parts();
    draw({".####", "#####", "#####", "#####", "#####"});
    EXPECT_EQ(regions(), (std::vector<AreaCall>{{0, 0, 2, 2}}));
    // An 8-connected region is taken whole, and its box grows by a cell where the grid allows.
    draw({"######", "#.####", "##.###", "######", "######", "######"});
    EXPECT_EQ(regions(), (std::vector<AreaCall>{{0, 0, 4, 4}}));
}

// A region whose grown height is half the coarse height is one box; one row more and the region
// is cut into bands where its width changes sharply (runs 8 and 1: 1 < 8 / 4; runs 8 and 2 are
// no sharp change).
TEST_F(AreaFill, TallRegionsAreCutIntoBands) {
    add_part(square(4), 5);
    finish_parts();
    std::vector<std::string> rows(12, std::string(12, '#'));
    for (int y = 0; y < 3; ++y)
        rows[static_cast<size_t>(y)].replace(0, 8, "........");
    for (int y = 3; y < 5; ++y)
        rows[static_cast<size_t>(y)][0] = '.';
    draw(rows); // rows 0..4: grown height 6 of 12
    EXPECT_EQ(regions(), (std::vector<AreaCall>{{0, 0, 9, 6}}));
    rows[5][0] = '.';
    draw(rows); // rows 0..5: grown height 7: bands at the change from run 8 to run 1
    EXPECT_EQ(regions(), (std::vector<AreaCall>{{0, 0, 9, 4}, {0, 2, 9, 4}}));
    for (int y = 3; y < 6; ++y)
        rows[static_cast<size_t>(y)].replace(0, 2, "..");
    draw(rows); // runs 8 and 2: no band is cut
    EXPECT_EQ(regions(), (std::vector<AreaCall>{{0, 0, 9, 7}}));
}

TEST_F(AreaFill, NoFreeCellNoRegion) {
    add_part(square(4), 5);
    finish_parts();
    draw({"#####", "#####"});
    EXPECT_TRUE(regions().empty());
}

// The fillers of one copy's hole appear in the other copy at the same offsets, flagged as window
// fills, with their placed-block records.
TEST_F(AreaFill, WindowFillCopiesFillersToLikeCopies) {
    aBound hole = enginetest::make_bound(30, 30, enginetest::ring_cells(5, 5, 20, 20));
    const int host = add_part(square(30), 2, {hole});
    const int filler = add_part(square(6), 30);
    finish_parts();
    (void)host;
    for (int i = 0; i < 2; ++i) {
        FnestParts[i] = aNestPart{};
        FnestParts[i].part = 0;
        FnestParts[i].pos = CellPos{static_cast<int16_t>(i * 50), 3};
        FnestParts[i].size = CellPos{30, 30};
        Fnest2Loc(i, 1);
    }
    nest_count = placed_list_count = 2;
    regular_placed = 2;
    ASSERT_EQ(Fill_holes(), 1);
    std::vector<CellPos> first, second;
    for (int i = 2; i < nest_count; ++i) {
        const aNestPart& e = FnestParts[i];
        EXPECT_EQ(e.part, filler);
        EXPECT_EQ(e.window_fill, 1);
        EXPECT_EQ(placed_list[i].window_fill, 1);
        const CellPos rel{static_cast<int16_t>(e.pos.x % 50), static_cast<int16_t>(e.pos.y - 3)};
        (e.pos.x < 50 ? first : second).push_back(rel);
        // Inside the hole of its host (the hole's inside is 6..23).
        EXPECT_GE(rel.x, 6);
        EXPECT_LE(rel.x + 5, 23);
        EXPECT_GE(rel.y, 6);
        EXPECT_LE(rel.y + 5, 23);
    }
    EXPECT_EQ(first.size(), 9u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(Fparts[filler].quantity, 30 - 18);
    EXPECT_EQ(regular_placed, 2 + 18);
    EXPECT_EQ(processed_mark, 2);
    EXPECT_TRUE(enginetest::no_overlap(100, 40, 2));
    // Entries placed in holes are never visited for holes themselves, and a second call starts
    // at the processed mark.
    const int before = nest_count;
    ASSERT_EQ(Fill_holes(), 1);
    EXPECT_EQ(nest_count, before);
}

TEST_F(AreaFill, CopyOffsetsAndCells) {
    grid_unit = 1.0;
    EXPECT_EQ(Real_to_cells(2.5), 3);
    EXPECT_EQ(Real_to_cells(2.0), 2);
    // An x array of 6 parts in 2 rows: copy 5 lies in row 1, column 2.
    add_part(square(4), 6);
    finish_parts();
    r_aPart& r = Fpartsr[0];
    r.x_array = r_aArray{5, 7, 1, 2, 3, 4, 0, 10};
    FnestParts[0] = aNestPart{};
    FnestParts[0].type = kNestArrayX;
    FnestParts[0].array.item_total = 6;
    FnestParts[0].array.rows = 2;
    double off[2];
    ASSERT_EQ(Get_shape_offset(off, 0, kNestArrayX, 5, 0), 1);
    EXPECT_DOUBLE_EQ(off[0], 1 * 5 + 1); // column 2: even, (2 / 2) x pitch A + offset A x
    EXPECT_DOUBLE_EQ(off[1], 2 + 10);    // offset A y + row 1 x row pitch
    // A staggered array has no copy offsets: the window fill skips its copies.
    Fparts[0].x_array.staggered = 1;
    EXPECT_EQ(Get_shape_offset(off, 0, kNestArrayX, 5, 0), 0);
}

// ---- clamp-side zones ----

class ClampZones : public PlacementFixture {
  protected:
    // A length at its offset in the machine record as NST.PR holds it.
    void length(size_t offset, int32_t thousandths) {
        std::memcpy(reinterpret_cast<uint8_t*>(&machine_record) + offset, &thousandths,
                    sizeof thousandths);
    }
    void inch() { std::memcpy(machine_record.unit, "ENGL", 4); }
    void single_at(int x, int width) {
        add_part(enginetest::rect_bound(width, 4), 10);
        finish_parts();
        FnestParts[nest_count] = aNestPart{};
        FnestParts[nest_count].part = static_cast<int16_t>(Fparts.size() - 1);
        FnestParts[nest_count].pos = CellPos{static_cast<int16_t>(x), 0};
        FnestParts[nest_count].size = CellPos{static_cast<int16_t>(width), 4};
        ++nest_count;
    }
    ZoneSpan zones[kMaxZones];
    int16_t count = -1;
};

TEST_F(ClampZones, NoEntryNoZone) {
    grid_unit = 1;
    length(34, 103810); // stroke 100 mm
    Clamp_zones(1000, 0, 0, count, zones);
    EXPECT_EQ(count, 0);
}

TEST_F(ClampZones, AShapeInsideTheFirstWindow) {
    grid_unit = 1;
    machine_kind = 1;
    length(34, 103810);  // stroke 100
    length(26, 1000000); // piece length
    single_at(10, 10);
    Clamp_zones(1000, 0, 0, count, zones);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(zones[0].start, 0);
    EXPECT_EQ(zones[0].end, 100);
}

// A shape longer than the stroke on a machine of type code 0 is split into pieces of
// (2500 / 3 + 2) = 835 thousandths; each window takes the pieces it holds.
TEST_F(ClampZones, LongShapesAreSplitIntoPieces) {
    grid_unit = 0.5;
    machine_kind = 0;
    inch();
    length(34, 1150); // stroke 1.0
    length(26, 1000); // piece length 1.0
    single_at(0, 5);  // 2.5 long
    Clamp_zones(1000, 0, 0, count, zones);
    ASSERT_EQ(count, 3);
    const ZoneSpan expected[3] = {{0, 2}, {2, 4}, {4, 6}}; // windows from 0, 0.835 and 1.67
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(zones[i].start, expected[i].start) << i;
        EXPECT_EQ(zones[i].end, expected[i].end) << i;
    }
    // On another machine type the same shape cannot be repositioned: no zones.
    machine_kind = 1;
    Clamp_zones(1000, 0, 0, count, zones);
    EXPECT_EQ(count, 0);
}

TEST_F(ClampZones, SecondClampOffsetBelowFivePercentCountsAsZero) {
    grid_unit = 1;
    machine_kind = 3;
    length(34, 103810);
    length(94, 3810); // travel less this: 100
    for (auto [offset, kept] : {std::pair{4000, false}, std::pair{5000, true}}) {
        length(366, offset);
        Clamp_zones(1000, 0, 0, count, zones);
        EXPECT_DOUBLE_EQ(clamp_window.r, kept ? offset / 1000.0 : 0.0) << offset;
    }
}

// Every shape needs its own window: the list holds 26 zones and the computation stops there.
TEST_F(ClampZones, TheZoneListHoldsTwentySix) {
    grid_unit = 1;
    machine_kind = 0;
    length(34, 103810); // stroke 100
    length(26, 1000000);
    for (int i = 0; i < 30; ++i)
        single_at(i * 200, 10);
    Clamp_zones(10000, 0, 0, count, zones);
    ASSERT_EQ(count, kMaxZones);
    EXPECT_EQ(zones[25].start, 25 * 200);
}

// Parts that still cross a window that cannot move: message 966 on the standard output, no zones.
TEST_F(ClampZones, AWindowThatDoesNotMove) {
    grid_unit = 1;
    machine_kind = 0;
    inch();
    length(34, 100150);  // stroke 100
    length(26, 1000000); // piece length 1000: every next start is pulled back to 0
    single_at(95, 10);
    testing::internal::CaptureStdout();
    Clamp_zones(106, 0, 0, count, zones);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count, 0);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.front(), '\n');
    EXPECT_EQ(out.back(), '\n');
}

// A clamp whose rectangle starts 3 columns left of the raster corner with E2 = 8 marks 5 columns;
// the edge band covers the zone's columns.
TEST_F(ClampZones, StripBlocking) {
    grid_unit = 1;
    machine_kind = 2;
    inch();
    length(286, 8000);               // half width 4: E2 = 8
    length(290, 10000);              // depth 10 rows
    NsConfiguration().clamp1 = 7000; // q = 7
    aGrid raster(40, 12);
    raster.fill(1);
    const ZoneSpan zone[1] = {{0, 30}};
    Mark_strip_blocks(raster, 1, zone, 0, nullptr, CellPos{6, 0}, 0);
    EXPECT_EQ(raster.count_free(5, 0, 39), 40 - 5);
    EXPECT_FALSE(raster.any_free(5, 0, 4));
    EXPECT_EQ(raster.count_free(0, 0, 39), 40 - 25); // edge band: columns 6..30 of the sheet
    EXPECT_EQ(raster.count_free(11, 0, 39), 40);
    NsConfiguration().clamp1 = 0;
}

} // namespace
