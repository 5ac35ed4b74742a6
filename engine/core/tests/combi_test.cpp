// The choice of the widest block with its array and combination candidates, the placement of
// combination pairs on a raster, and the floor the clamps of the Combi nest type put under every
// placement.
#include "datalib/nsdata.h"
#include "placement_fixture.h"

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using enginetest::PlacementFixture;
using enginetest::rect;

class Combi : public PlacementFixture {
  protected:
    Combi() : saved_setup(NsConfiguration()) {}
    void TearDown() override {
        NsConfiguration() = saved_setup;
        lFpartsr.clear();
        PlacementFixture::TearDown();
    }

    // A sheet of 0..200 x 0..100 without dead zone, one group letter.
    void sheet() { open_sheet(200, 100); }

    // Array data for a part whose shape 0 is w x h: along x the items alternate at w + 1, rows
    // h + 1 apart; along y the items alternate at h + 1, columns w + 5 apart.
    void give_arrays(int part, int w, int h) {
        aPart& p = Fparts[static_cast<size_t>(part)];
        p.x_array = aArray{0, 0, 0, 0, {0, 0}, {0, 0}, 0, 0, 0, 0};
        p.y_array = p.x_array;
        r_aPart& r = Fpartsr[static_cast<size_t>(part)];
        r.size[0][0] = w;
        r.size[0][1] = h;
        r.x_array = r_aArray{2.0 * (w + 1), 2.0 * (w + 1), 0, 0, w + 1.0, 0, 0, h + 1.0};
        r.y_array = r_aArray{2.0 * (h + 1), 2.0 * (h + 1), 0, 0, 0, h + 1.0, w + 5.0, 0};
    }

    // The part's second orientation and the combination of the two: member 1 (shape 0) at
    // (x1, y1), member 2 (shape 1) at (x2, y2), in a W x H box.
    void give_combination(int part, const aBound& second, int16_t x1, int16_t y1, int16_t x2,
                          int16_t y2, int W, int H) {
        aPart& p = Fparts[static_cast<size_t>(part)];
        p.shapes.push_back(aShape(0, 0, 0, 0, nullptr, 10000, second));
        p.shape_count = 2;
        const aPlacement place[2] = {{0, x1, y1}, {1, x2, y2}};
        p.combi = aCombiShape(2, 9000, place, rect(W, H));
    }

    // The rotated entry of a part (entry part + N) with its own size and copies.
    void give_rotated(int part, int32_t w, int32_t h) {
        NsTmpRecord& r = parts_list[part + part_count];
        r = parts_list[part];
        r.size_x = w;
        r.size_y = h;
        r.quantity = 1;
    }

    int choose(FreeRect& r, int mode = 0, uint8_t group = 0, int rotatedFirst = 0) {
        nx = ny = 0;
        kind = -1;
        return Choose_widest(r, nx, ny, mode, group, kind, array, rotatedFirst);
    }

    NsSetupRecord saved_setup;
    int32_t nx = 0, ny = 0;
    int kind = -1;
    aArrayFit array{};
};

// ---- Choose_widest ----

// The entry whose first column reaches furthest right wins; equal ends keep the earlier entry.
// Entries without copies, excluded ones, filler parts, those the selection mode refuses and those
// the sheet-group rule keeps off the sheet are not considered.
TEST_F(Combi, WidestFirstColumnWins) {
    add_part(rect(10, 10), 5);
    add_part(rect(15, 10), 5);
    add_part(rect(15, 10), 5);
    add_part(rect(40, 10), 5, {}, 1); // filler
    finish_parts();
    sheet();
    parts_list[0].priority = 'A';
    parts_list[1].priority = 'B';
    parts_list[2].priority = 'B';
    struct Case {
        const char* name;
        std::function<void()> set;
        int mode;
        uint8_t group;
        int entry; // -1: nothing chosen
    } cases[] = {
        {"widest, the earlier of two equal", [] {}, 0, 0, 1},
        {"no copies left", [] { quantity_left[1] = 0; }, 0, 0, 2},
        {"excluded", [] { excluded[1] = excluded[2] = 1; }, 0, 0, 0},
        {"mode 1: the group letter", [] {}, 1, 'A', 0},
        {"mode 1: no part of the letter", [] {}, 1, 'C', -1},
        {"mode 2: entries on the sheet", [] { placed_per_entry[0] = 1; }, 2, 0, 0},
        {"mode 3: the letter, not on the sheet", [] { placed_per_entry[1] = 2; }, 3, 'B', 2},
        {"sheet group of the fixed-margin machine",
         [] {
             machine_kind = kMachineKindFromTop;
             std::strcpy(sheet_group_name, "OTHER");
             parts_list[1].unloader = 99;
         },
         0, 0, 2},
    };
    for (const Case& c : cases) {
        for (int p = 0; p < part_count; ++p) {
            quantity_left[p] = 5;
            excluded[p] = 0;
            placed_per_entry[p] = 0;
            parts_list[p].unloader = 0;
        }
        machine_kind = 0;
        sheet_group_name[0] = '\0';
        first_block_x1 = 0;
        c.set();
        FreeRect r{0, 0, 200, 100};
        const int chosen = choose(r, c.mode, c.group);
        EXPECT_EQ(chosen, c.entry >= 0 ? 1 : 0) << c.name;
        if (c.entry < 0) {
            EXPECT_EQ(first_block_x1, 0) << c.name;
            continue;
        }
        EXPECT_EQ(part_entry, c.entry) << c.name;
        EXPECT_EQ(kind, kBlockSingle) << c.name;
        // The block and the first block's end of the sheet.
        EXPECT_EQ(r.x0, 0) << c.name;
        EXPECT_EQ(r.x1, nx * part_x) << c.name;
        EXPECT_EQ(first_block_x1, r.x1) << c.name;
    }
}

// Block type 2 tries the rotated variant first: with one group letter the entry itself is left
// out, with two it is tried as well.
TEST_F(Combi, RotatedFirstLeavesTheEntryOutWithOneGroup) {
    add_part(rect(30, 10), 5);
    aPart& p = Fparts[0];
    p.shapes.push_back(aShape(0, 0, 0, 0, nullptr, 10000, rect(10, 30)));
    p.shape_count = 2;
    finish_parts();
    sheet();
    give_rotated(0, 10, 30);
    FreeRect r{0, 0, 200, 100};
    ASSERT_EQ(choose(r, 0, 0, 1), 1);
    EXPECT_EQ(part_entry, 1); // the rotated entry, although the part itself reaches further
    group_count = 2;
    r = FreeRect{0, 0, 200, 100};
    ASSERT_EQ(choose(r, 0, 0, 1), 1);
    EXPECT_EQ(part_entry, 0);
    // Without an active rotated variant and one group, nothing is left to try.
    group_count = 1;
    parts_list[1].quantity = 0;
    r = FreeRect{0, 0, 200, 100};
    EXPECT_EQ(choose(r, 0, 0, 1), 0);
}

// For the Shape nest type a part with copies to spare is tried as an array (along y first with
// reduce order 1, along x first with 2) and scores its x0 plus its pitch, the larger of its pitch
// x and, with an active rotated variant, its pitch y. Single blocks of that part are then not
// tried.
TEST_F(Combi, ArraysScoreTheEntrysPitch) {
    add_part(rect(10, 16), 20);
    add_part(rect(15, 10), 1);
    finish_parts();
    sheet();
    nest_type = kNestTypeShape;
    give_arrays(0, 10, 16);
    struct Case {
        const char* name;
        int16_t order;
        bool rotated;
        int entry, kind;
    } cases[] = {
        {"pitch x 10 loses to the single of 15", 1, false, 1, kBlockSingle},
        {"pitch y 16 of the active rotated variant wins, along y", 1, true, 0, kBlockArrayY},
        {"reduce order 2: along x", 2, true, 0, kBlockArrayX},
    };
    for (const Case& c : cases) {
        reduce_order = c.order;
        parts_list[2].quantity = 0;
        if (c.rotated)
            give_rotated(0, 16, 10);
        FreeRect r{0, 0, 200, 100};
        ASSERT_EQ(choose(r), 1) << c.name;
        EXPECT_EQ(part_entry, c.entry) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        if (c.kind == kBlockArrayY || c.kind == kBlockArrayX) {
            EXPECT_GE(array.item_total, 2) << c.name;
            EXPECT_EQ(nx, 1) << c.name;
            EXPECT_EQ(ny, 1) << c.name;
            EXPECT_EQ(r.x1 - r.x0, array.extent.x) << c.name;
        }
    }
    // An array that holds fewer than 2 copies in its first direction gives way to the other one:
    // a room of 22 x 30 holds one column of one item along y but a row of two along x.
    reduce_order = 1;
    FreeRect r{0, 0, 22, 30};
    ASSERT_EQ(choose(r), 1);
    EXPECT_EQ(part_entry, 0);
    EXPECT_EQ(kind, kBlockArrayX);
    // The Rect nest type never tries arrays.
    nest_type = 0;
    r = FreeRect{0, 0, 200, 100};
    ASSERT_EQ(choose(r), 1);
    EXPECT_EQ(kind, kBlockSingle);
}

// The combination is tried when a member count of copies is left and the sheet has places for
// them; its block holds whole combinations, recorded with their member count.
TEST_F(Combi, CombinationBlocks) {
    add_part(rect(10, 20), 4);
    finish_parts();
    sheet();
    nest_type = kNestTypeShape;
    give_combination(0, rect(10, 20), 0, 0, 12, 0, 22, 20);
    FreeRect r{0, 0, 200, 100};
    ASSERT_EQ(choose(r), 1);
    EXPECT_EQ(kind, kBlockCombi);
    EXPECT_EQ(part_x, 22);
    EXPECT_EQ(part_qty, 2); // combinations, not copies
    EXPECT_EQ(nx * ny, 2);
    Record_block(r.x0, r.y0, nx, ny, kind, array);
    ASSERT_EQ(placed_list_count, 2);
    EXPECT_EQ(placed_list[0].copies, 2);
    EXPECT_EQ(FnestParts[0].type, kNestCombi);
    EXPECT_EQ(FnestParts[0].size, (CellPos{22, 20}));
    EXPECT_EQ(quantity_left[0], 0);
    EXPECT_EQ(placed_count, 4);

    struct Case {
        const char* name;
        int32_t quantity;
        int16_t regular;
        int kind;
    } cases[] = {
        {"one place short of a combination", 4, kMaxPlaces - 1, kBlockSingle},
        {"fewer copies than members", 1, 0, kBlockSingle},
        {"two places", 3, kMaxPlaces - 2, kBlockCombi},
    };
    for (const Case& c : cases) {
        quantity_left[0] = c.quantity;
        regular_placed = c.regular;
        r = FreeRect{0, 0, 200, 100};
        ASSERT_EQ(choose(r), 1) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
    }
}

// "Priority on Long Part and Array" off: single blocks are tried beside the array (here the
// rotated entry, whose own spacing makes its first column the widest), unless the part has its
// rotation flag and common cuts have the share priority.
TEST_F(Combi, SinglesBesideArraysWithoutLongPartPriority) {
    add_part(rect(10, 16), 20);
    aPart& p = Fparts[0];
    p.shapes.push_back(aShape(0, 0, 0, 0, nullptr, 10000, rect(16, 10)));
    p.shape_count = 2;
    finish_parts();
    sheet();
    nest_type = kNestTypeShape;
    give_arrays(0, 10, 16);
    give_rotated(0, 16, 10);
    parts_list[1].trim_x0 = parts_list[1].trim_x1 = 2; // pitch x 20 against the array's 16
    struct Case {
        const char* name;
        uint8_t options;
        int16_t rotation;
        char priority;
        int entry, kind;
    } cases[] = {
        {"priority on: the array alone", 0, 0, 'U', 0, kBlockArrayY},
        {"priority off: the wider single", 3, 0, 'U', 1, kBlockSingle},
        {"priority off, rotation flag, share priority", 3, 1, 'S', 0, kBlockArrayY},
        {"priority off, rotation flag, utilisation", 3, 1, 'U', 1, kBlockSingle},
    };
    for (const Case& c : cases) {
        fnconf.shape_options = c.options;
        Fparts[0].rotation = c.rotation;
        NsConfiguration().common_cut_priority = c.priority;
        FreeRect r{10, 0, 200, 100};
        ASSERT_EQ(choose(r), 1) << c.name;
        EXPECT_EQ(part_entry, c.entry) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
    }
}

// ---- combination pairs on a raster ----

class CombiPairs : public Combi {
  protected:
    // A part of two 10 x 20 orientations placed as a pair in a 22 x 20 box, member 2 twelve
    // cells right of member 1.
    void pair_part(int32_t quantity, int16_t x1 = 0, int16_t y1 = 0, int16_t x2 = 12,
                   int16_t y2 = 0, int W = 22, int H = 20) {
        add_part(rect(10, 20), quantity);
        give_combination(0, rect(10, 20), x1, y1, x2, y2, W, H);
        finish_parts();
        area = aGrid(100, 50);
        area.fill(1);
        x_lo = y_lo = 0;
        x_hi = 99;
        y_hi = 49;
        pair_repeat = 1;
    }
    int32_t place(int32_t& remainingArea, int32_t& places, CellPos offset = {0, 0}) {
        return Place_combi(area, 0, CellPos{100, 50}, offset, remainingArea, places);
    }
    aGrid area;
};

// Pairs fill the area frame by frame, row by row; each member's material is cleared in the area
// and recorded at its place in the frame, and the counters fall by two per pair.
TEST_F(CombiPairs, PairsFillTheArea) {
    pair_part(100);
    int32_t remaining = 5000, places = 100;
    EXPECT_EQ(place(remaining, places, CellPos{7, 3}), 8);
    ASSERT_EQ(nest_count, 16);
    const CellPos spots[8] = {{0, 0},  {22, 0},  {44, 0},  {66, 0},
                              {0, 20}, {22, 20}, {44, 20}, {66, 20}};
    for (int i = 0; i < 8; ++i) {
        const aNestPart& m1 = FnestParts[2 * i];
        const aNestPart& m2 = FnestParts[2 * i + 1];
        EXPECT_EQ(m1.pos, (CellPos{static_cast<int16_t>(spots[i].x + 7),
                                   static_cast<int16_t>(spots[i].y + 3)}))
            << i;
        EXPECT_EQ(m2.pos, (CellPos{static_cast<int16_t>(spots[i].x + 19),
                                   static_cast<int16_t>(spots[i].y + 3)}))
            << i;
        EXPECT_EQ(m1.shape, 0);
        EXPECT_EQ(m2.shape, 1);
        EXPECT_EQ(m1.type, kNestSingle);
        EXPECT_EQ(m1.size, (CellPos{10, 20}));
    }
    EXPECT_EQ(remaining, 5000 - 16 * 200);
    EXPECT_EQ(places, 100 - 16);
    EXPECT_EQ(Fparts[0].quantity, 100 - 16);
    EXPECT_EQ(area.count_free_all(), 5000 - 16 * 200);
    EXPECT_TRUE(enginetest::no_overlap(120, 60));
}

// Member 2 lies at the frame corner plus its own offset when that is below member 1's, else
// beyond member 1's offset.
TEST_F(CombiPairs, MemberPlaces) {
    struct Case {
        int16_t x1, y1, x2, y2;
        CellPos m1, m2;
    } cases[] = {
        {0, 0, 12, 0, {0, 0}, {12, 0}}, {12, 0, 0, 0, {12, 0}, {0, 0}},
        {0, 0, 12, 2, {0, 0}, {12, 2}}, {0, 2, 12, 0, {0, 2}, {12, 0}},
        {1, 1, 11, 1, {1, 1}, {12, 2}},
    };
    for (const Case& c : cases) {
        SetUp();
        pair_part(2, c.x1, c.y1, c.x2, c.y2, 24, 24);
        int32_t remaining = 5000, places = 100;
        ASSERT_EQ(place(remaining, places), 1) << c.x1 << c.y1 << c.x2 << c.y2;
        EXPECT_EQ(FnestParts[0].pos, c.m1) << c.x1 << c.y1 << c.x2 << c.y2;
        EXPECT_EQ(FnestParts[1].pos, c.m2) << c.x1 << c.y1 << c.x2 << c.y2;
    }
}

// The pair loop goes on only while pairs may repeat (a hole fill or pair_repeat), two places
// and two copies are left and the free area holds the smallest part; the pair that ends the loop
// is counted everywhere, also in the hole fill's count. Without two places or two copies no pair
// is placed at all (the places would go below 0 and the placement table past its end).
TEST_F(CombiPairs, ThePairLoopStops) {
    struct Case {
        const char* name;
        int32_t quantity, remaining, places;
        int32_t repeat;
        uint8_t window;
        int32_t pairs;
    } cases[] = {
        {"five copies", 5, 5000, 100, 1, 0, 2},
        {"three places: one pair leaves one", 100, 5000, 3, 0, 1, 1},
        {"no repeat", 100, 5000, 100, 0, 0, 1},
        {"repeat in a hole fill", 100, 5000, 100, 0, 1, 8},
        {"area for two pairs", 100, 700, 100, 1, 0, 2},
        {"area for one pair", 100, 500, 100, 1, 0, 1},
        {"one place: no pair", 100, 5000, 1, 1, 0, 0},
        {"one copy: no pair", 1, 5000, 100, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        pair_part(c.quantity);
        pair_repeat = c.repeat;
        window_fill = c.window;
        int32_t remaining = c.remaining, places = c.places;
        EXPECT_EQ(place(remaining, places), c.pairs) << c.name;
        EXPECT_EQ(nest_count, 2 * c.pairs) << c.name;
        EXPECT_EQ(places, c.places - 2 * c.pairs) << c.name;
        EXPECT_EQ(Fparts[0].quantity, c.quantity - 2 * c.pairs) << c.name;
        EXPECT_EQ(remaining, c.remaining - 400 * c.pairs) << c.name;
        EXPECT_EQ(window_fill_count[0], c.window ? 2 * c.pairs : 0) << c.name;
        for (int i = 0; i < nest_count; ++i)
            EXPECT_EQ(FnestParts[i].window_fill, c.window) << c.name;
    }
}

// The frame keeps the spacing on its outside: the first spot lies gap cells in from the area's
// edges and the next frame gap cells further on. No spot (the rows blocked across the area are
// also found where they cross a frame between two of its tested edge cells), or a member that
// cannot be rasterised, places nothing.
TEST_F(CombiPairs, SpacingAndNoSpot) {
    pair_part(100);
    gap_a = 1;
    gap_b = 2;
    int32_t remaining = 5000, places = 100;
    ASSERT_GE(place(remaining, places), 2);
    EXPECT_EQ(FnestParts[0].pos, (CellPos{2, 2}));
    EXPECT_EQ(FnestParts[2].pos, (CellPos{26, 2}));

    SetUp();
    pair_part(100);
    area.set_range(15, 0, 99, false); // no band of 20 free rows
    area.set_range(35, 0, 99, false);
    remaining = 5000;
    places = 100;
    EXPECT_EQ(place(remaining, places), 0);
    EXPECT_EQ(nest_count, 0);

    SetUp();
    add_part(rect(10, 20), 100);
    give_combination(0, rect(4, 20), 0, 0, 12, 0, 22, 20); // 4 wide: no interior seed
    finish_parts();
    area = aGrid(100, 50);
    area.fill(1);
    x_lo = y_lo = 0;
    x_hi = 99;
    y_hi = 49;
    EXPECT_EQ(Place_combi(area, 0, CellPos{100, 50}, CellPos{0, 0}, remaining, places), 0);
    EXPECT_EQ(nest_count, 0);
}

// The frame test looks at the frame's edge only: a part already in the area that lies wholly
// inside a frame's place must not end up under a member. The pair goes to the next place where
// its members are free.
TEST_F(CombiPairs, APartInsideTheFrameIsNotCovered) {
    pair_part(2);
    for (int y = 8; y < 12; ++y)
        area.set_range(y, 4, 7, false); // a 4 x 4 part inside the first frame's place
    int32_t remaining = 5000, places = 100;
    ASSERT_EQ(place(remaining, places), 1);
    for (int i = 0; i < nest_count; ++i) {
        const aNestPart& e = FnestParts[i];
        const bool overlaps =
            e.pos.x <= 7 && e.pos.x + e.size.x > 4 && e.pos.y <= 11 && e.pos.y + e.size.y > 8;
        EXPECT_FALSE(overlaps) << "member " << i << " at (" << e.pos.x << ", " << e.pos.y << ")";
    }
    EXPECT_EQ(area.count_free_all(), 5000 - 16 - 400);
}

// ---- the clamps of the Combi nest type ----

class CombiFloor : public Combi {
  protected:
    // The clamp clearance of part 0's laser record for a block kind (-1 none).
    void laser_clearance(int kind, int32_t cells) {
        lFpartsr.resize(Fparts.size());
        std::memcpy(lFpartsr[0].bytes + 308 + 4 * kind, &cells, sizeof cells);
    }
};

// A block of the Combi nest type starts no lower than the laser clamps allow: the floor is the
// punch clamp height, raised to the laser clamp height less the part's clearance for the block
// kind (no clearance counts as none). With "Nest in Dead Zone" on, or another nest type, the
// part's own floor holds.
TEST_F(CombiFloor, BlocksStartAboveTheClamps) {
    add_part(rect(10, 10), 10);
    finish_parts();
    sheet();
    parts_list[0].bottom_limit = 4;
    laser_clamp_height = 30;
    punch_clamp_height = 10;
    struct Case {
        const char* name;
        int type;
        uint8_t deadZone;
        int32_t clearance;
        int32_t floor;
    } cases[] = {
        {"no clearance", kNestTypeCombi, 0, -1, 30},
        {"clearance 5", kNestTypeCombi, 0, 5, 25},
        {"clearance at the punch clamps", kNestTypeCombi, 0, 20, 10},
        {"clearance beyond", kNestTypeCombi, 0, 25, 10},
        {"nest in the dead zone", kNestTypeCombi, 1, -1, 4},
        {"Shape nest type", kNestTypeShape, 0, -1, 4},
    };
    for (const Case& c : cases) {
        nest_type = c.type;
        NsConfiguration().nest_in_dead_zone = c.deadZone;
        laser_clearance(kBlockSingle, c.clearance);
        FreeRect r{0, 0, 200, 100};
        int32_t fce = 0;
        int16_t pairYield = 0, singleYield = 0;
        aArrayFit a{};
        Eval_block(r, nx, ny, fce, 0, kBlockSingle, a, pairYield, singleYield, 0);
        EXPECT_EQ(part_y_floor, c.floor) << c.name;
        EXPECT_EQ(r.y0, c.floor) << c.name;
        EXPECT_EQ(ny, (100 - c.floor) / 10) << c.name;
    }
    // The clearance is the block kind's own.
    nest_type = kNestTypeCombi;
    NsConfiguration().nest_in_dead_zone = 0;
    laser_clearance(kBlockSingle, -1);
    laser_clearance(kBlockArrayY, 12);
    FreeRect r{0, 0, 200, 100};
    int32_t fce = 0;
    int16_t pairYield = 0, singleYield = 0;
    aArrayFit a{};
    Eval_block(r, nx, ny, fce, 0, kBlockArrayY, a, pairYield, singleYield, 0);
    EXPECT_EQ(part_y_floor, 18);
}

// The sweep of the Combi nest type puts no part below the laser clamp height, counted on the
// sheet: the area's row plus its offset, plus the strip origin while the clamp check is on.
TEST_F(CombiFloor, TheSweepKeepsAboveTheLaserClamps) {
    add_part(rect(10, 10), 1);
    finish_parts();
    laser_clamp_height = 15;
    struct Case {
        const char* name;
        int type;
        CellPos offset;
        int32_t clamp, stripY;
        int16_t row; // the row of the placement in the area
    } cases[] = {
        {"Combi", kNestTypeCombi, {0, 0}, 0, 0, 15},
        {"Combi, area 10 rows up", kNestTypeCombi, {0, 10}, 0, 0, 5},
        {"Combi, strip below the free area", kNestTypeCombi, {0, -10}, 1, 12, 13},
        {"strip origin without the clamp check", kNestTypeCombi, {0, 0}, 0, 12, 15},
        {"Shape", kNestTypeShape, {0, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        nest_type = c.type;
        clamp_check = c.clamp;
        clamp_points = 0;
        strip_y0 = c.stripY;
        Fparts[0].quantity = 1;
        nest_count = 0;
        aGrid area(60, 50);
        area.fill(1);
        x_lo = y_lo = 0;
        x_hi = 59;
        y_hi = 49;
        repeat_fill = 0;
        int32_t remaining = 3000, places = 10;
        ASSERT_EQ(Sweep_place(area, 0, 0, c.offset, remaining, places), 1) << c.name;
        EXPECT_EQ(FnestParts[0].pos.y - c.offset.y, c.row) << c.name;
        EXPECT_EQ(FnestParts[0].pos.x, 0) << c.name;
    }
}

// The coarse-region fill of the Combi nest type leaves the first three coarse rows to the clamps
// unless "Nest in Dead Zone" is on.
TEST_F(CombiFloor, CoarseRegionsLeaveTheClampRows) {
    add_part(rect(4, 4), 5);
    finish_parts();
    static std::vector<std::array<int32_t, 4>> calls;
    grid_nest_area_call = [](int32_t x, int32_t y, int32_t w, int32_t h, int32_t&) {
        calls.push_back({x, y, w, h});
    };
    struct Case {
        int type;
        uint8_t deadZone;
        std::array<int32_t, 4> call;
    } cases[] = {
        {kNestTypeCombi, 0, {0, 2, 5, 3}},
        {kNestTypeCombi, 1, {0, 0, 5, 5}},
        {kNestTypeShape, 0, {0, 0, 5, 5}},
    };
    for (const Case& c : cases) {
        nest_type = c.type;
        NsConfiguration().nest_in_dead_zone = c.deadZone;
        aScaledGrid coarse;
        coarse.init(5, 5, 1);
        coarse.fill(1);
        calls.clear();
        int32_t places = 100;
        testing::internal::CaptureStdout();
        Fill_coarse_regions(coarse, places, 5, 5, 0, 0);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(calls.size(), 1u) << c.type << "/" << int{c.deadZone};
        EXPECT_EQ(calls[0], c.call) << c.type << "/" << int{c.deadZone};
    }
}

} // namespace
